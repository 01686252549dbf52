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
// A method may be stored twice for the branch: a record of all branches and
// the branch's own, which wins. Narrowing to this branch writes the branch's
// own record (created when there is none) and leaves the record of all
// branches to the others. Widening writes the record of all branches the load
// found (created when there is none, never a second one) and then brings the
// branch's own record, where there is one, to the same value, so that every
// branch ends with what was chosen.

#include "helpers/json.h"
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

    struct Draft {
        QString method; // "ONLINE" or "CARD"
        // The record the draft shows: the branch's own when there is one.
        std::optional<QString> id;
        // The branch's own record and the record of all branches, as loaded
        // (or created by a save).
        std::optional<QString> branchRecordId;
        std::optional<QString> allBranchesRecordId;
        bool enabled = false;
        bool applyToAllBranches = false;
        QString accountMethodName;
        QString accountTitle;
        QString accountNumber;
        QString bankName;
        QString iban;

        QString text(Field field) const;
        void setText(Field field, const QString& value);
        void reset();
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

    bool isLoading() const { return m_loading; }
    // loadFailed(): the last load of the page's branch failed, and nothing of it is shown.
    bool isSaving() const { return m_saving; }
    bool isDirty() const { return m_dirty; }
    const std::optional<QString>& shownBranchId() const { return m_shownBranchId; }
    int loadSeq() const { return m_loadSeq; }

    const Draft& online() const { return m_drafts[0]; }
    const Draft& card() const { return m_drafts[1]; }
    const Draft& draft(const QString& method) const;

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

    // The drafts a list of settings gives (ONLINE, then CARD).
    static QList<Draft> draftsFrom(const QList<Json>& settings);
    static bool boolValue(const Json* value);

signals:
    // The unsaved state flipped.
    void dirtyChanged(bool dirty);

private:
    void markDirty();
    void clearDirty();
    Draft* mutableDraft(const QString& method);

    std::optional<QString> m_branchId;
    bool m_canManage = false;
    bool m_configured = false;
    QList<Draft> m_drafts;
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
