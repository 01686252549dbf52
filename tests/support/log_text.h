#pragma once

#include "helpers/app_logger.h"

#include <QFile>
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

} // namespace testsupport
