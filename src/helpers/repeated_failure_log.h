#pragma once

#include <QString>

#include <optional>

// The log of a failure that may come back at every attempt (a poll's tick, a
// retry): the first failure of a run is logged as an error with its text, the
// repeats are only counted, and the run's end is logged once, as information,
// with the count. So a missing sound device or notification service costs the
// log two entries, however long the console runs without it.
class RepeatedFailureLog {
public:
    // A failed attempt: logged when it starts a run (`message` and `error`
    // as AppLogger::e writes them), counted otherwise.
    void failed(const QString& message, const std::optional<QString>& error = std::nullopt);
    // An attempt that worked: a run of failures ends with the entry
    // "<message> <n> times in a row; working again". Nothing otherwise.
    void succeeded();
    // The attempts stop (the work was switched off): a run of failures ends
    // with "<message> <n> times in a row; no longer tried". Nothing otherwise.
    void stopped();

    bool isFailing() const { return m_failures > 0; }
    int failures() const { return m_failures; }

    static QString endText(const QString& message, int failures, bool recovered);

private:
    void end(bool recovered);

    QString m_message;
    int m_failures = 0;
};
