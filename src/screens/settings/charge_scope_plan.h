#pragma once

// The branch scope a charge rule's save sends, planned without sending
// anything: the member's branch list, the rule as it was loaded, the switch
// "Apply to all branches", the chosen branches and the page's branch give
// the branch ids and the "for every branch" mark to send.
//
// A save reaches the branches the person chose and keeps what they cannot
// see: the rule's branches outside their list stay in whatever the scope
// says, and a rule the backend marked for every branch keeps its mark until
// a member who sees every branch turns the switch off (for anyone else the
// mark also stands for the branches they cannot see). The page's branch
// stands in only when nothing else would be left.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct ChargeScopeInput {
    QStringList listedIds;   // the member's branches, in list order
    QStringList ruleIds;     // the rule's branch ids as loaded (none for a new rule)
    bool ruleMarked = false; // the rule was loaded marked for every branch
    bool seesEveryBranch = true; // the member's list is every branch of the business
    bool allBranches = false;
    QStringList chosenIds; // in the order they were chosen
    QString pageBranchId;
};

struct ChargeScope {
    QStringList branchIds;
    // The mark to send; none: the body names no mark (a rule loaded without one).
    std::optional<bool> applyToAllBranches;
    bool operator==(const ChargeScope&) const = default;
};

namespace charge_scope {

// The rule's branch ids that are not in the member's list, trimmed, in order.
QStringList outsideIds(const QStringList& listedIds, const QStringList& ruleIds);
ChargeScope plan(const ChargeScopeInput& input);

} // namespace charge_scope
