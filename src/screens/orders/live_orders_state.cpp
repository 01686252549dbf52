/*
 * Drives the live orders page. One OrderWatch polls the selected stream, rows are cached per
 * stream key (branch|stage|period), the per-stage counts refresh on a timer, and the closed stages
 * load further pages on demand. rebuildContent folds all of this into a StageContent and the row
 * model for the view, and emits contentChanged only when the content really differs. Nearly every
 * entry point returns early unless start() has opened the state, and close() stops the timers, the
 * watch and the branch selection. Taps and branch changes run ensureOrdersStream, then
 * rebuildContent, then refreshBucketCounts, in that order.
 */
#include "screens/orders/live_orders_state.h"

#include "client/admin_api_exception.h"
#include "services/branch_service.h"
#include "services/live_order_alarm_service.h"
#include "services/order_service.h"
#include "helpers/async.h"
#include "helpers/clock.h"
#include "platform/request_scope.h"

#include <algorithm>
#include <QPointer>
#include <QThreadPool>
#include "helpers/clock_timer.h"

#include <QTimer>

#include <limits>
#include <utility>
#include <vector>

namespace {

QString rowId(const Json& row)
{
    return order_record::orderId(row);
}

// Drops a list of rows. Freeing hundreds of order records takes a few
// milliseconds, so a large list that nothing else shares is freed on a
// worker thread instead of in the middle of a poll.
void liveOrdersReleaseRows(QList<Json>&& rows)
{
    // Lists under 64 rows, and lists whose data is shared with another QList, are dropped here.
    // Dropping a shared list only releases one reference and frees nothing.
    if (rows.size() < 64 || !rows.isDetached()) {
        rows = QList<Json>();
        return;
    }
    // The list is moved into the task, so its records are destroyed on a pool thread.
    QThreadPool::globalInstance()->start([dropped = std::move(rows)]() mutable { dropped = QList<Json>(); });
}

} // namespace

// ---- the row model ------------------------------------------------------------------

void LiveOrdersRowModel::setRows(const QList<Json>& rows, AdminOrderBucket shownBucket, const QHash<QString, Json>& details)
{
    // The keys are computed in row order, so keys.at(i) belongs to rows.at(i).
    QStringList ids;
    ids.reserve(rows.size());
    for (const Json& row : rows)
        ids.append(rowId(row));
    const QStringList keys = keysFor(ids);
    // Rows with cached details are shown merged over them.
    std::vector<Json> merged;
    merged.reserve(size_t(rows.size()));
    std::vector<RowRef> next;
    next.reserve(size_t(rows.size()));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const Json& row = rows.at(i);
        if (!details.isEmpty() && details.contains(json::textOf(json::find(row, "id")))) {
            merged.push_back(live_orders::orderCardSource(row, details));
            // A null row marks an entry that will point into merged.
            next.push_back({keys.at(i), nullptr});
        } else {
            next.push_back({keys.at(i), &row});
        }
    }
    // The merged copies are placed now that the vector no longer grows.
    size_t m = 0;
    for (RowRef& e : next) {
        if (!e.row)
            e.row = &merged[m++];
    }
    // The model is reset on the first call and on a stage change; otherwise it updates by keys,
    // which keeps cards in place across polls.
    const bool reset = !m_hasBucket || shownBucket != m_bucket;
    m_bucket = shownBucket;
    m_hasBucket = true;
    KeyedListModel<Json>::setRows(next, reset);
}

// ---- state -------------------------------------------------------------------------

LiveOrdersState::LiveOrdersState(QObject* parent)
    : ScreenState(parent)
{
    // The actions and the incoming check report through the page.
    connect(&m_orderActions, &ScreenState::message, this, &ScreenState::message);
    connect(&m_incoming, &ScreenState::message, this, &ScreenState::message);
}

LiveOrdersState::~LiveOrdersState()
{
    // Destroying the state stops its timers and watch even if close() was never called.
    close();
}

