#pragma once

// The charge rule editor without its widgets: the name, the kind, the value
// type, an amount per payment method (as typed), the active switch, the
// branch scope, and the save and delete steps. Every rule is saved with the
// three per-method amounts and a list of branch ids; what the editor does not
// show (amounts for other methods, branches outside the list) is sent back as
// it was loaded. A rule the backend marked for every branch keeps its scope
// for a member who does not see every branch: its switch stays on, its
// branches cannot be chosen, and its save sends the mark back.

#include "models/branch.h"
#include "screens/settings/charge_labels.h"
#include "screens/settings/charge_scope_plan.h"
#include "services/form_model.h"
#include "services/screen_state.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QMap>

#include <functional>

#include <optional>

class ChargeEditorState final : public ScreenState {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChargeEditorState)
public:
    static inline const QString nameRequiredText = QStringLiteral("Charge name is required.");
    static inline const QString selectBranchText = QStringLiteral("Select at least one branch.");
    // The scope line of a rule whose scope is locked for the member.
    static inline const QString lockedScopeText = QStringLiteral(
        "This rule applies to every branch. Only a member who sees every branch can change its branches.");
    // The amount pattern of the fields: digits, at most one point, two decimals.
    static inline const QString amountPattern = QStringLiteral("^\\d*\\.?\\d{0,2}$");

    ChargeEditorState(std::optional<ChargeRuleAdmin> rule, QList<Branch> branches, std::optional<QString> branchId,
                      QObject* parent = nullptr);

    bool isEditing() const { return m_rule.has_value(); }
    const std::optional<ChargeRuleAdmin>& rule() const { return m_rule; }
    const QList<Branch>& branches() const { return m_branches; }

    const QString& name() const { return m_name; }
    void setName(const QString& name);
    // The name, or the kind's hint while it is blank.
    QString displayName() const;
    QString methodText(const QString& method) const { return m_methodTexts.value(method); }
    void setMethodText(const QString& method, const QString& text);
    const QString& chargeKind() const { return m_chargeKind; }
    void setChargeKind(const QString& kind);
    const QString& deductionType() const { return m_deductionType; }
    void setDeductionType(const QString& type);
    bool isActive() const { return m_active; }
    void toggleActive();
    bool allBranches() const { return m_allBranches; }
    // Nothing while busy or while the scope is locked.
    void toggleAllBranches();
    const QStringList& branchIds() const { return m_branchIds; }
    void toggleBranch(const QString& id);

    // The save and the delete run through actions(), one at a time.
    static inline const QString saveAction = QStringLiteral("save");
    static inline const QString deleteAction = QStringLiteral("delete");
    bool isSaving() const { return actions().isBusy(saveAction); }
    bool isDeleting() const { return actions().isBusy(deleteAction); }
    bool isBusy() const { return actions().anyBusy(); }

    // The branch ids and the mark a save sends (see charge_scope::plan).
    ChargeScope scopePlan() const;
    QStringList targetBranchIds() const { return scopePlan().branchIds; }
    // The rule's branch ids that are not in the list (the member cannot see them).
    QStringList hiddenBranchIds() const;
    // The line under "Apply to all branches".
    QString scopeText() const;
    // "Also applies to 1 branch outside your list."
    static QString outsideText(int count);
    // The signed-in member's list holds every branch of the business.
    static bool seesEveryBranch();
    // The rule is marked for every branch and the member cannot see them
    // all: the switch stays on, no branch can be chosen, and its save sends
    // the mark back (see charge_scope::scopeLocked).
    bool scopeLocked() const;
    // Checks, then saves; success emits finished(true). Once sent, the save
    // runs to its end even when the page closes.
    QCoro::Task<void> save();
    // Deletes the rule at once; success emits finished(true).
    QCoro::Task<void> deleteRule();

    // A typed amount: characters other than digits and "." dropped; empty,
    // unreadable, negative or infinite gives 0.
    static double parseValue(const QString& text);
    static QString initialMethodValue(const QString& method, const std::optional<ChargeRuleAdmin>& rule);
    // Whether `ids` hold every non-blank id of `branches` (false when either is empty).
    static bool coversAllBranches(const QStringList& ids, const QList<Branch>& branches);

signals:
    // The backend accepted a save that sent the rule's mark for every
    // branch back (just before finished(true)); the list reads the rule
    // again to see that the mark stayed.
    void savedWithMark(const QString& ruleId);
    // The editor is done; `saved` after a save or a delete.
    void finished(bool saved);

private:
    // Runs a save or delete (`send`) as `action`: success emits
    // finished(true) (the action stays busy as the page closes); a failure
    // ends it and is reported.
    QCoro::Task<void> writeThenFinish(QString action, std::function<QCoro::Task<void>()> send);
    // The checks of a save, in the order they are reported.
    void setUpForm();
    ChargeScopeInput scopeInput() const;

    std::optional<ChargeRuleAdmin> m_rule;
    QList<Branch> m_branches;
    std::optional<QString> m_branchId;

    QString m_name;
    QMap<QString, QString> m_methodTexts;
    QString m_chargeKind;
    QString m_deductionType;
    bool m_active = true;
    bool m_allBranches = false;
    QStringList m_branchIds;
    FormModel m_form;
    // The save in flight sends the mark for every branch.
    bool m_saveSendsMark = false;
    // The action that finished, held while the page closes.
    ActionGuard::Ticket m_finished;
};
