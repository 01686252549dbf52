#pragma once

#include "helpers/repeated_failure_log.h"

#include <QString>

#include <exception>

// The log of the backend not answering. Several pollers reach the backend
// each at its own pace (the branch list, the alarm's check of every branch,
// the alert targets' refresh, the incoming-order check of every visit to Live
// Orders), so while the backend is away all of them fail: one process-wide
// record turns that into two entries, one when the first of them fails and
// one when the first of them is answered again.
class BackendOutageLog {
public:
    static BackendOutageLog& instance();

    // A failure that says nothing about the call itself: the backend (or
    // its gateway) could not be reached, broke off or did not answer in time.
    // A refusal, an error status or an unreadable answer is not one.
    static bool isOutage(std::exception_ptr error);

    // "Backend not answering: <message>", with the error, when no outage runs;
    // counted otherwise.
    void failed(const QString& message, const QString& error);
    // A call was answered: a running outage ends with the entry
    // "Backend not answering: <n> failures; working again".
    void answered();

    bool isDown() const { return m_failures > 0; }
    int failures() const { return m_failures; }

    static QString startText(const QString& message);
    static QString endText(int failures);

    // Forgets a running outage without an entry (a test's fresh start).
    void reset() { m_failures = 0; }

private:
    BackendOutageLog() = default;

    int m_failures = 0;
};

// One caller's log of a call it repeats (a poll's tick, a check per branch):
// a failure because the backend is away goes to the shared outage record; any
// other failure, and an outage failure that goes on after the backend has
// answered other callers, is this caller's own run of failures, logged at its
// start and its end as RepeatedFailureLog does.
class CallFailureLog {
public:
    void failed(const QString& message, std::exception_ptr error);
    // The call was answered: ends the outage (whoever's it was) and this
    // caller's own run.
    void succeeded();
    // The calls stop (the work was switched off): the caller's own run ends
    // with "no longer tried"; an outage goes on for the others.
    void stopped();

    bool isFailing() const { return m_inOutage || m_own.isFailing(); }

private:
    RepeatedFailureLog m_own;
    // This caller's last failure was counted in an outage.
    bool m_inOutage = false;
};
