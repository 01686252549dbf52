/*
 * Holds the non-template parts of the coroutine helpers. These are exception-to-text conversion,
 * the process-wide unhandled-error hook with its log fallback, an event-loop sleep, and runQueued.
 * runQueued starts a bounded set of workers that share one QueuedJobs record and take job indices
 * from it until the jobs run out, a stop is requested or a job fails.
 */
#include "helpers/async.h"

#include "helpers/app_logger.h"

#include <QCoro/QCoroTimer>

#include <algorithm>

namespace {
UnhandledErrorHandler& handlerSlot()
{
    static UnhandledErrorHandler handler;
    return handler;
}
} // namespace

// A null pointer gives an empty string, and a thrown QString is returned as it is.
QString describeException(std::exception_ptr error)
{
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (const QString& s) {
        return s;
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

void setUnhandledErrorHandler(UnhandledErrorHandler handler) { handlerSlot() = std::move(handler); }

// An installed handler replaces the log entry entirely; with no handler, the error text is logged.
void reportUnhandledError(std::exception_ptr error)
{
    try {
        if (handlerSlot()) {
            handlerSlot()(error);
            return;
        }
        AppLogger::e(QStringLiteral("Unhandled application error"), describeException(error));
    } catch (...) {
        // Reporting must never raise.
    }
}

QCoro::Task<void> delayMs(int ms)
{
    // Negative delays are clamped to zero.
    co_await QCoro::sleepFor(std::chrono::milliseconds(qMax(0, ms)));
}

namespace {

// Shared by every worker: next is the index of the next unstarted job, and failure holds only the
// first exception.
struct QueuedJobs {
    qsizetype count = 0;
    qsizetype next = 0;
    std::function<QCoro::Task<void>(qsizetype)> job;
    std::function<bool()> keepGoing;
    std::exception_ptr failure;
};

QCoro::Task<void> queuedWorker(std::shared_ptr<QueuedJobs> jobs)
{
    // A failure or a false keepGoing stops new jobs from starting, but a job already awaited by
    // another worker still runs to its end.
    while (jobs->next < jobs->count && !jobs->failure && (!jobs->keepGoing || jobs->keepGoing())) {
        const qsizetype index = jobs->next++;
        try {
            co_await jobs->job(index);
        } catch (...) {
            if (!jobs->failure)
                jobs->failure = std::current_exception();
        }
    }
}

} // namespace

QCoro::Task<void> runQueued(qsizetype count, int inFlight, std::function<QCoro::Task<void>(qsizetype)> job,
                            std::function<bool()> keepGoing)
{
    auto jobs = std::make_shared<QueuedJobs>();
    jobs->count = count;
    jobs->job = std::move(job);
    jobs->keepGoing = std::move(keepGoing);
    std::vector<QCoro::Task<void>> workers;
    // There is one worker per slot, never more than there are jobs. Ten jobs with inFlight 3 give
    // three workers; inFlight 0 gives one; a count of 0 gives none, and the call returns at once.
    const qsizetype workerCount = std::min<qsizetype>(count, std::max(1, inFlight));
    workers.reserve(size_t(workerCount));
    for (qsizetype i = 0; i < workerCount; ++i)
        workers.push_back(queuedWorker(jobs));
    // Waits for every worker to end, so the first failure is rethrown only after all started jobs
    // have ended.
    for (auto& worker : workers)
        co_await std::move(worker);
    if (jobs->failure)
        std::rethrow_exception(jobs->failure);
}
