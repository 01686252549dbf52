// The drawer of each role (side panel and slide-in) shows the accent on the
// current entry, and the update dialog's download shows its progress, stalls
// and fails; each state is also saved as a PNG in the build folder
// (tests/renders/). Renders of the other dialogs: tools/renders.

#include "appservices_fixture.h"
#include "support/test_metatypes.h"
#include "support/dashboard_stage.h"
#include "support/fake_backend.h"
#include "support/run_task.h"
#include "support/widget_driving.h"
#include "support/temp_home.h"
#include "support/test_registry.h"

#include "models/admin_profile.h"
#include "platform/preference_store.h"
#include "services/admin_session.h"
#include "services/connectivity_service.h"
#include "services/update_service.h"
#include "theme/app_theme.h"
#include "widgets/adaptive_admin_scaffold.h"
#include "widgets/app_drawer.h"
#include "widgets/app_navigator.h"
#include "widgets/update_dialog.h"

#include <QDir>
#include <QLabel>
#include <QTest>

using namespace testsupport;
using namespace appservicestest;


namespace {

// The "renders" folder beside the test executable, created if it is missing. The result of mkpath
// is not checked here; a failed write shows up in save().
QString renderDir()
{
    const QString dir = QDir(QCoreApplication::applicationDirPath()).filePath("renders");
    QDir().mkpath(dir);
    return dir;
}

// Grabs the widget as it is now and writes it to <name>.png in the renders folder.
void save(QWidget* w, const QString& name)
{
    const QImage image = w->grab().toImage();
    QVERIFY(image.save(QDir(renderDir()).filePath(name + ".png")));
}

// Stores a session for `role` and hydrates it, so the drawer built next lists that role's
// destinations.
void restoreSessionAs(AdminRole role)
{
    AdminProfile profile;
    profile.uid = QStringLiteral("u1");
    profile.role = role;
    profile.restaurantId = QStringLiteral("tenant-1");
    auto& store = PreferenceStore::instance();
    store.setString(AdminSession::accessTokenKey, QStringLiteral("access-1"));
    store.setString(AdminSession::refreshTokenKey, QStringLiteral("refresh-1"));
    store.setInt(AdminSession::expiresAtKey, QDateTime::currentMSecsSinceEpoch() + 3600 * 1000);
    store.setString(AdminSession::profileJsonKey, json::dump(profile.toJson()));
    store.invalidate();
    runTask(AdminSession::instance().hydrateIfNeeded());
}

} // namespace

class TestRenders : public QObject {
    Q_OBJECT
    std::unique_ptr<TempHome> home;
    std::unique_ptr<DashboardStage> stage;

    AppNavigator* nav() const { return stage->nav(); }
    void closeDialogs() { stage->closeDialogs(); }

    // Shows `dialog` on a dashboard page and renders the window.
    void renderDialog(QDialog* dialog, const QString& name)
    {
        stage->showDialog(dialog);
        save(nav(), name);
    }

private slots:
    // The theme is applied once for every test, so the renders and the accent colour checked below
    // come from the application's theme.
    void initTestCase() { applyAppTheme(buildAppTheme()); }

    void init()
    {
        home = std::make_unique<TempHome>();
        stage = std::make_unique<DashboardStage>();
    }

    void cleanup()
    {
        // The stage goes before the temporary home. Resetting Timings undoes the installer stall
        // timeout that updateDialogDownloadingAndFailed sets.
        stage.reset();
        home.reset();
        Timings::reset();
    }

    void drawerForEachRole_data()
    {
        QTest::addColumn<AdminRole>("role");
        QTest::addColumn<DrawerDest>("current");
        // The data tag names the files; for example, the owner row writes drawer_owner_panel.png
        // and drawer_owner_slide_in.png.
        QTest::newRow("owner") << AdminRole::tenantOwner << DrawerDest::menuStock;
        QTest::newRow("manager") << AdminRole::branchManager << DrawerDest::dashboard;
        QTest::newRow("dispatcher") << AdminRole::dispatcher << DrawerDest::liveOrders;
    }
    void drawerForEachRole()
    {
        QFETCH(AdminRole, role);
        QFETCH(DrawerDest, current);
        restoreSessionAs(role);
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        // Each role is rendered at 1280 and at 700. Below 768 the scaffold uses the slide-in
        // drawer, so it is opened and its motion waited for before the grab.
        for (int width : {1280, 700}) {
            AdaptiveAdminScaffold page(dashboardStageBody());
            page.setDrawerBuilder(AppDrawer::builderFor(current));
            page.resize(width, 760);
            page.show();
            if (width < 768) {
                page.openDrawer();
                QVERIFY(waitMotionEnds(&page)); // the drawer has slid in
            }
            // Pending events and layouts are flushed so the grab shows the final geometry.
            flushEvents();
            flushLayouts();
            auto* drawer = qobject_cast<AppDrawer*>(width < 768 ? page.slideInDrawer() : page.sidePanel());
            QVERIFY(drawer);
            save(&page, QStringLiteral("drawer_%1_%2").arg(tag, width < 768 ? "slide_in" : "panel"));
            // The highlighted entry carries the accent on its glyph tile.
            QAbstractButton* entry = drawer->entryFor(current);
            QVERIFY(entry);
            const QImage img = entry->grab().toImage();
            bool accent = false;
            // Scans the middle row of the entry's image from left to right for a pixel exactly
            // equal to the accent colour; a single match is enough.
            for (int x = 0; x < img.width() && !accent; ++x)
                accent = img.pixelColor(x, img.height() / 2) == QColor(0xF6, 0xD6, 0x4A);
            QVERIFY2(accent, "the current entry shows no accent");
        }
    }

