/*
 * Runs the analytics cards' loads against the per-member dashboard cache. Every load takes a
 * serial from nextLoadSerial(). m_latestSerial keeps the newest started serial per key, so only
 * that load clears the loading state or records a failure. m_shownSerial keeps the newest shown
 * serial, so an older result never replaces a newer one. start, selectRange and setBranchId show a
 * cached entry at once when there is one, then start a detached load whose fetchAndApply stores
 * the result and applies it through takesResult and finishLoad.
 */
#include "screens/dashboard/dashboard_card_state.h"

#include "client/dashboard_api_handler.h"
#include "client/order_api_handler.h"
#include "helpers/clock.h"
#include "models/order_record.h"
#include "services/branch_service.h"
#include "services/user_feedback.h"

// ---- DashboardCardState ---------------------------------------------------------------

QString DashboardCardState::effectiveBranchId() const
{
    // An explicit branch wins when it has text. Otherwise the service's API branch is used, or ""
    // when there is none, which loadResult treats as nothing to load.
    if (m_branchId && !m_branchId->trimmed().isEmpty())
        return m_branchId->trimmed();
    return BranchService::instance().selectedBranchIdForApi().value_or(QString()).trimmed();
}

QString DashboardCardState::cacheKey(RevenueRange range) const
{
    return effectiveBranchId() + QLatin1Char('|') + dashboard::rangeName(range);
}

void DashboardCardState::start()
{
    if (m_started || isClosed())
        return;
    m_started = true;
    // On a cache hit the cached result shows at once without the placeholders; the load still
    // runs, and it asks for the skeleton only when no result is shown.
    if (cacheHas(cacheKey())) {
        showCached(cacheKey());
        m_loading = false;
    }
    emit changed();
    spawnDetached(loadResult(!hasResult()));
}

void DashboardCardState::selectRange(RevenueRange range)
{
    if (range == m_range || isClosed())
        return;
    const QString key = cacheKey(range);
    const bool cached = cacheHas(key);
    m_range = range;
    m_failedKey.clear(); // a new choice starts without the old failure
    selectionReset();
    if (cached) {
        showCached(key);
        m_loading = false;
    }
    emit changed();
    // Without a cached result the shown one stays until the range's own arrives.
    spawnDetached(loadResult(!cached && !hasResult()));
}

void DashboardCardState::setBranchId(const std::optional<QString>& branchId)
{
    const QString next = branchId.value_or(QString()).trimmed();
    if (next == m_branchId.value_or(QString()).trimmed() || isClosed())
        return;
    // Keys are compared, not ids: clearing the id while the service's branch equals the old one
    // leaves the key unchanged, so nothing reloads.
    const QString before = cacheKey();
    m_branchId = next.isEmpty() ? std::nullopt : std::optional<QString>(next);
    const QString key = cacheKey();
    // Before the start, or the same branch the card already follows: nothing to load.
    if (!m_started || key == before)
        return;
    const bool cached = cacheHas(key);
    m_failedKey.clear();
    selectionReset();
    if (cached) {
        showCached(key);
    } else {
        // Without a cached entry the old branch's result is dropped, since it never stands for
        // another branch.
        dropResult();
        m_shownKey.clear();
    }
    m_loading = !cached;
    emit changed();
    spawnDetached(loadResult(!cached));
}

QCoro::Task<void> DashboardCardState::loadResult(bool showSkeleton)
{
    if (isClosed())
        co_return;
    const QString branch = effectiveBranchId();
    if (branch.isEmpty()) {
        // Without a branch the card stays in its loading state.
        m_loading = true;
        emit changed();
        co_return;
    }
    const QString key = cacheKey();
    const RevenueRange range = m_range;
    // The serial is taken and recorded as the latest before the await, so a load started later for
    // the same key outranks this one even if it ends first.
    const quint64 serial = dashboard::nextLoadSerial();
    m_latestSerial[key] = serial;
    const bool cached = cacheHas(key);
    // If the skeleton is asked for, nothing is cached and nothing is shown, the card reads as
    // loading. If a cache entry exists (another load may have filed it) and nothing worth keeping
    // is shown, the entry shows before the fetch.
    if (showSkeleton && !cached && !hasShownContent())
        m_loading = true;
    else if (cached && !hasShownContent())
        showCached(key);
    emit changed();
    co_await fetchAndApply(branch, range, key, serial);
}

bool DashboardCardState::takesResult(const QString& key, quint64 serial)
{
    // Example: loads 5 then 6 run for one key; 6 is shown first, then 5 arrives with 5 <= 6 and is
    // refused. A result whose key is no longer current is refused too, though fetchAndApply has
    // already cached it.
    if (key != cacheKey() || serial <= m_shownSerial.value(key))
        return false;
    m_shownSerial[key] = serial;
    m_shownKey = key;
    return true;
}

void DashboardCardState::noteShown(const QString& key, quint64 serial)
{
    m_shownSerial[key] = qMax(m_shownSerial.value(key), serial);
    m_shownKey = key;
}

