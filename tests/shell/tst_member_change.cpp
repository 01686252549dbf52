#include "shell_fixture.h"
#include "support/fake_admin_routes.h"
#include "support/test_registry.h"
#include "support/widget_driving.h"

#include "app/main.h"
#include "screens/dashboard/dashboard_state.h"
#include "screens/shell/admin_login_screen.h"
#include "services/branch_service.h"
#include "widgets/app_top_bar.h"
#include "widgets/metric_card.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <algorithm>


using namespace shelltest;
using testsupport::FakeBackend;
using testsupport::FakeRequest;
using testsupport::FakeResponse;
using testsupport::spinUntil;
namespace seed = testsupport::admin_seed;

namespace {

const char* const kMemberTenant = "3f6b2c1e-8d4a-4f7b-9c2e-5a1d0e7b6c48";
const QString kGulberg = seed::branchId;
const QString kDha = seed::secondBranchId;

struct ConsoleMember {
    QString email;
    QString role;
    QString branch; // "" sees every branch
    qint64 revenueOffsetMinor;
};

const ConsoleMember kGulbergManager{"gulberg.manager@example.com", "BRANCH_MANAGER", seed::branchId, 0};
const ConsoleMember kDhaManager{"dha.manager@example.com", "BRANCH_MANAGER", seed::secondBranchId, 0};
const ConsoleMember kOwner{"owner@example.com", "TENANT_OWNER", QString(), 1000000};

Json branchObject(const QString& id)
{
    return Json{{"id", id.toStdString()}, {"name", id == kGulberg ? "Gulberg" : "DHA Phase 5"}, {"isActive", true}};
}

// A backend that knows three members of staff of one restaurant: each one's
// token opens only that member's branches, and the figures of a branch differ
// per member, so a painted figure tells whose load it came from.
class MemberBackend {
public:
    FakeBackend backend;

    MemberBackend()
    {
        backend.installAdminRoutes();
        backend.on("POST", "/api/v1/auth/staff/login", [this](const FakeRequest& r) {
            const auto body = r.json();
            const ConsoleMember* member = body ? byEmail(json::stringAt(*body, "identifier").value_or(QString())) : nullptr;
            if (!member || json::stringAt(*body, "secret") != QStringLiteral("pw"))
                return FakeResponse::json(401, {{"message", "Invalid credentials"}});
            const QString token = backend.issueToken({{"tenantId", kMemberTenant}});
            m_members.insert(token, member->email);
            Json user{{"id", ("u-" + member->email.section('@', 0, 0)).toStdString()},
                {"email", member->email.toStdString()}, {"role", member->role.toStdString()}, {"tenantName", "Ovenlark"}};
            if (!member->branch.isEmpty())
                user["branchId"] = member->branch.toStdString();
            return FakeResponse::json(200, {{"accessToken", token.toStdString()},
                {"refreshToken", backend.issueRefreshToken().toStdString()}, {"expiresIn", 3600}, {"user", user}});
        });
        const auto branchesOf = [this](const FakeRequest& r) {
            Json list = Json::array();
            if (const ConsoleMember* member = memberOf(r))
                for (const QString& id : {kGulberg, kDha})
                    if (member->branch.isEmpty() || member->branch == id)
                        list.push_back(branchObject(id));
            return list;
        };
        backend.on("GET", "/api/v1/menu/branches/me",
            [branchesOf](const FakeRequest& r) { return FakeResponse::json(200, {{"branches", branchesOf(r)}}); });
        backend.on("GET", "/api/v1/menu/branches",
            [branchesOf](const FakeRequest& r) { return FakeResponse::json(200, {{"content", branchesOf(r)}}); });
        backend.on("GET", "/api/v1/admin/dashboard/summary", [this](const FakeRequest& r) {
            const ConsoleMember* member = memberOf(r);
            const QString branch = seed::queryValue(r, QStringLiteral("branchId")).value_or(QString());
            if (!member || (!member->branch.isEmpty() && member->branch != branch))
                return FakeResponse::json(403, {{"message", "Forbidden"}});
            const qint64 revenue = (branch == kGulberg ? 8144000 : 2500000) + member->revenueOffsetMinor;
            return FakeResponse::json(200, {{"revenueTodayMinor", revenue}, {"ordersToday", 74}});
        });
    }

