/*
 * Keeps the user's order-alert choices in PreferenceStore: a ringing switch that defaults to on,
 * and the muted branches as a JSON array of ids, with the key removed when none are muted.
 * filterEnabledBranchIds applies both choices. alertTargetBranchIds picks candidate branches from
 * the signed-in profile and BranchService and then passes them through that filter.
 */
#include "services/order_alert_settings_service.h"

#include "platform/preference_store.h"
#include "services/admin_session.h"
#include "services/branch_service.h"
#include "services/preference_write.h"
#include "helpers/json.h"
#include "helpers/app_logger.h"
#include "helpers/async.h"
#include "helpers/uuid_helper.h"

#include <QSet>

OrderAlertSettingsService& OrderAlertSettingsService::instance()
{
    static OrderAlertSettingsService service;
    return service;
}

QCoro::Task<bool> OrderAlertSettingsService::isUserRingingEnabled()
{
    co_return PreferenceStore::instance().getBool(userEnabledKey).value_or(true);
}

QCoro::Task<void> OrderAlertSettingsService::setUserRingingEnabled(bool enabled)
{
    requirePreferenceWritten(PreferenceStore::instance().setBool(userEnabledKey, enabled));
    co_return;
}

QStringList OrderAlertSettingsService::readMutedBranchIds()
{
    const QString text = PreferenceStore::instance().getString(mutedBranchIdsKey).value_or(QString());
    if (text.trimmed().isEmpty())
        return {};
    const auto parsed = json::parse(text);
    // Unparsable text, or anything but an array, reads as no muted branches.
    if (!parsed || !parsed->is_array())
        return {};
    QStringList out;
    for (const Json& entry : *parsed) {
        QString id;
        // A non-string, non-null entry is kept as its JSON text, so a stored number 12 becomes the
        // id "12". Blanks and repeats are dropped, keeping the first occurrence.
        if (entry.is_string())
            id = json::toQString(entry.get<std::string>());
        else if (!entry.is_null())
            id = json::dump(entry);
        id = id.trimmed();
        if (!id.isEmpty() && !out.contains(id))
            out << id;
    }
    return out;
}

QCoro::Task<QStringList> OrderAlertSettingsService::mutedBranchIds() { co_return readMutedBranchIds(); }

QCoro::Task<void> OrderAlertSettingsService::setBranchRingingEnabled(QString branchId, bool enabled)
{
    const QString id = branchId.trimmed();
    if (id.isEmpty())
        co_return;
    // The whole list is read, changed and written back. Enabling removes every copy of the id, and
    // muting appends it once at the end.
    QStringList muted = readMutedBranchIds();
    if (enabled)
        muted.removeAll(id);
    else if (!muted.contains(id))
        muted << id;
    auto& store = PreferenceStore::instance();
    if (muted.isEmpty())
        requirePreferenceWritten(store.remove(mutedBranchIdsKey));
    else
        requirePreferenceWritten(store.setString(mutedBranchIdsKey, json::dump(json::fromStringList(muted))));
}

QCoro::Task<QStringList> OrderAlertSettingsService::filterEnabledBranchIds(QList<std::optional<QString>> ids)
{
    if (!co_await isUserRingingEnabled())
        co_return QStringList();
    const QStringList muted = readMutedBranchIds();
    QStringList out;
    for (const auto& raw : ids) {
        const QString id = raw.value_or(QString()).trimmed();
        // Example: [" a ", nullopt, "a", "b"] with "b" muted gives ["a"].
        if (id.isEmpty() || out.contains(id) || muted.contains(id))
            continue;
        out << id;
    }
    co_return out;
}

QCoro::Task<bool> OrderAlertSettingsService::effectiveRingingEnabled(bool roleAllows)
{
    if (!roleAllows)
        co_return false;
    co_return co_await isUserRingingEnabled();
}

QCoro::Task<QStringList> OrderAlertSettingsService::alertTargetBranchIds()
{
    BranchService& branches = BranchService::instance();
    co_await branches.ensureSelectedBranchLoaded();
    const std::optional<AdminProfile> profile = AdminSession::instance().profile();
    if (!profile)
        co_return QStringList();

    if (profile->role == AdminRole::tenantOwner) {
        // An empty list is refreshed once per call. A failure is logged and the call goes on with
        // the empty list, falling back to the profile's and the selected branch.
        if (branches.branches().isEmpty()) {
            try {
                co_await branches.refreshBranches();
                m_branchRefreshFailures.succeeded();
            } catch (...) {
                m_branchRefreshFailures.failed(QStringLiteral("Order alert branch refresh failed"), std::current_exception());
            }
        }
        QList<std::optional<QString>> ids;
        QSet<QString> seen;
        for (const Branch& branch : branches.branches()) {
            const QString id = branch.id().trimmed();
            if (!UuidHelper::isUuid(id) || seen.contains(id))
                continue;
            seen.insert(id);
            ids.append(id);
        }
        // A non-empty owner list is returned even if filtering leaves nothing. Only an owner with
        // no UUID branches falls through to the own/selected branches.
        if (!ids.isEmpty())
            co_return co_await filterEnabledBranchIds(ids);
    }

    QList<std::optional<QString>> ids;
    const QString own = profile->branchId.value_or(QString()).trimmed();
    if (UuidHelper::isUuid(own))
        ids.append(own);
    const QString selected = branches.selectedBranchIdForApi().value_or(QString()).trimmed();
    // The selected branch is added only when it differs from the profile's own, so it is never
    // listed twice.
    if (UuidHelper::isUuid(selected) && selected != own)
        ids.append(selected);
    co_return co_await filterEnabledBranchIds(ids);
}
