#pragma once

// The settings page's state: the branch being edited (following the
// console's branch list) and its activation, the states of the cards, and
// the save bar. The opening hours and the delivery settings are read for the
// shown branch, each on its own; their edits, and the payment card's, stay
// until saveAllSettings() sends them, and a switch of branch is refused
// while any is unsaved. The view is a thin layer over it; tests drive it
// without painting and answer its prompts (branch picker, reason, time).

#include "models/branch.h"
#include "screens/settings/delivery_fee_state.h"
#include "screens/settings/opening_hours_state.h"
#include "screens/settings/settings_payment_card.h"
#include "screens/settings/settings_feature_states.h"
#include "services/screen_state.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class SettingsPageState : public ScreenState {
    Q_OBJECT
public:
    using PaymentCard = SettingsPaymentCard;

    enum class Body { loading, empty, loaded };

    static inline const QString savedText = QStringLiteral("Settings saved.");
    static inline const QString switchRefusedText = QStringLiteral("Save changes before switching branch.");
    static inline const QString branchGoneText = QStringLiteral(
        "The branch you were editing is no longer available. Unsaved changes were discarded.");

    // The writes of the page itself, one at a time each (see actions()).
    static inline const QString saveAction = QStringLiteral("save");
    static inline const QString branchToggleAction = QStringLiteral("branchToggle");

    explicit SettingsPageState(QObject* parent = nullptr);
    ~SettingsPageState() override;

    // The cards' states. Their changes and messages are the page's too.
    OpeningHoursState& hours() const { return *m_hours; }
    DeliveryFeeState& delivery() const { return *m_delivery; }
    OrderRingingState& ringing() const { return *m_ringing; }
    WhatsAppReceiptState& whatsAppReceipt() const { return *m_whatsAppReceipt; }
    BroadcastState& broadcast() const { return *m_broadcast; }

    // Prompts the view answers (tests answer them directly).
    // The branch selection page, given the id to mark; none for Back.
    std::function<QCoro::Task<std::optional<Branch>>(std::optional<QString> currentId)> branchPicker;
    // The deactivation reason, given the branch's name; none when cancelled.
    std::function<QCoro::Task<std::optional<QString>>(QString branchName)> deactivateReasonPrompt;

    // Reads the console's selection and follows the branch list.
    void start();
    void close() override;

    // ---- branch ----
    Body body() const;
    const std::optional<QString>& selectedBranchId() const { return m_selectedBranchId; }
    const std::optional<Branch>& selectedBranch() const { return m_selectedBranch; }
    const std::optional<QString>& loadedBranchId() const { return m_loadedBranchId; }
    const QList<Branch>& branches() const { return m_branches; }
    // The name shown under the title ("No Branch" when the list is empty).
    QString branchTitle() const;
    bool canSwitchBranch() const;
    bool canManage() const; // owners and managers
    bool isBranchToggleBusy() const { return actions().isBusy(branchToggleAction); }
    QCoro::Task<void> openBranchSelect();
    void setSelectedBranch(const Branch& branch);
    QCoro::Task<void> toggleSelectedBranchActive();
    static Branch branchWithToggledState(const Branch& branch, const QString& reason, bool active);

    // Reads the opening hours, then the delivery settings, of `branchId`
    // (one failure is reported once); both take no edits until read.
    QCoro::Task<void> loadBranchSettings(QString branchId);
    // How many such reads started (0 before the first).
    int branchSettingsReads() const { return m_reads; }
    bool isLoadingBranchSettings() const { return m_hours->isLoading() || m_delivery->isLoading(); }

    // ---- payment card ----
    void setPaymentCard(PaymentCard* card);
    PaymentCard* paymentCard() const { return m_paymentCard; }
    void setPaymentDirty(bool dirty);
    bool isPaymentDirty() const { return m_paymentDirty; }

    // ---- save bar ----
    bool isDirty() const { return isBranchSettingsDirty() || m_paymentDirty; }
    // Edits of the groups that were read (only those are ever sent).
    bool isBranchSettingsDirty() const { return m_hours->hasUnsavedEdits() || m_delivery->hasUnsavedEdits(); }
    bool isSaving() const { return actions().isBusy(saveAction); }
    bool canSave() const;
    QCoro::Task<void> saveAllSettings();

private:
    QList<ScreenState*> cards() const;
    void onBranches(const QList<Branch>& branches, bool delivered);
    void adoptFirstBranch();
    QCoro::Task<bool> saveBranchSettings();

    OpeningHoursState* m_hours;
    DeliveryFeeState* m_delivery;
    OrderRingingState* m_ringing;
    WhatsAppReceiptState* m_whatsAppReceipt;
    BroadcastState* m_broadcast;

    QMetaObject::Connection m_connection;
    QMetaObject::Connection m_paymentConnection;
    QList<Branch> m_branches;
    bool m_delivered = false;
    std::optional<QString> m_selectedBranchId;
    std::optional<Branch> m_selectedBranch;
    std::optional<QString> m_loadedBranchId;
    int m_reads = 0;
    QPointer<PaymentCard> m_paymentCard;
    bool m_paymentDirty = false;
};
