#pragma once

// Small helpers shared by the files of the staff session.

#include "utils/helper/async.h"
#include "utils/helper/clock.h"

#include <QString>

#include <optional>

namespace session_steps {

inline std::optional<QString> trimmedOrNone(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const QString t = text->trimmed();
    if (t.isEmpty())
        return std::nullopt;
    return t;
}

inline QString trimmedOrEmpty(const std::optional<QString>& text) { return text ? text->trimmed() : QString(); }

// A background step: limited to the background step time, its failure ignored.
inline QCoro::Task<void> ignoringFailure(QCoro::Task<void> task)
{
    try {
        co_await withTimeout(std::move(task), Timings::current().backgroundStepTimeoutMs);
    } catch (...) {
    }
}

} // namespace session_steps
