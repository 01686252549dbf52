#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// The per-user rolling log file. Logging never raises and never shows anything.
class LogFileWriter {
public:
    static void write(const QString& name, const QString& message,
                      const std::optional<QString>& error = std::nullopt,
                      const std::optional<QString>& stackTrace = std::nullopt);
    // Full path of the current log file; none when it cannot be formed.
    static std::optional<QString> logFilePath();

    static constexpr qint64 rotateAtBytes = 1048576;

    // Steps, public for tests.
    static std::optional<QString> logRoot();
    static std::optional<QString> logFile();
    // False when a file due for rotation could not be moved aside.
    // Rotates when the file, with the entry of `entryBytes` about to be
    // written, would pass rotateAtBytes (an empty file is never rotated).
    static bool rotateIfNeeded(const QString& file, qint64 entryBytes = 0);
    static QString timestamp(const QDateTime& localTime);
    static QString join(const QStringList& parts);
};

class AppLogger {
public:
    static inline const QString defaultTag = QStringLiteral("QuorvelAdmin");
    static inline const QString loginTag = QStringLiteral("QuorvelAdmin.Login");

    // Text as it may enter an entry: every control character escaped ("\n",
    // "\r", "\t", "\u001b"), so that it stays on its line and cannot forge
    // an entry of its own, and the escaped form cut to outsideTextLimit
    // characters ("..." added). The writer passes the message and the error
    // of every entry through it, whatever the caller has done already.
    static constexpr qsizetype outsideTextLimit = 2000;
    static QString outside(const QString& text);
    // A stack trace keeps its lines, each escaped and cut like the rest, and
    // at most stackTraceLineLimit of them.
    static constexpr qsizetype stackTraceLineLimit = 64;
    static QString outsideLines(const QString& text);

    // Information entry under `name`, or the default tag.
    static void i(const QString& message, const std::optional<QString>& name = std::nullopt);
    // Error entry under the default tag.
    static void e(const QString& message, const std::optional<QString>& error = std::nullopt,
                  const std::optional<QString>& stackTrace = std::nullopt);

private:
    static void write(const QString& message, const std::optional<QString>& error,
                      const std::optional<QString>& name, bool persist,
                      const std::optional<QString>& stackTrace);
};
