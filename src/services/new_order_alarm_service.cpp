/*
 * While enabled, a clock timer polls each alert target branch for new orders, keeps those still
 * placed, notifies about the ones not yet announced, and rings a looping sound while any order
 * waits. checkAndSyncAlertState drives each pass: pendingPlacedOrders gathers, deduplicates and
 * sorts the orders; showNotificationsForNewOrders shows a limited number of single notifications
 * plus one summary; setRinging follows whether anything is waiting. Each disable bumps
 * m_generation, so a check begun earlier drops its result, and m_checking allows only one check at
 * a time. Failures go to separate per-concern failure logs, whose runs end when the alarm is
 * disabled.
 */
#include "services/new_order_alarm_service.h"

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
#include "helpers/clock.h"
#include "helpers/repeated_failure_log.h"
#include "helpers/text_helper.h"
#include "helpers/uuid_helper.h"
#include "helpers/money_format.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include "helpers/clock_timer.h"

#include <QTimer>

#include <algorithm>

namespace {

void logFailure(RepeatedFailureLog& log, const QString& message, std::exception_ptr error)
{
    log.failed(message, describeException(error));
}

} // namespace

NewOrderAlarmService& NewOrderAlarmService::instance()
{
    // Created on the first call and returned by reference on every later call.
    static NewOrderAlarmService* service = new NewOrderAlarmService();
    return *service;
}

NewOrderAlarmService::NewOrderAlarmService(QObject* parent)
    : QObject(parent)
{
}

NewOrderAlarmService::~NewOrderAlarmService()
{
    stopPolling();
    // Releases the player directly rather than through stopRinging, so m_ringing and the sound
    // failure logs are left as they are.
    if (m_player) {
        m_player->stop();
        m_player->release();
    }
}

// ---- switch ------------------------------------------------------------------------

QCoro::Task<void> NewOrderAlarmService::setEnabled(bool enabled)
{
    if (enabled) {
        m_enabled = true;
        // Polling starts first, and one check runs at once instead of waiting a full poll period.
        startPolling();
        co_await refreshNow();
        co_return;
    }
    m_enabled = false;
    // Bumping the generation makes any check or notification still in flight see isCurrent() as
    // false and drop its result.
    ++m_generation;
    stopPolling();
    setRinging(false);
    endFailureRuns();
    // Every order still waiting is announced again after the next enabling.
    m_notifiedOrderIds.clear();
}

QCoro::Task<void> NewOrderAlarmService::refreshNow()
{
    if (m_enabled)
        co_await checkAndSyncAlertState();
}

void NewOrderAlarmService::startPolling()
{
    // A repeated enable keeps the single existing timer.
    if (m_pollTimer)
        return;
    m_pollTimer = new ClockTimer(this);
    // Each tick starts a check without awaiting it; a tick that arrives while a check runs returns
    // at the m_checking test.
    connect(m_pollTimer, &ClockTimer::timeout, this, [this] { spawnDetached(checkAndSyncAlertState()); });
    m_pollTimer->start(Timings::current().alarmPollPeriodMs);
}

void NewOrderAlarmService::stopPolling()
{
    if (!m_pollTimer)
        return;
    m_pollTimer->stop();
    m_pollTimer->deleteLater();
    // Clearing the pointer lets a later startPolling create a new timer.
    m_pollTimer = nullptr;
}

// ---- check -------------------------------------------------------------------------

QCoro::Task<void> NewOrderAlarmService::checkAndSyncAlertState()
{
    // Skipped ticks are not queued; the next tick or the re-check at the end catches up.
    if (!m_enabled || m_checking)
        co_return;
    m_checking = true;
    const quint64 generation = m_generation;
    // The guard detects destruction across each await, after which no member is touched.
    QPointer<NewOrderAlarmService> self = this;
    std::exception_ptr failure;
    try {
        QList<PendingAlarmOrder> pending = co_await pendingPlacedOrders();
        if (!self)
            co_return;
        // If the alarm was disabled during the fetch, the orders are dropped with no notifications
        // and no ringing.
        if (isCurrent(generation)) {
            co_await showNotificationsForNewOrders(pending, generation);
            if (!self)
                co_return;
            if (isCurrent(generation))
                setRinging(!pending.isEmpty());
        }
    } catch (...) {
        // The exception is stored so that logging and the m_checking reset below run after both
        // success and failure.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        logFailure(m_checkFailures, QStringLiteral("Live order alarm check failed"), failure);
        // A failed check silences the alarm, unless a disable has already handled that.
        if (isCurrent(generation))
            setRinging(false);
    } else {
        m_checkFailures.succeeded();
    }
    m_checking = false;
    // Disabled and enabled again while this check ran: its result was
    // dropped, so the current generation gets a check of its own.
    if (generation != m_generation && m_enabled)
        co_await checkAndSyncAlertState();
}

