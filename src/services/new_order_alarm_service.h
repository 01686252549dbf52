#pragma once

#include "services/live_order_alarm_service.h"
#include "helpers/async.h"
#include "helpers/json.h"
#include "services/backend_outage_log.h"
#include "helpers/repeated_failure_log.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class AlarmPlayer;
class ClockTimer;

// One order that waits for acceptance, as the alarm announces it.
struct PendingAlarmOrder {
    QString id;          // never empty
    QString orderNumber; // may be empty
    QString branchName;  // may be empty
    qint64 total = 0;    // whole rupees
    QDateTime createdAt;
};

// The new-order alarm's work: while enabled it checks the watched branches
// for orders in "PLACED" every Timings::alarmPollPeriodMs (and when asked),
// announces each order it has not announced yet with a desktop notification
// (four at most per check, the rest in one summary) and rings in a loop for as
// long as one waits. A click on a notification brings the live orders page to
// the front.
class NewOrderAlarmService : public QObject, public LiveOrderAlarmService::Worker {
    Q_OBJECT
public:
    static inline const QString appName = QStringLiteral("Quorvel Admin");
    static inline const QString playerId = QStringLiteral("windows_live_order_alarm");
    static inline const QString ringAsset = QStringLiteral("ringtone/ring1.wav");
    static inline const QString liveOrdersRoute = QStringLiteral("/live-orders");
    static inline const QString orderNotificationPrefix = QStringLiteral("quorvel-order-");
    static inline const QString summaryNotificationPrefix = QStringLiteral("quorvel-order-summary-");
    static constexpr int ordersPerBranch = 200;
    static constexpr int singleNotificationsPerCheck = 4;
    // A notification's title and body: control characters dropped, cut to these lengths.
    static constexpr qsizetype summaryLimit = 120;
    static constexpr qsizetype bodyLimit = 400;
    static constexpr int rememberedIdsBeforeTrim = 600;

    static NewOrderAlarmService& instance();

    explicit NewOrderAlarmService(QObject* parent = nullptr);
    ~NewOrderAlarmService() override;

    // LiveOrderAlarmService::Worker
    QCoro::Task<void> setEnabled(bool enabled) override;
    QCoro::Task<void> refreshNow() override;

    bool isEnabled() const { return m_enabled; }
    bool isChecking() const { return m_checking; }
    bool isRinging() const { return m_ringing; }
    bool hasPlayer() const { return bool(m_player); }
    bool isPolling() const { return m_pollTimer != nullptr; }
    bool notificationsReady() const { return m_notificationsReady; }
    // Ids of the orders announced so far, in the order they were remembered.
    const QStringList& notifiedOrderIds() const { return m_notifiedOrderIds; }

    // Steps, public for tests.
    static QList<PendingAlarmOrder> pendingOrdersFromRows(const QList<Json>& rows, const QString& branchName);
    static QDateTime parseCreatedAt(const Json& order);
    static QString orderTitle(const PendingAlarmOrder& order);
    static QString orderBody(const PendingAlarmOrder& order);
    // What the remembered ids become before a check's notifications, given the
    // orders still waiting.
    static QStringList trimmedNotifiedOrderIds(const QStringList& notified, const QList<PendingAlarmOrder>& pending);
    // The click on any notification.
    static void openLiveOrders();
    // Sets the notification service up once; concurrent callers share one
    // set-up, and a failed one is tried again by the next caller.
    QCoro::Task<void> ensureNotificationsReady();

private:
    void startPolling();
    void stopPolling();
    QCoro::Task<void> checkAndSyncAlertState();
    QCoro::Task<QStringList> targetBranchIds();
    QCoro::Task<QList<PendingAlarmOrder>> pendingPlacedOrders();
    QCoro::Task<void> showNotificationsForNewOrders(QList<PendingAlarmOrder> pending, quint64 generation);
    QCoro::Task<bool> showOrderNotification(PendingAlarmOrder order, quint64 generation);
    QCoro::Task<bool> showSummaryNotification(int count, quint64 generation);
    QCoro::Task<void> runNotificationsSetup(quint64 serial);
    bool isCurrent(quint64 generation) const { return m_enabled && generation == m_generation; }
    void setRinging(bool on);
    void startRinging();
    void stopRinging();
    // Logs the end of every run of failures, with its count.
    void endFailureRuns();

    ClockTimer* m_pollTimer = nullptr;
    std::unique_ptr<AlarmPlayer> m_player;
    QStringList m_notifiedOrderIds;
    bool m_enabled = false;
    bool m_checking = false;
    bool m_ringing = false;
    bool m_notificationsReady = false;
    SharedTask<void> m_notificationsSetup;
    quint64 m_setupSerial = 0;
    // Moves on at every disabling: a check started under an older generation
    // is stale and shows, remembers and rings nothing.
    quint64 m_generation = 0;
    // A failure that comes back at every check is logged when it starts and
    // when it ends, with its count (a console without a sound device or a
    // notification service, a branch the backend refuses). A branch check
    // that fails because the backend is away counts in the console's one
    // record of that (BackendOutageLog), whatever branch and poller it was.
    RepeatedFailureLog m_checkFailures;
    QHash<QString, CallFailureLog> m_branchFailures;
    RepeatedFailureLog m_notificationFailures;
    RepeatedFailureLog m_soundStartFailures;
    RepeatedFailureLog m_soundStopFailures;
};
