#include "screens/orders/live_orders_state.h"

#include "client/admin_api_exception.h"
#include "services/branch_service.h"
#include "services/live_order_alarm_service.h"
#include "services/order_service.h"
#include "helpers/async.h"
#include "helpers/clock.h"

#include <algorithm>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>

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
    if (rows.size() < 64 || !rows.isDetached()) {
        rows = QList<Json>();
        return;
    }
    QThreadPool::globalInstance()->start([dropped = std::move(rows)]() mutable { dropped = QList<Json>(); });
}

} // namespace

// ---- the row model ------------------------------------------------------------------

QVariant LiveOrdersRowModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    if (role == KeyRole || role == Qt::DisplayRole)
        return m_rows.at(index.row()).key;
    return {};
}

void LiveOrdersRowModel::setRows(const QList<Json>& rows, AdminOrderBucket shownBucket, const QHash<QString, Json>& details)
{
    // Keys: the order id; rows without one (or repeated ids) get a key of
    // their own by occurrence, so the difference below stays well defined.
    struct Next {
        QString key;
        const Json* row;
        std::optional<Json> merged; // the row over its cached details
        const Json& source() const { return merged ? *merged : *row; }
    };
    std::vector<Next> next;
    next.reserve(size_t(rows.size()));
    QHash<QString, int> seen;
    seen.reserve(rows.size());
    for (const Json& row : rows) {
        const QString id = rowId(row);
        QString key = id;
        const int n = seen[key]++;
        if (key.isEmpty() || n > 0)
            key = key + QStringLiteral("\x1f%1").arg(n);
        std::optional<Json> merged;
        if (!details.isEmpty() && details.contains(json::textOf(json::find(row, "id"))))
            merged = live_orders::orderCardSource(row, details);
        next.push_back({key, &row, std::move(merged)});
    }
    if (!m_hasBucket || shownBucket != m_bucket) {
        beginResetModel();
        m_rows.clear();
        m_rows.reserve(qsizetype(next.size()));
        for (const Next& e : next)
            m_rows.append({e.key, e.source()});
        m_bucket = shownBucket;
        m_hasBucket = true;
        endResetModel();
        return;
    }
    // The usual poll: the same orders in the same order, a few of them changed.
    bool sameKeys = qsizetype(next.size()) == m_rows.size();
    for (size_t i = 0; sameKeys && i < next.size(); ++i)
        sameKeys = m_rows.at(qsizetype(i)).key == next[i].key;
    if (sameKeys) {
        for (int i = 0; i < int(next.size()); ++i) {
            const Json& source = next[size_t(i)].source();
            if (m_rows.at(i).source != source) {
                m_rows[i].source = source;
                emit dataChanged(index(i), index(i));
            }
        }
        return;
    }
    QSet<QString> wanted;
    wanted.reserve(qsizetype(next.size()));
    for (const Next& e : next)
        wanted.insert(e.key);
    for (int i = int(m_rows.size()) - 1; i >= 0; --i) {
        if (!wanted.contains(m_rows.at(i).key)) {
            beginRemoveRows({}, i, i);
            m_rows.removeAt(i);
            endRemoveRows();
        }
    }
    for (int i = 0; i < int(next.size()); ++i) {
        const Next& e = next[size_t(i)];
        if (i < m_rows.size() && m_rows.at(i).key == e.key) {
            if (m_rows.at(i).source != e.source()) {
                m_rows[i].source = e.source();
                emit dataChanged(index(i), index(i));
            }
            continue;
        }
        int from = -1;
        for (int j = i + 1; j < m_rows.size(); ++j) {
            if (m_rows.at(j).key == e.key) {
                from = j;
                break;
            }
        }
        if (from >= 0) {
            beginMoveRows({}, from, from, {}, i);
            m_rows.move(from, i);
            endMoveRows();
            if (m_rows.at(i).source != e.source()) {
                m_rows[i].source = e.source();
                emit dataChanged(index(i), index(i));
            }
        } else {
            beginInsertRows({}, i, i);
            m_rows.insert(i, Entry{e.key, e.source()});
            endInsertRows();
        }
    }
}

