/*
 * Holds the dashboard's summary figures for the selected branch and decides when to load them. It
 * follows a BranchSelection. On start or on a branch change, it shows figures from a process-wide
 * cache when it has them and schedules a load for after the current frame, and each timer tick
 * loads again. Every load takes a serial from a global counter. Its answer is cached, then shown
 * only while its branch is current and its serial is newer than the last one shown for that
 * branch, so a slow reply cannot cover newer figures. Without a branch it waits for the branch
 * list, and settles with no figures when the list is empty.
 */
#include "screens/dashboard/dashboard_state.h"

#include "client/admin_api_exception.h"
#include "client/dashboard_api_handler.h"
#include "helpers/async.h"
#include "helpers/clock.h"
#include "helpers/number_helper.h"
#include "screens/dashboard/dashboard_values.h"
#include "services/admin_session.h"
#include "services/branch_selection.h"
#include "services/branch_service.h"
#include "services/user_feedback.h"

#include <QPointer>

namespace dashboard {

// The counter is shared by every instance and starts at 1, so the 0 that m_shownSerial.value gives
// for an unseen branch is below every serial.
quint64 nextLoadSerial()
{
    static quint64 serial = 0;
    return ++serial;
}

// The session's member key, stored with each cache entry.
QString currentMember() { return AdminSession::instance().memberKey(); }

} // namespace dashboard

namespace {

// A nullopt and a blank id both become an empty string, which every check here treats as no
// branch.
QString trimmed(const std::optional<QString>& id) { return id.value_or(QString()).trimmed(); }

// A missing key yields a static default Json rather than a null pointer, so the formatters always
// receive a value.
const Json& member(const Json& object, const char* key)
{
    static const Json none;
    const Json* value = json::find(object, key);
    return value ? *value : none;
}

} // namespace

DashboardState::DashboardState(QObject* parent)
    : ScreenState(parent)
    , m_selection(new BranchSelection(this))
{
    connect(m_selection, &BranchSelection::branchChanged, this, &DashboardState::followBranch);
    connect(m_selection, &BranchSelection::branchesChanged, this, [this] {
        // Only a started, open state with no branch and an empty list settles. changed is emitted
        // in every case, so the subtitle follows the list.
        if (m_started && !isClosed() && noBranchToShow())
            settleWithoutBranch();
        emit changed();
    });
    // No in-flight guard: a tick starts a load even while the last one waits.
    connect(&m_timer, &ClockTimer::timeout, this, [this] { spawnDetached(loadSummary(false)); });
}

DashboardState::~DashboardState() { m_timer.stop(); }

// A function-local static: one cache for the process, shared by every DashboardState and kept
// after a screen closes, so a new screen starts from the last figures.
dashboard::DashboardCache<Json>& DashboardState::summaryCacheByBranch()
{
    static dashboard::DashboardCache<Json> cache;
    return cache;
}

void DashboardState::start()
{
    // Calling again, or after close, does nothing.
    if (m_started || isClosed())
        return;
    // The branch the selection settles on first is taken below, not as a change.
    m_selection->start();
    // followBranch returns early until this flag is set.
    m_started = true;
    m_branchId = m_selection->branchId();
    const QString branch = trimmed(m_branchId);
    if (!branch.isEmpty()) {
        // Cached figures show at once with their serial recorded, so only a newer load replaces
        // them.
        if (const auto cached = summaryCacheByBranch().find(branch)) {
            m_summary = cached->value;
            m_shownSerial[branch] = cached->serial;
            m_loading = false;
        }
        // A load is scheduled even over cached figures, to bring them up to date.
        loadAfterFrame();
    } else if (!m_selection->hasList()) {
        spawnDetached(awaitBranchList());
    } else if (noBranchToShow()) {
        settleWithoutBranch();
    }
    // The timer runs even without a branch. loadSummary returns at once while the branch is empty.
    m_timer.start(Timings::current().dashboardRefreshMs);
    emit changed();
    emit branchChanged(m_branchId);
}

void DashboardState::recheckBranch()
{
    // Only restarts the selection. A different branch arrives through branchChanged and
    // followBranch.
    if (m_started && !isClosed())
        m_selection->start();
}

void DashboardState::close()
{
    m_timer.stop();
    m_selection->stop();
    ScreenState::close();
}