QCoro::Task<QStringList> NewOrderAlarmService::targetBranchIds()
{
    co_return co_await OrderAlertSettingsService::instance().alertTargetBranchIds();
}

QCoro::Task<QList<PendingAlarmOrder>> NewOrderAlarmService::pendingPlacedOrders()
{
    QPointer<NewOrderAlarmService> self = this;
    // With no target branches the result is empty, so the caller stops the ringing.
    const QStringList targets = co_await targetBranchIds();
    if (!self || targets.isEmpty())
        co_return QList<PendingAlarmOrder>();

    QHash<QString, QString> names;
    for (const Branch& branch : BranchService::instance().branches())
        names.insert(branch.id().trimmed(), branch.name().trimmed());

    QList<PendingAlarmOrder> pending;
    for (const QString& target : targets) {
        try {
            // Within the budget the live orders page's check shares.
            co_await OrderListBudget::instance().take();
            // If the alarm is disabled while waiting for the budget, the whole result is empty,
            // including branches already fetched.
            if (!self || !m_enabled)
                co_return QList<PendingAlarmOrder>();
            const std::optional<QString> branchId = target;
            // Fetches one page of at most ordersPerBranch rows from this branch's new-orders
            // bucket.
            const QList<Json> rows = co_await OrderService::instance().fetchOrders(
                branchId, AdminOrderBucket::newOrders, ordersPerBranch, AdminOrderTimeFilter::all, 0);
            pending += pendingOrdersFromRows(rows, names.value(target));
            // Each branch has its own failure log, so a failing branch is logged and skipped while
            // the other branches still count.
            if (self)
                m_branchFailures[target].succeeded();
        } catch (...) {
            if (self)
                m_branchFailures[target].failed(
                    QStringLiteral("Live order alarm branch check failed for ") + target, std::current_exception());
        }
    }
    // An order listed twice (within a list or under two branches) is one
    // order: the first copy is kept.
    QSet<QString> seen;
    // The first copy wins, so an order listed under two targets keeps the branch name of the
    // earlier target.
    pending.removeIf([&seen](const PendingAlarmOrder& order) {
        if (seen.contains(order.id))
            return true;
        seen.insert(order.id);
        return false;
    });
    // Newest first; the stable sort keeps the gathered order among equal timestamps, so an order
    // at 10:05 comes before one at 10:01.
    std::stable_sort(pending.begin(), pending.end(), [](const PendingAlarmOrder& a, const PendingAlarmOrder& b) {
        return a.createdAt > b.createdAt;
    });
    co_return pending;
}

