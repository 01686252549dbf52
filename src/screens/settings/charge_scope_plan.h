#pragma once

// The branch scope a charge rule's save sends, planned without sending
// anything: the member's branch list, the rule as it was loaded, the switch
// "Apply to all branches", the chosen branches and the page's branch give
// the branch ids to send, and whether the body carries the backend's "for
// every branch" mark.
//
// A save reaches the branches the person chose and keeps what they cannot
// see: the rule's branches outside their list stay in whatever the scope
// says. A rule for every branch is saved as the list of every branch id;
// the mark goes back only where those ids cannot say it: a rule marked for
// every branch, saved by a member who does not see every branch (its scope
// is locked for them, so it goes back with every branch of their list and
// the mark). The page's branch stands in only when nothing else would be
// left.

#include <QList>
#include <QString>
#include <QStringList>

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
    // The body carries "applyToAllBranches": true beside the branch ids.
    bool keepsMark = false;
    bool operator==(const ChargeScope&) const = default;
};

namespace charge_scope {

// The rule's branch ids that are not in the member's list, trimmed, in order.
QStringList outsideIds(const QStringList& listedIds, const QStringList& ruleIds);
// Whether the rule's scope is locked for the member: it is marked for every
// branch and they do not see every branch, so neither the switch nor the
// branches can say what the mark says.
bool scopeLocked(const ChargeScopeInput& input);
ChargeScope plan(const ChargeScopeInput& input);

} // namespace charge_scope
