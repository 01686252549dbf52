#pragma once

// A timer that runs on the installed Clock. Timers that decide behaviour (polls,
// counts, checks, sweeps, debounces, guards) start through it, so that a test
// clock moves them with its own time; on the product clock it is a QTimer.
//
//     m_poll = new ClockTimer(this);
//     connect(m_poll, &ClockTimer::timeout, this, &Watch::tick);
//     m_poll->start(Timings::current().orderWatchPeriodMs);
//
//     ClockTimer::singleShot(ms, this, [this] { ... });  // not called once `this` is gone
//
// Which clock runs a timer is fixed when it starts; stopping or deleting it
// tells that clock, and a test clock that goes away hands its timers over. Animations stay on QTimer / QVariantAnimation.

#include <QObject>
#include <QTimer>

#include <functional>

class Clock;

class ClockTimer : public QObject {
    Q_OBJECT
public:
    explicit ClockTimer(QObject* parent = nullptr);
    ~ClockTimer() override;

    void setInterval(int ms) { m_intervalMs = ms; }
    int interval() const { return m_intervalMs; }
    void setSingleShot(bool singleShot) { m_singleShot = singleShot; }
    bool isSingleShot() const { return m_singleShot; }
    bool isActive() const { return m_runner != nullptr; }

    // (Re)starts it: the first timeout comes interval() ms from now.
    void start();
    void start(int ms);
    void stop();

    // Runs `action` once, `ms` from now, unless `context` is deleted first.
    static void singleShot(int ms, QObject* context, std::function<void()> action);
    // Runs `action` once, `ms` from now (for long-lived owners only).
    static void singleShot(int ms, std::function<void()> action);

signals:
    void timeout();

private:
    friend class Clock;
    // Called by the clock that runs it when its time has come.
    void fire();

    QTimer m_qtimer;              // the product clock's engine
    Clock* m_runner = nullptr;    // the clock it runs on while active
    int m_intervalMs = 0;
    bool m_singleShot = false;
};