    void updateDialogDownloadingAndFailed()
    {
        FakeBackend backend;
        FakeTrust trust;
        FakeProcessControl process;
        // The fake backend serves plain HTTP on loopback, which the update service accepts only
        // with this switch on.
        UpdateService::instance().setAllowLoopbackHttpForTests(true);
        // /slow.msi sends 420 bytes but claims 1000. Progress therefore reaches 420 / 1000 = 0.42,
        // shown as "Downloading 42%", and then stops. The 1500 ms stall timeout turns that stop
        // into an error.
        Timings::current().installerStallTimeoutMs = 1500;
        backend.on("GET", "/slow.msi",
                   FakeResponse::text(200, QByteArray(420, 'x'), "application/octet-stream").withHeader("Content-Length", "1000"));
        // /broken.msi answers with status 500, so that download fails at once.
        backend.on("GET", "/broken.msi", FakeResponse::text(500, "boom"));

        auto downloading = std::make_shared<UpdateDialogModel>(
            false, AdminAppVersionInfo("1.0.0", "1.4.2", backend.baseUrl() + "/slow.msi", {}, {}, {}, false));
        auto* d = new UpdateDialog(downloading, 1280);
        renderDialog(d, "update_ready");
        d->downloadButton()->click();
        QVERIFY(spinUntil([&] { return downloading->progress() > 0.4; }));
        QCOMPARE(downloading->progressText(), QString("Downloading 42%"));
        QVERIFY(waitStill(nav()));
        save(nav(), "update_downloading");
        // Waits up to 20 s for the stall to produce an error text.
        QVERIFY(spinUntil([&] { return downloading->errorText().has_value(); }, 20000)); // stalled
        save(nav(), "update_stalled");
        closeDialogs();

        auto failed = std::make_shared<UpdateDialogModel>(
            false, AdminAppVersionInfo("1.0.0", "1.4.2", backend.baseUrl() + "/broken.msi", {}, {}, {}, false));
        auto* f = new UpdateDialog(failed, 1280);
        renderDialog(f, "update_failed_before");
        f->downloadButton()->click();
        QVERIFY(spinUntil([&] { return failed->errorText().has_value(); }));
        QVERIFY(waitStill(nav()));
        save(nav(), "update_failed");
        // After the failure the download button is enabled again, so the user can retry.
        QVERIFY(f->downloadButton()->isEnabled());
        closeDialogs();
        // Neither download started an installer process.
        QVERIFY(process.started.isEmpty());
    }

    // A forced update whose website did not open: the dialog stays with the
    // address to open by hand.
    void updateDialogWebsiteNotOpened_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("1280x720") << 1280 << 720;
        QTest::newRow("700x600") << 700 << 600;
    }
    void updateDialogWebsiteNotOpened()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        FakeUrlLauncher links;
        // The URL launcher refuses every link, so opening the update website fails.
        links.defaultAnswer = FakeUrlLauncher::Answer::refuse;
        FakeProcessControl process;
        nav()->resize(width, height);
        waitResized(nav());
        auto model = std::make_shared<UpdateDialogModel>(
            true, AdminAppVersionInfo("2.0.0", "2.0.0", {}, "https://ovenlark.example/admin/update", {}, {}, false));
        auto* d = new UpdateDialog(model, width);
        renderDialog(d, QStringLiteral("update_website_not_opened_before_%1").arg(width));
        click(d->downloadButton());
        QVERIFY(spinUntil([&] { return model->errorText().has_value(); }));
        // The frame sizes the dialog again for the message (after the event
        // that asks for it).
        QVERIFY(spinUntil([&] { return d->height() >= d->preferredHeightForWidth(d->width()); }));
        QVERIFY(waitStill(nav()));
        save(nav(), QStringLiteral("update_website_not_opened_%1").arg(width));
        QVERIFY(d->downloadButton()->isEnabled());
        closeDialogs();
        // No exit of the application was requested; the dialog stays open with the address.
        QVERIFY(process.exits.isEmpty());
    }
};
OVENLARK_TEST(TestRenders)
#include "tst_renders.moc"
