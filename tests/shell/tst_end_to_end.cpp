#include "shell_fixture.h"
#include "support/test_registry.h"

#include "demo_backend.h"
#include "app/main.h"
#include "screens/shell/admin_auth_gate.h"
#include "screens/shell/admin_login_screen.h"
#include "screens/menu/menu_stock_screen.h"
#include "screens/orders/cancel_reason_dialog.h"
#include "screens/orders/live_order_card.h"
#include "screens/orders/live_orders_screen.h"
#include "screens/orders/live_orders_state.h"
#include "widgets/app_buttons.h"
#include "widgets/app_top_bar.h"
#include "support/widget_driving.h"
#include "services/branch_service.h"
#include "helpers/clock.h"
#include "widgets/adaptive_admin_scaffold.h"
#include "widgets/app_drawer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <cmath>

using namespace shelltest;
using testsupport::spinUntil;

namespace {

// Screenshots land beside the test binary, for review.
void saveShot(QWidget& window, const QString& name)
{
    const QString folder = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("screenshots"));
    QDir().mkpath(folder);
    window.grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

// How long a walk waits for a page, a transition or a still window: ample
// on a machine whose every core is busy (these are limits, not expectations).
constexpr int kBusyMachineMs = 15000;

// The pages of the side panel an owner opens, in drawer order.
struct PanelPage {
    DrawerDest dest;
    const char* screen;
};
const QList<PanelPage> kOwnerPages = {
    {DrawerDest::dashboard, "DashboardScreen"},   {DrawerDest::liveOrders, "LiveOrdersScreen"},
    {DrawerDest::feedback, "FeedbackScreen"},     {DrawerDest::deliveries, "DeliveryManagementScreen"},
    {DrawerDest::menuStock, "MenuStockScreen"},   {DrawerDest::editMenu, "EditMenuScreen"},
    {DrawerDest::dispatch, "DispatchScreen"},     {DrawerDest::settings, "SettingsScreen"},
};

// Signs the demo owner in, as a user does, at the window's size.
bool signInAsOwner(OvenlarkAdminApp& app)
{
    if (!spinUntil([&] { return shownScreen(app) == QLatin1String("AdminLoginScreen"); }))
        return false;
    auto* login = app.findChild<AdminLoginScreen*>();
    QTest::mouseClick(login->emailField(), Qt::LeftButton);
    QTest::keyClicks(login->emailField(), QStringLiteral("owner@ovenlark.demo"));
    QTest::mouseClick(login->passwordField(), Qt::LeftButton);
    QTest::keyClicks(login->passwordField(), QStringLiteral("demo1234"));
    QTest::mouseClick(login->signInButton(), Qt::LeftButton);
    return spinUntil([&] { return shownScreen(app) == QLatin1String("DashboardScreen"); }, kBusyMachineMs);
}

AppDrawer* sidePanelOf(OvenlarkAdminApp& app)
{
    QWidget* page = app.navigator()->currentPage();
    for (auto* scaffold : page->findChildren<AdaptiveAdminScaffold*>())
        if (auto* panel = qobject_cast<AppDrawer*>(scaffold->sidePanel()); panel && panel->isVisible())
            return panel;
    return nullptr;
}

// Opens `page` with a click on its side-panel entry and waits until it
// stands still: "" once it does, else what did not happen.
QString openFromPanel(OvenlarkAdminApp& app, const PanelPage& page)
{
    const QString name = QLatin1String(page.screen);
    if (shownScreen(app) != name) {
        AppDrawer* panel = sidePanelOf(app);
        if (!panel || !panel->entryFor(page.dest))
            return name + QStringLiteral(": no side-panel entry");
        QTest::mouseClick(panel->entryFor(page.dest), Qt::LeftButton);
        if (!spinUntil([&] { return shownScreen(app) == name; }, kBusyMachineMs))
            return name + QStringLiteral(": not shown, ") + shownScreen(app) + QStringLiteral(" is");
    }
    if (!spinUntil([&] { return !app.navigator()->isTransitionRunning(); }, kBusyMachineMs))
        return name + QStringLiteral(": the page transition runs on");
    if (!testsupport::waitStill(&app, kBusyMachineMs))
        return name + QStringLiteral(": does not stand still");
    return {};
}

// Where each entry of the side panel and its Logout lie in the window.
QList<QRect> panelGeometry(OvenlarkAdminApp& app)
{
    QList<QRect> out;
    AppDrawer* panel = sidePanelOf(app);
    if (!panel)
        return out;
    QList<QWidget*> entries;
    for (DrawerDest d : panel->listedDests())
        entries << panel->entryFor(d);
    entries << panel->logoutEntry();
    // The part of each that shows: an entry half under Logout counts half.
    for (QWidget* e : entries)
        out << e->visibleRegion().boundingRect().translated(e->mapTo(&app, QPoint(0, 0)));
    return out;
}

double luminance(QRgb c)
{
    const auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

// How far the look of `w` with the keyboard focus stands out from its look
// without: the highest contrast ratio between a pixel with the focus and the
// same pixel without (1: nothing changes).
double focusContrast(QWidget* window, QWidget* w)
{
    const QRect around = QRect(w->mapTo(window, QPoint(0, 0)), w->size()).adjusted(-4, -4, 4, 4).intersected(window->rect());
    testsupport::flushLayouts();
    const QImage with = window->grab(around).toImage().convertToFormat(QImage::Format_RGB32);
    w->clearFocus();
    QCoreApplication::processEvents();
    const QImage without = window->grab(around).toImage().convertToFormat(QImage::Format_RGB32);
    w->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    double best = 1;
    for (int y = 0; y < with.height(); ++y) {
        for (int x = 0; x < with.width(); ++x) {
            const QRgb a = with.pixel(x, y), b = without.pixel(x, y);
            if (a == b)
                continue;
            const double la = luminance(a), lb = luminance(b);
            best = std::max(best, (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05));
        }
    }
    return best;
}

QString describeStop(QWidget* w)
{
    QString label;
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        label = b->text();
    if (label.isEmpty())
        label = w->accessibleName();
    if (label.isEmpty())
        label = w->toolTip();
    if (label.isEmpty())
        label = w->objectName();
    return QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(w->metaObject()->className()), label.simplified().left(40));
}

struct TabStop {
    QWidget* widget;
    QString what;  // its kind and its text or name
    QString line;  // what, where and how its focus shows
    bool shown;    // on screen and drawn: its focus stands out at least 3:1
    bool inOrder;  // after the stop before it in reading order
};

// Whether `b` comes after `a` in reading order. The two are compared as the
// blocks of their nearest common container that hold them (two cards side by
// side, the side panel and the page): a block read later lies lower, or on
// the same rows further right. A stop on the rows below its block's
// neighbour is also read later (the app bar's button, then the side panel).
// Comparing in the container's own coordinates leaves scrolling out.
bool readsAfter(QWidget* a, QWidget* b)
{
    if (!a || a->isAncestorOf(b) || b->isAncestorOf(a))
        return true;
    QWidget* common = a->parentWidget();
    while (common && !common->isAncestorOf(b))
        common = common->parentWidget();
    if (!common)
        return true;
    const auto blockOf = [common](QWidget* w) {
        while (w->parentWidget() != common)
            w = w->parentWidget();
        return w->geometry();
    };
    const QRect ba = blockOf(a), bb = blockOf(b);
    if (bb.bottom() < ba.top())
        return false;
    const bool sameRows = bb.top() <= ba.bottom() && ba.top() <= bb.bottom();
    if (!sameRows || bb.right() >= ba.left())
        return true;
    const QRect ra(a->mapToGlobal(QPoint(0, 0)), a->size()), rb(b->mapToGlobal(QPoint(0, 0)), b->size());
    return rb.top() > ra.bottom();
}

// How a page's walk ended.
struct TabWalk {
    QList<TabStop> stops;
    QString end;
    bool ended = false; // back to the first stop, or cut after a long list
};

// Tabs from nowhere through the stops of `page`. The walk ends when the
// focus comes back to a stop it has visited, leaves the page (a dialog, or
// nowhere), or after `sameKindLimit` stops in a row of one kind and text (a
// long list of cards, which may grow as it scrolls: the rest is cut, and the
// walk says so).
TabWalk walkTabStops(OvenlarkAdminApp& app, QWidget* page, int sameKindLimit = 12, bool fromNowhere = true)
{
    TabWalk walk;
    if (QWidget* f = QApplication::focusWidget(); f && fromNowhere)
        f->clearFocus();
    int sameKind = 0;
    for (int i = 0; i < 200; ++i) {
        QWidget* from = QApplication::focusWidget();
        QTest::keyClick(from ? from : static_cast<QWidget*>(&app), Qt::Key_Tab);
        testsupport::flushLayouts();
        QWidget* w = QApplication::focusWidget();
        if (!w) {
            walk.end = QStringLiteral("the focus went nowhere");
            return walk;
        }
        if (!page->isAncestorOf(w)) {
            walk.end = QStringLiteral("the focus left the page for %1").arg(describeStop(w));
            return walk;
        }
        const auto again = std::find_if(walk.stops.cbegin(), walk.stops.cend(), [w](const TabStop& s) { return s.widget == w; });
        if (again != walk.stops.cend()) {
            const auto at = again - walk.stops.cbegin();
            walk.ended = at == 0;
            walk.end = at == 0 ? QStringLiteral("back to stop 1") : QStringLiteral("round again from stop %1, not 1").arg(at + 1);
            return walk;
        }
        const QString what = describeStop(w);
        sameKind = !walk.stops.isEmpty() && walk.stops.last().what == what ? sameKind + 1 : 1;
        if (sameKind > sameKindLimit) {
            walk.ended = true;
            walk.end = QStringLiteral("cut after %1 stops in a row of %2").arg(sameKindLimit).arg(what);
            return walk;
        }
        const QRect at(w->mapTo(&app, QPoint(0, 0)), w->size());
        const bool onScreen = w->isVisible() && !w->visibleRegion().isEmpty() && app.rect().intersects(at);
        const double contrast = onScreen ? focusContrast(&app, w) : 1;
        const bool inOrder = walk.stops.isEmpty() || readsAfter(walk.stops.last().widget, w);
        const QString ring = !onScreen ? QStringLiteral("ring drawn no (hidden)")
            : contrast < 1.05          ? QStringLiteral("ring drawn no")
            : contrast < 3             ? QStringLiteral("ring drawn no (faint, %1:1)").arg(contrast, 0, 'f', 1)
                                       : QStringLiteral("ring drawn yes (%1:1)").arg(contrast, 0, 'f', 1);
        walk.stops.append({w, what,
                           QStringLiteral("%1 at %2,%3 %4x%5, %6%7")
                               .arg(what).arg(at.x()).arg(at.y()).arg(at.width()).arg(at.height()).arg(ring,
                                    inOrder ? QString() : QStringLiteral(", OUT OF READING ORDER")),
                           onScreen && contrast >= 3, inOrder});
    }
    walk.end = QStringLiteral("no end after 200 stops");
    return walk;
}

// The demo backend with no new orders arriving, the console on it, and page
// changes free of the guard against double clicks: the set-up of the walks
// through every page.
QString quietBackendUrl(demo::DemoBackend& backend)
{
    backend.setOrderIntervalSeconds(0);
    return QStringLiteral("http://127.0.0.1:%1").arg(backend.start());
}

struct NoNavigationGuard {
    NoNavigationGuard() { Timings::current().navigationGuardMs = 0; }
    ~NoNavigationGuard() { Timings::reset(); }
};

struct OwnerConsole {
    testsupport::TempHome home;
    demo::DemoBackend backend{BuildConfig::current().defaultTenantId};
    UseBackend use{quietBackendUrl(backend)};
    NoNavigationGuard noGuard;
    OvenlarkAdminApp app;