// ---- state -------------------------------------------------------------------------

LiveOrdersState::LiveOrdersState(QObject* parent)
    : QObject(parent)
{
}

LiveOrdersState::~LiveOrdersState()
{
    close();
}

void LiveOrdersState::start()
{
    if (m_started)
        return;
    m_started = true;
    m_open = true;
    m_branchId = BranchService::instance().selectedBranchIdForApi();
    ensureOrdersStream();
    spawnDetached(refreshBucketCounts());
    startIncomingCheck();
    m_countsTimer = new QTimer(this);
    m_countsTimer->setInterval(Timings::current().countsRefreshPeriodMs);
    connect(m_countsTimer, &QTimer::timeout, this, [this] { spawnDetached(refreshBucketCounts()); });
    m_countsTimer->start();
    m_incomingCheckTimer = new QTimer(this);
    m_incomingCheckTimer->setInterval(Timings::current().incomingCheckPeriodMs);
    connect(m_incomingCheckTimer, &QTimer::timeout, this, [this] { startIncomingCheck(); });
    m_incomingCheckTimer->start();

    BranchListChannel* channel = BranchService::instance().branchesStream();
    m_branchChannel = channel;
    connect(channel, &BranchListChannel::published, this, [this](const QList<Branch>& branches) {
        if (!m_open)
            return;
        m_branches = branches;
        m_branchesDelivered = true;
        applyBranchList();
    });
    applyBranchList();
}

void LiveOrdersState::close()
{
    if (!m_open)
        return;
    m_open = false;
    if (m_countsTimer)
        m_countsTimer->stop();
    if (m_incomingCheckTimer)
        m_incomingCheckTimer->stop();
    if (m_watch)
        m_watch->stop();
    m_watch.reset();
    if (m_branchChannel)
        disconnect(m_branchChannel, nullptr, this, nullptr);
}

void LiveOrdersState::afterFrame(std::function<void()> work)
{
    QPointer<LiveOrdersState> self(this);
    QTimer::singleShot(0, this, [self, work = std::move(work)] {
        if (self && self->m_open)
            work();
    });
}

void LiveOrdersState::startIncomingCheck()
{
    emit incomingCheckRequested();
    spawnDetached(checkAndShowIncomingOrderDialog());
}

DeliveredFilter LiveOrdersState::shownFilter() const
{
    return m_selectedBucket == AdminOrderBucket::cancelled ? m_cancelledFilter : m_deliveredFilter;
}

AdminOrderTimeFilter LiveOrdersState::periodOf(AdminOrderBucket bucket) const
{
    if (bucket == AdminOrderBucket::delivered)
        return timeFilterOf(m_deliveredFilter);
    if (bucket == AdminOrderBucket::cancelled)
        return timeFilterOf(m_cancelledFilter);
    return AdminOrderTimeFilter::all;
}

int LiveOrdersState::selectedCount() const
{
    if (const auto it = m_bucketCounts.constFind(m_selectedBucket); it != m_bucketCounts.constEnd())
        return *it;
    if (const auto it = m_rowsByStreamKey.constFind(m_ordersStreamKey); it != m_rowsByStreamKey.constEnd())
        return int(it->size());
    return 0;
}

int LiveOrdersState::chipCountFor(AdminOrderBucket stage) const
{
    if (stage == m_selectedBucket) {
        if (live_orders::isClosedStage(stage) && m_bucketCounts.contains(stage))
            return m_bucketCounts.value(stage);
        return selectedCount();
    }
    return m_bucketCounts.value(stage, 0);
}

// ---- taps ----------------------------------------------------------------------------

