// The settings controller's feature cards: this computer's order ringing
// and its branch mutes, the WhatsApp receipts switch, and the broadcast.

#include "screens/settings/settings_controller.h"

#include "services/admin_push_notification_service.h"
#include "services/admin_session.h"
#include "services/broadcast_notification_service.h"
#include "services/connectivity_service.h"
#include "services/live_order_alarm_service.h"
#include "services/order_alert_settings_service.h"
#include "services/whatsapp_receipt_service.h"

#include <algorithm>

// ---- order ringing ---------------------------------------------------------------------------

bool SettingsController::canManageOrderRinging()
{
    // No signed-in profile means no one may switch the ringing; otherwise exactly the three listed
    // roles qualify.
    const auto& profile = AdminSession::instance().profile();
    if (!profile)
        return false;
    return profile->role == AdminRole::tenantOwner || profile->role == AdminRole::branchManager
        || profile->role == AdminRole::dispatcher;
}

// Each lookup scans the list built so far, so the cost grows with the square of the branch count.
// For records " a", "a", "b" with "a" muted, the result is a (the second record's name and
// address, disabled) followed by b (enabled).
QList<SettingsController::RingingBranch> SettingsController::ringingBranches() const
{
    // Keyed by the trimmed id in first-seen order; a later record with the
    // same id takes the earlier one's place.
    QList<RingingBranch> listed;
    for (const Branch& branch : m_branches) {
        const QString id = branch.id().trimmed();
        if (id.isEmpty())
            continue;
        // The enabled flag is derived from the muted ids on every call, so a mute shows at once
        // without rebuilding any cache; the comparison uses the trimmed id.
        RingingBranch item{id, branch.name(), branch.address(), !m_mutedRingingBranchIds.contains(id)};
        const auto same = std::find_if(listed.begin(), listed.end(), [&](const RingingBranch& b) { return b.id == id; });
        if (same != listed.end())
            *same = item;
        else
            listed.append(item);
    }
    return listed;
}

int SettingsController::enabledRingingCount() const
{
    int n = 0;
    // The count runs over the deduplicated list, so a branch listed twice is counted once.
    for (const RingingBranch& branch : ringingBranches())
        n += branch.enabled ? 1 : 0;
    return n;
}

QString SettingsController::ringingStatusText() const
{
    const QList<RingingBranch> listed = ringingBranches();
    // The empty case is tested first because an empty list also has zero enabled branches and
    // would otherwise read as all muted; the master switch plays no part in this text.
    if (listed.isEmpty())
        return QStringLiteral("No accessible branches found.");
    if (enabledRingingCount() == 0)
        return QStringLiteral("All branches are muted. The phone will not ring.");
    return QStringLiteral("The phone rings only for enabled branches.");
}

QCoro::Task<void> SettingsController::loadRingingSettings()
{
    const auto steps = [this]() -> QCoro::Task<void> {
        QPointer self = this;
        // Each read is followed by a check because the controller may be destroyed or closed while
        // it waits; both values are read before any field changes.
        const bool enabled = co_await OrderAlertSettingsService::instance().isUserRingingEnabled();
        if (!self || isClosed())
            co_return;
        const QStringList muted = co_await OrderAlertSettingsService::instance().mutedBranchIds();
        if (!self || isClosed())
            co_return;
        // An exception from either read leaves all three fields untouched, so the card keeps
        // reporting not loaded.
        m_ringingEnabled = enabled;
        m_mutedRingingBranchIds = muted;
        m_ringingSettingsLoaded = true;
        emit changed();
    };
    co_await runLoad(steps);
}

QCoro::Task<void> SettingsController::refreshBatteryOptimizationStatus()
{
    QPointer self = this;
    const bool ignoring = co_await AndroidKeepAliveService::isIgnoringBatteryOptimizations();
    if (!self || isClosed())
        co_return;
    m_ignoringBatteryOptimizations = ignoring;
    emit changed();
}

QCoro::Task<void> SettingsController::setRingingEnabled(bool value)
{
    QPointer self = this;
    // The ticket is empty while another ringing write holds the same action, and the toggle is
    // then dropped, not queued.
    ActionGuard::Ticket ticket = actions().begin(ringingAction);
    if (!ticket)
        co_return;
    // The switch flips before the writes so the view answers at once; the old value is kept to put
    // back on failure.
    const bool before = m_ringingEnabled;
    m_ringingEnabled = value;
    emit changed();
    try {
        // Each step after the one before; a failure skips the rest and
        // undoes none.
        co_await OrderAlertSettingsService::instance().setUserRingingEnabled(value);
        co_await AdminPushNotificationService::instance().setOrderAlertsEnabled(value);
        co_await LiveOrderAlarmService::instance().setEnabled(value);
    } catch (...) {
        if (!self || isClosed())
            co_return;
        m_ringingEnabled = before;
        failed(std::current_exception());
    }
    // On close or destruction the method returns without touching members or emitting.
    if (!self || isClosed())
        co_return;
    // Releasing first lets a view reacting to changed() read isRingingSaving() as false.
    ticket.release();
    emit changed();
}