    // Shows the window at `size`, active, and signs the owner in.
    bool signIn(QSize size)
    {
        app.resize(size);
        app.show();
        QApplication::setActiveWindow(&app);
        return QTest::qWaitForWindowActive(&app) && signInAsOwner(app);
    }
};

// Closes the new-order dialogs the page offers by itself once its lists are
// in (the demo's waiting orders, each offered once), until its check has
// nothing more to offer.
bool letIncomingChecksEnd(OvenlarkAdminApp& app)
{
    auto* live = qobject_cast<LiveOrdersScreen*>(app.navigator()->currentPage());
    if (!live)
        return true;
    LiveOrdersState* state = live->state();
    for (int round = 0; round < 20; ++round) {
        if (!spinUntil([&] {
                return app.navigator()->topDialog()
                    || (state->hasLoadedOrders() && !state->incoming().incomingCheckRunning);
            }, kBusyMachineMs))
            return false;
        if (!app.navigator()->topDialog())
            return testsupport::waitStill(&app);
        testsupport::closeAllDialogs(app.navigator());
    }
    return false;
}

} // namespace

// The console against the bundled demo backend, as a new user meets it.
class TestEndToEnd : public QObject {
    Q_OBJECT

    // The cancel dialog of a card reached with Tab, its typed reason shown:
    // every stop draws its ring; after Back, the focus is back on the card's
    // Cancel and the next Tab goes on from there, not from the side panel.
    template <typename Record>
    void walkTheCancelDialog(OvenlarkAdminApp& app, LiveOrdersScreen* page, const Record& record)
    {
        LiveOrderCard* card = nullptr;
        for (LiveOrderCard* c : page->grid()->cards()) {
            if (!card && c->cancelButton()->isVisible() && c->cancelButton()->isEnabled())
                card = c;
        }
        QVERIFY2(card, "no card with a Cancel on the first stage");
        QAbstractButton* cancel = card->cancelButton();
        QVERIFY(testsupport::tabTo(cancel));
        QTest::keyClick(cancel, Qt::Key_Space);
        QVERIFY(spinUntil([&] { return qobject_cast<CancelReasonDialog*>(app.navigator()->topDialog()) != nullptr; }));
        auto* dialog = qobject_cast<CancelReasonDialog*>(app.navigator()->topDialog());
        QVERIFY(testsupport::waitDialogStill(app.navigator()));
        QVERIFY(testsupport::tabTo(dialog->optionButton(CancelReasonDialog::customReason), 20));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QVERIFY(dialog->customField()->hasFocus());
        QTest::keyClicks(dialog->customField(), QStringLiteral("Rider cannot reach"));
        QVERIFY(dialog->confirmButton()->isEnabled());
        QVERIFY(testsupport::waitDialogStill(app.navigator()));
        // From the dialog itself, where the focus is when it opens.
        dialog->setFocus(Qt::OtherFocusReason);
        const TabWalk walk = walkTabStops(app, dialog, 12, false);
        record(QStringLiteral("CancelReasonDialog"), walk);
        QStringList lines;
        for (const TabStop& stop : walk.stops)
            lines << stop.line;
        QVERIFY2(walk.stops.size() == 7, qPrintable(lines.join(QLatin1Char('\n')) + QLatin1Char('\n') + walk.end));
        saveShot(app, QStringLiteral("cancel_dialog_focus_1280x720"));
        QVERIFY(testsupport::tabTo(dialog->backButton(), 20));
        QTest::keyClick(dialog->backButton(), Qt::Key_Space);
        QVERIFY(spinUntil([&] { return app.navigator()->openDialogCount() == 0 && cancel->isEnabled(); }));
        QVERIFY2(spinUntil([&] { return QApplication::focusWidget() == cancel; }), qPrintable(describeStop(QApplication::focusWidget())));
        QTest::keyClick(cancel, Qt::Key_Tab);
        QWidget* next = QApplication::focusWidget();
        QVERIFY(next && next != cancel);
        AppDrawer* panel = sidePanelOf(app);
        QVERIFY2(!panel || !panel->isAncestorOf(next), qPrintable(describeStop(next)));
        QVERIFY2(readsAfter(cancel, next), qPrintable(describeStop(next)));
    }