void LiveOrdersState::start()
{
    // start() only runs once. After close() the state is not reopened, because m_started stays
    // true.
    if (m_started)
        return;
    m_started = true;
    m_open = true;
    // The console's choice first; the branch selection then follows the list.
    m_branchId = BranchService::instance().selectedBranchIdForApi();
    ensureOrdersStream();
    spawnDetached(refreshBucketCounts());
    startIncomingCheck();
    m_countsTimer = new ClockTimer(this);
    m_countsTimer->setInterval(Timings::current().countsRefreshPeriodMs);
    connect(m_countsTimer, &ClockTimer::timeout, this, [this] { spawnDetached(refreshBucketCounts()); });
    m_countsTimer->start();
    m_incomingCheckTimer = new ClockTimer(this);
    m_incomingCheckTimer->setInterval(Timings::current().incomingCheckPeriodMs);
    connect(m_incomingCheckTimer, &ClockTimer::timeout, this, [this] { startIncomingCheck(); });
    m_incomingCheckTimer->start();

    // The branch signals are connected before m_branch.start(), so a branch reported during start
    // reaches followBranch.
    connect(&m_branch, &BranchSelection::branchChanged, this, &LiveOrdersState::followBranch);
    connect(&m_branch, &BranchSelection::branchesChanged, this, &LiveOrdersState::updateSubtitle);
    m_branch.start();
    updateSubtitle();
}

void LiveOrdersState::close()
{
    // The actions and the incoming check are closed on every call; the rest is torn down only on
    // the first close.
    m_orderActions.close();
    m_incoming.close();
    if (!m_open) {
        ScreenState::close();
        return;
    }
    m_open = false;
    if (m_countsTimer)
        m_countsTimer->stop();
    if (m_incomingCheckTimer)
        m_incomingCheckTimer->stop();
    if (m_watch)
        m_watch->stop();
    m_watch.reset();
    m_branch.stop();
    ScreenState::close();
}

void LiveOrdersState::afterFrame(std::function<void()> work)
{
    QPointer<LiveOrdersState> self(this);
    // A zero-delay single shot runs the work on a later turn of the event loop. It is dropped if
    // the state was destroyed or closed in the meantime.
    QTimer::singleShot(0, this, [self, work = std::move(work)] {
        if (self && self->m_open)
            work();
    });
}

void LiveOrdersState::startIncomingCheck()
{
    emit incomingCheckRequested();
    spawnDetached(m_incoming.checkAndShowIncomingOrderDialog());
}

DeliveredFilter LiveOrdersState::shownFilter() const
{
    // Only the cancelled stage has its own filter; every other stage reports the delivered filter.
    return m_selectedBucket == AdminOrderBucket::cancelled ? m_cancelledFilter : m_deliveredFilter;
}

AdminOrderTimeFilter LiveOrdersState::periodOf(AdminOrderBucket bucket) const
{
    if (bucket == AdminOrderBucket::delivered)
        return timeFilterOf(m_deliveredFilter);
    if (bucket == AdminOrderBucket::cancelled)
        return timeFilterOf(m_cancelledFilter);
    // Open stages always load the whole period.
    return AdminOrderTimeFilter::all;
}

int LiveOrdersState::selectedCount() const
{
    // The backend's count comes first, then the size of the cached list, then 0.
    if (const auto it = m_bucketCounts.constFind(m_selectedBucket); it != m_bucketCounts.constEnd())
        return *it;
    if (const auto it = m_rowsByStreamKey.constFind(m_ordersStreamKey); it != m_rowsByStreamKey.constEnd())
        return int(it->size());
    return 0;
}

std::optional<ScreenState::LoadFailure> LiveOrdersState::loadFailure() const
{
    if (m_content.phase != StageContent::Phase::error)
        return std::nullopt;
    return LoadFailure{pollFailedText, noOrdersText, false};
}