QCoro::Task<void> SettingsController::setBranchRingingEnabled(QString branchId, bool enabled)
{
    QPointer self = this;
    // Trimming matches the ids ringingBranches lists; a blank id returns before taking the ticket.
    const QString id = branchId.trimmed();
    if (id.isEmpty())
        co_return;
    // Shares the ringing action with setRingingEnabled, so a branch mute and the master switch
    // never write at the same time.
    ActionGuard::Ticket ticket = actions().begin(ringingAction);
    if (!ticket)
        co_return;
    const QStringList before = m_mutedRingingBranchIds;
    // Enabling removes every copy of the id; muting appends only when absent. With muted [x],
    // muting y gives [x, y], then enabling x gives [y].
    if (enabled)
        m_mutedRingingBranchIds.removeAll(id);
    else if (!m_mutedRingingBranchIds.contains(id))
        m_mutedRingingBranchIds.append(id);
    emit changed();
    try {
        co_await OrderAlertSettingsService::instance().setBranchRingingEnabled(id, enabled);
        // The live alarm is refreshed only while the master switch is on; if the page closed
        // during the first write the refresh is skipped, though the mute was already stored.
        if (self && !isClosed() && m_ringingEnabled)
            co_await LiveOrderAlarmService::instance().refreshNow();
    } catch (...) {
        if (!self || isClosed())
            co_return;
        // The whole list as it stood before the call comes back, not only this id.
        m_mutedRingingBranchIds = before;
        failed(std::current_exception());
    }
    if (!self || isClosed())
        co_return;
    ticket.release();
    emit changed();
}

// ---- WhatsApp receipts -----------------------------------------------------------------------

QCoro::Task<void> SettingsController::loadWhatsAppReceiptSettings()
{
    const auto steps = [this]() -> QCoro::Task<void> {
        QPointer self = this;
        const bool enabled = co_await WhatsAppReceiptService::instance().isAutoSendEnabled();
        if (!self || isClosed())
            co_return;
        m_whatsAppReceiptEnabled = enabled;
        m_whatsAppReceiptLoaded = true;
        emit changed();
    };
    co_await runLoad(steps);
}

QCoro::Task<void> SettingsController::setWhatsAppReceiptEnabled(bool value)
{
    QPointer self = this;
    ActionGuard::Ticket ticket = actions().begin(whatsAppReceiptAction);
    if (!ticket)
        co_return;
    const bool before = m_whatsAppReceiptEnabled;
    // Same optimistic pattern as the ringing switch: shown first, restored from before if the
    // write throws.
    m_whatsAppReceiptEnabled = value;
    emit changed();
    try {
        co_await WhatsAppReceiptService::instance().setAutoSendEnabled(value);
        if (!self || isClosed())
            co_return;
        reportInfo(value ? whatsAppEnabledText : whatsAppDisabledText);
    } catch (...) {
        if (!self || isClosed())
            co_return;
        m_whatsAppReceiptEnabled = before;
        failed(std::current_exception());
    }
    // Both paths reach this point only while the page is open; every closed case returned earlier.
    ticket.release();
    emit changed();
}

// ---- broadcast -------------------------------------------------------------------------------

QCoro::Task<bool> SettingsController::sendBroadcast(QString message, QString title)
{
    QPointer self = this;
    // One broadcast at a time: a second call while one is sending returns false at once.
    ActionGuard::Ticket ticket = actions().begin(broadcastAction);
    if (!ticket)
        co_return false;
    // Emitted right after taking the ticket so the view can show isSendingBroadcast() while the
    // send runs.
    emit changed();
    const QString trimmedTitle = title.trimmed();
    // A blank or whitespace-only title is sent as none; the message is passed as given.
    const std::optional<QString> sentTitle =
        trimmedTitle.isEmpty() ? std::nullopt : std::optional<QString>(trimmedTitle);
    bool sent = false;
    try {
        // Outside the page's requests: a send runs to its end when the page closes.
        const auto call = [&] { return BroadcastNotificationService::instance().sendMessage(message, sentTitle); };
        co_await write(call);
        sent = true;
    } catch (...) {
        // A failure after the page closed is swallowed and the result stays false.
        if (self && !isClosed())
            failed(std::current_exception());
    }
    if (!self)
        co_return false;
    // Unlike the other writes, the ticket is released even when the page closed, as long as the
    // controller exists.
    ticket.release();
    if (isClosed())
        co_return false;
    // sent is true only when the write returned without throwing.
    if (sent)
        reportInfo(broadcastSentText);
    emit changed();
    co_return sent;
}