    testsupport::FakeMonitor m_monitor; // the machine's own network state stays out of the tests
private slots:
    void init() { sessiontest::resetSingletons(); }

    void signInRestartSignOut()
    {
        testsupport::TempHome home;
        demo::DemoBackend backend(BuildConfig::current().defaultTenantId);
        const quint16 port = backend.start();
        QVERIFY(port != 0);
        UseBackend use(QStringLiteral("http://127.0.0.1:%1").arg(port));

        {
            OvenlarkAdminApp app;
            app.resize(1280, 720);
            app.show();
            QVERIFY(spinUntil([&] { return shownScreen(app) == QLatin1String("AdminLoginScreen"); }));
            auto* login = app.findChild<AdminLoginScreen*>();
            QVERIFY(login);
            QVERIFY(testsupport::waitStill(&app, kBusyMachineMs)); // the entrance animation has ended for the screenshot
            saveShot(app, QStringLiteral("sign_in"));

            // As a user does: a click into each field, then the keyboard.
            QApplication::setActiveWindow(&app);
            QVERIFY(QTest::qWaitForWindowActive(&app));
            QTest::mouseClick(login->emailField(), Qt::LeftButton);
            QCOMPARE(QApplication::focusWidget(), login->emailField());
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("owner@ovenlark.demo"));
            QTest::mouseClick(login->passwordField(), Qt::LeftButton);
            QCOMPARE(QApplication::focusWidget(), login->passwordField());
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("demo1234"));
            QCOMPARE(login->emailField()->text(), QStringLiteral("owner@ovenlark.demo"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QVERIFY(spinUntil([&] { return shownScreen(app) == QLatin1String("DashboardScreen"); }, kBusyMachineMs));
            QCOMPARE(app.windowTitle(), QStringLiteral("Ovenlark Kitchen Admin"));
            QVERIFY(testsupport::waitStill(&app, kBusyMachineMs));
            saveShot(app, QStringLiteral("first_page_owner"));
        }

        // Closing and starting again skips the sign-in.
        sessiontest::resetSingletons();
        {
            OvenlarkAdminApp app;
            app.resize(1280, 720);
            app.show();
            QVERIFY(spinUntil([&] { return shownScreen(app) == QLatin1String("DashboardScreen"); }, kBusyMachineMs));
            // Logout from the drawer, as a user does.
            QAbstractButton* logout = nullptr;
            for (auto* button : app.findChildren<QAbstractButton*>())
                if (button->text() == QLatin1String("Logout") && button->isVisible())
                    logout = button;
            QVERIFY(logout);
            QTest::mouseClick(logout, Qt::LeftButton);
            QVERIFY(spinUntil([&] { return shownScreen(app) == QLatin1String("AdminLoginScreen"); }));
            QCOMPARE(app.navigator()->depth(), 1);
            // The background half ends the refresh token on the server.
            QVERIFY(spinUntil([] { return AdminSession::instance().profile() == std::nullopt; }));
        }

        // Signed out stays signed out across a restart.
        sessiontest::resetSingletons();
        {
            OvenlarkAdminApp app;
            app.show();
            QVERIFY(spinUntil([&] { return shownScreen(app) == QLatin1String("AdminLoginScreen"); }));
        }
    }