int LiveOrdersState::chipCountFor(AdminOrderBucket stage) const
{
    if (stage == m_selectedBucket) {
        // For the selected closed stage, the backend count wins when there is one. Without it,
        // headerCount is used once ready content of this stream shows, and selectedCount() until
        // then.
        if (live_orders::isClosedStage(stage) && m_bucketCounts.contains(stage))
            return m_bucketCounts.value(stage);
        // An open stage's list holds all of its orders up to its page: once
        // the list shows, its chip counts what it shows. The backend's count
        // lags behind the moves made here (and the cached list shown at a
        // switch) for up to a poll, and a chip that disagrees with the list
        // under it reads as orders lost or invented. A full page may leave
        // orders out: then the backend's count says how many there are.
        if (live_orders::isClosedStage(stage))
            return m_content.phase == StageContent::Phase::ready && m_content.key == m_ordersStreamKey
                ? m_content.headerCount
                : selectedCount();
        if (m_content.phase == StageContent::Phase::ready && m_content.key == m_ordersStreamKey)
            return openStageCount(stage, m_content.headerCount);
        return openStageCount(stage, selectedCount());
    }
    // For a stage that is not selected, closed stages and stages with no count show the stored
    // count or 0.
    if (live_orders::isClosedStage(stage) || !m_bucketCounts.contains(stage))
        return m_bucketCounts.value(stage, 0);
    return openStageCount(stage, m_bucketCounts.value(stage));
}

int LiveOrdersState::openStageCount(AdminOrderBucket stage, int onPage) const
{
    // The page holds every order of a stage that fits it; past the page the
    // backend's count of the whole list is the one to show. A move made here
    // moves both, so a full stage that loses an order counts down from its
    // total, not from the page it no longer fills.
    const auto total = m_bucketTotals.constFind(stage);
    // For example, with a page size of 50: 12 on the page and a total of 12 gives 12; 50 on the
    // page and a total of 130 gives 130; 3 on the page with no total gives 3. The result is
    // clamped to the int range.
    if (total == m_bucketTotals.constEnd() || (onPage < openStageSize && *total < openStageSize))
        return onPage;
    return int(qMin<qint64>(qMax<qint64>(onPage, *total), std::numeric_limits<int>::max()));
}

// ---- taps ----------------------------------------------------------------------------

void LiveOrdersState::selectStage(AdminOrderBucket stage)
{
    // There is no same-stage check. Tapping a closed stage again still resets its filter to today
    // and rebuilds.
    m_selectedBucket = stage;
    if (stage == AdminOrderBucket::delivered)
        m_deliveredFilter = DeliveredFilter::today;
    if (stage == AdminOrderBucket::cancelled)
        m_cancelledFilter = DeliveredFilter::today;
    emit changed();
    ensureOrdersStream();
    rebuildContent();
    spawnDetached(refreshBucketCounts());
}

void LiveOrdersState::selectFilter(DeliveredFilter filter)
{
    // Tapping the filter already shown does nothing.
    if (filter == shownFilter())
        return;
    if (m_selectedBucket == AdminOrderBucket::cancelled)
        m_cancelledFilter = filter;
    else
        m_deliveredFilter = filter;
    emit changed();
    ensureOrdersStream();
    rebuildContent();
    spawnDetached(refreshBucketCounts());
}

void LiveOrdersState::applyBranchList()
{
    if (!m_open)
        return;
    m_branch.refresh();
    updateSubtitle();
}

void LiveOrdersState::followBranch(const std::optional<QString>& branchId)
{
    // A missing branch compares as an empty one, so a change counts only when the trimmed ids
    // differ.
    if (!m_open || branchId.value_or(QString()).trimmed() == trimmedBranch())
        return;
    // Caches are cleared only when moving away from a real branch; the first branch to arrive
    // keeps them. The keys carry the branch, so old entries never match a new branch.
    const bool switched = !trimmedBranch().isEmpty();
    m_branchId = branchId;
    if (switched) {
        m_bucketCounts.clear();
        m_bucketTotals.clear();
        m_rowsByStreamKey.clear();
        m_loadedStreamKeys.clear();
        m_hasLoadedOrders = false;
        emit countsChanged();
    }
    ensureOrdersStream();
    rebuildContent();
    spawnDetached(refreshBucketCounts());
    startIncomingCheck();
    updateSubtitle();
}

void LiveOrdersState::updateSubtitle()
{
    // The subtitle is the branch's name, "No Branch" once the loaded list is empty, and
    // "Loading..." otherwise. changed() fires only when the text differs.
    QString text = QStringLiteral("Loading...");
    if (const std::optional<Branch> branch = m_branch.branch())
        text = branch->name();
    else if (m_branch.hasList() && m_branch.branches().isEmpty())
        text = QStringLiteral("No Branch");
    if (text != m_subtitle) {
        m_subtitle = text;
        emit changed();
    }
}

// ---- streams ---------------------------------------------------------------------------

