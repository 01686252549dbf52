/*
 * Asynchronous loads and writes of the settings page's feature states. Each load runs its steps
 * through runLoad and assigns fields only after every read has finished and the state is still
 * alive and open. Both switch setters go through runSwitchWrite. It takes the action's ticket,
 * shows the new value at once, and makes the service calls. On failure it restores the old value
 * and reports it. The branch rows are rebuilt from the page's Branch list and the muted ids on
 * every call to branches(), enabledCount() or statusText(). A broadcast send holds its own ticket
 * and returns whether the backend accepted the message.
 */
#include "screens/settings/settings_feature_states.h"

#include "services/admin_push_notification_service.h"
#include "services/admin_session.h"
#include "services/broadcast_notification_service.h"
#include "services/connectivity_service.h"
#include "services/live_order_alarm_service.h"
#include "services/order_alert_settings_service.h"
#include "services/whatsapp_receipt_service.h"

#include <QPointer>

#include <algorithm>
#include <functional>

namespace {

// Runs the write of a switch under `action` of `state`, one at a time: the
// new value shows at once (`apply`), and a failed write puts the old one
// back (`undo`) and is reported. Nothing changes once the page is closed.
QCoro::Task<void> runSwitchWrite(ScreenState* state, QString action, std::function<void()> apply,
                                 std::function<void()> undo, std::function<QCoro::Task<void>()> write)
{
    // Guarded pointer, because the state can be destroyed while the write is suspended; every step
    // after an await checks it before touching the state.
    QPointer<ScreenState> self = state;
    ActionGuard::Ticket ticket = state->actions().begin(action);
    // An empty ticket ends the call before anything is applied or emitted.
    if (!ticket)
        co_return;
    // The value is applied and announced before the service call, so the card shows the new
    // position while the request runs.
    apply();
    emit state->changed();
    try {
        co_await write();
    } catch (...) {
        // A failure after the page closed or the state died is neither undone nor reported; the
        // ticket is left to its destructor.
        if (!self || self->isClosed())
            co_return;
        // The old value goes back before the failure is reported, so anything redrawn on the
        // report already shows it.
        undo();
        state->reportFailure(UserMessage::genericFailureText, std::current_exception());
    }
    // Reached after a success and after a handled failure alike.
    if (!self || self->isClosed())
        co_return;
    ticket.release();
    emit state->changed();
}

} // namespace

// ---- order ringing ---------------------------------------------------------------------------

bool OrderRingingState::canManage()
{
    // Without a profile nobody may manage ringing.
    const auto& profile = AdminSession::instance().profile();
    if (!profile)
        return false;
    // Any role other than these three gets false.
    return profile->role == AdminRole::tenantOwner || profile->role == AdminRole::branchManager
        || profile->role == AdminRole::dispatcher;
}

QList<OrderRingingState::RingingBranch> OrderRingingState::branches() const
{
    // Keyed by the trimmed id in first-seen order; a later record with the
    // same id takes the earlier one's place.
    QList<RingingBranch> listed;
    // Example: records with ids " b1 ", "b2", "b1" give two rows, b1 (from the third record, still
    // first in the list) and b2; an id that is blank after trimming gives none.
    for (const Branch& branch : m_branches) {
        const QString id = branch.id().trimmed();
        if (id.isEmpty())
            continue;
        // A row is enabled unless its trimmed id is in the muted list exactly.
        RingingBranch item{id, branch.name(), branch.address(), !m_mutedBranchIds.contains(id)};
        // A linear search per record, so the cost grows with the square of the branch count.
        const auto same = std::find_if(listed.begin(), listed.end(), [&](const RingingBranch& b) { return b.id == id; });
        if (same != listed.end())
            *same = item;
        else
            listed.append(item);
    }
    return listed;
}

int OrderRingingState::enabledCount() const
{
    const QList<RingingBranch> listed = branches();
    return int(std::count_if(listed.begin(), listed.end(), [](const RingingBranch& b) { return b.enabled; }));
}

QString OrderRingingState::statusText() const
{
    // The empty case is checked first, so an empty list never reads as "all muted"; the master
    // switch plays no part in this text.
    if (branches().isEmpty())
        return QStringLiteral("No accessible branches found.");
    if (enabledCount() == 0)
        return QStringLiteral("All branches are muted. The phone will not ring.");
    return QStringLiteral("The phone rings only for enabled branches.");
}

QCoro::Task<void> OrderRingingState::load()
{
    const auto steps = [this]() -> QCoro::Task<void> {
        QPointer self = this;
        // The two reads run one after the other; if the second throws, none of the fields change.
        const bool enabled = co_await OrderAlertSettingsService::instance().isUserRingingEnabled();
        if (!self || isClosed())
            co_return;
        const QStringList muted = co_await OrderAlertSettingsService::instance().mutedBranchIds();
        if (!self || isClosed())
            co_return;
        // All three fields change together and then a single change is emitted.
        m_enabled = enabled;
        m_mutedBranchIds = muted;
        m_loaded = true;
        emit changed();
    };
    co_await runLoad(steps);
}

