#pragma once

// Taxes & Charges: the charge rules of one branch (taxes, fees and
// deductions with their amounts per payment method), and the way into the
// rule editor to add, change, switch off or delete one. A thin view over
// TaxManagementState.

#include "screens/settings/charge_labels.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <optional>

class ScreenBody;
class TaxManagementState;

class TaxManagementScreen final : public QWidget {
    Q_OBJECT
public:
    // `branchId` blank: the console's selected branch.
    explicit TaxManagementScreen(const std::optional<QString>& branchId = std::nullopt, QWidget* parent = nullptr);
    ~TaxManagementScreen() override;

    TaxManagementState* state() const { return m_state; }
    ScreenBody* body() const { return m_body; }
    // Whether the body is laid out compact (narrower than 480).
    bool isCompact() const;

    // Pushes the editor for `rule` (none: a new rule) and reloads after a save or delete.
    QCoro::Task<void> openEditor(std::optional<ChargeRuleAdmin> rule);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int bodyWidth() const;
    void scheduleRebuild();
    void rebuild();
    QWidget* buildToolbar(bool compact);
    QWidget* buildTile(const ChargeRuleAdmin& rule, bool compact);
    QWidget* buildEmpty(bool compact);
    QWidget* buildError(bool compact);
    QWidget* skeletonCard(bool compact);

    TaxManagementState* m_state;
    ScreenBody* m_body;
    std::optional<bool> m_builtCompact;
};