QList<PendingAlarmOrder> NewOrderAlarmService::pendingOrdersFromRows(const QList<Json>& rows,
                                                                                const QString& branchName)
{
    QList<PendingAlarmOrder> pending;
    for (const Json& row : rows) {
        // Rows that are not objects, or whose status is not placed, are skipped.
        if (!row.is_object() || order_record::statusOf(row) != order_record::status::placed)
            continue;
        PendingAlarmOrder order;
        order.id = order_record::alarmOrderId(row);
        // An order without an id cannot be remembered as notified, so it is left out entirely.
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

QDateTime NewOrderAlarmService::parseCreatedAt(const Json& order)
{
    const Json* value = order.is_object() ? json::find(order, "createdAt") : nullptr;
    if (value && value->is_string()) {
        const QString text = QString::fromStdString(value->get<std::string>()).trimmed();
        if (!text.isEmpty()) {
            // Accepts ISO 8601 text with or without milliseconds.
            QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
            if (parsed.isValid())
                return parsed;
        }
    }
    // A missing or unreadable time falls back to now, which sorts that order as the newest.
    return Clock::current().now();
}

// ---- notifications -----------------------------------------------------------------

QStringList NewOrderAlarmService::trimmedNotifiedOrderIds(const QStringList& notified,
                                                                  const QList<PendingAlarmOrder>& pending)
{
    // Below the threshold the list is kept whole, including ids of orders no longer waiting.
    if (notified.size() <= rememberedIdsBeforeTrim)
        return notified;
    // Only the ids of orders still waiting stay; none is added, so an order
    // whose notification has not been shown yet is still announced.
    QSet<QString> waiting;
    for (const PendingAlarmOrder& order : pending)
        waiting.insert(order.id);
    QStringList kept;
    for (const QString& id : notified) {
        if (waiting.contains(id))
            kept.append(id);
    }
    return kept;
}

QCoro::Task<void> NewOrderAlarmService::showNotificationsForNewOrders(QList<PendingAlarmOrder> pending,
                                                                              quint64 generation)
{
    if (pending.isEmpty())
        co_return;
    QList<PendingAlarmOrder> fresh;
    for (const PendingAlarmOrder& order : pending) {
        // Fresh orders are those not yet remembered as announced.
        if (!m_notifiedOrderIds.contains(order.id))
            fresh.append(order);
    }
    // Trimmed before this check's fresh ids are added, so only ids already remembered can be
    // dropped.
    m_notifiedOrderIds = trimmedNotifiedOrderIds(m_notifiedOrderIds, pending);
    if (fresh.isEmpty())
        co_return;

    QPointer<NewOrderAlarmService> self = this;
    bool shown = false;
    // If singleNotificationsPerCheck were 3 and 7 orders were fresh, 3 single notifications would
    // be shown, then a summary titled "4 more new orders".
    const int singles = std::min<int>(int(fresh.size()), singleNotificationsPerCheck);
    for (int i = 0; i < singles; ++i) {
        const bool ok = co_await showOrderNotification(fresh.at(i), generation);
        if (!self || !isCurrent(generation))
            co_return; // disabled meanwhile: nothing more is shown or remembered
        // One successful notification is enough to remember every fresh order, including those
        // counted only in the summary.
        shown = shown || ok;
    }
    if (fresh.size() > singleNotificationsPerCheck) {
        const bool ok = co_await showSummaryNotification(int(fresh.size()) - singleNotificationsPerCheck, generation);
        if (!self || !isCurrent(generation))
            co_return;
        shown = shown || ok;
    }
    if (!shown)
        co_return; // tried again at the next check
    // Even orders whose own notification failed are remembered once anything was shown.
    for (const PendingAlarmOrder& order : std::as_const(fresh)) {
        if (!m_notifiedOrderIds.contains(order.id))
            m_notifiedOrderIds.append(order.id);
    }
}

QString NewOrderAlarmService::orderTitle(const PendingAlarmOrder& order)
{
    QString title = QStringLiteral("New order");
    if (!order.orderNumber.isEmpty())
        title += QStringLiteral(" #") + order.orderNumber;
    // Control characters are removed before the title is cut to summaryLimit.
    return text_helper::cutTo(text_helper::withoutControlCharacters(title), summaryLimit);
}

QString NewOrderAlarmService::orderBody(const PendingAlarmOrder& order)
{
    QStringList parts;
    if (!order.branchName.isEmpty())
        parts.append(order.branchName);
    // A total of zero or less is left out of the body.
    if (order.total > 0)
        parts.append(money::plain(order.total));
    parts.append(QStringLiteral("Open Live Orders to review it."));
    // Parts are joined with " - ": branch name, formatted total, then the fixed hint, and the
    // result is cut to bodyLimit.
    return text_helper::cutTo(text_helper::withoutControlCharacters(parts.join(QStringLiteral(" - "))), bodyLimit);
}

QCoro::Task<bool> NewOrderAlarmService::showOrderNotification(PendingAlarmOrder order, quint64 generation)
{
    QPointer<NewOrderAlarmService> self = this;
    try {
        co_await ensureNotificationsReady();
        if (!self || !isCurrent(generation))
            co_return false;
        // The identifier is built from the order id.
        const QString identifier = orderNotificationPrefix + order.id;
        const QString title = orderTitle(order);
        const QString body = orderBody(order);
        std::function<void()> onClick = &NewOrderAlarmService::openLiveOrders;
        co_await DesktopNotifier::current().show(identifier, title, body, std::move(onClick));
        if (self)
            m_notificationFailures.succeeded();
        co_return true;
    } catch (...) {
        // A failure returns false; when nothing was shown in a check, the fresh orders stay
        // unremembered and are tried again at the next check.
        if (self)
            logFailure(m_notificationFailures, QStringLiteral("Order notification failed"), std::current_exception());
    }
    co_return false;
}

QCoro::Task<bool> NewOrderAlarmService::showSummaryNotification(int count, quint64 generation)
{
    QPointer<NewOrderAlarmService> self = this;
    try {
        co_await ensureNotificationsReady();
        if (!self || !isCurrent(generation))
            co_return false;
        // The current time in milliseconds gives each summary its own identifier.
        const QString identifier = summaryNotificationPrefix + QString::number(Clock::current().nowMsSinceEpoch());
        const QString title = QString::number(count) + QStringLiteral(" more new orders");
        const QString body = QStringLiteral("Open Live Orders to review pending orders.");
        std::function<void()> onClick = &NewOrderAlarmService::openLiveOrders;
        co_await DesktopNotifier::current().show(identifier, title, body, std::move(onClick));
        if (self)
            m_notificationFailures.succeeded();
        co_return true;
    } catch (...) {
        if (self)
            logFailure(m_notificationFailures, QStringLiteral("Order summary notification failed"),
                       std::current_exception());
    }
    co_return false;
}

QCoro::Task<void> NewOrderAlarmService::ensureNotificationsReady()
{
    // Once a set-up has succeeded, no further set-up runs.
    if (m_notificationsReady)
        co_return;
    // The shared task lets concurrent shows await a single set-up.
    SharedTask<void> setup = m_notificationsSetup;
    if (!setup.isValid()) {
        // The serial marks this set-up, so when it ends it clears only its own slot and not a
        // newer one.
        const quint64 serial = ++m_setupSerial;
        setup = SharedTask<void>(runNotificationsSetup(serial));
        // A set-up that ended at once has already been dropped.
        if (!setup.isDone())
            m_notificationsSetup = setup;
    }
    // A set-up failure is rethrown into each waiting show, which then returns false.
    co_await setup.get();
}

QCoro::Task<void> NewOrderAlarmService::runNotificationsSetup(quint64 serial)
{
    QPointer<NewOrderAlarmService> self = this;
    std::exception_ptr failure;
    try {
        co_await DesktopNotifier::current().setup(appName);
    } catch (...) {
        failure = std::current_exception();
    }
    if (self) {
        // Only success marks notifications ready; a failed set-up still clears its slot, so the
        // next show starts a new one.
        if (!failure)
            m_notificationsReady = true;
        if (m_setupSerial == serial)
            m_notificationsSetup = SharedTask<void>();
    }
    // Rethrown after the bookkeeping so that every awaiter sees the failure.
    if (failure)
        std::rethrow_exception(failure);
}

void NewOrderAlarmService::openLiveOrders()
{
    // When the route is not accessible, clicking a notification does nothing.
    if (!AdminAccess::canAccessRoute(liveOrdersRoute))
        return;
    if (RootNavigator* navigator = RootNavigator::current())
        navigator->bringRouteToFront(liveOrdersRoute);
}

void NewOrderAlarmService::endFailureRuns()
{
    m_checkFailures.stopped();
    // Each branch's log is ended as well as the shared logs.
    for (CallFailureLog& log : m_branchFailures)
        log.stopped();
    m_notificationFailures.stopped();
    m_soundStartFailures.stopped();
    m_soundStopFailures.stopped();
}

// ---- ringing -----------------------------------------------------------------------

void NewOrderAlarmService::setRinging(bool on)
{
    if (on)
        startRinging();
    else
        stopRinging();
}

void NewOrderAlarmService::startRinging()
{
    // Already ringing: the sound is not restarted.
    if (m_ringing)
        return;
    // Set before the attempt and cleared again if it fails.
    m_ringing = true;
    try {
        // The player is created on first use and reused for as long as it is kept.
        if (!m_player)
            m_player = AlarmSound::current().createPlayer(playerId);
        m_player->setLooping(true);
        m_player->setVolume(1.0);
        m_player->play(ringAsset);
        m_soundStartFailures.succeeded();
    } catch (...) {
        // Cleared so the next check tries again; stopRinging then stops and releases any player
        // that was partly set up.
        m_ringing = false;
        logFailure(m_soundStartFailures, QStringLiteral("Live order alarm audio failed"), std::current_exception());
        stopRinging();
    }
}

void NewOrderAlarmService::stopRinging()
{
    // Nothing is ringing and no player is held, so there is nothing to stop.
    if (!m_ringing && !m_player)
        return;
    m_ringing = false;
    if (!m_player)
        return;
    try {
        m_player->stop();
        m_player->release();
        // Dropped after release, so the next start creates a new player.
        m_player.reset();
        m_soundStopFailures.succeeded();
    } catch (...) {
        // The player is kept; the next stop tries again.
        logFailure(m_soundStopFailures, QStringLiteral("Live order alarm stop failed"), std::current_exception());
    }
}
