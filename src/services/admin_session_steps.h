#pragma once

#include "helpers/text_helper.h"

// Small helpers shared by the files of the staff session.

#include "helpers/async.h"
#include "helpers/clock.h"

#include <QString>

#include <optional>

namespace session_steps {

using text_helper::trimmedOrEmpty;
using text_helper::trimmedOrNone;

// A background step: limited to the background step time, its failure ignored.
inline QCoro::Task<void> ignoringFailure(QCoro::Task<void> task)
{
    try {
        co_await withTimeout(std::move(task), Timings::current().backgroundStepTimeoutMs);
    } catch (...) {
    }
}

} // namespace session_steps