    void dispatcherLandsOnLiveOrders()
    {
        testsupport::TempHome home;
        demo::DemoBackend backend(BuildConfig::current().defaultTenantId);
        UseBackend use(QStringLiteral("http://127.0.0.1:%1").arg(backend.start()));
        OvenlarkAdminApp app;
        app.resize(1280, 720);
        app.show();
        QVERIFY(spinUntil([&] { return shownScreen(app) == QLatin1String("AdminLoginScreen"); }));
        auto* login = app.findChild<AdminLoginScreen*>();
        QVERIFY(login);
        testsupport::typeInto(login->emailField(), QStringLiteral("dispatcher@ovenlark.demo"));
        testsupport::typeInto(login->passwordField(), QStringLiteral("demo1234"));
        testsupport::click(login->signInButton());
        QVERIFY(spinUntil([&] { return shownScreen(app) == QLatin1String("LiveOrdersScreen"); }, kBusyMachineMs));
        QVERIFY(testsupport::waitStill(&app, kBusyMachineMs));
        saveShot(app, QStringLiteral("first_page_dispatcher"));
    }

    // The dispatcher of Gulberg signs out and the manager of DHA Phase 5 signs
    // in at the same console: the dashboard's first frame already names DHA
    // Phase 5, and Gulberg is never asked for with the manager's token.
    void nextMemberLandsOnTheirOwnBranch()
    {
        testsupport::TempHome home;
        demo::DemoBackend backend(BuildConfig::current().defaultTenantId);
        backend.setOrderIntervalSeconds(0);
        UseBackend use(QStringLiteral("http://127.0.0.1:%1").arg(backend.start()));
        OvenlarkAdminApp app;
        app.resize(1280, 720);
        app.show();
        const auto signIn = [&](const QString& email, const QString& screen) {
            if (!spinUntil([&] { return shownScreen(app) == QLatin1String("AdminLoginScreen"); }))
                return false;
            auto* login = app.findChild<AdminLoginScreen*>();
            QTest::mouseClick(login->emailField(), Qt::LeftButton);
            QTest::keyClicks(login->emailField(), email);
            QTest::mouseClick(login->passwordField(), Qt::LeftButton);
            QTest::keyClicks(login->passwordField(), QStringLiteral("demo1234"));
            QTest::mouseClick(login->signInButton(), Qt::LeftButton);
            return spinUntil([&] { return shownScreen(app) == screen; }, kBusyMachineMs);
        };
        QVERIFY(signIn(QStringLiteral("dispatcher@ovenlark.demo"), QStringLiteral("LiveOrdersScreen")));
        QAbstractButton* logout = nullptr;
        for (auto* button : app.findChildren<QAbstractButton*>())
            if (button->text() == QLatin1String("Logout") && button->isVisible())
                logout = button;
        QVERIFY(logout);
        QTest::mouseClick(logout, Qt::LeftButton);

        QVERIFY(signIn(QStringLiteral("dha.manager@ovenlark.demo"), QStringLiteral("DashboardScreen")));
        QCoreApplication::processEvents();
        saveShot(app, QStringLiteral("member_change_dha_manager"));
        auto* bar = app.navigator()->currentPage()->findChild<AppTopBar*>();
        QVERIFY(bar);
        QCOMPARE(bar->subtitle(), QStringLiteral("DHA Phase 5"));
        QCOMPARE(BranchService::instance().selectedBranchIdForApi(),
                 std::optional<QString>(QStringLiteral("6c1d3a52-7f0e-4b8a-9d21-3e5f7a9b1c02")));
    }