void LiveOrdersState::selectStage(AdminOrderBucket stage)
{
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
    BranchService& branches = BranchService::instance();
    const QList<Branch> list = m_branchesDelivered ? m_branches : branches.branches();

    const QString api = branches.selectedBranchIdForApi().value_or(QString()).trimmed();
    if (!api.isEmpty() && api != trimmedBranch()) {
        m_branchId = api;
        m_bucketCounts.clear();
        m_rowsByStreamKey.clear();
        m_loadedStreamKeys.clear();
        m_hasLoadedOrders = false;
        emit countsChanged();
        ensureOrdersStream();
        rebuildContent();
        spawnDetached(refreshBucketCounts());
        startIncomingCheck();
    }
    if (!trimmedBranch().isEmpty()) {
        m_selectedBranch.reset();
        for (const Branch& b : list) {
            if (b.id() == *m_branchId) {
                m_selectedBranch = b;
                break;
            }
        }
    }
    if (!m_selectedBranch && !list.isEmpty()) {
        m_selectedBranch = list.first();
        m_branchId = list.first().id();
        branches.setSelectedBranchId(m_branchId);
        branches.setSelectedBranchIdForApi(m_branchId);
        ensureOrdersStream();
        rebuildContent();
        spawnDetached(refreshBucketCounts());
        startIncomingCheck();
    }
    updateSubtitle();
}

void LiveOrdersState::updateSubtitle()
{
    const QList<Branch>& list = m_branchesDelivered ? m_branches : BranchService::instance().branches();
    QString text;
    if (m_selectedBranch)
        text = m_selectedBranch->name();
    else if (list.isEmpty())
        text = m_branchesDelivered ? QStringLiteral("No Branch") : QStringLiteral("Loading...");
    else
        text = QStringLiteral("Loading...");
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
    return trimmedBranch() + QLatin1Char('|') + order_record::name(bucket) + QLatin1Char('|')
         + order_record::name(periodOf(bucket));
}

std::optional<AdminOrderBucket> LiveOrdersState::bucketFromStreamKey(const QString& streamKey)
{
    const QStringList parts = streamKey.split(QLatin1Char('|'));
    if (parts.size() < 2)
        return std::nullopt;
    return live_orders::bucketFromName(parts.at(1));
}

void LiveOrdersState::ensureOrdersStream()
{
    if (!m_open)
        return;
    const QString key = buildStreamKey();
    if (key == m_ordersStreamKey && m_watch)
        return;
    m_ordersStreamKey = key;
    const bool closed = live_orders::isClosedStage(m_selectedBucket);
    m_terminalStreamKey = closed ? key : QString();
    m_terminalExtraRows.clear();
    m_terminalNextPage = 1;
    m_terminalHasMore = true;
    m_terminalLoadingMore = false;
    m_terminalLoadMoreError.reset();

    // A new binding: its initial rows are the cached ones.
    m_bindingReceived = false;
    m_snapshotError = nullptr;
    m_snapshotRows.reset();
    if (const auto it = m_rowsByStreamKey.constFind(key); it != m_rowsByStreamKey.constEnd())
        m_snapshotRows = *it;

    if (m_watch)
        m_watch->stop();
    m_watch = OrderService::instance().watchOrders(m_branchId, m_selectedBucket, periodOf(m_selectedBucket),
        closed ? closedPageSize : openStageSize);
    connect(m_watch.get(), &OrderWatch::ordersReceived, this, &LiveOrdersState::onOrdersReceived);
    connect(m_watch.get(), &OrderWatch::errorOccurred, this, &LiveOrdersState::onOrdersError);
}

void LiveOrdersState::onOrdersReceived(const QList<Json>& rows)
{
    if (!m_open)
        return;
    m_bindingReceived = true;
    m_snapshotError = nullptr;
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
    m_snapshotRows.reset();
    rebuildContent();
    QPointer<LiveOrdersState> self(this);
    afterFrame([self, error] {
        if (self && self->m_snapshotError)
            emit self->streamFailed(error);
    });
}

