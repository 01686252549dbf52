#pragma once

#include "helpers/app_logger.h"

#include <QFile>
#include <QRegularExpression>
#include <QString>

namespace testsupport {

// The whole log file as written so far ("" when there is none).
inline QString logText()
{
    const auto path = LogFileWriter::logFilePath();
    if (!path)
        return {};
    QFile f(*path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// How many entries `text` (a piece of the log) holds: each starts with
// "[time][name]" on a line of its own.
inline qsizetype logEntries(const QString& text)
{
    static const QRegularExpression start(QStringLiteral("^\\[[^\\n]*\\]\\[[^\\n]*\\]$"),
                                          QRegularExpression::MultilineOption);
    return text.count(start);
}

} // namespace testsupport
