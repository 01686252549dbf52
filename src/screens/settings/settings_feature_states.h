#pragma once

// The states of the settings page's feature cards: this computer's order
// ringing and its branch mutes, the WhatsApp receipts switch, and the
// broadcast to every user of the app. Each runs one write at a time.

#include "models/branch.h"
#include "services/screen_state.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

// "Order Ringing": this computer's new-order alarm.
class OrderRingingState : public ScreenState {
    Q_OBJECT
public:
    static inline const QString saveAction = QStringLiteral("ringing");

    // A branch as the ringing card lists it.
    struct RingingBranch {
        QString id; // trimmed
        QString name;
        QString address;
        bool enabled = true; // not muted
    };

    using ScreenState::ScreenState;

    // Staff who may switch the ringing: owners, managers and dispatchers.
    static bool canManage();
    // The branch list the page shows.
    void setBranches(const QList<Branch>& branches) { m_branches = branches; }

    bool isLoaded() const { return m_loaded; }
    bool isSaving() const { return actions().isBusy(saveAction); }
    bool isEnabled() const { return m_enabled; }
    // Muted branch ids in their stored order (ids of no listed branch stay).
    const QStringList& mutedBranchIds() const { return m_mutedBranchIds; }
    bool isIgnoringBatteryOptimizations() const { return m_ignoringBatteryOptimizations; }
    // The branches of the page's list by trimmed id in first-seen order (a
    // later record with the same id replaces the earlier one), blank ids
    // left out.
    QList<RingingBranch> branches() const;
    int enabledCount() const;
    QString statusText() const;

    QCoro::Task<void> load();
    QCoro::Task<void> refreshBatteryOptimizationStatus();
    QCoro::Task<void> setEnabled(bool value);
    QCoro::Task<void> setBranchEnabled(QString branchId, bool enabled);

private:
    QList<Branch> m_branches;
    bool m_loaded = false;
    bool m_enabled = true;
    QStringList m_mutedBranchIds;
    bool m_ignoringBatteryOptimizations = false;
};

// "WhatsApp Receipts": whether receipts are sent by WhatsApp on their own.
class WhatsAppReceiptState : public ScreenState {
    Q_OBJECT
public:
    static inline const QString saveAction = QStringLiteral("whatsAppReceipt");
    static inline const QString enabledText = QStringLiteral("WhatsApp receipts enabled.");
    static inline const QString disabledText = QStringLiteral("WhatsApp receipts disabled.");

    using ScreenState::ScreenState;

    bool isLoaded() const { return m_loaded; }
    bool isSaving() const { return actions().isBusy(saveAction); }
    bool isEnabled() const { return m_enabled; }
    QCoro::Task<void> load();
    QCoro::Task<void> setEnabled(bool value);

private:
    bool m_loaded = false;
    bool m_enabled = false;
};

// "Notifications": a broadcast message to every user of the app.
class BroadcastState : public ScreenState {
    Q_OBJECT
public:
    static inline const QString sendAction = QStringLiteral("broadcast");
    static inline const QString sentText = QStringLiteral("Notification sent.");

    using ScreenState::ScreenState;

    bool isSending() const { return actions().isBusy(sendAction); }
    // Sends the message (the service trims it) with the trimmed title, none
    // when blank. True once the backend took it and the page is still open.
    QCoro::Task<bool> send(QString message, QString title);
};