std::optional<Branch> DashboardState::selectedBranch() const
{
    const QString branch = trimmed(m_branchId);
    if (branch.isEmpty())
        return std::nullopt;
    // A branch id not found in the list gives nullopt, and the subtitle then falls through its
    // other cases.
    for (const Branch& b : m_selection->branches()) {
        if (b.id() == branch)
            return b;
    }
    return std::nullopt;
}

QString DashboardState::subtitle() const
{
    // The branch's name comes first, then "No Branch" for a loaded empty list, then nothing after
    // a failure, and "Loading..." otherwise.
    if (const auto branch = selectedBranch())
        return branch->name();
    if (m_selection->hasList() && m_selection->branches().isEmpty())
        return QStringLiteral("No Branch");
    if (loadFailed())
        return QString();
    return QStringLiteral("Loading...");
}

QCoro::Task<void> DashboardState::awaitBranchList()
{
    // QPointer notices if the state is deleted during the await. self is checked before any member
    // is touched after resuming.
    QPointer self = this;
    try {
        // Joins the list's refresh when one runs.
        co_await BranchService::instance().refreshBranches();
    } catch (...) {
        // Logged by the list's own refresh; told below.
    }
    // A branch that arrived during the wait is handled by followBranch, so nothing is left to do
    // here.
    if (!self || isClosed() || !trimmed(m_branchId).isEmpty())
        co_return;
    if (m_selection->hasList()) {
        // The list came (a branch in it is followed by followBranch).
        if (noBranchToShow()) {
            settleWithoutBranch();
            emit changed();
        }
        co_return;
    }
    // The list is still missing after its refresh: shown as a load failure, with the skeleton off.
    setLoadFailure(LoadFailure{loadFailedText});
    m_loading = false;
    emit changed();
}

bool DashboardState::noBranchToShow() const
{
    // True only with no branch, a loaded list, and that list empty.
    return trimmed(m_branchId).isEmpty() && m_selection->hasList() && m_selection->branches().isEmpty();
}

void DashboardState::settleWithoutBranch()
{
    // Nothing is on its way: no skeleton, no failure, and no figures.
    clearLoadFailure();
    m_loading = false;
}

QCoro::Task<void> DashboardState::retryLoad()
{
    if (isClosed())
        co_return;
    if (trimmed(m_branchId).isEmpty()) {
        // With no branch, a retry shows the skeleton again and waits for the list.
        clearLoadFailure();
        m_loading = true;
        emit changed();
        co_await awaitBranchList();
        co_return;
    }
    // The branch's name comes with the list, when it could not be read either.
    if (!m_selection->hasList())
        spawnDetached(awaitBranchList());
    // The skeleton shows only if no figures are shown and no load already set it.
    co_await loadSummary(true);
}

QList<DashboardState::Metric> DashboardState::metrics() const
{
    using namespace dashboard;
    if (!hasFigures()) {
        // None read for the branch (the load failed, or there is no branch):
        // a figure not read is not a figure of zero.
        const QString none = unreadFigure;
        return {
            {QStringLiteral("Total Revenue"), none, none, grey},
            {QStringLiteral("Orders Today"), none, none, grey},
            {QStringLiteral("Satisfaction"), none, none, grey},
            {QStringLiteral("Cancelled"), none, none, grey},
        };
    }
    const Json& s = m_summary;
    // Revenue comes in minor units and is divided by 100 for display: 123456 gives 1234.56.
    const qint64 revenueMinor = NumberHelper::toInt(json::find(s, "revenueTodayMinor"), 0);
    return {
        {QStringLiteral("Total Revenue"), money(double(revenueMinor) / 100.0), pctText(member(s, "revenueDeltaPct")),
            pctColor(member(s, "revenueDeltaPct"))},
        {QStringLiteral("Orders Today"), compactNum(NumberHelper::toInt(json::find(s, "ordersToday"), 0)),
            pctText(member(s, "ordersDeltaPct")), pctColor(member(s, "ordersDeltaPct"))},
        {QStringLiteral("Satisfaction"), satisfactionText(member(s, "satisfactionAvg")), QStringLiteral("+0%"), grey},
        {QStringLiteral("Cancelled"), compactNum(NumberHelper::toInt(json::find(s, "cancelledToday"), 0)),
            pctText(member(s, "cancelledDeltaPct")), pctColor(member(s, "cancelledDeltaPct"), true)},
    };
}