    // The side panel stays where it is while one page replaces another: each
    // entry and Logout lie at the same place and size on every page, so a
    // click aimed where Settings is never lands on Logout.
    void sidePanelStaysInPlaceOnEveryPage_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::newRow("1280 x 720") << QSize(1280, 720);
        QTest::newRow("1000 x 700") << QSize(1000, 700);
    }
    void sidePanelStaysInPlaceOnEveryPage()
    {
        QFETCH(QSize, window);
        OwnerConsole console;
        OvenlarkAdminApp& app = console.app;
        QVERIFY(console.signIn(window));
        QCOMPARE(openFromPanel(app, kOwnerPages.first()), QString());
        const QList<QRect> first = panelGeometry(app);
        QCOMPARE(first.size(), kOwnerPages.size() + 1);
        for (const QRect& r : first)
            QVERIFY2(r.height() >= 30, "an entry is squeezed or covered");
        for (const PanelPage& page : kOwnerPages) {
            QCOMPARE(openFromPanel(app, page), QString());
            saveShot(app, QStringLiteral("page_%1_%2x%3").arg(page.screen).arg(window.width()).arg(window.height()));
            QCOMPARE(panelGeometry(app), first);
        }
    }

    // At 700 x 600 every page opens from the slide-in drawer, and Escape
    // leaves the drawer for the page without opening anything.
    void everyPageFromTheSlideInDrawer()
    {
        OwnerConsole console;
        OvenlarkAdminApp& app = console.app;
        QVERIFY(console.signIn(QSize(700, 600)));
        const auto scaffold = [&] {
            AdaptiveAdminScaffold* found = nullptr;
            for (auto* s : app.navigator()->currentPage()->findChildren<AdaptiveAdminScaffold*>())
                if (s->isVisible())
                    found = s;
            return found;
        };
        const auto openDrawer = [&] {
            QWidget* menu = nullptr;
            for (auto* b : app.navigator()->currentPage()->findChildren<AppIconButton*>())
                if (b->isVisible() && b->mapTo(&app, QPoint(0, 0)).x() < 60 && b->mapTo(&app, QPoint(0, 0)).y() < 60)
                    menu = b;
            if (!menu)
                return static_cast<AppDrawer*>(nullptr);
            QTest::mouseClick(menu, Qt::LeftButton);
            testsupport::waitMotionEnds(scaffold());
            return qobject_cast<AppDrawer*>(scaffold()->slideInDrawer());
        };
        AppDrawer* drawer = openDrawer();
        QVERIFY(drawer && scaffold()->isDrawerOpen());
        saveShot(app, QStringLiteral("slide_in_drawer_700x600"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!scaffold()->isDrawerOpen());
        QCOMPARE(shownScreen(app), QStringLiteral("DashboardScreen"));
        for (const PanelPage& page : kOwnerPages) {
            if (shownScreen(app) != QLatin1String(page.screen)) {
                drawer = openDrawer();
                QVERIFY2(drawer && drawer->entryFor(page.dest), page.screen);
                QTest::mouseClick(drawer->entryFor(page.dest), Qt::LeftButton);
                QVERIFY2(spinUntil([&] { return shownScreen(app) == QLatin1String(page.screen); }, kBusyMachineMs), page.screen);
            }
            QVERIFY(spinUntil([&] { return !app.navigator()->isTransitionRunning(); }, kBusyMachineMs));
            QVERIFY(testsupport::waitStill(&app, kBusyMachineMs));
            saveShot(app, QStringLiteral("page_%1_700x600").arg(page.screen));
        }
    }

    // Tab goes through every page's controls in reading order, each stop on
    // screen with its focus drawn, and comes back round to the first; the
    // records of Edit Menu and Taxes & Charges are stops of their own. The
    // list is written out for review: to FOCUS_WALK_OUT when set, else
    // beside the screenshots.
    void focusWalkThroughEveryPage()
    {
        OwnerConsole console;
        OvenlarkAdminApp& app = console.app;
        QStringList report, faults;
        const auto record = [&](const QString& name, const TabWalk& walk) {
            report << name + QLatin1Char(':');
            int n = 0;
            for (const TabStop& stop : walk.stops) {
                report << QStringLiteral("  stop %1: %2").arg(++n).arg(stop.line);
                if (!stop.shown || !stop.inOrder)
                    faults << name + QStringLiteral(": stop %1: ").arg(n) + stop.line;
            }
            report << QStringLiteral("  end: %1").arg(walk.end);
            if (!walk.ended)
                faults << name + QStringLiteral(": ") + walk.end;
            if (walk.stops.isEmpty())
                faults << name + QStringLiteral(": no stop at all");
        };
        // The records of a list page are stops of the walk, not only its buttons.
        const auto requireRecords = [&](const QString& name, const TabWalk& walk, const QString& recordName) {
            const bool reached = std::any_of(walk.stops.cbegin(), walk.stops.cend(),
                [&](const TabStop& stop) { return stop.widget->objectName() == recordName; });
            if (!reached)
                faults << name + QStringLiteral(": no %1 reached").arg(recordName);
        };
        // The sign-in page, before signing in.
        app.resize(QSize(1280, 720));
        app.show();
        QApplication::setActiveWindow(&app);
        QVERIFY(QTest::qWaitForWindowActive(&app));
        QVERIFY(spinUntil([&] { return shownScreen(app) == QLatin1String("AdminLoginScreen"); }, kBusyMachineMs));
        QVERIFY(testsupport::waitStill(&app, kBusyMachineMs));
        record(QStringLiteral("AdminLoginScreen"), walkTabStops(app, app.navigator()->currentPage()));
        QVERIFY(console.signIn(QSize(1280, 720)));
        for (const PanelPage& page : kOwnerPages) {
            QCOMPARE(openFromPanel(app, page), QString());
            // A new order's dialog keeps the keys while it is open; the walk is of the page.
            QVERIFY2(letIncomingChecksEnd(app), page.screen);
            testsupport::closeAllDialogs(app.navigator());
            const QString name = QString::fromLatin1(page.screen);
            const TabWalk walk = walkTabStops(app, app.navigator()->currentPage());
            record(name, walk);
            if (page.dest == DrawerDest::editMenu)
                requireRecords(name, walk, QStringLiteral("menuItemTile"));
            if (auto* orders = qobject_cast<LiveOrdersScreen*>(app.navigator()->currentPage())) {
                walkTheCancelDialog(app, orders, record);
                if (QTest::currentTestFailed())
                    return;
            }
            if (auto* stock = qobject_cast<MenuStockScreen*>(app.navigator()->currentPage())) {
                // Four tiles a row: names break between words.
                QTest::mouseClick(stock->layoutButton(MenuLayoutMode::grid4), Qt::LeftButton);
                QVERIFY(testsupport::waitStill(&app, kBusyMachineMs));
                saveShot(app, QStringLiteral("menu_stock_4_per_row_1280x720"));
            }
        }
        // A page pushed from the one shown, walked, then left with its back arrow.
        const auto walkPushed = [&](const char* opener, const char* screen, const char* recordName) {
            auto* open = app.navigator()->currentPage()->findChild<QAbstractButton*>(QLatin1String(opener));
            QVERIFY2(open, opener);
            QTest::mouseClick(open, Qt::LeftButton);
            QVERIFY2(spinUntil([&] { return shownScreen(app) == QLatin1String(screen); }, kBusyMachineMs), screen);
            QVERIFY(spinUntil([&] { return !app.navigator()->isTransitionRunning(); }, kBusyMachineMs));
            QVERIFY(spinUntil([&] {
                return app.navigator()->currentPage()->findChild<QWidget*>(QLatin1String(recordName)) != nullptr;
            }, kBusyMachineMs));
            QVERIFY(testsupport::waitStill(&app, kBusyMachineMs));
            const TabWalk walk = walkTabStops(app, app.navigator()->currentPage());
            record(QLatin1String(screen), walk);
            requireRecords(QLatin1String(screen), walk, QLatin1String(recordName));
        };
        const auto goBack = [&](const char* to) {
            QVERIFY(app.navigator()->canPop());
            app.navigator()->pop();
            QVERIFY2(spinUntil([&] { return shownScreen(app) == QLatin1String(to); }, kBusyMachineMs), to);
            QVERIFY(spinUntil([&] { return !app.navigator()->isTransitionRunning(); }, kBusyMachineMs));
        };
        // The branch picker, pushed from Settings (the last page above).
        QCOMPARE(shownScreen(app), QStringLiteral("SettingsScreen"));
        walkPushed("switchBranchButton", "BranchSelectScreen", "branchCard");
        if (QTest::currentTestFailed())
            return;
        goBack("SettingsScreen");
        if (QTest::currentTestFailed())
            return;
        // Taxes & Charges, pushed from Settings.
        {
            QCOMPARE(shownScreen(app), QStringLiteral("SettingsScreen"));
            auto* manage = app.navigator()->currentPage()->findChild<QAbstractButton*>(QStringLiteral("manageTaxesButton"));
            QVERIFY(manage);
            QTest::mouseClick(manage, Qt::LeftButton);
            QVERIFY(spinUntil([&] { return shownScreen(app) == QLatin1String("TaxManagementScreen"); }, kBusyMachineMs));
            QVERIFY(spinUntil([&] { return !app.navigator()->isTransitionRunning(); }, kBusyMachineMs));
            QVERIFY(spinUntil([&] {
                return app.navigator()->currentPage()->findChild<QWidget*>(QStringLiteral("chargeTile")) != nullptr;
            }, kBusyMachineMs));
            QVERIFY(testsupport::waitStill(&app, kBusyMachineMs));
            const TabWalk walk = walkTabStops(app, app.navigator()->currentPage());
            record(QStringLiteral("TaxManagementScreen"), walk);
            requireRecords(QStringLiteral("TaxManagementScreen"), walk, QStringLiteral("chargeTile"));
            saveShot(app, QStringLiteral("taxes_and_charges_focus_1280x720"));
        }
        // The charge editor, its branches among its stops.
        walkPushed("addChargeButton", "ChargeEditorScreen", "branchChip");
        if (QTest::currentTestFailed())
            return;
        QString path = qEnvironmentVariable("FOCUS_WALK_OUT");
        if (path.isEmpty()) {
            const QString folder = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("screenshots"));
            QDir().mkpath(folder);
            path = QDir(folder).filePath(QStringLiteral("focus_walk.txt"));
        }
        QFile out(path);
        QVERIFY2(out.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
        out.write(report.join(QLatin1Char('\n')).toUtf8() + "\n");
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }
};

OVENLARK_TEST(TestEndToEnd)
#include "tst_end_to_end.moc"