QList<Json> LiveOrdersState::mergeRowsById(const QList<Json>& first, const QList<Json>& second)
{
    if (second.isEmpty())
        return first;
    QList<Json> out;
    out.reserve(first.size() + second.size());
    QSet<QString> seen;
    for (const QList<Json>* list : {&first, &second}) {
        for (const Json& row : *list) {
            const QString id = rowId(row);
            if (!id.isEmpty()) {
                if (seen.contains(id))
                    continue;
                seen.insert(id);
            }
            out.append(row);
        }
    }
    return out;
}

void LiveOrdersState::rebuildContent()
{
    if (!m_open)
        return;
    const QString key = m_ordersStreamKey;
    const AdminOrderBucket stage = m_selectedBucket;
    const bool closed = live_orders::isClosedStage(stage);
    const bool hasError = bool(m_snapshotError);

    std::optional<QList<Json>> fresh;
    if (m_snapshotRows)
        fresh = applyOptimisticFilter(*m_snapshotRows, key);
    if (fresh) {
        liveOrdersReleaseRows(std::exchange(m_rowsByStreamKey[key], *fresh));
        trimOrderCardDetails();
        m_loadedStreamKeys.insert(key);
        m_hasLoadedOrders = true;
    } else if (hasError) {
        m_loadedStreamKeys.insert(key);
        m_hasLoadedOrders = true;
    }
    const QList<Json> base = fresh ? *fresh : applyOptimisticFilter(m_rowsByStreamKey.value(key), key);
    if (closed && m_terminalStreamKey == key && m_terminalNextPage == 1 && fresh)
        m_terminalHasMore = fresh->size() >= closedPageSize;
    const QList<Json> rows = closed && m_terminalStreamKey == key ? mergeRowsById(base, m_terminalExtraRows) : base;
    const bool waiting = !m_bindingReceived && !fresh && !hasError && !m_loadedStreamKeys.contains(key)
                      && !m_hasLoadedOrders;
    if (!waiting && fresh)
        rememberSelectedBucketCount(int(fresh->size()));
    scheduleAutoLoadIfNeeded(rows, key, waiting);
    if (!waiting && !hasError)
        scheduleOrderCardDetailsPrefetch(rows);

    StageContent c;
    c.key = key;
    c.phase = waiting ? StageContent::Phase::waiting : hasError ? StageContent::Phase::error : StageContent::Phase::ready;
    c.headerCount = closed ? m_bucketCounts.value(stage, int(rows.size())) : int(rows.size());
    if (c.phase == StageContent::Phase::ready && rows.isEmpty()) {
        c.emptyMessage = stage == AdminOrderBucket::delivered   ? QStringLiteral("No delivered orders for this filter.")
                       : stage == AdminOrderBucket::cancelled ? QStringLiteral("No cancelled orders for this filter.")
                                                              : QStringLiteral("No orders in this stage right now.");
    }
    if (c.phase != StageContent::Phase::waiting && closed) {
        c.loadingMore = m_terminalLoadingMore;
        c.showRetry = m_terminalLoadMoreError && !m_terminalLoadingMore && m_terminalHasMore;
    }

    m_model.setRows(c.phase == StageContent::Phase::ready ? rows : QList<Json>(), stage, m_orderCardDetails);
    if (!(c == m_content)) {
        m_content = c;
        emit contentChanged();
    }
}

