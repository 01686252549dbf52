#pragma once

// The taxes and charges list without its widgets: the branch it shows (from
// the console's branch list), that branch's charge rules in their shown
// order, the load with its generation guard, and the reload after the editor
// saved or deleted a rule.

#include "models/branch.h"
#include "screens/settings/charge_labels.h"
#include "services/screen_state.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QVariant>

#include <exception>
#include <optional>

class TaxManagementState final : public ScreenState {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TaxManagementState)
public:
    static inline const QString introText = QStringLiteral(
        "Charges are calculated on the net food subtotal after discounts. Priority and applies-on rules are not used.");
    static inline const QString noAccessText
        = QStringLiteral("You do not have access to taxes and charges for this branch yet.");
    static inline const QString addedText = QStringLiteral("Charge added.");
    static inline const QString updatedText = QStringLiteral("Charge updated.");
    // A save that sent a rule's mark for every branch back, after which the
    // backend no longer marks it so.
    static inline const QString markDroppedText
        = QStringLiteral("Charge saved, but it no longer applies to every branch.");

    // What the body shows.
    enum class Body {
        waitingForBranches, // the branch list has not come yet
        noBranches,         // "No branches found."
        loading,
        error,
        rules,
        empty,
    };

    // `branchId` blank: the console's selected branch.
    explicit TaxManagementState(const std::optional<QString>& branchId = std::nullopt, QObject* parent = nullptr);
    ~TaxManagementState() override;

    // Follows the branch list and greets with the info toast (after this turn
    // of the event loop, so the view is listening).
    void start();
    void close() override;

    Body body() const;
    const std::optional<QString>& branchId() const { return m_branchId; }
    const std::optional<Branch>& selectedBranch() const { return m_selectedBranch; }
    const std::optional<QString>& loadedBranchId() const { return m_loadedBranchId; }
    const QList<Branch>& branches() const { return m_branches; }
    bool isLoading() const { return m_loading; }
    int loadGeneration() const { return m_loadGeneration; }
    const QList<ChargeRuleAdmin>& charges() const { return m_charges; }
    int activeCount() const;
    std::exception_ptr loadError() const { return m_loadError; }
    // Whether the last failure was a 403 answer.
    bool isAccessDenied() const;
    // Whether changes are offered: not while the list shows that the backend
    // refused this member the branch's charges.
    bool offersChanges() const;
    // The app bar's second line: the branch's name, "No Branch" or "Loading...".
    QString branchLine() const;

    // Loads the rules of the shown branch; without `force` nothing happens
    // when that branch is loaded and no load runs.
    QCoro::Task<void> loadCharges(bool force = false);
    // The editor closed with `result`; `wasNew` when it was opened for a new
    // rule; `markedRuleId`: the rule whose save sent its mark for every
    // branch back, read again from the reload to see that the mark stayed.
    QCoro::Task<void> editorClosed(bool wasNew, QVariant result, std::optional<QString> markedRuleId = std::nullopt);

    // The rules in the order shown: active first, then by kind code, then by name.
    static QList<ChargeRuleAdmin> sortedRules(const QList<Json>& rows);
    // The user text of a failed load.
    static QString loadErrorMessage(std::exception_ptr error);

    static inline const QString noAccessTitle = QStringLiteral("Access not available");
    static inline const QString loadFailedTitle = QStringLiteral("Could not load charges");
    // The shown branch's rules could not be read (or were refused): the
    // failure's title and text in place of the list, with Retry.
    std::optional<LoadFailure> loadFailure() const override;
    QCoro::Task<void> retryLoad() override { return loadCharges(true); }


private:
    // Whether the reload shows rule `ruleId` still marked for every branch
    // (true when the reload failed: nothing was read to say otherwise).
    bool markStayed(const QString& ruleId) const;
    void onBranches(const QList<Branch>& branches, bool delivered);
    void adopt(const Branch& branch);

    QMetaObject::Connection m_connection;
    QList<Branch> m_branches;
    bool m_delivered = false;

    std::optional<QString> m_branchId;
    std::optional<Branch> m_selectedBranch;
    std::optional<QString> m_loadedBranchId;
    bool m_loading = false;
    int m_loadGeneration = 0;
    QList<ChargeRuleAdmin> m_charges;
    std::exception_ptr m_loadError;
    std::optional<QString> m_loadErrorBranchId;
};
