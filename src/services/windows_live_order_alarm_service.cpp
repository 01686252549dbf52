/*
 * Watches the alert target branches for orders still in the placed state. It shows desktop
 * notifications for orders not yet announced and loops an alarm sound while any order waits.
 * setEnabled starts a poll timer whose ticks, like refreshNow, run checkAndSyncAlertState; that
 * fetches pendingPlacedOrders, passes them to showNotificationsForNewOrders, and rings while the
 * list is not empty. Disabling bumps m_generation; each coroutine keeps the generation it started
 * under and tests it with isCurrent after its awaits, so work begun before a disabling drops its
 * result. m_notifiedOrderIds remembers announced orders, and one shared DesktopNotifier set-up
 * runs until it succeeds.
 */
#include "services/windows_live_order_alarm_service.h"

#include "models/admin_role.h"
#include "models/order_record.h"
#include "platform/alarm_sound.h"
#include "platform/desktop_notifier.h"
#include "services/admin_access.h"
#include "services/admin_session.h"
#include "services/branch_service.h"
#include "services/order_alert_settings_service.h"
#include "services/order_list_budget.h"
#include "services/order_service.h"
#include "services/root_navigator.h"
#include "helpers/app_logger.h"
#include "helpers/clock.h"
#include "helpers/text_helper.h"
#include "helpers/uuid_helper.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <algorithm>

namespace {

// describeException turns the captured exception into log text, so callers can pass
// std::current_exception() directly.
void logError(const QString& message, std::exception_ptr error)
{
    AppLogger::e(message, describeException(error));
}

} // namespace

WindowsLiveOrderAlarmService& WindowsLiveOrderAlarmService::instance()
{
    // Heap-allocated on first use and held by a function-local static pointer for the rest of the
    // process.
    static WindowsLiveOrderAlarmService* service = new WindowsLiveOrderAlarmService();
    return *service;
}

WindowsLiveOrderAlarmService::WindowsLiveOrderAlarmService(QObject* parent)
    : QObject(parent)
{
}

WindowsLiveOrderAlarmService::~WindowsLiveOrderAlarmService()
{
    // The timer is stopped, and any player still held is stopped and released, so the sound does
    // not outlive the service.
    stopPolling();
    if (m_player) {
        m_player->stop();
        m_player->release();
    }
}

// ---- switch ------------------------------------------------------------------------

QCoro::Task<void> WindowsLiveOrderAlarmService::setEnabled(bool enabled)
{
    if (enabled) {
        // The flag is set before polling starts, because refreshNow and each check do nothing
        // while it is false; the first check runs at once instead of after a poll period.
        m_enabled = true;
        startPolling();
        co_await refreshNow();
        co_return;
    }
    m_enabled = false;
    // Bumping the generation makes checks, notifications and set-ups already in flight drop their
    // results once they resume.
    ++m_generation;
    stopPolling();
    setRinging(false);
    // Every order still waiting is announced again after the next enabling.
    m_notifiedOrderIds.clear();
}

QCoro::Task<void> WindowsLiveOrderAlarmService::refreshNow()
{
    if (m_enabled)
        co_await checkAndSyncAlertState();
}

void WindowsLiveOrderAlarmService::startPolling()
{
    // Only one timer exists; enabling twice keeps the running one.
    if (m_pollTimer)
        return;
    m_pollTimer = new QTimer(this);
    // Each tick starts a detached check; a tick that comes while a check is still running is
    // turned away by m_checking.
    connect(m_pollTimer, &QTimer::timeout, this, [this] { spawnDetached(checkAndSyncAlertState()); });
    m_pollTimer->start(Timings::current().alarmPollPeriodMs);
}

void WindowsLiveOrderAlarmService::stopPolling()
{
    if (!m_pollTimer)
        return;
    m_pollTimer->stop();
    m_pollTimer->deleteLater();
    // The pointer is cleared at once so a later startPolling makes a fresh timer; the old one is
    // deleted by the event loop.
    m_pollTimer = nullptr;
}

// ---- check -------------------------------------------------------------------------