void LiveOrdersState::rememberSelectedBucketCount(int count)
{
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

void LiveOrdersState::onOrdersListScroll()
{
    if (!m_open || !live_orders::isClosedStage(m_selectedBucket) || !listMetrics)
        return;
    const auto metrics = listMetrics();
    if (!metrics)
        return;
    if (metrics->pixels >= metrics->maxExtent - loadMoreEdgePx)
        spawnDetached(loadMoreTerminalOrders());
}

void LiveOrdersState::scheduleAutoLoadIfNeeded(const QList<Json>& rows, const QString& key, bool waiting)
{
    // After a failed page the list waits for the retry button or a scroll:
    // loading again on every rebuild would retry without pause.
    if (waiting || rows.isEmpty() || !live_orders::isClosedStage(m_selectedBucket) || m_terminalStreamKey != key
        || m_terminalLoadingMore || !m_terminalHasMore || m_terminalLoadMoreError)
        return;
    afterFrame([this, key] {
        if (!live_orders::isClosedStage(m_selectedBucket) || m_ordersStreamKey != key || m_terminalStreamKey != key
            || !listMetrics)
            return;
        const auto metrics = listMetrics();
        if (!metrics)
            return;
        if (metrics->maxExtent > 0 && metrics->pixels < metrics->maxExtent - loadMoreEdgePx)
            return;
        spawnDetached(loadMoreTerminalOrders());
    });
}

QCoro::Task<void> LiveOrdersState::loadMoreTerminalOrders()
{
    if (!m_open || !live_orders::isClosedStage(m_selectedBucket) || m_terminalStreamKey != m_ordersStreamKey
        || m_terminalLoadingMore || !m_terminalHasMore || trimmedBranch().isEmpty())
        co_return;
    const QString key = m_ordersStreamKey;
    const int page = m_terminalNextPage;
    m_terminalLoadingMore = true;
    m_terminalLoadMoreError.reset();
    rebuildContent();
    QPointer<LiveOrdersState> self(this);
    const std::optional<QString> branch = trimmedBranch();
    const AdminOrderBucket bucket = m_selectedBucket;
    const AdminOrderTimeFilter period = periodOf(bucket);
    QList<Json> rows;
    try {
        rows = co_await OrderService::instance().fetchOrders(branch, bucket, closedPageSize, period, page);
    } catch (...) {
        if (!self || !self->m_open || self->m_ordersStreamKey != key || self->m_terminalStreamKey != key)
            co_return;
        m_terminalLoadingMore = false;
        m_terminalLoadMoreError = describeException(std::current_exception());
        rebuildContent();
        co_return;
    }
    if (!self || !m_open || m_ordersStreamKey != key || m_terminalStreamKey != key)
        co_return;
    m_terminalExtraRows = mergeRowsById(m_terminalExtraRows, rows);
    m_terminalNextPage = page + 1;
    m_terminalHasMore = rows.size() >= closedPageSize;
    m_terminalLoadingMore = false;
    rebuildContent();
}

// ---- counts --------------------------------------------------------------------------------

QCoro::Task<void> LiveOrdersState::refreshBucketCounts()
{
    if (!m_open || !m_counts.begin())
        co_return;
    QPointer<LiveOrdersState> self(this);
    const QString branch = trimmedBranch();
    if (!branch.isEmpty()) {
        const int gen = m_counts.nextGeneration();
        const QList<AdminOrderBucket>& stages = order_record::allBuckets();
        // The six requests run at once; each is awaited to its end.
        std::vector<QCoro::Task<QList<Json>>> requests;
        requests.reserve(stages.size());
        for (AdminOrderBucket stage : stages)
            requests.push_back(OrderService::instance().fetchOrders(branch, stage, openStageSize, periodOf(stage)));
        QMap<AdminOrderBucket, int> counts;
        bool failed = false;
        for (int i = 0; i < int(requests.size()); ++i) {
            try {
                const QList<Json> rows = co_await std::move(requests[size_t(i)]);
                counts.insert(stages.at(i), int(qMin<qsizetype>(rows.size(), openStageSize)));
            } catch (...) {
                failed = true;
            }
        }
        if (!self)
            co_return;
        if (!failed && m_open && m_counts.isCurrent(gen) && counts != m_bucketCounts) {
            m_bucketCounts = counts;
            emit countsChanged();
            rebuildContent();
        }
    }
    if (!self)
        co_return;
    if (m_counts.finish() && m_open)
        spawnDetached(refreshBucketCounts());
}

// ---- optimistic transitions --------------------------------------------------------------------

void LiveOrdersState::pruneExpiredOptimisticTransitions()
{
    const qint64 now = Clock::current().nowMsSinceEpoch();
    for (auto it = m_optimisticTransitions.begin(); it != m_optimisticTransitions.end();) {
        if (it->expiresAtMs < now)
            it = m_optimisticTransitions.erase(it);
        else
            ++it;
    }
}

QList<Json> LiveOrdersState::applyOptimisticFilter(const QList<Json>& rows, const QString& streamKey)
{
    if (rows.isEmpty())
        return rows;
    pruneExpiredOptimisticTransitions();
    if (m_optimisticTransitions.isEmpty())
        return rows;
    // A move usually concerns an order of another list: this one is shown as it is.
    const bool touched = std::any_of(rows.cbegin(), rows.cend(), [this](const Json& row) {
        const QString id = rowId(row);
        return !id.isEmpty() && m_optimisticTransitions.contains(id);
    });
    if (!touched)
        return rows;
    const std::optional<AdminOrderBucket> stage = bucketFromStreamKey(streamKey);
    QList<Json> out;
    out.reserve(rows.size());
    for (const Json& row : rows) {
        const QString id = rowId(row);
        const auto it = id.isEmpty() ? m_optimisticTransitions.end() : m_optimisticTransitions.find(id);
        if (it == m_optimisticTransitions.end()) {
            out.append(row);
            continue;
        }
        if (stage != it->bucket)
            continue;
        const std::string status = it->status.toStdString();
        const Json* current = json::find(row, "status");
        if (current && current->is_string() && current->get<std::string>() == status) {
            out.append(row);
        } else {
            Json copy = row;
            copy["status"] = status;
            out.append(std::move(copy));
        }
        // The move ends once the list itself tells the new status. A list
        // taken before the backend answered still holds the old one (an
        // order accepted stays among the new orders), and every rebuild from
        // it must go on showing the new status until a fresher list comes.
        if (order_record::normalizeStatus(order_record::statusOf(row)) == it->status)
            m_optimisticTransitions.erase(it);
    }
    return out;
}

std::optional<Json> LiveOrdersState::buildOptimisticSeedRow(
    const QString& orderId, const Json* response, const Json& source, const QString& status) const
{
    const QString id = orderId.trimmed();
    if (id.isEmpty())
        return std::nullopt;
    Json seed = source.is_object() ? source : Json::object();
    if (response && response->is_object()) {
        const Json& r = *response;
        for (const char* key : {"orderNumber", "createdAt"}) {
            const QString text = json::textOf(json::find(r, key)).trimmed();
            if (json::present(r, key) && !text.isEmpty())
                seed[key] = text.toStdString();
        }
        if (const Json* total = json::present(r, "total"))
            seed["total"] = *total;
        else if (const Json* bill = json::find(r, "bill"); bill && bill->is_object() && json::present(*bill, "total"))
            seed["total"] = (*bill)["total"];
        if (const Json* address = json::find(r, "deliveryAddress"); address && address->is_object()) {
            const QString text = json::textAt(*address, {"formattedAddress", "line1"}).trimmed();
            if (!text.isEmpty())
                seed["customerAddressLine"] = text.toStdString();
        }
        const Json* names = json::find(r, "itemNames");
        if (names && names->is_array()) {
            Json list = Json::array();
            for (const Json& n : *names) {
                const QString text = json::textOf(n).trimmed();
                if (!text.isEmpty())
                    list.push_back(text.toStdString());
            }
            seed["itemNames"] = list;
        } else if (const Json* items = json::find(r, "items"); items && items->is_array()) {
            Json list = Json::array();
            for (const Json& item : *items) {
                if (!item.is_object())
                    continue;
                const QString text = json::textAt(item, {"title", "name"}).trimmed();
                if (!text.isEmpty())
                    list.push_back(text.toStdString());
            }
            if (!list.empty())
                seed["itemNames"] = list;
        }
    }
    seed["id"] = id.toStdString();
    seed["status"] = status.toStdString();
    if (json::textOf(json::find(seed, "createdAt")).trimmed().isEmpty()) {
        seed["createdAt"] = QDateTime::fromMSecsSinceEpoch(Clock::current().nowMsSinceEpoch(), Qt::UTC)
                                .toString(Qt::ISODateWithMs)
                                .toStdString();
    }
    return seed;
}

void LiveOrdersState::applyOptimisticOrderTransition(
    const QString& action, const QString& status, const QString& orderId, const Json& source, const Json* response)
{
    const QString id = orderId.trimmed();
    if (id.isEmpty())
        return;
    const QString current = order_record::normalizeStatus(status);
    const QString target = order_record::resolvedStatusAfterAction(action, current, response);
    const AdminOrderBucket from = order_record::bucketFromStatus(current, m_selectedBucket);
    const AdminOrderBucket to = order_record::bucketFromStatus(target, m_selectedBucket);
    m_optimisticTransitions.insert(id, {target, to,
        Clock::current().nowMsSinceEpoch() + Timings::current().optimisticTransitionMs});
    if (!m_open)
        return;

    auto withoutOrder = [&id](QList<Json>& rows) {
        rows.removeIf([&id](const Json& row) { return rowId(row) == id; });
    };
    for (auto it = m_rowsByStreamKey.begin(); it != m_rowsByStreamKey.end(); ++it)
        withoutOrder(*it);
    withoutOrder(m_terminalExtraRows);

    if (const auto seed = buildOptimisticSeedRow(id, response, source, target)) {
        const QString key = streamKeyForBucket(to);
        m_rowsByStreamKey[key] = mergeRowsById(QList<Json>{*seed}, m_rowsByStreamKey.value(key));
        m_loadedStreamKeys.insert(key);
        m_hasLoadedOrders = true;
        if (key == m_terminalStreamKey && live_orders::isClosedStage(to))
            m_terminalExtraRows = mergeRowsById(QList<Json>{*seed}, m_terminalExtraRows);
    }
    if (from != to) {
        if (m_bucketCounts.value(from, 0) > 0)
            m_bucketCounts[from] -= 1;
        m_bucketCounts[to] = m_bucketCounts.value(to, 0) + 1;
        emit countsChanged();
    }
    rebuildContent();
}

// ---- actions -------------------------------------------------------------------------------------

QCoro::Task<std::optional<Json>> LiveOrdersState::setAction(
    QString action, QString orderId, std::optional<QString> cancelReason)
{
    co_return co_await OrderService::instance().updateOrderAction(action, orderId, cancelReason);
}

QCoro::Task<void> LiveOrdersState::handleStatusAction(QString action, QString status, QString orderId, Json source)
{
    QPointer<LiveOrdersState> self(this);
    const Json sourceCopy = source;
    const QString current = order_record::normalizeStatus(status);
    const QString target = order_record::resolvedStatusAfterAction(action, current);
    const QString id = orderId.trimmed();
    applyOptimisticOrderTransition(action, current, orderId, sourceCopy);

    std::exception_ptr error;
    try {
        std::optional<Json> response = co_await setAction(action, orderId);
        // No order back means nothing was sent (no token): not a success.
        if (!response)
            throw AdminApiException(QStringLiteral("The order was not updated."), AdminApiException::Kind::sessionExpired);
        // The receipts follow an acceptance even when the page has closed meanwhile.
        if (order_record::normalizeStatus(action) == order_record::action::accept)
            startReceiptsAfterAcceptance(self, orderId, response, sourceCopy);
        if (!self)
            co_return;
        m_orderCardDetails.insert(id, *response);
        if (!m_open)
            co_return;
        emit feedback(order_record::actionLabelForStatus(status).value_or(QStringLiteral("Update")), AppToastType::info);
        spawnDetached(LiveOrderAlarmService::instance().refreshNow());
        spawnDetached(refreshBucketCounts());
        co_return;
    } catch (...) {
        error = std::current_exception();
    }

    std::optional<Json> details;
    try {
        details = co_await OrderService::instance().fetchOrderDetails(orderId);
    } catch (...) {
        details.reset();
    }
    if (!self)
        co_return;
    const QString reported = details ? order_record::statusOf(*details) : QString();
    if (details)
        m_orderCardDetails.insert(id, *details);
    if (!reported.isEmpty()) {
        applyOptimisticOrderTransition(order_record::action::syncStatus, target, orderId, sourceCopy, &*details);
        if (!m_open)
            co_return;
        const QString label = order_record::statusLabel(reported);
        emit feedback(reported == target ? QStringLiteral("Order is now %1.").arg(label)
                                         : QStringLiteral("Order changed to %1. Please try again.").arg(label),
            AppToastType::info);
    } else {
        Json back = Json::object();
        back["status"] = current.toStdString();
        applyOptimisticOrderTransition(order_record::action::syncStatus, target, orderId, sourceCopy, &back);
        if (!m_open)
            co_return;
        emit failure(error);
    }
    spawnDetached(LiveOrderAlarmService::instance().refreshNow());
    spawnDetached(refreshBucketCounts());
}

QCoro::Task<void> LiveOrdersState::handleOnlinePaymentReviewAccept(QString status, QString orderId, Json row)
{
    QPointer<LiveOrdersState> self(this);
    try {
        Json src = orderCardSource(row);
        if (order_record::paymentProofOf(src).isEmpty()) {
            const std::optional<Json> details = co_await fetchAndCacheOrderDetails(orderId);
            if (!self)
                co_return;
            if (details)
                src = orderCardSource(row);
        }
        const Json* number = json::present(src, "orderNumber");
        const QString orderNumber = number ? json::textOf(*number).trimmed() : QStringLiteral("--");
        const QString payment = order_record::paymentMethodLabel(json::textOf(json::present(src, "paymentMethod")));
        const QString proof = order_record::paymentProofOf(src);
        const qint64 total = live_orders::orderCardTotal(src);
        const std::function<void()> callCustomer = [self, orderId, src] {
            if (self)
                spawnDetached(self->handleCallCustomer(orderId, src));
        };
        const bool accepted = co_await showOnlinePaymentReviewDialog(callCustomer, orderNumber, payment, proof, total);
        if (!self || !accepted)
            co_return;
        co_await handleStatusAction(order_record::action::accept, status, orderId, src);
    } catch (...) {
        if (self && self->m_open)
            emit self->failure(std::current_exception());
    }
}

QCoro::Task<std::optional<Json>> LiveOrdersState::fetchAndCacheOrderDetails(QString orderId)
{
    const QString id = orderId.trimmed();
    if (id.isEmpty())
        co_return std::nullopt;
    QPointer<LiveOrdersState> self(this);
    std::optional<Json> details = co_await OrderService::instance().fetchOrderDetails(id);
    if (!details)
        co_return std::nullopt;
    if (self) {
        m_orderCardDetails.insert(id, *details);
        rebuildContent();
    }
    co_return details;
}

void LiveOrdersState::trimOrderCardDetails()
{
    if (m_orderCardDetails.size() <= maxOrderCardDetails)
        return;
    // Over the bound: only the details of orders some list still shows stay.
    QSet<QString> shown;
    for (const QList<Json>& rows : std::as_const(m_rowsByStreamKey)) {
        for (const Json& row : rows)
            shown.insert(order_record::orderId(row));
    }
    for (const Json& row : std::as_const(m_terminalExtraRows))
        shown.insert(order_record::orderId(row));
    m_orderCardDetails.removeIf([&shown](const auto& entry) { return !shown.contains(entry.key()); });
}
