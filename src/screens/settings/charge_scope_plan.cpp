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

bool charge_scope::scopeLocked(const ChargeScopeInput& input) { return input.ruleMarked && !input.seesEveryBranch; }

ChargeScope charge_scope::plan(const ChargeScopeInput& input)
{
    const QStringList outside = outsideIds(input.listedIds, input.ruleIds);
    const bool locked = scopeLocked(input);
    ChargeScope scope;
    // The chosen ones first (every listed one while the switch is on, as it
    // always is on a locked scope), then the rule's branches the member can
    // neither see nor choose.
    for (const QString& id : cleanIds(input.allBranches || locked ? input.listedIds : input.chosenIds)) {
        if (!outside.contains(id))
            scope.branchIds.append(id);
    }
    scope.branchIds.append(outside);
    if (scope.branchIds.isEmpty()) {
        const QString own = input.pageBranchId.trimmed();
        if (!own.isEmpty())
            scope.branchIds.append(own);
    }
    scope.keepsMark = locked;
    return scope;
}