QString LiveOrdersState::buildStreamKey() const
{
    return streamKeyForBucket(m_selectedBucket);
}

QString LiveOrdersState::streamKeyForBucket(AdminOrderBucket bucket) const
{
    // An empty branch gives a key that starts with '|'. Open stages always end in the all period.
    return trimmedBranch() + QLatin1Char('|') + order_record::name(bucket) + QLatin1Char('|')
         + order_record::name(periodOf(bucket));
}

std::optional<AdminOrderBucket> LiveOrdersState::bucketFromStreamKey(const QString& streamKey)
{
    const QStringList parts = streamKey.split(QLatin1Char('|'));
    // The stage is the key's second part.
    if (parts.size() < 2)
        return std::nullopt;
    return live_orders::bucketFromName(parts.at(1));
}

void LiveOrdersState::ensureOrdersStream()
{
    if (!m_open)
        return;
    const QString key = buildStreamKey();
    // When the key is unchanged and a watch exists, polling is not restarted; a repeated tap on
    // the same stage keeps the running watch.
    if (key == m_ordersStreamKey && m_watch)
        return;
    m_ordersStreamKey = key;
    const bool closed = live_orders::isClosedStage(m_selectedBucket);
    // Only closed stages page. Open stages reset the pager with an empty key, so pages(key) stays
    // false for them.
    m_paging.reset(closed ? key : QString());

    // A new binding: its initial rows are the cached ones.
    m_bindingReceived = false;
    m_snapshotError = nullptr;
    m_snapshotRows.reset();
    // Cached rows for the key become the snapshot, so a stage seen before shows at once, before
    // the watch answers.
    if (const auto it = m_rowsByStreamKey.constFind(key); it != m_rowsByStreamKey.constEnd())
        m_snapshotRows = *it;

    if (m_watch)
        m_watch->stop();
    // The watch polls under the page's scope: closing the page aborts its fetch.
    const auto watch = [&] {
        return OrderService::instance().watchOrders(m_branchId, m_selectedBucket, periodOf(m_selectedBucket),
            closed ? closedPageSize : openStageSize);
    };
    m_watch = scoped(watch);
    connect(m_watch.get(), &OrderWatch::ordersReceived, this, &LiveOrdersState::onOrdersReceived);
    connect(m_watch.get(), &OrderWatch::errorOccurred, this, &LiveOrdersState::onOrdersError);
}

void LiveOrdersState::onOrdersReceived(const QList<Json>& rows)
{
    if (!m_open)
        return;
    m_bindingReceived = true;
    m_snapshotError = nullptr;
    // The previous rows are freed only after the rebuild has replaced the cache entry.
    std::optional<QList<Json>> previous = std::exchange(m_snapshotRows, rows);
    rebuildContent();
    if (previous)
        liveOrdersReleaseRows(std::move(*previous));
    emit ordersDelivered();
}

void LiveOrdersState::onOrdersError(std::exception_ptr error)
{
    if (!m_open)
        return;
    m_bindingReceived = true;
    m_snapshotError = error;
    // With the snapshot cleared, the rebuild has no fresh rows and takes the error phase.
    m_snapshotRows.reset();
    rebuildContent();
    QPointer<LiveOrdersState> self(this);
    // A failed poll says nothing but offers the shared dialog on a bad gateway.
    afterFrame([self, error] {
        // The failure is reported only if it is still current a frame later; a successful poll in
        // between clears m_snapshotError and nothing is shown.
        if (self && self->m_snapshotError)
            self->report(UserMessage::failure(QString(), error));
    });
}

QList<Json> LiveOrdersState::mergeRowsById(const QList<Json>& first, const QList<Json>& second)
{
    return PagedLoader(closedPageSize, rowId).merged(first, second);
}

void LiveOrdersState::holdRows(bool held)
{
    if (held == m_rowsHeld)
        return;
    m_rowsHeld = held;
    // Releasing the hold replays at most one rebuild that was deferred, however many were asked
    // for.
    if (!held && std::exchange(m_rebuildHeld, false))
        rebuildContent();
}