std::optional<ScreenState::LoadFailure> DashboardCardState::loadFailure() const
{
    const QString key = cacheKey();
    // No failure is reported while the current key's own result is shown, even if its latest
    // reload failed.
    if (m_failedKey != key || m_shownKey == key)
        return std::nullopt;
    LoadFailure failure{m_loadFailedText};
    failure.loading = m_loading;
    return failure;
}

QCoro::Task<void> DashboardCardState::retryLoad()
{
    if (!loadFailed() || m_loading || isClosed())
        co_return;
    m_loading = true;
    emit changed();
    co_await loadResult(false);
}

void DashboardCardState::finishLoad(const QString& key, quint64 serial)
{
    // An older load that finishes does not clear loading while a newer one of the key runs;
    // changed() and loadFinished() still fire.
    if (key == cacheKey() && serial >= m_latestSerial.value(key))
        m_loading = false;
    emit changed();
    emit loadFinished();
}

void DashboardCardState::failLoad(const QString& key, quint64 serial, std::exception_ptr error)
{
    // Only a bad gateway is shown (the shared dialog); the card keeps what it
    // shows, but a result of another range no longer stands for this one.
    if (UserFeedback::isServiceUnavailableError(error))
        report(UserMessage::failure(QString(), error));
    // Only the latest load of the current key marks the failure; older loads, and loads of other
    // keys, just finish.
    if (key == cacheKey() && serial >= m_latestSerial.value(key))
        m_failedKey = key;
    finishLoad(key, serial);
}

// ---- Revenue heat map -------------------------------------------------------------------

RevenueHeatMapState::RevenueHeatMapState(QObject* parent)
    : DashboardCardStateOf<RevenueResult>(&RevenueHeatMapState::fetchRevenue, parent)
{
    m_loadFailedText = loadFailedText;
}

QCoro::Task<RevenueResult> RevenueHeatMapState::fetchRevenue(QString token, QString branchId, RevenueRange range)
{
    if (range == RevenueRange::today) {
        const DashboardPeriodQuery query{branchId, dashboard::rangePeriod(range)};
        const QList<Json> rows = co_await DashboardApiHandler::instance().fetchRevenueHeatmap(token, query);
        co_return dashboard::hourlyResult(rows, Clock::current().now());
    }
    const QList<Json> orders = co_await fetchDeliveredOrdersForRange(token, branchId, range);
    co_return dashboard::buildDailyResultFromOrders(range, orders, Clock::current().now());
}

QCoro::Task<QList<Json>> RevenueHeatMapState::fetchDeliveredOrdersForRange(
    QString token, QString branchId, RevenueRange range)
{
    // The orders list has no month period of its own name; the backend takes "MONTH".
    const QString time = range == RevenueRange::week ? order_record::apiValue(AdminOrderTimeFilter::week)
                                                     : QStringLiteral("MONTH");
    QList<Json> orders;
    // Reads pages until one comes back short or orderPageLimit pages are read; after a full last
    // page no further rows are fetched.
    for (int page = 0; page < dashboard::orderPageLimit; ++page) {
        const AdminOrdersQuery query{branchId, order_record::apiValue(AdminOrderBucket::delivered), time, page,
            dashboard::orderPageSize};
        const QList<Json> rows = co_await OrderApiHandler::instance().fetchAdminOrders(token, query);
        orders.append(rows);
        if (rows.size() < dashboard::orderPageSize)
            break;
    }
    co_return orders;
}

// ---- Sales by category -------------------------------------------------------------------

SalesByCategoryState::SalesByCategoryState(QObject* parent)
    : DashboardCardStateOf<SalesByCategoryResult>(&SalesByCategoryState::fetchSales, parent)
{
}

void SalesByCategoryState::setTouchedIndex(int index)
{
    // An index outside the shown rows, or any index when there is no result, becomes -1.
    const int rows = m_result ? int(m_result->rows.size()) : 0;
    const int next = index >= 0 && index < rows ? index : -1;
    if (next == m_touchedIndex)
        return;
    m_touchedIndex = next;
    emit changed();
}

void SalesByCategoryState::resultShown()
{
    if (m_touchedIndex >= int(m_result->rows.size()))
        m_touchedIndex = -1;
}

QCoro::Task<SalesByCategoryResult> SalesByCategoryState::fetchSales(QString token, QString branchId, RevenueRange range)
{
    const DashboardPeriodQuery query{branchId, dashboard::rangePeriod(range)};
    const QList<Json> rows = co_await DashboardApiHandler::instance().fetchSalesByCategory(token, query);
    co_return dashboard::salesResultFromRows(rows);
}

// ---- Top sellers -------------------------------------------------------------------------

TopSellersState::TopSellersState(QObject* parent)
    : DashboardCardStateOf<TopSellerList>(&TopSellersState::fetchSellers, parent)
{
}

QCoro::Task<TopSellerList> TopSellersState::fetchSellers(QString token, QString branchId, RevenueRange range)
{
    const DashboardPeriodQuery query{branchId, dashboard::rangePeriod(range)};
    const QList<Json> rows = co_await DashboardApiHandler::instance().fetchTopSellers(token, query);
    co_return dashboard::topSellersFromRows(rows);
}
