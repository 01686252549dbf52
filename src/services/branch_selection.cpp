/*
 * Keeps the branch one screen shows in step with the console-wide choice held by BranchService.
 * start connects once to the branch list channel; each published list, and each call to start or
 * refresh, passes through apply. apply runs the static choose rule, writes a newly chosen branch
 * back to BranchService once a list has arrived, and then emits the list and branch signals.
 * select writes a chosen id to both of BranchService's selections.
 */
#include "services/branch_selection.h"

#include "services/branch_service.h"

namespace {

bool listHas(const QList<Branch>& branches, const QString& id)
{
    for (const Branch& b : branches)
        if (b.id() == id)
            return true;
    return false;
}

std::optional<QString> trimmedId(const std::optional<QString>& id)
{
    if (!id)
        return std::nullopt;
    const QString t = id->trimmed();
    if (t.isEmpty())
        return std::nullopt;
    return t;
}

} // namespace

BranchSelection::BranchSelection(QObject* parent) : QObject(parent) {}

std::optional<QString> BranchSelection::choose(const std::optional<QString>& consoleChoice,
                                               const std::optional<QString>& shown, const QList<Branch>& branches)
{
    const auto console = trimmedId(consoleChoice);
    // With an empty list the console's choice is taken unchecked; with console "b", shown "a" and
    // list [a, c], "b" is skipped and "a" is kept.
    if (console && (branches.isEmpty() || listHas(branches, *console)))
        return console;
    const auto current = trimmedId(shown);
    if (current && listHas(branches, *current))
        return current;
    if (!branches.isEmpty())
        return branches.first().id();
    // Reached only with an empty list and no console choice, so the shown id stays.
    return console ? console : current;
}

void BranchSelection::start()
{
    BranchService& service = BranchService::instance();
    if (!m_connection)
        m_connection = connect(service.branchesStream(), &BranchListChannel::published, this,
                               [this](const QList<Branch>& list) { apply(list, true); });
    // A cached list counts as a received list only when it is non-empty, so an empty list before
    // the first publish leaves m_hasList false.
    apply(service.branches(), !service.branches().isEmpty());
}

void BranchSelection::stop()
{
    if (m_connection)
        disconnect(m_connection);
    // Cleared so that a later start() connects again.
    m_connection = {};
}

void BranchSelection::refresh()
{
    apply(m_branches, false);
}

std::optional<Branch> BranchSelection::branch() const
{
    if (!m_branchId)
        return std::nullopt;
    for (const Branch& b : m_branches)
        if (b.id() == *m_branchId)
            return b;
    return std::nullopt;
}

void BranchSelection::select(const QString& id)
{
    const QString t = id.trimmed();
    if (t.isEmpty())
        return;
    BranchService& service = BranchService::instance();
    // Both of BranchService's selections are written even when the id is unchanged; the signal
    // fires only on a change.
    service.setSelectedBranchId(t);
    service.setSelectedBranchIdForApi(t);
    if (m_branchId != t) {
        m_branchId = t;
        emit branchChanged(m_branchId);
    }
}

void BranchSelection::apply(const QList<Branch>& branches, bool fromList)
{
    if (fromList) {
        m_branches = branches;
        m_hasList = true;
    }
    BranchService& service = BranchService::instance();
    const auto next = choose(service.selectedBranchIdForApi(), m_branchId, m_branches);
    // The choice is adopted for the console only once a list backs it.
    const bool adopted = next && trimmedId(service.selectedBranchIdForApi()) != next && m_hasList;
    if (adopted) {
        service.setSelectedBranchId(next);
        service.setSelectedBranchIdForApi(next);
    }
    // Compared before assignment, so branchChanged fires only when the choice really moved.
    const bool changed = next != m_branchId;
    m_branchId = next;
    if (fromList)
        emit branchesChanged();
    if (changed)
        emit branchChanged(m_branchId);
}