void LiveOrdersState::rebuildContent()
{
    if (!m_open)
        return;
    // Rebuilds are deferred only while ready content of the current stream shows. A stream switch,
    // waiting or an error still rebuilds at once.
    if (m_rowsHeld && m_content.phase == StageContent::Phase::ready && m_content.key == m_ordersStreamKey) {
        m_rebuildHeld = true;
        return;
    }
    const QString key = m_ordersStreamKey;
    const AdminOrderBucket stage = m_selectedBucket;
    const bool closed = live_orders::isClosedStage(stage);
    const bool hasError = bool(m_snapshotError);

    std::optional<QList<Json>> fresh;
    if (m_snapshotRows)
        fresh = applyOptimisticFilter(*m_snapshotRows, key);
    if (fresh) {
        // The stream's cached list is replaced, and its old rows go through liveOrdersReleaseRows.
        liveOrdersReleaseRows(std::exchange(m_rowsByStreamKey[key], *fresh));
        trimOrderCardDetails();
        m_loadedStreamKeys.insert(key);
        m_hasLoadedOrders = true;
    } else if (hasError) {
        m_loadedStreamKeys.insert(key);
        m_hasLoadedOrders = true;
    }
    const QList<Json> base = fresh ? *fresh : applyOptimisticFilter(m_rowsByStreamKey.value(key), key);
    const bool paged = closed && m_paging.pages(key);
    // Paging is told the size of each fresh first page.
    if (paged && fresh)
        m_paging.firstPageArrived(fresh->size());
    const QList<Json> rows = paged ? m_paging.merged(base, m_paging.extraRows()) : base;
    // The skeleton shows only for a binding that has had no answer, no rows and no error, on a
    // stream never loaded, before any stream has loaded. After that, a new stream shows ready
    // (possibly empty) until its poll answers.
    const bool waiting = !m_bindingReceived && !fresh && !hasError && !m_loadedStreamKeys.contains(key)
                      && !m_hasLoadedOrders;
    if (!waiting && fresh)
        rememberSelectedBucketCount(int(fresh->size()));
    if (!waiting && !hasError)
        scheduleOrderCardDetailsPrefetch(rows);

    StageContent c;
    c.key = key;
    c.phase = waiting ? StageContent::Phase::waiting : hasError ? StageContent::Phase::error : StageContent::Phase::ready;
    // Closed stages head with the backend count, falling back to the row count; open stages head
    // with the rows shown.
    c.headerCount = closed ? m_bucketCounts.value(stage, int(rows.size())) : int(rows.size());
    if (c.phase == StageContent::Phase::ready && rows.isEmpty()) {
        c.emptyMessage = stage == AdminOrderBucket::delivered   ? QStringLiteral("No delivered orders for this filter.")
                       : stage == AdminOrderBucket::cancelled ? QStringLiteral("No cancelled orders for this filter.")
                                                              : QStringLiteral("No orders in this stage right now.");
    }
    if (c.phase != StageContent::Phase::waiting && closed) {
        c.loadingMore = m_paging.isLoading();
        // Retry shows only after a page failed, while nothing is loading and more pages remain.
        c.showRetry = m_paging.error() && !m_paging.isLoading() && m_paging.hasMore();
    }

    // In the waiting and error phases the model is emptied.
    m_model.setRows(c.phase == StageContent::Phase::ready ? rows : QList<Json>(), stage, m_orderCardDetails);
    if (!(c == m_content)) {
        // changed() fires only when the failure state flips, which lets the failure view appear or
        // go away.
        const bool failedBefore = loadFailed();
        m_content = c;
        emit contentChanged();
        // The failure view follows changed().
        if (loadFailed() != failedBefore)
            emit changed();
    }
}

void LiveOrdersState::rememberSelectedBucketCount(int count)
{
    // Only open stages take their count from the poll, since a closed stage's list is one page of
    // many. The write waits a frame and is checked again, so a stage switched away in between
    // keeps its count.
    if (live_orders::isClosedStage(m_selectedBucket))
        return;
    if (m_bucketCounts.value(m_selectedBucket, -1) == count)
        return;
    const AdminOrderBucket stage = m_selectedBucket;
    afterFrame([this, stage, count] {
        if (m_selectedBucket != stage || m_bucketCounts.value(stage, -1) == count)
            return;
        m_bucketCounts[stage] = count;
        emit countsChanged();
    });
}

// ---- paging -----------------------------------------------------------------------------