void DashboardState::followBranch(const std::optional<QString>& id)
{
    if (!m_started)
        return;
    const QString next = trimmed(id);
    // A list without the branch (or no list) keeps the branch shown.
    if (next.isEmpty() || next == trimmed(m_branchId)) {
        emit changed();
        return;
    }
    m_branchId = next;
    // A new branch starts with no failure shown, with either its cached figures or an empty object
    // that asks for the skeleton.
    clearLoadFailure();
    if (const auto cached = summaryCacheByBranch().find(next)) {
        m_summary = cached->value;
        // qMax keeps a later serial this state has already shown for the branch, in case the cache
        // holds an older one.
        m_shownSerial[next] = qMax(m_shownSerial.value(next), cached->serial);
        m_loading = false;
    } else {
        m_summary = Json::object();
        m_loading = true;
    }
    loadAfterFrame();
    emit changed();
    emit branchChanged(m_branchId);
}

void DashboardState::loadAfterFrame()
{
    // Taken now: a branch without cached figures loads with the skeleton.
    const bool showSkeleton = m_summary.empty();
    // A zero-delay single shot runs once control returns to the event loop. closed is checked at
    // that point, not when scheduled.
    QTimer::singleShot(0, this, [this, showSkeleton] {
        if (!isClosed())
            spawnDetached(loadSummary(showSkeleton));
    });
}

bool DashboardState::isCurrent(const QString& branchId) const { return trimmed(m_branchId) == branchId; }

QCoro::Task<void> DashboardState::loadSummary(bool showSkeleton)
{
    QPointer self = this;
    const QString branch = trimmed(m_branchId);
    // Timer ticks without a branch, and loads after close, end here.
    if (branch.isEmpty() || isClosed())
        co_return;
    // Taken before any await, so serials follow the order loads start, not the order replies come.
    // If load 5 replies after load 6 was shown, load 5 is cached but not shown.
    const quint64 serial = dashboard::nextLoadSerial();
    // A figure-less, idle state shows the skeleton. Ticks over shown figures never flash it.
    if (showSkeleton && m_summary.empty() && !m_loading) {
        clearLoadFailure();
        m_loading = true;
        emit changed();
    }
    const auto read = [&]() -> QCoro::Task<void> {
        const std::optional<QString> token = co_await AdminSession::instance().getValidAccessToken();
        if (!self || isClosed())
            co_return;
        // A missing or blank token is thrown as a sessionExpired AdminApiException.
        if (!token || token->trimmed().isEmpty())
            throw AdminApiException(QStringLiteral("You are signed out."), AdminApiException::Kind::sessionExpired);
        const QString accessToken = *token;
        // The figures belong to the member whose token fetches them.
        const QString member = dashboard::currentMember();
        const auto fetch = [&] { return DashboardApiHandler::instance().fetchDashboardSummary(accessToken, branch); };
        const Json answer = co_await scoped(fetch);
        if (!self || isClosed())
            co_return;
        // Cached whether or not its branch is still current, so a branch switched back to starts
        // from these figures.
        summaryCacheByBranch().store(branch, answer, serial, member);
        // Shown while its branch is current and no later load's figures are.
        if (isCurrent(branch) && serial > m_shownSerial.value(branch)) {
            m_shownSerial[branch] = serial;
            m_summary = answer;
            m_loading = false;
            clearLoadFailure();
            emit changed();
        }
        // Emitted whether or not the answer was shown.
        emit loadFinished();
    };
    const auto failed = [&](std::exception_ptr error) {
        // Only a bad gateway is shown (the shared dialog); other failures keep
        // the figures silently.
        if (UserFeedback::isServiceUnavailableError(error))
            report(UserMessage::failure(QString(), error));
        // A failure for a branch no longer shown changes nothing on screen.
        if (!isCurrent(branch)) {
            emit loadFinished();
            return;
        }
        // Falls back to a cached answer newer than the one shown, such as one stored by another
        // instance.
        if (const auto cached = summaryCacheByBranch().find(branch); cached && cached->serial > m_shownSerial.value(branch)) {
            m_shownSerial[branch] = cached->serial;
            m_summary = cached->value;
        }
        m_loading = false;
        // Figures of the branch shown before stay; without any, the tiles read 0.
        if (m_summary.empty())
            setLoadFailure(LoadFailure{loadFailedText});
        emit changed();
        emit loadFinished();
    };
    co_await runLoad(read, failed);
}