QCoro::Task<void> OrderRingingState::refreshBatteryOptimizationStatus()
{
    QPointer self = this;
    // No ticket is taken, so overlapping calls may run together and whichever finishes last sets
    // the value.
    const bool ignoring = co_await AndroidKeepAliveService::isIgnoringBatteryOptimizations();
    if (!self || isClosed())
        co_return;
    m_ignoringBatteryOptimizations = ignoring;
    emit changed();
}

QCoro::Task<void> OrderRingingState::setEnabled(bool value)
{
    // Captured before apply, so a failed write restores the value from the time of this call.
    const bool before = m_enabled;
    const std::function<QCoro::Task<void>()> write = [value]() -> QCoro::Task<void> {
        // Each step after the one before; a failure skips the rest and
        // undoes none.
        co_await OrderAlertSettingsService::instance().setUserRingingEnabled(value);
        co_await AdminPushNotificationService::instance().setOrderAlertsEnabled(value);
        co_await LiveOrderAlarmService::instance().setEnabled(value);
    };
    const std::function<void()> apply = [this, value] { m_enabled = value; };
    const std::function<void()> undo = [this, before] { m_enabled = before; };
    co_await runSwitchWrite(this, saveAction, apply, undo, write);
}

QCoro::Task<void> OrderRingingState::setBranchEnabled(QString branchId, bool enabled)
{
    // A blank id does nothing and takes no ticket.
    const QString id = branchId.trimmed();
    if (id.isEmpty())
        co_return;
    // The undo restores the whole list, with its order, as it was before this call.
    const QStringList before = m_mutedBranchIds;
    // Enabling removes every copy of the id; muting appends it only when absent. Example: muted
    // [a], mute b gives [a, b], then enable a gives [b].
    const std::function<void()> apply = [this, id, enabled] {
        if (enabled)
            m_mutedBranchIds.removeAll(id);
        else if (!m_mutedBranchIds.contains(id))
            m_mutedBranchIds.append(id);
    };
    const std::function<QCoro::Task<void>()> write = [this, id, enabled]() -> QCoro::Task<void> {
        QPointer self = this;
        co_await OrderAlertSettingsService::instance().setBranchRingingEnabled(id, enabled);
        // m_enabled is read after the save finishes, so the alarm refresh follows the master
        // switch as it is at that moment.
        if (self && !isClosed() && m_enabled)
            co_await LiveOrderAlarmService::instance().refreshNow();
    };
    const std::function<void()> undo = [this, before] { m_mutedBranchIds = before; };
    co_await runSwitchWrite(this, saveAction, apply, undo, write);
}

// ---- WhatsApp receipts -----------------------------------------------------------------------

QCoro::Task<void> WhatsAppReceiptState::load()
{
    const auto steps = [this]() -> QCoro::Task<void> {
        QPointer self = this;
        const bool enabled = co_await WhatsAppReceiptService::instance().isAutoSendEnabled();
        if (!self || isClosed())
            co_return;
        m_enabled = enabled;
        m_loaded = true;
        emit changed();
    };
    co_await runLoad(steps);
}

QCoro::Task<void> WhatsAppReceiptState::setEnabled(bool value)
{
    const bool before = m_enabled;
    const std::function<QCoro::Task<void>()> write = [this, value]() -> QCoro::Task<void> {
        QPointer self = this;
        co_await WhatsAppReceiptService::instance().setAutoSendEnabled(value);
        // The confirmation is reported only when the save succeeds and the page is still open,
        // before runSwitchWrite's final change.
        if (self && !isClosed())
            reportInfo(value ? enabledText : disabledText);
    };
    const std::function<void()> apply = [this, value] { m_enabled = value; };
    const std::function<void()> undo = [this, before] { m_enabled = before; };
    co_await runSwitchWrite(this, saveAction, apply, undo, write);
}

// ---- broadcast -------------------------------------------------------------------------------

QCoro::Task<bool> BroadcastState::send(QString message, QString title)
{
    QPointer self = this;
    ActionGuard::Ticket ticket = actions().begin(sendAction);
    // A busy action gives false without emitting anything.
    if (!ticket)
        co_return false;
    emit changed();
    const QString trimmedTitle = title.trimmed();
    // Example: " Hi " is sent as "Hi"; "   " is sent as no title.
    const std::optional<QString> sentTitle =
        trimmedTitle.isEmpty() ? std::nullopt : std::optional<QString>(trimmedTitle);
    bool sent = false;
    try {
        // Outside the page's requests: a send runs to its end when the page closes.
        const auto call = [&] { return BroadcastNotificationService::instance().sendMessage(message, sentTitle); };
        co_await write(call);
        sent = true;
    } catch (...) {
        if (self && !isClosed())
            reportFailure(UserMessage::genericFailureText, std::current_exception());
    }
    // When the state is gone no member is touched.
    if (!self)
        co_return false;
    // Released before the closed check, so the action is freed even when the page has closed.
    ticket.release();
    if (isClosed())
        co_return false;
    // A failure was already reported in the handler, so only success adds a message here.
    if (sent)
        reportInfo(sentText);
    emit changed();
    co_return sent;
}
