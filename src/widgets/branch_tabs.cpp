/*
 * Keeps a ChipTabBar in step with a BranchSelection. rebuild turns the selection's branches into
 * chip labels, using the id when a name is blank, and showChoice marks the chip of the chosen
 * branch. Clicks on chips go back to the selection, while changes that come from the selection are
 * applied under a QSignalBlocker so they do not echo back as clicks.
 */
#include "widgets/branch_tabs.h"

#include "services/branch_selection.h"

#include <QVBoxLayout>

BranchTabs::BranchTabs(BranchSelection* selection, QWidget* parent)
    : QWidget(parent)
    , m_selection(selection)
{
    setObjectName(QStringLiteral("BranchTabs"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    m_bar = new ChipTabBar;
    col->addWidget(m_bar);
    connect(m_bar, &ChipTabBar::currentChanged, this, [this](int index) {
        // Forwards only a real change of branch, and ignores -1 or an index past the id list.
        if (m_selection && index >= 0 && index < m_ids.size() && m_selection->branchId() != m_ids.at(index))
            m_selection->select(m_ids.at(index));
    });
    connect(selection, &BranchSelection::branchesChanged, this, &BranchTabs::rebuild);
    connect(selection, &BranchSelection::branchChanged, this, &BranchTabs::showChoice);
    rebuild();
}

ChipTab* BranchTabs::chipOf(const QString& branchId) const
{
    const qsizetype i = m_ids.indexOf(branchId);
    return i < 0 ? nullptr : m_bar->chip(int(i));
}

void BranchTabs::rebuild()
{
    if (!m_selection)
        return;
    QStringList ids;
    QStringList names;
    for (const Branch& b : m_selection->branches()) {
        ids << b.id();
        names << (b.name().trimmed().isEmpty() ? b.id() : b.name());
    }
    // Chips are rebuilt only when the ids or labels differ, so an unchanged list keeps its chips,
    // with their counts and animations.
    if (ids != m_ids || names != m_bar->tabs()) {
        m_ids = ids;
        const QSignalBlocker quiet(m_bar);
        m_bar->setTabs(names);
    }
    showChoice();
}

void BranchTabs::showChoice()
{
    if (!m_selection)
        return;
    const std::optional<QString> id = m_selection->branchId();
    // No chosen branch, or one missing from the list, gives -1, which clears every chip.
    const int index = id ? int(m_ids.indexOf(*id)) : -1;
    const QSignalBlocker quiet(m_bar);
    m_bar->setCurrentIndex(index);
}
