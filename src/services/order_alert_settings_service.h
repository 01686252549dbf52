#pragma once

#include "services/backend_outage_log.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// The user's own order alert choices on this computer: whether new orders ring
// at all, and which branches are muted. They outlive sign-outs.
class OrderAlertSettingsService {
public:
    static inline const QString userEnabledKey = QStringLiteral("admin_order_alerts_user_enabled");
    static inline const QString mutedBranchIdsKey = QStringLiteral("admin_muted_order_alert_branch_ids_json");

    static OrderAlertSettingsService& instance();

    QCoro::Task<bool> isUserRingingEnabled();
    QCoro::Task<void> setUserRingingEnabled(bool enabled);
    // Muted branch ids in their stored order.
    QCoro::Task<QStringList> mutedBranchIds();
    QCoro::Task<void> setBranchRingingEnabled(QString branchId, bool enabled);
    // The ids that may ring, in input order, trimmed, without blanks, repeats or muted ones.
    QCoro::Task<QStringList> filterEnabledBranchIds(QList<std::optional<QString>> ids);
    QCoro::Task<bool> effectiveRingingEnabled(bool roleAllows);
    // The branches whose new orders the user is alerted to: a tenant owner's
    // UUID branches (the list is refreshed once when empty), else the
    // profile's branch and the selected API branch; then filterEnabledBranchIds.
    // Empty without a signed-in profile.
    QCoro::Task<QStringList> alertTargetBranchIds();

private:
    OrderAlertSettingsService() = default;
    static QStringList readMutedBranchIds();

    // The refresh of an empty list fails at every check while the backend
    // is away (logged once with every other poller's failures).
    CallFailureLog m_branchRefreshFailures;
};
