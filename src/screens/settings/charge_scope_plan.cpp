#include "screens/settings/charge_scope_plan.h"

#include "services/billing_settings_service.h"

namespace {

// Trimmed, without blanks and repeats, in order.
QStringList cleanIds(const QStringList& ids) { return BillingSettingsService::normalizeBranchIds(ids); }

} // namespace

QStringList charge_scope::outsideIds(const QStringList& listedIds, const QStringList& ruleIds)
{
    const QStringList listed = cleanIds(listedIds);
    QStringList out;
    for (const QString& id : cleanIds(ruleIds)) {
        if (!listed.contains(id))
            out.append(id);
    }
    return out;
}

ChargeScope charge_scope::plan(const ChargeScopeInput& input)
{
    const QStringList outside = outsideIds(input.listedIds, input.ruleIds);
    ChargeScope scope;
    // The chosen ones first (every listed one while the switch is on), then
    // the rule's branches the member can neither see nor choose.
    for (const QString& id : cleanIds(input.allBranches ? input.listedIds : input.chosenIds)) {
        if (!outside.contains(id))
            scope.branchIds.append(id);
    }
    scope.branchIds.append(outside);
    if (scope.branchIds.isEmpty()) {
        const QString own = input.pageBranchId.trimmed();
        if (!own.isEmpty())
            scope.branchIds.append(own);
    }
    // The mark goes back as loaded; switching it off narrows the rule, but
    // only for a member who sees every branch it would leave.
    if (input.ruleMarked)
        scope.applyToAllBranches = input.allBranches || !input.seesEveryBranch;
    return scope;
}
