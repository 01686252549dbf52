#pragma once

#include <QCoro/QCoroTask>

// The switch of the new-order alarm that the rest of the console talks to. The
// work itself (polling, notifications, the ring) is done by a worker that the
// alarm installs; until one is installed, switching and refreshing do nothing
// beyond recording the switch.
class LiveOrderAlarmService {
public:
    class Worker {
    public:
        virtual ~Worker() = default;
        virtual QCoro::Task<void> setEnabled(bool enabled) = 0;
        virtual QCoro::Task<void> refreshNow() = 0;
    };

    static LiveOrderAlarmService& instance();
    // Installs the worker (not owned); nullptr goes back to doing nothing.
    static void installWorker(Worker* worker);

    bool isEnabled() const { return m_enabled; }
    QCoro::Task<void> setEnabled(bool enabled);
    // Checks for waiting orders at once, when enabled.
    QCoro::Task<void> refreshNow();

private:
    LiveOrderAlarmService() = default;
    bool m_enabled = false;
};