void LiveOrdersState::scrolledNearEnd()
{
    // Scrolling near the end always asks for a page. endInView also needs ready content, rows and
    // no page failure, so after a failure only a scroll or a retry asks again.
    if (m_open && live_orders::isClosedStage(m_selectedBucket))
        spawnDetached(loadMoreTerminalOrders());
}

void LiveOrdersState::endInView()
{
    if (m_open && live_orders::isClosedStage(m_selectedBucket) && m_content.phase == StageContent::Phase::ready
        && m_model.rowCount() > 0 && !m_paging.error())
        spawnDetached(loadMoreTerminalOrders());
}

QCoro::Task<void> LiveOrdersState::loadMoreTerminalOrders()
{
    // Nothing is loaded without paging for the current stream, a pager that can load and a branch.
    if (!m_open || !live_orders::isClosedStage(m_selectedBucket) || !m_paging.pages(m_ordersStreamKey)
        || !m_paging.canLoad() || trimmedBranch().isEmpty())
        co_return;
    const QString key = m_ordersStreamKey;
    // The rebuild right after begin() shows the loading-more state.
    const int page = m_paging.begin();
    rebuildContent();
    QPointer<LiveOrdersState> self(this);
    const std::optional<QString> branch = trimmedBranch();
    const AdminOrderBucket bucket = m_selectedBucket;
    const AdminOrderTimeFilter period = periodOf(bucket);
    // Only the stream the page still shows takes the page (or its failure).
    const auto current = [&] { return self && m_open && m_ordersStreamKey == key && m_paging.pages(key); };
    const auto read = [&]() -> QCoro::Task<void> {
        const auto fetch = [&] { return OrderService::instance().fetchOrders(branch, bucket, closedPageSize, period, page); };
        const QList<Json> rows = co_await scoped(fetch);
        if (!current())
            co_return;
        m_paging.finished(rows);
        rebuildContent();
    };
    const auto failed = [&](std::exception_ptr failure) {
        if (!current())
            return;
        m_paging.failed(describeException(failure));
        rebuildContent();
    };
    co_await runLoad(read, failed);
}

// ---- counts --------------------------------------------------------------------------------

QCoro::Task<void> LiveOrdersState::refreshBucketCounts()
{
    // When m_counts.begin() refuses, this call returns at once; a true finish() at the end starts
    // one more round.
    if (!m_open || !m_counts.begin())
        co_return;
    QPointer<LiveOrdersState> self(this);
    const QString branch = trimmedBranch();
    if (!branch.isEmpty()) {
        const int gen = m_counts.nextGeneration();
        const QList<AdminOrderBucket>& stages = order_record::allBuckets();
        // The six requests run at once; each is awaited to its end.
        std::vector<QCoro::Task<ListPage>> calls;
        calls.reserve(stages.size());
        {
            // All six requests are created inside the page's request scope.
            const RequestScope::Enter enter(requests());
            for (AdminOrderBucket stage : stages)
                calls.push_back(OrderService::instance().fetchOrdersPage(branch, stage, openStageSize, periodOf(stage)));
        }
        QMap<AdminOrderBucket, int> counts;
        QMap<AdminOrderBucket, qint64> totals;
        bool failed = false;
        for (int i = 0; i < int(calls.size()); ++i) {
            try {
                const ListPage page = co_await std::move(calls[size_t(i)]);
                // Each count is capped at openStageSize; the total, when present, keeps the full
                // size.
                counts.insert(stages.at(i), int(qMin<qsizetype>(page.rows.size(), openStageSize)));
                if (page.total)
                    totals.insert(stages.at(i), *page.total);
            } catch (...) {
                failed = true;
            }
        }
        if (!self)
            co_return;
        // A single failed stage discards the whole round, so the counts stay as they were. A round
        // from an older generation, or one with nothing new, changes nothing.
        if (!failed && m_open && m_counts.isCurrent(gen) && (counts != m_bucketCounts || totals != m_bucketTotals)) {
            m_bucketCounts = counts;
            m_bucketTotals = totals;
            emit countsChanged();
            rebuildContent();
        }
    }
    if (!self)
        co_return;
    if (m_counts.finish() && m_open)
        spawnDetached(refreshBucketCounts());
}
