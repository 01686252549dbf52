#pragma once

// The payment methods card of the settings page without its widgets: the
// online and card payment drafts of the page's branch, their load (newest
// wins), the edits that make the card dirty, and the save the page's save
// bar runs through saveAll().
//
// Payment settings never move between branches: when a load for a branch
// other than the one shown fails, the drafts are emptied and the card shows
// its failure with "Retry" (its controls stay disabled, there is nothing to
// save) until a load for its branch succeeds. A save marks clean only what
// it sent: an edit made while it runs keeps the card dirty.
//
// A method may be stored for all branches and as branches' own records; a
// branch's own record wins. The load reads the branch's records and the
// business's (every branch's own records), so that the card knows what a
// widening reaches; when only the business's read fails or is refused, the
// card shows the branch's records, says that other branches' own settings
// could not be read, and a widening reaches the records of all branches and
// the branch's own only. The save is a plan (payment_save_plan.h) from those
// records, the branch and the drafts, which the card runs one write after
// the other. When a write fails the card reads the records back and says
// which branches took the change; the drafts stay as chosen and the card
// dirty until a save goes through whole. When that read fails too, the card
// says so and saves nothing until a reload (reloadRecords) read them.

#include "helpers/json.h"
#include "models/branch.h"
#include "screens/settings/payment_save_plan.h"
#include "services/screen_state.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>

class TaxPaymentSettingsState : public ScreenState {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TaxPaymentSettingsState)
public:
    enum class Field { accountMethodName, accountTitle, accountNumber, bankName, iban };

    // What the card shows of one method: the choice its save sends.
    struct Draft : PaymentChoice {
        QString text(Field field) const;
        void setText(Field field, const QString& value);
        void reset();
        PaymentChoice choice() const;
    };

    explicit TaxPaymentSettingsState(QObject* parent = nullptr);

    // The page's branch and whether the signed-in role may edit. The first
    // call loads; later calls load when the branch id changed.
    void configure(const std::optional<QString>& branchId, bool canManage);

    const std::optional<QString>& branchId() const { return m_branchId; }
    bool canManage() const { return m_canManage; }
    // Without management access or without a branch.
    bool isLocked() const;
    // Whether the drafts may be edited now (not locked, showing the page's
    // branch; the switches also not while a save runs).
    bool fieldsEditable() const;
    bool switchesEditable() const { return fieldsEditable() && !m_saving; }

    static inline const QString loadFailedText = QStringLiteral("Could not load the payment settings.");
    // Under a box while other branches' own settings could not be read.
    static inline const QString othersUnreadText = QStringLiteral("Other branches' own settings could not be read.");
    // The same under a ticked box: what its save reaches.
    static inline const QString othersUnreadWideningText = QStringLiteral(
        "Other branches' own settings could not be read, so this save changes the setting for all branches and "
        "this branch's own only; a branch with its own setting keeps it.");
    // After a failed save whose records could not be read back either.
    static inline const QString readBackFailedText = QStringLiteral(
        "The save did not finish, and the payment settings could not be read back to tell which branches took it. "
        "Reload them before saving again.");
    static inline const QString reloadFirstText = QStringLiteral("Reload the payment settings before saving again.");
    static inline const QString reloadText = QStringLiteral("Reload");

    bool isLoading() const { return m_loading; }
    // loadFailed(): the last load of the page's branch failed, and nothing of it is shown.
    bool isSaving() const { return m_saving; }
    bool isDirty() const { return m_dirty; }
    const std::optional<QString>& shownBranchId() const { return m_shownBranchId; }
    int loadSeq() const { return m_loadSeq; }

    const Draft& online() const { return m_drafts[0]; }
    const Draft& card() const { return m_drafts[1]; }
    const Draft& draft(const QString& method) const;
    // Every record the last load (or save) of the shown branch knows of.
    const QList<PaymentSettingRecord>& records() const { return m_records; }
    // Whether those include the other branches' own records (the business's
    // read went through).
    bool othersRead() const { return m_othersRead; }
    // Under the box: whose own setting of the method a save for all branches
    // replaces, or that other branches' own settings could not be read ("" otherwise).
    QString replaceNotice(const QString& method) const;
    // After a save that failed part way: which branches took it, or that the
    // records could not be read back ("" otherwise).
    const QString& saveOutcome() const { return m_saveOutcome; }
    // A failed save's records could not be read back: nothing is saved until
    // reloadRecords() read them.
    bool needsReload() const { return m_pendingOutcome.has_value(); }
    bool isReloading() const { return m_reloading; }

    // The user's edits.
    void toggleEnabled(const QString& method);
    void toggleScope(const QString& method);
    void setText(const QString& method, Field field, const QString& value);

    // The save of the page's save bar: true at once when loading, saving or
    // clean; otherwise the drafts are saved and the card is clean unless it
    // was edited meanwhile. False when the save failed or was refused.
    QCoro::Task<bool> saveAll();
    QCoro::Task<bool> savePayments();
    QCoro::Task<void> load();
    // Loads the page's branch again after a failed load (nothing otherwise).
    QCoro::Task<void> retryLoad() override;
    // Reads the records back after a save whose own read back failed, says
    // which branches took it, and lets the next save plan from them; the
    // drafts stay as chosen (nothing otherwise).
    QCoro::Task<void> reloadRecords();

signals:
    // The unsaved state flipped.
    void dirtyChanged(bool dirty);

private:
    void markDirty();
    void clearDirty();
    Draft* mutableDraft(const QString& method);
    static QList<Draft> draftsOf(const QList<PaymentSettingRecord>& records, const QString& branchId);
    // The branch's list and, when it can be read, the business's, merged (the
    // records of a closed state: none). A failure of the branch's read fails it.
    struct Read {
        QList<PaymentSettingRecord> records;
        bool othersRead = false;
    };
    QCoro::Task<Read> readRecords(QString branchId);
    // What a save whose writes failed part way planned from and chose, kept
    // to say which branches took it once the records are read.
    struct PendingOutcome {
        QString branchId;
        QList<PaymentSettingRecord> planned;
        QList<PaymentChoice> choices;
    };
    // Takes the records read after a failed save and says which branches took it.
    void takeReadBack(Read read, const PendingOutcome& pending);
    bool readListedBranches();
    QStringList listedBranchIds() const;

    std::optional<QString> m_branchId;
    bool m_canManage = false;
    bool m_configured = false;
    QList<Draft> m_drafts;
    QList<PaymentSettingRecord> m_records;
    bool m_othersRead = false;
    std::optional<PendingOutcome> m_pendingOutcome;
    bool m_reloading = false;
    // The member's branches as the branch service lists them (the names said).
    QList<Branch> m_branches;
    QString m_saveOutcome;
    bool m_loading = true;
    bool m_saving = false;
    bool m_dirty = false;
    bool m_applying = false;
    int m_edits = 0;
    bool m_firstLoad = true;
    std::optional<QString> m_shownBranchId;
    std::optional<QString> m_requestedBranchId;
    int m_loadSeq = 0;
};
