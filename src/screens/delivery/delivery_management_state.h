#pragma once

// The delivery desk without its widgets: the branch it shows, today's summary
// and the six lists (workload, live map, queue, riders, performance, cash),
// the queue and cash filters, the full load and the per-list reloads, and the
// queue and rider actions. Tests drive it without painting;
// DeliveryManagementScreen is a thin view over it.
//
// A load shows its list only while no load of that list has started after it
// (a full load counts for every list): an older answer arriving later is
// dropped, its failure included.

#include "models/branch.h"
#include "services/screen_state.h"
#include "helpers/json.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <optional>

enum class DeliveryTab { overview, queue, riders, cash };

// A rider offered by the "Select rider" dialog.
struct RiderChoice {
    QString id;    // "" when the row has none
    QString label; // its name, else its phone, else its id
};

class DeliveryManagementState : public ScreenState {
    Q_OBJECT
public:
    static inline const QStringList queueViews = {QStringLiteral("UNASSIGNED"), QStringLiteral("ACTIVE"),
        QStringLiteral("DELAYED"), QStringLiteral("COMPLETED"), QStringLiteral("FAILED")};
    static inline const QStringList cashStatuses
        = {QStringLiteral("PENDING"), QStringLiteral("COLLECTED"), QStringLiteral("SETTLED")};
    static QString tabLabel(DeliveryTab tab);

    explicit DeliveryManagementState(QObject* parent = nullptr);
    ~DeliveryManagementState() override;

    // Follows the branch list, reads the stored branch and loads everything.
    QCoro::Task<void> start();
    void close() override;

    // ---- dialogs, answered by the view (or a test) ----
    // "Select rider": the chosen rider's id, none when dismissed.
    std::function<QCoro::Task<std::optional<QString>>(QList<RiderChoice> riders)> riderPrompt;
    // The reason prompt titled `title`: the trimmed text on "Done", none otherwise.
    std::function<QCoro::Task<std::optional<QString>>(QString title)> reasonPrompt;
    // The rider form (`rider` none: adding): true once it saved.
    std::function<QCoro::Task<bool>(std::optional<Json> rider, QList<Branch> branches)> riderForm;
    // "Deactivate rider?" with the rider's label: true on Deactivate, false on
    // Cancel, none when dismissed.
    std::function<QCoro::Task<std::optional<bool>>(QString label)> deactivatePrompt;

    // ---- what the screen shows ----
    DeliveryTab tab() const { return m_tab; }
    const QString& queueView() const { return m_queueView; }
    const QString& cashStatus() const { return m_cashStatus; }
    const std::optional<QString>& selectedBranchId() const { return m_selectedBranchId; }
    bool isLoading() const { return m_loading; }
    // In place of a tab whose lists the last load could not read: their
    // empty lists would read as "none". With Retry: the full load again.
    // A tab whose lists were read shows them whatever else failed.
    static inline const QString loadFailedText = QStringLiteral("The delivery data could not be loaded.");
    std::optional<LoadFailure> loadFailure() const override;
    QCoro::Task<void> retryLoad() override;
    // A list that `tab` shows could not be read by the latest load of it.
    bool tabUnread(DeliveryTab tab) const;
    // Above the header's figures when the latest load could not read today's
    // summary (the figures then read "–"); Retry runs retryLoad().
    static inline const QString summaryFailedText = QStringLiteral("Today's delivery figures could not be loaded.");
    bool summaryFailed() const { return !m_loading && m_unread[summaryList]; }
    // The header's figures come from a summary read: until one is, and after
    // a failed read of it, they read "–".
    bool hasSummary() const { return m_summaryRead; }
    const Json& summary() const { return m_summary; }
    const QList<Json>& workload() const { return m_workload; }
    const QList<Json>& liveMap() const { return m_liveMap; }
    const QList<Json>& queue() const { return m_queue; }
    const QList<Json>& riders() const { return m_riders; }
    const QList<Json>& performance() const { return m_performance; }
    const QList<Json>& cash() const { return m_cash; }
    const QList<Branch>& branches() const { return m_branches; }
    // The branch named in the header: the one whose id equals the selection; none when none does.
    std::optional<Branch> headerBranch() const;
    // The branch the overview's map receives.
    std::optional<Branch> overviewBranch() const;
    // The order id a queue row's actions use ("" when it has none).
    static QString orderIdOf(const Json& row);
    // The action key of a queue row in actions().
    static QString orderActionKey(const Json& row) { return QStringLiteral("order:") + orderIdOf(row); }
    static QString riderActionKey(const Json& row);
    // The day the desk shows: local midnight today and 24 hours later.
    static std::pair<QDateTime, QDateTime> dayWindow();

    // ---- taps ----
    void setTab(DeliveryTab tab);
    QCoro::Task<void> loadAll();
    QCoro::Task<void> selectBranch(Branch branch);
    QCoro::Task<void> selectQueueView(QString view);
    QCoro::Task<void> selectCashStatus(QString status);
    QCoro::Task<void> reloadQueue();
    QCoro::Task<void> reloadRiders();
    QCoro::Task<void> reloadCash();

    // ---- queue actions (never raise) ----
    QCoro::Task<void> assignOrder(Json row);
    QCoro::Task<void> reassignOrder(Json row);
    QCoro::Task<void> unassignOrder(Json row);
    QCoro::Task<void> showHistory(Json row);

    // ---- rider actions (never raise) ----
    QCoro::Task<void> showRiderForm(std::optional<Json> rider);
    QCoro::Task<void> showRiderDetails(Json row);
    QCoro::Task<void> showRoute(Json row);
    QCoro::Task<void> deactivateRider(Json row);

signals:
    // A list sheet to open: "Assignment history", "Route trail", "Rider detail".
    void listSheetRequested(const QString& title, const QList<Json>& rows);

private:
    // Reports a failed load with the backend's own reason (nothing when it gives none).
    void reportLoadFailure(std::exception_ptr error);
    enum List { summaryList, workloadList, liveMapList, queueList, ridersList, performanceList, cashList, listCount };

    void applyBranches(const QList<Branch>& branches);
    QCoro::Task<std::optional<QString>> pickRider();
    // Awaits the action; reports `success` or the failure (while open). Never raises.
    QCoro::Task<void> runAction(std::function<QCoro::Task<void>()> action, QString success);
    QCoro::Task<void> reloadList(List list);

    DeliveryTab m_tab = DeliveryTab::overview;
    QString m_queueView = QStringLiteral("UNASSIGNED");
    QString m_cashStatus = QStringLiteral("PENDING");
    std::optional<QString> m_selectedBranchId;
    bool m_loading = true;
    Json m_summary = Json::object();
    QList<Json> m_workload;
    QList<Json> m_liveMap;
    QList<Json> m_queue;
    QList<Json> m_riders;
    QList<Json> m_performance;
    QList<Json> m_cash;
    QList<Branch> m_branches;
    // The latest load started per list; a load applies only while it is still the latest.
    std::array<quint64, listCount> m_generation{};
    // Per list: its latest load failed (a failed reload keeps the rows shown
    // before, and what they were).
    std::array<bool, listCount> m_unread{};
    bool m_summaryRead = false;
    quint64 m_fullLoads = 0;
    QMetaObject::Connection m_branchConnection;
};
