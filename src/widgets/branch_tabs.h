#pragma once

// The branches as chips over a BranchSelection: the shown branch is the
// current chip, and a click chooses that branch for the screen and the
// console. Follows the selection's list and choice.

#include "widgets/chip_tab_bar.h"

#include <QPointer>
#include <QStringList>

class BranchSelection;

class BranchTabs : public QWidget {
    Q_OBJECT
public:
    explicit BranchTabs(BranchSelection* selection, QWidget* parent = nullptr);

    ChipTabBar* bar() const { return m_bar; }
    // The branch ids in chip order.
    const QStringList& branchIds() const { return m_ids; }
    // The chip of a branch; nullptr when the list lacks it.
    ChipTab* chipOf(const QString& branchId) const;

private:
    void rebuild();
    void showChoice();

    QPointer<BranchSelection> m_selection;
    ChipTabBar* m_bar = nullptr;
    QStringList m_ids;
};