QCoro::Task<void> WindowsLiveOrderAlarmService::checkAndSyncAlertState()
{
    // A disabled service or a check already running ends the call here; the rerun at the end
    // covers a re-enabling that happened meanwhile.
    if (!m_enabled || m_checking)
        co_return;
    m_checking = true;
    // The generation and a QPointer are taken before the first await. After it, a destroyed
    // service or a changed generation means the result is stale.
    const quint64 generation = m_generation;
    QPointer<WindowsLiveOrderAlarmService> self = this;
    std::exception_ptr failure;
    try {
        QList<_WindowsPendingOrder> pending = co_await pendingPlacedOrders();
        if (!self)
            co_return;
        // The result is applied only if no disabling happened during the fetch; otherwise ringing
        // stays as setEnabled(false) left it.
        if (isCurrent(generation)) {
            co_await showNotificationsForNewOrders(pending, generation);
            if (!self)
                co_return;
            if (isCurrent(generation))
                setRinging(!pending.isEmpty());
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // A failed check is logged and silences the alarm for the current generation, so a failure
    // does not leave the sound playing.
    if (failure) {
        logError(QStringLiteral("Windows live order alarm check failed"), failure);
        if (isCurrent(generation))
            setRinging(false);
    }
    // m_checking is cleared before the rerun, which would otherwise return at once.
    m_checking = false;
    // Disabled and enabled again while this check ran: its result was
    // dropped, so the current generation gets a check of its own.
    if (generation != m_generation && m_enabled)
        co_await checkAndSyncAlertState();
}

QCoro::Task<QStringList> WindowsLiveOrderAlarmService::targetBranchIds()
{
    co_return co_await OrderAlertSettingsService::instance().alertTargetBranchIds();
}

QCoro::Task<QList<_WindowsPendingOrder>> WindowsLiveOrderAlarmService::pendingPlacedOrders()
{
    QPointer<WindowsLiveOrderAlarmService> self = this;
    const QStringList targets = co_await targetBranchIds();
    // With no target branches the list is empty, and the caller then stops the ringing.
    if (!self || targets.isEmpty())
        co_return QList<_WindowsPendingOrder>();

    // Branch names are keyed by trimmed id, so each pending order can carry its branch name into
    // the notification body.
    QHash<QString, QString> names;
    for (const Branch& branch : BranchService::instance().branches())
        names.insert(branch.id().trimmed(), branch.name().trimmed());

    QList<_WindowsPendingOrder> pending;
    // Branches are fetched one after another; a failing branch is logged and skipped, so the
    // others still count.
    for (const QString& target : targets) {
        try {
            // Within the budget the live orders page's check shares.
            co_await OrderListBudget::instance().take();
            // While waiting on the budget the service may have been destroyed or disabled; the
            // partial list is then dropped.
            if (!self || !m_enabled)
                co_return QList<_WindowsPendingOrder>();
            const std::optional<QString> branchId = target;
            // Only the first ordersPerBranch rows of the new-orders bucket are fetched, starting
            // at offset 0.
            const QList<Json> rows = co_await OrderService::instance().fetchOrders(
                branchId, AdminOrderBucket::newOrders, ordersPerBranch, AdminOrderTimeFilter::all, 0);
            pending += pendingOrdersFromRows(rows, names.value(target));
        } catch (...) {
            logError(QStringLiteral("Windows live order alarm branch check failed for ") + target,
                     std::current_exception());
        }
    }
    // An order listed twice (within a list or under two branches) is one
    // order: the first copy is kept.
    QSet<QString> seen;
    // The first occurrence wins, e.g. ids A, B, A leave A, B, and duplicates are removed before
    // sorting.
    pending.removeIf([&seen](const _WindowsPendingOrder& order) {
        if (seen.contains(order.id))
            return true;
        seen.insert(order.id);
        return false;
    });
    // Sorted newest first; stable_sort keeps fetch order among equal times, so the single
    // notifications go to the newest orders.
    std::stable_sort(pending.begin(), pending.end(), [](const _WindowsPendingOrder& a, const _WindowsPendingOrder& b) {
        return a.createdAt > b.createdAt;
    });
    co_return pending;
}

QList<_WindowsPendingOrder> WindowsLiveOrderAlarmService::pendingOrdersFromRows(const QList<Json>& rows,
                                                                                const QString& branchName)
{
    QList<_WindowsPendingOrder> pending;
    for (const Json& row : rows) {
        // Rows that are not objects, are not in the placed state, or have no alarm id are skipped.
        if (!row.is_object() || order_record::statusOf(row) != order_record::status::placed)
            continue;
        _WindowsPendingOrder order;
        order.id = order_record::alarmOrderId(row);
        if (order.id.isEmpty())
            continue;
        order.orderNumber = order_record::alarmOrderNumber(row);
        order.branchName = branchName;
        order.total = order_record::alarmTotal(row);
        order.createdAt = parseCreatedAt(row);
        pending.append(order);
    }
    return pending;
}

QDateTime WindowsLiveOrderAlarmService::parseCreatedAt(const Json& order)
{
    // createdAt must be a non-empty string that Qt::ISODateWithMs parses; anything else is taken
    // as now, so such an order sorts among the newest.
    const Json* value = order.is_object() ? json::find(order, "createdAt") : nullptr;
    if (value && value->is_string()) {
        const QString text = QString::fromStdString(value->get<std::string>()).trimmed();
        if (!text.isEmpty()) {
            QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
            if (parsed.isValid())
                return parsed;
        }
    }
    return Clock::current().now();
}

// ---- notifications -----------------------------------------------------------------

QStringList WindowsLiveOrderAlarmService::trimmedNotifiedOrderIds(const QStringList& notified,
                                                                  const QList<_WindowsPendingOrder>& pending)
{
    // Up to rememberedIdsBeforeTrim ids the list is returned whole, so an order that leaves and
    // comes back is not announced again. Past that, only ids of orders still waiting are kept.
    if (notified.size() <= rememberedIdsBeforeTrim)
        return notified;
    // Only the ids of orders still waiting stay; none is added, so an order
    // whose notification has not been shown yet is still announced.
    QSet<QString> waiting;
    for (const _WindowsPendingOrder& order : pending)
        waiting.insert(order.id);
    QStringList kept;
    for (const QString& id : notified) {
        if (waiting.contains(id))
            kept.append(id);
    }
    return kept;
}

QCoro::Task<void> WindowsLiveOrderAlarmService::showNotificationsForNewOrders(QList<_WindowsPendingOrder> pending,
                                                                              quint64 generation)
{
    // An empty list changes nothing, not even the trimming of remembered ids.
    if (pending.isEmpty())
        co_return;
    QList<_WindowsPendingOrder> fresh;
    for (const _WindowsPendingOrder& order : pending) {
        if (!m_notifiedOrderIds.contains(order.id))
            fresh.append(order);
    }
    // Trimming keeps only waiting ids, so computing fresh before it gives the same result as
    // after.
    m_notifiedOrderIds = trimmedNotifiedOrderIds(m_notifiedOrderIds, pending);
    if (fresh.isEmpty())
        co_return;

    QPointer<WindowsLiveOrderAlarmService> self = this;
    bool shown = false;
    // At most singleNotificationsPerCheck orders get their own notification, and these are the
    // newest. E.g. with a limit of 3 and 5 fresh orders, 3 singles and one summary for 2 are
    // shown.
    const int singles = std::min<int>(int(fresh.size()), singleNotificationsPerCheck);
    for (int i = 0; i < singles; ++i) {
        const bool ok = co_await showOrderNotification(fresh.at(i), generation);
        if (!self || !isCurrent(generation))
            co_return; // disabled meanwhile: nothing more is shown or remembered
        shown = shown || ok;
    }
    if (fresh.size() > singleNotificationsPerCheck) {
        const bool ok = co_await showSummaryNotification(int(fresh.size()) - singleNotificationsPerCheck, generation);
        if (!self || !isCurrent(generation))
            co_return;
        shown = shown || ok;
    }
    // If no notification succeeded, nothing is remembered. If any did, every fresh order is
    // remembered, including those whose own notification failed or that went into the summary.
    if (!shown)
        co_return; // tried again at the next check
    for (const _WindowsPendingOrder& order : std::as_const(fresh)) {
        if (!m_notifiedOrderIds.contains(order.id))
            m_notifiedOrderIds.append(order.id);
    }
}

QString WindowsLiveOrderAlarmService::orderTitle(const _WindowsPendingOrder& order)
{
    QString title = QStringLiteral("New order");
    if (!order.orderNumber.isEmpty())
        title += QStringLiteral(" #") + order.orderNumber;
    return text_helper::cutTo(text_helper::withoutControlCharacters(title), summaryLimit);
}

QString WindowsLiveOrderAlarmService::orderBody(const _WindowsPendingOrder& order)
{
    QStringList parts;
    if (!order.branchName.isEmpty())
        parts.append(order.branchName);
    // A total of zero or less is left out, e.g. "Main - PKR 1500 - Open Live Orders to review it."
    // or "Main - Open Live Orders to review it."
    if (order.total > 0)
        parts.append(QStringLiteral("PKR ") + QString::number(order.total));
    parts.append(QStringLiteral("Open Live Orders to review it."));
    return text_helper::cutTo(text_helper::withoutControlCharacters(parts.join(QStringLiteral(" - "))), bodyLimit);
}

QCoro::Task<bool> WindowsLiveOrderAlarmService::showOrderNotification(_WindowsPendingOrder order, quint64 generation)
{
    QPointer<WindowsLiveOrderAlarmService> self = this;
    try {
        co_await ensureNotificationsReady();
        if (!self || !isCurrent(generation))
            co_return false;
        // The prefix plus the order id gives each order a notification identifier of its own.
        const QString identifier = orderNotificationPrefix + order.id;
        const QString title = orderTitle(order);
        const QString body = orderBody(order);
        // The click handler is a static member function, so it holds no instance pointer for a
        // click that comes later.
        std::function<void()> onClick = &WindowsLiveOrderAlarmService::openLiveOrders;
        co_await DesktopNotifier::current().show(identifier, title, body, std::move(onClick));
        co_return true;
    } catch (...) {
        logError(QStringLiteral("Windows order notification failed"), std::current_exception());
    }
    co_return false;
}

QCoro::Task<bool> WindowsLiveOrderAlarmService::showSummaryNotification(int count, quint64 generation)
{
    QPointer<WindowsLiveOrderAlarmService> self = this;
    try {
        co_await ensureNotificationsReady();
        if (!self || !isCurrent(generation))
            co_return false;
        // The current milliseconds give each summary a new identifier.
        const QString identifier = summaryNotificationPrefix + QString::number(Clock::current().nowMsSinceEpoch());
        const QString title = QString::number(count) + QStringLiteral(" more new orders");
        const QString body = QStringLiteral("Open Live Orders to review pending orders.");
        std::function<void()> onClick = &WindowsLiveOrderAlarmService::openLiveOrders;
        co_await DesktopNotifier::current().show(identifier, title, body, std::move(onClick));
        co_return true;
    } catch (...) {
        logError(QStringLiteral("Windows order summary notification failed"), std::current_exception());
    }
    co_return false;
}

QCoro::Task<void> WindowsLiveOrderAlarmService::ensureNotificationsReady()
{
    // Once set-up has succeeded, calls return at once. Until then, concurrent callers await the
    // one running set-up shared through m_notificationsSetup.
    if (m_notificationsReady)
        co_return;
    SharedTask<void> setup = m_notificationsSetup;
    if (!setup.isValid()) {
        // The serial tags this set-up, so runNotificationsSetup clears m_notificationsSetup only
        // when no newer set-up has taken its place.
        const quint64 serial = ++m_setupSerial;
        setup = SharedTask<void>(runNotificationsSetup(serial));
        // A set-up that ended at once has already been dropped.
        if (!setup.isDone())
            m_notificationsSetup = setup;
    }
    co_await setup.get();
}

QCoro::Task<void> WindowsLiveOrderAlarmService::runNotificationsSetup(quint64 serial)
{
    QPointer<WindowsLiveOrderAlarmService> self = this;
    std::exception_ptr failure;
    try {
        // A failure is held until the state is updated and then rethrown to every waiter; the
        // cleared shared task lets the next notification start a new set-up.
        co_await DesktopNotifier::current().setup(appName);
    } catch (...) {
        failure = std::current_exception();
    }
    if (self) {
        if (!failure)
            m_notificationsReady = true;
        if (m_setupSerial == serial)
            m_notificationsSetup = SharedTask<void>();
    }
    if (failure)
        std::rethrow_exception(failure);
}

void WindowsLiveOrderAlarmService::openLiveOrders()
{
    // A click does nothing for a session that may not open the live orders route.
    if (!AdminAccess::canAccessRoute(liveOrdersRoute))
        return;
    if (RootNavigator* navigator = RootNavigator::current())
        navigator->bringRouteToFront(liveOrdersRoute);
}

// ---- ringing -----------------------------------------------------------------------

void WindowsLiveOrderAlarmService::setRinging(bool on)
{
    if (on)
        startRinging();
    else
        stopRinging();
}

void WindowsLiveOrderAlarmService::startRinging()
{
    // While already ringing, the player is not restarted.
    if (m_ringing)
        return;
    // m_ringing is set before any player call. On a throw it is reset and stopRinging releases a
    // half-made player, so the next check can try again.
    m_ringing = true;
    try {
        if (!m_player)
            m_player = AlarmSound::current().createPlayer(playerId);
        m_player->setLooping(true);
        m_player->setVolume(1.0);
        m_player->play(ringAsset);
    } catch (...) {
        m_ringing = false;
        logError(QStringLiteral("Windows live order alarm audio failed"), std::current_exception());
        stopRinging();
    }
}

void WindowsLiveOrderAlarmService::stopRinging()
{
    // The early return needs both the flag off and no player held; a player kept after a failed
    // stop is retried here even when not ringing.
    if (!m_ringing && !m_player)
        return;
    m_ringing = false;
    if (!m_player)
        return;
    try {
        m_player->stop();
        m_player->release();
        // The player is dropped only after both stop and release have succeeded.
        m_player.reset();
    } catch (...) {
        // The player is kept; the next stop tries again.
        logError(QStringLiteral("Windows live order alarm stop failed"), std::current_exception());
    }
}
