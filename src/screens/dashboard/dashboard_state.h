#pragma once

// The dashboard's logic without its widgets: the branch it shows (the
// console's choice, else the first branch, which it then adopts), today's
// summary of that branch with its per-branch cache, and the refresh every
// Timings::dashboardRefreshMs while the dashboard lives (also under pages
// pushed over it). The analytics cards follow branchChanged().

#include "helpers/json.h"
#include "models/branch.h"
#include "screens/dashboard/dashboard_cache.h"
#include "services/screen_state.h"

#include <QColor>
#include <QHash>
#include <QList>
#include "helpers/clock_timer.h"

#include <QTimer>

#include <optional>

class BranchSelection;

class DashboardState : public ScreenState {
    Q_OBJECT
public:
    explicit DashboardState(QObject* parent = nullptr);
    ~DashboardState() override;

    // Follows the branch list, shows the branch's cached figures, loads them
    // once the first frame is out and starts the refresh timer.
    void start();
    void close() override;
    // Looks at the console's branch choice again (the dashboard shows again
    // after a page over it, where another branch may have been chosen).
    void recheckBranch();

    std::optional<QString> branchId() const { return m_branchId; }
    // The shown branch's record in the list; none when the list lacks it.
    std::optional<Branch> selectedBranch() const;
    // The app bar's second line: the branch's name, "No Branch" when the list
    // is known to be empty, none once the figures could not be loaded (nothing
    // is on its way then), else "Loading...".
    QString subtitle() const;

    // Under the tiles when no figures of the branch could be loaded, or no
    // branch list to find a branch in; with Retry. A list known to be empty
    // is no failure: nothing is to be loaded then.
    static inline const QString loadFailedText = QStringLiteral("Today's figures could not be loaded.");
    QCoro::Task<void> retryLoad() override;

    bool isLoading() const { return m_loading; }
    const Json& summary() const { return m_summary; }
    // The tiles stand in skeletons: loading, without figures.
    bool showsSkeleton() const { return m_loading && m_summary.empty(); }
    // Figures of the branch are shown (cached or loaded); without them (a
    // failed load, no branch) the tiles read "–".
    bool hasFigures() const { return !m_summary.empty(); }

    struct Metric {
        QString title;
        QString value;
        QString badge;
        QColor badgeColor;
    };
    // The four tiles, read from the summary: Total Revenue, Orders Today,
    // Satisfaction, Cancelled.
    QList<Metric> metrics() const;

    ClockTimer* refreshTimer() { return &m_timer; }

    // One summary load for the shown branch; `showSkeleton` brings the
    // skeleton back while there are no figures.
    QCoro::Task<void> loadSummary(bool showSkeleton);

    // The summary cache (process-wide, per branch).
    static dashboard::DashboardCache<Json>& summaryCacheByBranch();

signals:
    void branchChanged(const std::optional<QString>& branchId);
    // A summary load ended while the dashboard was open (shown or not).
    void loadFinished();

private:
    void followBranch(const std::optional<QString>& id);
    // Without a branch: waits for the branch list, and says so when none comes.
    QCoro::Task<void> awaitBranchList();
    // No branch is shown and the list is known to be empty.
    bool noBranchToShow() const;
    void settleWithoutBranch();
    void loadAfterFrame();
    bool isCurrent(const QString& branchId) const;

    BranchSelection* m_selection;
    std::optional<QString> m_branchId;
    bool m_loading = true;
    Json m_summary = Json::object();
    ClockTimer m_timer;
    bool m_started = false;
    // Per branch: the serial of the load whose figures are shown.
    QHash<QString, quint64> m_shownSerial;
};
