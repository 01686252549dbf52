#pragma once

// Periodic work that runs one at a time, where a call that comes while a run
// is going queues exactly one more run (however many calls come), and every
// run carries a generation so that a result can tell whether a newer run has
// started since.
//
//   if (!flight.begin()) return;           // queued behind the running one
//   const int gen = flight.nextGeneration();
//   ... co_await ...
//   if (flight.isCurrent(gen)) apply();
//   if (flight.finish()) start again;      // a rerun was queued
class QueuedSingleFlight {
public:
    // True when the run may start now; false when one is running (a rerun is
    // then queued).
    bool begin()
    {
        if (m_running) {
            m_queued = true;
            return false;
        }
        m_running = true;
        return true;
    }
    int nextGeneration() { return ++m_generation; }
    bool isCurrent(int generation) const { return generation == m_generation; }
    // Ends the running run; true when a rerun was queued (the queue is then empty).
    bool finish()
    {
        m_running = false;
        if (!m_queued)
            return false;
        m_queued = false;
        return true;
    }

    bool isRunning() const { return m_running; }
    bool isQueued() const { return m_queued; }
    int generation() const { return m_generation; }

private:
    bool m_running = false;
    bool m_queued = false;
    int m_generation = 0;
};
