#pragma once

// The page that lists the branches the staff member can reach and returns
// the one tapped: the navigator's pop result is a QVariant holding that
// Branch (none for Back). It changes no selection itself.

#include "screens/branches/branch_select_state.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <optional>

class QScrollArea;
class QVBoxLayout;

// One branch as a card that can be clicked.
class BranchCard : public QAbstractButton {
    Q_OBJECT
public:
    BranchCard(const Branch& branch, bool current, QWidget* parent = nullptr);
    const Branch& branch() const { return m_branch; }
    bool isCurrent() const { return m_current; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Branch m_branch;
    bool m_current;
};

class BranchSelectScreen : public QWidget {
    Q_OBJECT
public:
    explicit BranchSelectScreen(std::optional<QString> selectedBranchId = std::nullopt, QWidget* parent = nullptr);
    ~BranchSelectScreen() override;

    BranchSelectState* state() const { return m_state; }
    // The cards on show, in order (empty while loading or empty).
    QList<BranchCard*> cards() const;
    // What the body shows now.
    BranchSelectState::Body shownBody() const { return m_shown; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyMargins();
    void rebuild();
    QWidget* buildList();
    void choose(const Branch& branch);

    BranchSelectState* m_state;
    QScrollArea* m_scroll = nullptr;
    BranchSelectState::Body m_shown = BranchSelectState::Body::loading;
    bool m_built = false;
};
