#pragma once

#include "helpers/installable.h"

#include <QDateTime>
#include <QtGlobal>

class ClockTimer;

// Wall and monotonic time, and the timers that run on it (ClockTimer). Product
// code asks Clock::current(); a test installs its own clock to move time, and
// the timers started on it, without sleeping.
class Clock : public Installable<Clock> {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const;          // local wall time
    virtual qint64 nowMsSinceEpoch() const; // wall time, ms since the epoch (UTC)
    virtual qint64 monotonicMs() const;     // never jumps back

    // A ClockTimer starting or stopping on this clock (its interval and
    // single-shot are set). The product clock runs it on a QTimer.
    virtual void runTimer(ClockTimer* timer);
    virtual void cancelTimer(ClockTimer* timer);

protected:
    // For clocks that run timers themselves: the timer's time has come.
    static void fireTimer(ClockTimer* timer);
    // For clocks that go away with timers still running: the timer goes on
    // on the clock installed now, due in `remainingMs` (a repeating one then
    // keeps its period).
    static void handOverTimer(ClockTimer* timer, qint64 remainingMs);
};

// Every period and limit of the console in one place, product values by
// default. Tests shrink them through Timings::current().
struct Timings {
    // Backend client
    int apiCallTimeoutMs = 30000;           // one JSON call incl. refresh and retry
    int multipartAttemptTimeoutMs = 60000;  // per multipart attempt, until the response starts
    int loginAttemptTimeoutMs = 30000;
    // Per request: no bytes moving for this long ends it. Above the call and
    // login limits (Qt's transfer limit may end up to 5% early), which end a
    // call first with their own time-out.
    int apiTransferTimeoutMs = 40000;

    // Session
    int tokenRefreshLeadMs = 20000;         // refresh when the token expires within this
    int preferenceOpTimeoutMs = 2000;
    int signOutFirstClearTimeoutMs = 3000;
    int backgroundStepTimeoutMs = 5000;
    int signOutSweepLongMs = 20000;
    int signOutSweepShortMs = 15000;
    int signInNavigationRetryMs = 100;
    int signInNavigationRetries = 5;

    // Branches
    int branchRefreshPeriodMs = 30000;

    // Orders
    int orderWatchPeriodMs = 6000;          // one order list poll
    int alarmPollPeriodMs = 60000;          // the new-order alarm's check
    int countsRefreshPeriodMs = 10000;      // live orders: the stage counts
    int incomingCheckPeriodMs = 5000;       // live orders: the incoming-order check
    int optimisticTransitionMs = 12000;     // live orders: how long a moved card waits for its list

    // UI kit
    int toastDurationMs = 2600;
    int busyIndicatorDelayMs = 140;
    int serviceUnavailableThrottleMs = 20000;
    int navigationGuardMs = 500;
    // A dialog that opens by itself (not from the person's own click)
    // ignores presses and keys until it has been fully shown this long.
    int unpromptedDialogGraceMs = 1000;

    // Menu: category management saves a dragged order this long after the last drop
    int categoryOrderSaveDelayMs = 200;
    // Menu: the item editor's options area fades between folded and open
    int optionsCrossFadeMs = 180;

    // Dashboard
    int dashboardRefreshMs = 20000;         // today's summary, while the dashboard lives

    // Update
    int updateManifestTimeoutMs = 20000;
    int installerResponseTimeoutMs = 30000;
    int installerStallTimeoutMs = 30000;
    int exitAfterInstallerMs = 350;

    // Signed cached image view
    int imageResponseTimeoutMs = 30000;  // until a picture's status and headers arrive
    int imageStallTimeoutMs = 30000;     // longest wait for the next bytes of a picture

    // UI kit: page transitions of the navigator
    int pageTransitionForwardMs = 300;
    int pageTransitionReverseMs = 260;

    static Timings& current();
    static void reset(); // back to the product values
};
