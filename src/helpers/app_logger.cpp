/*
 * Writes log entries to one per-user file with a single backup. AppLogger::i and e pick a tag and
 * hand the entry to LogFileWriter::write, which resolves the path through logRoot, logFile and
 * join, then escapes every field through outside or outsideLines. It assembles the entry, rotates
 * the file when the entry would push it past the size limit, and appends. Every failure along that
 * path drops the entry silently, so logging never disturbs the caller.
 */
#include "helpers/app_logger.h"

#include "helpers/clock.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>

// The root comes from the first non-blank source in this order: the local app data variable, then
// the home directory, then the system temp directory. None is returned only when all three are
// blank.
std::optional<QString> LogFileWriter::logRoot()
{
    const QString localAppData = qEnvironmentVariable("LOCALAPPDATA").trimmed();
    if (!localAppData.isEmpty())
        return join({localAppData, QStringLiteral("QuorvelAdmin")});
    const QString home = qEnvironmentVariable("HOME").trimmed();
    if (!home.isEmpty())
        return join({home, QStringLiteral(".quorvel_admin")});
    const QString temp = QDir::tempPath().trimmed();
    if (temp.isEmpty())
        return std::nullopt;
    return join({temp, QStringLiteral("QuorvelAdmin")});
}

std::optional<QString> LogFileWriter::logFile()
{
    const auto root = logRoot();
    if (!root)
        return std::nullopt;
    return join({*root, QStringLiteral("logs"), QStringLiteral("quorvel-admin.log")});
}

// Wraps logFile so a throw while forming the path becomes an absent value.
std::optional<QString> LogFileWriter::logFilePath()
{
    try {
        return logFile();
    } catch (...) {
        return std::nullopt;
    }
}

QString LogFileWriter::join(const QStringList& parts)
{
    // Parts are trimmed and empty ones dropped; joined with the platform separator.
    QStringList kept;
    for (const QString& p : parts) {
        const QString t = p.trimmed();
        if (!t.isEmpty())
            kept << t;
    }
    QString out;
    for (int i = 0; i < kept.size(); ++i) {
        QString part = kept[i];
        // A later part loses its leading slashes and an earlier part its trailing ones, so exactly
        // one slash separates them. For example, "/home/u/", "/logs" and "a.log" become
        // "/home/u/logs/a.log" before native separators are applied.
        if (i > 0) {
            while (part.startsWith(QLatin1Char('/')))
                part.remove(0, 1);
        }
        if (i < kept.size() - 1) {
            // The size check keeps a lone root "/" intact; the check below then adds no second
            // slash after it.
            while (part.size() > 1 && part.endsWith(QLatin1Char('/')))
                part.chop(1);
        }
        if (i > 0 && !out.endsWith(QLatin1Char('/')))
            out += QLatin1Char('/');
        out += part;
    }
    return QDir::toNativeSeparators(out);
}

bool LogFileWriter::rotateIfNeeded(const QString& file, qint64 entryBytes)
{
    QFileInfo info(file);
    if (!info.exists() || info.size() == 0)
        return true;
    // The file is rotated once it is full or once this entry would pass the limit. A
    // 1,048,000-byte file with a 700-byte entry reaches 1,048,700, which exceeds 1,048,576, so it
    // rotates.
    if (info.size() < rotateAtBytes && info.size() + entryBytes <= rotateAtBytes)
        return true;
    // Only one backup is kept: the previous backup is deleted, then the live file is renamed over
    // it. The next open creates a new live file.
    const QString backup = QDir(info.absolutePath()).filePath(QStringLiteral("quorvel-admin.1.log"));
    if (QFileInfo::exists(backup) && !QFile::remove(backup))
        return false;
    return QFile::rename(file, backup);
}

QString LogFileWriter::timestamp(const QDateTime& localTime)
{
    // Milliseconds always; microseconds are not kept by QDateTime, so never shown.
    return localTime.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
}