    const ConsoleMember* memberOf(const FakeRequest& r) const { return byEmail(m_members.value(r.bearerToken())); }
    QString memberEmailOf(const FakeRequest& r) const { return m_members.value(r.bearerToken()); }

    // Requests from `from` on (an index into the recorded requests) that name
    // `branchId`, except those carrying `exceptMember`'s token.
    QStringList requestsNaming(qsizetype from, const QString& branchId, const QString& exceptMember = QString()) const
    {
        QStringList named;
        const QList<FakeRequest>& all = backend.requests();
        for (qsizetype i = from; i < all.size(); ++i) {
            const FakeRequest& r = all.at(i);
            if (!exceptMember.isEmpty() && memberEmailOf(r) == exceptMember)
                continue;
            const QString query = QString::fromUtf8(r.query.value_or(QByteArray()));
            if (r.path.contains(branchId.toUtf8()) || query.contains(branchId))
                named << QString::fromUtf8(r.method + ' ' + r.path + '?' + r.query.value_or(QByteArray())) + QStringLiteral(" by ")
                             + (memberEmailOf(r).isEmpty() ? QStringLiteral("nobody signed in") : memberEmailOf(r));
        }
        return named;
    }

private:
    static const ConsoleMember* byEmail(const QString& email)
    {
        for (const ConsoleMember* m : {&kGulbergManager, &kDhaManager, &kOwner})
            if (m->email == email.trimmed())
                return m;
        return nullptr;
    }

    QHash<QString, QString> m_members; // access token -> e-mail
};

bool onDashboard(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (w->objectName() == QLatin1String("DashboardScreen"))
            return true;
    return false;
}

// Every value and subtitle the dashboard paints, in order.
class PaintWatch : public QObject {
public:
    PaintWatch() { qApp->installEventFilter(this); }
    ~PaintWatch() override { qApp->removeEventFilter(this); }
    QStringList values;
    QStringList subtitles;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            if (auto* card = qobject_cast<MetricCard*>(watched))
                values << card->value();
            else if (auto* bar = qobject_cast<AppTopBar*>(watched); bar && onDashboard(bar))
                subtitles << bar->subtitle();
        }
        return false;
    }
};

AdminLoginScreen* loginScreenOf(OvenlarkAdminApp& app)
{
    if (!spinUntil([&] { return shownScreen(app) == QLatin1String("AdminLoginScreen"); }, 10000))
        return nullptr;
    return app.findChild<AdminLoginScreen*>();
}

// Signs in as a person does: a click into each field, the keys, Return.
bool signInAs(OvenlarkAdminApp& app, const ConsoleMember& member)
{
    AdminLoginScreen* login = loginScreenOf(app);
    if (!login)
        return false;
    QTest::mouseClick(login->emailField(), Qt::LeftButton);
    QTest::keyClicks(login->emailField(), member.email);
    QTest::mouseClick(login->passwordField(), Qt::LeftButton);
    QTest::keyClicks(login->passwordField(), QStringLiteral("pw"));
    QTest::keyClick(login->passwordField(), Qt::Key_Return);
    return spinUntil([&] { return shownScreen(app) == QLatin1String("DashboardScreen"); }, 15000);
}

bool signOut(OvenlarkAdminApp& app)
{
    QAbstractButton* logout = nullptr;
    for (auto* button : app.findChildren<QAbstractButton*>())
        if (button->text() == QLatin1String("Logout") && button->isVisible())
            logout = button;
    if (!logout)
        return false;
    QTest::mouseClick(logout, Qt::LeftButton);
    return loginScreenOf(app) != nullptr;
}

QString revenueShown(OvenlarkAdminApp& app)
{
    for (auto* card : app.findChildren<MetricCard*>(QStringLiteral("dashboardMetric0")))
        if (card->isVisible())
            return card->value();
    return QString();
}

} // namespace

// Several people share one console: what one member loaded or chose never
// reaches the next one unless the next one's own access covers it.
class TestMemberChange : public QObject {
    Q_OBJECT
    testsupport::FakeMonitor m_monitor;
private slots:
    void init()
    {
        sessiontest::resetSingletons();
        DashboardState::summaryCacheByBranch().clear();
    }
    void cleanup() { DashboardState::summaryCacheByBranch().clear(); }

