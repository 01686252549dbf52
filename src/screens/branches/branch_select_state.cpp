/*
 * Holds the branch page's sorted list in step with the branch service. start() follows the
 * service's channel and then applies the service's current list. apply() sorts each list and emits
 * changed() only when the list or the waiting flag changed. close() drops the channel connection
 * before the base close.
 */
#include "screens/branches/branch_select_state.h"

#include "services/branch_service.h"

#include <algorithm>

BranchSelectState::BranchSelectState(std::optional<QString> selectedBranchId, QObject* parent)
    : ScreenState(parent)
    , m_selectedBranchId(std::move(selectedBranchId))
{
}

void BranchSelectState::start()
{
    // Skips a repeat start, which would connect a second time, and a start after close.
    if (m_connection || isClosed())
        return;
    BranchListChannel* channel = BranchService::instance().branchesStream();
    m_connection = connect(channel, &BranchListChannel::published, this,
                           [this](const QList<Branch>& branches) { apply(branches, true); });
    apply(BranchService::instance().branches(), false);
}

void BranchSelectState::close()
{
    disconnect(m_connection);
    ScreenState::close();
}

QList<Branch> BranchSelectState::sort(const QList<Branch>& branches)
{
    QList<Branch> sorted = branches;
    std::stable_sort(sorted.begin(), sorted.end(), [](const Branch& a, const Branch& b) {
        const int byName = QString::compare(a.name().trimmed().toLower(), b.name().trimmed().toLower(),
                                            Qt::CaseSensitive);
        if (byName != 0)
            return byName < 0;
        return QString::compare(a.id(), b.id(), Qt::CaseSensitive) < 0;
    });
    return sorted;
}

BranchSelectState::Body BranchSelectState::body() const
{
    if (!m_branches.isEmpty())
        return Body::list;
    return m_waiting ? Body::loading : Body::empty;
}

bool BranchSelectState::isCurrent(const Branch& branch) const
{
    return m_selectedBranchId && branch.id() == *m_selectedBranchId;
}

void BranchSelectState::apply(const QList<Branch>& branches, bool delivered)
{
    QList<Branch> sorted = sort(branches);
    // Only a channel delivery clears waiting, and nothing sets it again: an empty list at start
    // still reads as loading, and an empty delivery reads as empty.
    const bool waiting = m_waiting && !delivered;
    if (sorted == m_branches && waiting == m_waiting)
        return;
    m_branches = std::move(sorted);
    m_waiting = waiting;
    emit changed();
}