void LogFileWriter::write(const QString& name, const QString& message, const std::optional<QString>& error,
                          const std::optional<QString>& stackTrace)
{
    try {
        const auto path = logFile();
        if (!path)
            return;
        const QFileInfo info(*path);
        // Creates the logs directory and any missing parents before the file is opened.
        if (!QDir().mkpath(info.absolutePath()))
            return;

        QString entry;
        entry += QLatin1Char('[');
        entry += timestamp(Clock::current().now());
        // The tag goes through outside as well, so a caller-supplied name cannot break the header
        // line.
        entry += QStringLiteral("][") + AppLogger::outside(name) + QStringLiteral("]\n");
        entry += AppLogger::outside(message) + QLatin1Char('\n');
        if (error)
            entry += QStringLiteral("error: ") + AppLogger::outside(*error) + QLatin1Char('\n');
        if (stackTrace)
            entry += QStringLiteral("stackTrace:\n") + AppLogger::outsideLines(*stackTrace);
        // The trailing empty line separates this entry from the next one.
        entry += QLatin1Char('\n');
        // The size is taken from the UTF-8 bytes, so the rotation check counts what will actually
        // be written.
        const QByteArray bytes = entry.toUtf8();

        // A failed rotation loses this entry rather than growing the file without end.
        if (!rotateIfNeeded(*path, bytes.size()))
            return;

        QFile f(*path);
        // Checked before opening, because opening in append mode creates the file. Permissions are
        // therefore narrowed only on a file this call creates.
        const bool created = !f.exists();
        if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
            return;
        // The log holds e-mail addresses: readable by its owner only.
        if (created)
            f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        f.write(bytes);
        f.flush();
        f.close();
    } catch (...) {
        // The entry is lost; logging never raises.
    }
}

QString AppLogger::outside(const QString& text)
{
    // Escapes as it goes and stops at the limit, so a text of megabytes costs
    // no more than one of the limit's length.
    QString out;
    // The extra 8 characters leave room for one escape overshooting the limit and for the "..."
    // suffix.
    out.reserve(std::min(text.size(), outsideTextLimit) + 8);
    qsizetype used = 0;
    // An escape can add up to six characters, so out may pass the limit briefly; the truncation
    // below cuts it back.
    for (; used < text.size() && out.size() < outsideTextLimit; ++used) {
        const QChar c = text.at(used);
        const char16_t u = c.unicode();
        if (u == '\n')
            out += QStringLiteral("\\n");
        else if (u == '\r')
            out += QStringLiteral("\\r");
        else if (u == '\t')
            out += QStringLiteral("\\t");
        else if (u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0) || u == 0x2028 || u == 0x2029)
            out += QStringLiteral("\\u%1").arg(int(u), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    // The "..." is added only when input was left unread. A 2500-character plain text stops after
    // 2000 characters and returns 2003, while exactly 2000 plain characters get no suffix.
    if (used < text.size()) {
        out.truncate(outsideTextLimit);
        out += QStringLiteral("...");
    }
    return out;
}

QString AppLogger::outsideLines(const QString& text)
{
    QString out;
    // Cutting to 64 × 2001 characters first bounds the work for huge traces before the split.
    const QStringList lines = text.left(stackTraceLineLimit * (outsideTextLimit + 1)).split(QLatin1Char('\n'));
    qsizetype kept = 0;
    for (const QString& line : lines) {
        // kept equals the index of the current line, so this is true only for an empty last piece.
        // For example, "a\nb\n" splits into "a", "b" and "", and yields "a\nb\n".
        if (kept == lines.size() - 1 && line.isEmpty())
            break; // the trace's own closing line feed
        // A 65th line is replaced by a single "..." line, and the rest are dropped.
        if (kept == stackTraceLineLimit) {
            out += QStringLiteral("...\n");
            break;
        }
        out += outside(line) + QLatin1Char('\n');
        ++kept;
    }
    return out;
}

void AppLogger::i(const QString& message, const std::optional<QString>& name)
{
    // Both i and e always persist, so the early return in write never triggers from them.
    write(message, std::nullopt, name, true, std::nullopt);
}

void AppLogger::e(const QString& message, const std::optional<QString>& error, const std::optional<QString>& stackTrace)
{
    write(message, error, std::nullopt, true, stackTrace);
}

void AppLogger::write(const QString& message, const std::optional<QString>& error, const std::optional<QString>& name,
                      bool persist, const std::optional<QString>& stackTrace)
{
    if (!persist)
        return;
    LogFileWriter::write(name.value_or(defaultTag), message, error, stackTrace);
}