    void nextMemberSeesOnlyTheirOwnBranches_data()
    {
        QTest::addColumn<bool>("choiceLeftBehind");
        QTest::addColumn<int>("next");
        QTest::addColumn<QString>("expectedBranch");
        QTest::addColumn<QString>("expectedName");
        QTest::addColumn<QString>("expectedRevenue");
        // 0: the manager of DHA Phase 5, 1: the owner of both branches.
        QTest::newRow("another branch's manager") << false << 0 << kDha << "DHA Phase 5" << "PKR 25,000";
        QTest::newRow("choice left behind, member without it") << true << 0 << kDha << "DHA Phase 5" << "PKR 25,000";
        QTest::newRow("choice left behind, member with it keeps it") << true << 1 << kGulberg << "Gulberg" << "PKR 91,440";
    }
    void nextMemberSeesOnlyTheirOwnBranches()
    {
        QFETCH(bool, choiceLeftBehind);
        QFETCH(int, next);
        QFETCH(QString, expectedBranch);
        QFETCH(QString, expectedName);
        QFETCH(QString, expectedRevenue);
        const ConsoleMember& nextMember = next == 0 ? kDhaManager : kOwner;

        testsupport::TempHome home;
        MemberBackend members;
        UseBackend use(members.backend.baseUrl());
        OvenlarkAdminApp app;
        app.resize(1280, 720);
        app.show();

        // The Gulberg manager's figures are loaded (and kept by the dashboard).
        QVERIFY(signInAs(app, kGulbergManager));
        QVERIFY(spinUntil([&] { return revenueShown(app) == QLatin1String("PKR 81,440"); }));
        QVERIFY(signOut(app));
        if (choiceLeftBehind) // a choice stored on this console after the sign-out
            BranchService::instance().setSelectedBranchId(kGulberg);

        // Whatever the first member's pages asked has been answered.
        QVERIFY(spinUntil([&] {
            const auto& all = members.backend.requests();
            return std::all_of(all.cbegin(), all.cend(), [](const FakeRequest& r) { return r.answered || r.aborted; });
        }));
        const qsizetype from = members.backend.requests().size();
        PaintWatch painted;
        QVERIFY(signInAs(app, nextMember));
        // The first frame of the dashboard already names the member's branch.
        QVERIFY(spinUntil([&] { return !painted.subtitles.isEmpty(); }));
        QCOMPARE(painted.subtitles.first(), expectedName);
        QVERIFY(spinUntil([&] { return revenueShown(app) == expectedRevenue; }));
        // Every answer the sign-in asked for has come in and been painted.
        QVERIFY(spinUntil([&] {
            const auto all = members.backend.requests();
            return std::all_of(all.cbegin(), all.cend(), [](const FakeRequest& r) { return r.answered || r.aborted; });
        }));
        QCoreApplication::processEvents();
        testsupport::flushLayouts();

        QCOMPARE(BranchService::instance().selectedBranchIdForApi().value_or(QString()), expectedBranch);
        QVERIFY(!painted.values.contains(QStringLiteral("PKR 81,440")));
        for (const QString& subtitle : painted.subtitles)
            QCOMPARE(subtitle, expectedName);
        // Nobody else asks for the last member's branch. The last member's own
        // refresh, still on its way at the sign-out, may land after it: it
        // carries that member's token, and its answer is dropped (the values
        // painted above).
        if (expectedBranch != kGulberg) {
            const QStringList named = members.requestsNaming(from, kGulberg, kGulbergManager.email);
            QVERIFY2(named.isEmpty(), qPrintable(named.join(", ")));
        }
        // Every summary since the sign-in was asked for the shown branch with the new member's token.
        int summaries = 0;
        for (const FakeRequest& r : members.backend.requests().mid(from)) {
            if (r.path != "/api/v1/admin/dashboard/summary")
                continue;
            ++summaries;
            QCOMPARE(members.memberEmailOf(r), nextMember.email);
            QCOMPARE(seed::queryValue(r, QStringLiteral("branchId")).value_or(QString()), expectedBranch);
        }
        QVERIFY(summaries >= 1);
    }
};

OVENLARK_TEST(TestMemberChange)
#include "tst_member_change.moc"
