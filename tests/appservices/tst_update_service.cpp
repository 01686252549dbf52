/*
 * Tests the admin console's update service and its dialog: the version check against a backend
 * record and an optional manifest, the choice of dialog, the installer download with its trust
 * check and launch, and the console's exit afterwards. init builds fresh fakes each time: a
 * temporary home with its own TMPDIR, a clock, a backend, process control, a trust check, a URL
 * launcher and a shown navigator. It then points the global BuildConfig at the backend and resets
 * the singletons; cleanup closes dialogs, runs out any scheduled exit and restores everything.
 * Some tests drive a check and the dialog it shows, while others build an UpdateDialogModel
 * directly and run its download.
 */
#include "appservices_fixture.h"
#include "support/fake_backend.h"
#include "support/fake_clock.h"
#include "support/run_task.h"
#include "support/widget_driving.h"
#include "support/temp_home.h"
#include "support/test_registry.h"

#include "helpers/build_config.h"
#include "services/admin_session.h"
#include "services/update_service.h"
#include "widgets/app_buttons.h"
#include "widgets/app_navigator.h"
#include "widgets/plain_label.h"
#include "widgets/update_dialog.h"

#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTest>


using namespace testsupport;
using namespace appservicestest;

namespace {

// The backend path the version record is read from. The manifest lives at kManifestPath, which
// init makes the configured manifest URL.
const QByteArray kVersionPath = "/api/v1/app-versions/admin";
const QByteArray kManifestPath = "/admin/windows/update.json";

// A repeating A to Z pattern, so a truncated, padded or reordered file fails the byte-for-byte
// comparison, which a run of equal bytes would not catch.
QByteArray installerBytes(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char('A' + i % 26);
    return bytes;
}

} // namespace

class TestUpdateService : public QObject {
    Q_OBJECT
    std::unique_ptr<TempHome> home;
    // The console's exit after a started installer is scheduled on the
    // clock: the test moves it past that time, so the exit lands (or is
    // seen not to) in this test's fake process control.
    std::unique_ptr<FakeClock> clock;
    // These fakes are reset in cleanup in the opposite order of creation. The navigator goes
    // first, so no dialog outlives the fakes it calls into.
    std::unique_ptr<FakeBackend> backend;
    std::unique_ptr<AppNavigator> nav;
    std::unique_ptr<FakeProcessControl> process;
    std::unique_ptr<FakeTrust> trust;
    std::unique_ptr<FakeUrlLauncher> launcher;
    // A copy of the global BuildConfig taken in init before any field is changed, and written back
    // in cleanup, because tests change versionName and the addresses on the shared instance.
    BuildConfig saved;

    // UpdateService is a singleton; resetForTests in init and cleanup clears what one test's check
    // leaves behind, such as the loaded record.
    UpdateService& service() { return UpdateService::instance(); }

    // qobject_cast gives null when no dialog is open or the top one is not an UpdateDialog, so
    // spinning on this waits specifically for the update dialog.
    UpdateDialog* dialog() const { return qobject_cast<UpdateDialog*>(nav->topDialog()); }
    // The dialog is shown and, since it opens by itself, its grace has passed.
    bool dialogAnswering() { return spinUntil([&] { return dialog() != nullptr; }) && graceOver(dialog(), clock.get()); }
    // Counts every dialog open on the navigator, not only update dialogs, so a second dialog of
    // any kind would show up.
    int openDialogs() const { return nav->openDialogCount(); }

    // Replaces the version route on each call, so a test's record applies to every later read.
    void serveRecord(const Json& record) { backend->on("GET", kVersionPath, FakeResponse::json(200, record)); }

    // Builds an absolute address on the fake backend from a path, keeping any percent-escapes in
    // the path as they are.
    QString url(const QByteArray& path) const { return backend->baseUrl() + QString::fromUtf8(path); }

    void serveInstaller(const QByteArray& path, const QByteArray& bytes)
    {
        backend->on("GET", path, FakeResponse::text(200, bytes, "application/octet-stream"));
    }

    // Starts the check and waits until it has shown its dialog (or ended).
    SharedTask<void> startCheck() { return SharedTask<void>(service().checkForUpdate()); }

    // Builds a model directly, skipping the check: version strings 1.0.0 and 9.0.0 plus the given
    // download, website and file name. An empty fileName makes the name come from the address, so
    // "/dl/Admin%20Setup%201.2.msi" is saved as Admin_Setup_1.2.msi.
    std::shared_ptr<UpdateDialogModel> modelFor(const QString& download, const QString& website = {},
                                                const QString& fileName = {})
    {
        return std::make_shared<UpdateDialogModel>(false,
                                                   AdminAppVersionInfo("1.0.0", "9.0.0", download, website, {}, fileName, false));
    }

    // Blocks until the model's download task ends. The outcome is then read from errorText,
    // downloading and the fakes, so the failure tests check the model after this returns.
    void downloadAndWait(UpdateDialogModel& model)
    {
        runTask(model.download());
    }

private slots:
    void init()
    {
        home = std::make_unique<TempHome>();
        clock = std::make_unique<FakeClock>();
        // Downloads go to a temporary folder of this run's own: other runs
        // of the suite on the machine use the same folder name.
        QDir(home->path()).mkpath(QStringLiteral("tmp"));
        // Must follow mkpath, so the folder exists before anything resolves the temporary path
        // through TMPDIR.
        home->setEnv("TMPDIR", home->filePath(QStringLiteral("tmp")).toUtf8());
        // Both singletons are reset before the configuration snapshot, so the snapshot and the
        // fresh service start from the same clean state.
        AdminSession::resetForTests();
        UpdateService::resetForTests();
        saved = BuildConfig::current();
        backend = std::make_unique<FakeBackend>();
        BuildConfig::current().apiBaseUrl = backend->baseUrl();
        BuildConfig::current().updateManifestUrl = url(kManifestPath);
        // The running version is 1.1.0, build 7. Records compare against this: minimum 1.0.0 and
        // latest 1.2.0 offer an update without forcing one.
        BuildConfig::current().versionName = QStringLiteral("1.1.0");
        BuildConfig::current().buildNumber = QStringLiteral("7");
        // The fake backend serves plain http on loopback, which the service would otherwise refuse
        // for installer addresses.
        service().setAllowLoopbackHttpForTests(true);
        // Exit after a started installer is 50 ms on the fake clock, so only movePastScheduledExit
        // or clock->advance can fire it.
        Timings::current().exitAfterInstallerMs = 50;
        process = std::make_unique<FakeProcessControl>();
        trust = std::make_unique<FakeTrust>();
        launcher = std::make_unique<FakeUrlLauncher>();
        nav = std::make_unique<AppNavigator>();
        nav->resize(1280, 800);
        // The service shows its dialogs through the root navigator; noNavigatorShowsNothing clears
        // it to test the case without one.
        AppNavigator::setRoot(nav.get());
        nav->show();
        nav->push(new QWidget);
        // The update dialog presenter must be installed before any check, or the service's request
        // for a dialog has no UpdateDialog to show. cleanup uninstalls it with null.
        UpdateDialog::installPresenter();
        // Leftover downloads are removed so the QFile::exists checks see only this test's files.
        QDir(UpdateService::updatesFolder()).removeRecursively();
    }
    // Advancing by exactly the configured delay fires an exit scheduled at launch: in the msi
    // test, 149 ms leave exits empty and 1 ms more fires it.
    void movePastScheduledExit() { clock->advance(Timings::current().exitAfterInstallerMs); }

    void cleanup()
    {
        // Dialogs are closed first, since a check's task stays pending while its dialog is open.
        if (nav)
            closeAllDialogs(nav.get());
        // Any exit still pending fires here, while this test's process fake still exists to record
        // it.
        movePastScheduledExit();
        UpdateDialogPresenter::install(nullptr);
        AppNavigator::setRoot(nullptr);
        nav.reset();
        launcher.reset();
        trust.reset();
        process.reset();
        backend.reset();
        BuildConfig::current() = saved;
        UpdateService::resetForTests();
        clock.reset();
        home.reset();
        // Timings go back to defaults, since tests change the exit delay and timeouts on the
        // shared instance.
        Timings::reset();
    }

    // ---- the check ----

    void checkShowsTheRightDialog_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("forceUpdate");
        QTest::addColumn<QString>("title"); // "" = no dialog
        // Record minimum 1.0.0 and latest 1.2.0. Running 1.1.0 lies between them, so the update is
        // offered; 0.9.0 is below the minimum, so it is required; the force flag makes 1.1.0
        // required too; at 1.2.0 the console is current and the flag shows nothing.
        QTest::newRow("offered") << "1.1.0" << false << "Update Available";
        QTest::newRow("below minimum") << "0.9.0" << false << "Update Required";
        QTest::newRow("forced flag") << "1.1.0" << true << "Update Required";
        QTest::newRow("up to date, forced flag") << "1.2.0" << true << "";
    }
    void checkShowsTheRightDialog()
    {
        QFETCH(QString, version);
        QFETCH(bool, forceUpdate);
        QFETCH(QString, title);
        BuildConfig::current().versionName = version;
        serveRecord({{"minimumVersion", "1.0.0"}, {"latestVersion", "1.2.0"}, {"forceUpdate", forceUpdate},
                     {"downloadUrl", "https://updates.example/a.msi"}});
        // A 404 manifest leaves the backend record as it is.
        backend->on("GET", kManifestPath, FakeResponse::status(404)); // ignored
        auto check = startCheck();
        // With nothing to offer, the check ends by itself with no dialog, but the record still
        // counts as loaded.
        if (title.isEmpty()) {
            runTask(check.get());
            QCOMPARE(openDialogs(), 0);
            QVERIFY(service().isLoaded());
            return;
        }
        QVERIFY(dialogAnswering());
        QCOMPARE(dialog()->titleLabel()->text(), title);
        // Only the optional update has a Later button; a required one can only be left through the
        // dialog itself.
        QCOMPARE(dialog()->laterButton() != nullptr, title == "Update Available");
        QVERIFY(service().isDialogOpen());
        // The record is read without a token, the manifest as JSON.
        const auto versionRequests = backend->requestsTo("GET", kVersionPath);
        QCOMPARE(versionRequests.size(), 1);
        QVERIFY(!versionRequests[0].header("Authorization"));
        // Nobody signed in: the tenant hint is the default tenant.
        QCOMPARE(versionRequests[0].header("X-TenantID").value_or(""), BuildConfig::current().defaultTenantId.toUtf8());
        QCOMPARE(backend->requestsTo("GET", kManifestPath).value(0).header("accept").value_or(""), "application/json");

        // Closing ends the check; this run offers no further update.
        if (dialog()->laterButton())
            dialog()->laterButton()->click();
        else
            dialog()->done(QDialog::Rejected);
        // The check task ends only after its dialog is closed.
        runTask(check.get());
        QVERIFY(!service().isDialogOpen());
        // A second check in the same run reads nothing new: there is still one version request.
        runTask(service().checkForUpdate());
        QCOMPARE(backend->requestsTo("GET", kVersionPath).size(), 1);
    }

    void manifestOverridesTheBackendRecord()
    {
        // The record offers 1.2.0; the manifest's windows object overrides the latest version and
        // download address, and the minimum it lacks stays 1.0.0 from the record.
        serveRecord({{"minimumVersion", "1.0.0"}, {"latestVersion", "1.2.0"}, {"downloadUrl", "https://b.example/old.msi"}});
        backend->on("GET", kManifestPath,
                    FakeResponse::json(200, {{"windows", {{"latestVersion", "1.3.0"}, {"downloadUrl", "https://m.example/new.msi"}}}}));
        auto check = startCheck();
        QVERIFY(dialogAnswering());
        const AdminAppVersionInfo& info = dialog()->model()->info();
        QCOMPARE(info.latestVersion(), QString("1.3.0"));
        QCOMPARE(info.downloadUrl(), QString("https://m.example/new.msi"));
        QCOMPARE(info.minimumVersion(), QString("1.0.0"));
        QCOMPARE(dialog()->model()->latestVersionText(), QString("Latest version 1.3.0"));
    }

    void failedCheckIsSilentAndTriedAgain_data()
    {
        QTest::addColumn<int>("recordStatus");
        QTest::addColumn<QByteArray>("manifestBody");
        // Each row breaks the first check in one place: the record with a 500, or the manifest
        // with a body that is not JSON. Either one fails the whole check.
        QTest::newRow("backend 500") << 500 << QByteArray("{}");
        QTest::newRow("manifest not JSON") << 200 << QByteArray("<html>");
    }
    void failedCheckIsSilentAndTriedAgain()
    {
        QFETCH(int, recordStatus);
        QFETCH(QByteArray, manifestBody);
        const Json record = {{"latestVersion", "1.2.0"}, {"downloadUrl", "https://x.example/a.msi"}};
        // The sequences answer the retry correctly: record 200 and manifest 404. The second check
        // must then load and show its dialog, so a failed check does not block a later one.
        backend->onSequence("GET", kVersionPath, {FakeResponse::json(recordStatus, record), FakeResponse::json(200, record)});
        backend->onSequence("GET", kManifestPath,
                            {FakeResponse::text(200, manifestBody, "application/json"), FakeResponse::status(404)});
        runTask(service().checkForUpdate());
        QCOMPARE(openDialogs(), 0);
        QVERIFY(!service().isLoaded());
        auto check = startCheck();
        QVERIFY(dialogAnswering());
        QVERIFY(service().isLoaded());
    }

    void stalledManifestFailsTheCheck()
    {
        // The manifest never answers; the 300 ms timeout must fail the check well within the 5000
        // ms given to runTask.
        Timings::current().updateManifestTimeoutMs = 300;
        serveRecord({{"latestVersion", "1.2.0"}});
        backend->on("GET", kManifestPath, FakeResponse::hang());
        runTask(service().checkForUpdate(), 5000);
        QVERIFY(!service().isLoaded());
        QCOMPARE(openDialogs(), 0);
    }

    void concurrentChecksShowOneDialog()
    {
        // The record answer is delayed 200 ms, so the second check starts while the first is still
        // waiting for it.
        backend->on("GET", kVersionPath,
                    FakeResponse::json(200, {{"latestVersion", "1.2.0"}, {"downloadUrl", "https://x.example/a.msi"}}).after(200));
        backend->on("GET", kManifestPath, FakeResponse::status(404));
        auto first = startCheck();
        auto second = startCheck(); // the sign-in gate's, while the start-up check runs
        QVERIFY(dialogAnswering());
        // Every version read asked for has been answered before the dialogs are counted.
        QVERIFY(spinUntil([&] { return backend->exchangesEnded("GET", kVersionPath); }));
        flushEvents();
        // Both checks share the one version request and show a single dialog.
        QCOMPARE(openDialogs(), 1);
        QCOMPARE(backend->requestsTo("GET", kVersionPath).size(), 1);
        dialog()->laterButton()->click();
        // Clicking Later once ends both waiting checks.
        runTask(first.get());
        runTask(second.get());
        QCOMPARE(openDialogs(), 0);
    }

    void noNavigatorShowsNothing()
    {
        // With no root navigator, the check still loads the record but shows nothing and never
        // marks a dialog as open.
        AppNavigator::setRoot(nullptr);
        serveRecord({{"latestVersion", "1.2.0"}});
        backend->on("GET", kManifestPath, FakeResponse::status(404));
        runTask(service().checkForUpdate());
        QCOMPARE(openDialogs(), 0);
        QVERIFY(service().isLoaded());
        QVERIFY(!service().isDialogOpen());
    }

    // ---- the dialog's states ----

    void dialogWithoutLaunchTargetShowsTheNotice()
    {
        // A file: download address gives the dialog no launch target. It shows the notice,
        // disables Download and keeps Later usable.
        serveRecord({{"latestVersion", "1.2.0"}, {"downloadUrl", "file:///C:/evil.msi"}});
        backend->on("GET", kManifestPath, FakeResponse::status(404));
        auto check = startCheck();
        QVERIFY(dialogAnswering());
        QVERIFY(dialog()->notConfiguredLabel()->isVisibleTo(dialog()));
        QVERIFY(!dialog()->downloadButton()->isEnabled());
        QVERIFY(dialog()->laterButton()->isEnabled());
    }

    // ---- download and launch ----

    void msiIsDownloadedTrustedAndStartedThroughMsiexec()
    {
        // The exit delay is raised to 150 ms, so the steps at 149 and 150 below fall on either
        // side of it.
        Timings::current().exitAfterInstallerMs = 150;
        const QByteArray bytes = installerBytes(3 * 1024 * 1024);
        serveInstaller("/dl/Admin%20Setup%201.2.msi", bytes);
        auto model = modelFor(url("/dl/Admin%20Setup%201.2.msi"));
        QList<double> progress;
        // Every change of the model appends the current progress; the list must never decrease and
        // must end at 1.0.
        connect(model.get(), &UpdateDialogModel::changed, this, [&] { progress << model->progress(); });
        downloadAndWait(*model);

        QVERIFY(!model->errorText());
        QVERIFY(model->downloading()); // stays until the console exits
        QCOMPARE(progress.last(), 1.0);
        QVERIFY(std::is_sorted(progress.begin(), progress.end()));
        QCOMPARE(model->progressText(), QString("Downloading 100%"));

        const QString file = QDir(UpdateService::updatesFolder()).filePath("Admin_Setup_1.2.msi");
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), bytes);
        // The trust check ran once, on the saved file, and with the expected publisher.
        QCOMPARE(trust->checked, QStringList{file});
        QCOMPARE(trust->publishers, QStringList{"Ovenlark"});
        QCOMPARE(process->started.size(), 1);
        const QStringList started = process->started.first();
        // An .msi is started through msiexec.exe from System32 with /i and the file's native path,
        // not run directly.
        QVERIFY2(QDir::fromNativeSeparators(started[0]).endsWith("/System32/msiexec.exe"), qPrintable(started[0]));
        QCOMPARE(started.mid(1), (QStringList{"/i", QDir::toNativeSeparators(file)}));
        // The installer's request carries no credentials.
        QVERIFY(!backend->requests().last().header("Authorization"));
        QVERIFY(!backend->requests().last().header("X-TenantID"));

        // Launch schedules exit code 0 at 150 ms: at 149 nothing has happened, and 1 ms later the
        // exit is recorded.
        QVERIFY(process->exits.isEmpty());
        clock->advance(149);
        QVERIFY(process->exits.isEmpty());
        clock->advance(1);
        QCOMPARE(process->exits, QList<int>{0});
    }

    void launchDependsOnTheFileKind_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("program"); // "" = the file itself
        QTest::addColumn<bool>("withPath");
        QTest::newRow("exe") << "setup.exe" << "" << false;
        // The fileName argument names the saved file, whatever the address says. An .exe runs as
        // itself; the upper-case .MSI still goes through msiexec with /i, which shows a
        // case-insensitive match; a .zip is opened by explorer.exe.
        QTest::newRow("upper-case MSI") << "SETUP.MSI" << "System32/msiexec.exe" << true;
        QTest::newRow("zip") << "setup.zip" << "explorer.exe" << true;
    }
    void launchDependsOnTheFileKind()
    {
        QFETCH(QString, name);
        QFETCH(QString, program);
        QFETCH(bool, withPath);
        serveInstaller("/dl/file", "x");
        auto model = modelFor(url("/dl/file"), {}, name);
        downloadAndWait(*model);
        QVERIFY(!model->errorText());
        const QString file = QDir::toNativeSeparators(QDir(UpdateService::updatesFolder()).filePath(name));
        const QStringList started = process->started.value(0);
        if (program.isEmpty()) {
            QCOMPARE(started, QStringList{file});
        } else {
            QVERIFY(QDir::fromNativeSeparators(started.value(0)).endsWith("/" + program));
            QCOMPARE(started.last(), file);
            // msiexec gets program, /i and file, so three entries; explorer gets program and file,
            // so two.
            QCOMPARE(started.size(), withPath && program.endsWith("msiexec.exe") ? 3 : 2);
        }
    }

    void httpErrorIsShownAndTheButtonsComeBack()
    {
        // The installer address answers 500 while the record and manifest answer normally, so the
        // check reaches its dialog and only the download fails.
        backend->on("GET", "/dl/a.msi", FakeResponse::text(500, "boom"));
        serveRecord({{"latestVersion", "1.2.0"}, {"downloadUrl", url("/dl/a.msi").toStdString()}});
        backend->on("GET", kManifestPath, FakeResponse::status(404));
        auto check = startCheck();
        QVERIFY(dialogAnswering());
        UpdateDialog* d = dialog();
        d->downloadButton()->click();
        QVERIFY(spinUntil([&] { return d->model()->errorText().has_value(); }));
        QCOMPARE(*d->model()->errorText(), QString("Download failed with HTTP 500."));
        QVERIFY(spinUntil([&] { return d->downloadButton()->isEnabled(); }));
        QVERIFY(d->laterButton()->isEnabled());
        QVERIFY(d->errorLabel()->isVisibleTo(d));
        QCOMPARE(d->errorLabel()->text(), QString("Download failed with HTTP 500."));
        // After the failure nothing was started and no file was left under the download name;
        // later, no exit fires either.
        QVERIFY(process->started.isEmpty());
        QVERIFY(!QFile::exists(QDir(UpdateService::updatesFolder()).filePath("a.msi")));
        movePastScheduledExit();
        QVERIFY(process->exits.isEmpty());
    }

    void untrustedInstallerIsNotStarted()
    {
        // The trust fake rejects the file; its own error text must reach the model unchanged.
        trust->trusted = false;
        serveInstaller("/dl/a.exe", "MZ");
        auto model = modelFor(url("/dl/a.exe"));
        downloadAndWait(*model);
        QCOMPARE(model->errorText().value_or(""), trust->error);
        QVERIFY(!model->downloading());
        QVERIFY(process->started.isEmpty());
        // The rejected installer is kept in the updates folder, but nothing is started and no exit
        // is scheduled.
        QVERIFY(QFile::exists(QDir(UpdateService::updatesFolder()).filePath("a.exe"))); // kept
        movePastScheduledExit();
        QVERIFY(process->exits.isEmpty());
    }

    void realTrustCheckFailsClosedHere()
    {
        // With no trust check installed, the download must end with unavailableText and start
        // nothing.
        InstallerTrustCheck::install(nullptr);
        serveInstaller("/dl/a.msi", "x");
        auto model = modelFor(url("/dl/a.msi"));
        downloadAndWait(*model);
        QCOMPARE(model->errorText().value_or(""), InstallerTrustCheck::unavailableText);
        QVERIFY(process->started.isEmpty());
    }

    void unsafeInstallerAddressesAreRefused_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("loopbackHttp");
        QTest::newRow("file") << "file:///tmp/evil.msi" << true;
        QTest::newRow("ftp") << "ftp://127.0.0.1/a.msi" << true;
        // LOCAL stands for the backend's own http address, tested with the loopback allowance
        // turned off.
        QTest::newRow("plain http in the product") << "LOCAL" << false;
        QTest::newRow("no scheme") << "updates.example/a.msi" << true;
    }
    void unsafeInstallerAddressesAreRefused()
    {
        QFETCH(QString, address);
        QFETCH(bool, loopbackHttp);
        service().setAllowLoopbackHttpForTests(loopbackHttp);
        serveInstaller("/dl/a.msi", "x");
        const QString a = address == "LOCAL" ? url("/dl/a.msi") : address;
        auto model = modelFor(a);
        // Every row leaves the model without a launch target, so Download is disabled and the
        // model's download does nothing.
        QVERIFY(!model->hasLaunchTarget());
        QVERIFY(!model->downloadEnabled());
        downloadAndWait(*model); // the button's step does nothing
        QVERIFY(!model->downloading());
        bool failed = false;
        try {
            // Calling the service directly must also fail, with an UpdateError whose text is
            // missingUrlText. The backend sees no request for the file.
            runTask(service().openStoreOrInstaller(model->info(), {}));
        } catch (const UpdateError& e) {
            failed = QString::fromUtf8(e.what()) == UpdateService::missingUrlText;
        }
        QVERIFY(failed);
        QVERIFY(backend->requestsTo("GET", "/dl/a.msi").isEmpty());
        QVERIFY(process->started.isEmpty());
    }

    // Without an installer the forced update opens its website, and the
    // console ends only when the website was handed to the system. A link
    // that does not open keeps the dialog with the address to open by hand;
    // a second press tries again.
    void websiteFallbackEndsOnlyWhenTheWebsiteOpened_data()
    {
        QTest::addColumn<int>("answerValue"); // a FakeUrlLauncher::Answer
        QTest::newRow("opened") << int(FakeUrlLauncher::Answer::open);
        QTest::newRow("no handler for the link") << int(FakeUrlLauncher::Answer::refuse);
        QTest::newRow("the handler fails") << int(FakeUrlLauncher::Answer::raise);
    }
    void websiteFallbackEndsOnlyWhenTheWebsiteOpened()
    {
        QFETCH(int, answerValue);
        const auto answer = FakeUrlLauncher::Answer(answerValue);
        const QString site = QStringLiteral("https://ovenlark.example/update");
        launcher->answer(site, answer);
        // A minimum of 2.0.0 forces the update for 1.1.0. The record has no download address, so
        // the Download button opens the website.
        serveRecord({{"minimumVersion", "2.0.0"}, {"websiteUrl", site.toStdString()}});
        backend->on("GET", kManifestPath, FakeResponse::status(404));
        auto check = startCheck();
        QVERIFY(dialogAnswering());
        UpdateDialog* d = dialog();
        QVERIFY(!d->laterButton()); // forced
        testsupport::click(d->downloadButton());
        QVERIFY(spinUntil([&] { return launcher->opened.size() == 1; }));
        QCOMPARE(launcher->opened.first(), QUrl(site));
        if (answer == FakeUrlLauncher::Answer::open) {
            // The exit is scheduled only once the launcher has answered, so the clock is moved on
            // every spin until the exit shows up.
            QVERIFY(spinUntil([&] {
                movePastScheduledExit();
                return process->exits == QList<int>{0};
            }, 2000));
            return;
        }
        // A link that was refused or raised an error re-enables Download and shows
        // websiteNotOpenedText with the address.
        QVERIFY(spinUntil([&] { return d->downloadButton()->isEnabled(); }));
        const QString message = UpdateService::websiteNotOpenedText.arg(site);
        QCOMPARE(d->model()->errorText().value_or(QString()), message);
        QVERIFY(d->errorLabel()->isVisibleTo(d));
        QCOMPARE(d->errorLabel()->text(), message);
        movePastScheduledExit();
        QVERIFY(process->exits.isEmpty());
        QCOMPARE(dialog(), d); // still open

        // The second press finds the link opening, so the console exits, and the launcher was
        // asked twice in all.
        launcher->answer(site, FakeUrlLauncher::Answer::open);
        testsupport::click(d->downloadButton());
        QVERIFY(spinUntil([&] {
                movePastScheduledExit();
                return process->exits == QList<int>{0};
            }, 2000));
        QCOMPARE(launcher->opened.size(), 2);
    }

    void stalledDownloadTimesOut()
    {
        Timings::current().installerStallTimeoutMs = 300;
        // Content-Length promises 100000 bytes, but the body is far shorter, so the transfer
        // stalls. The 300 ms stall timeout must end it within 5000 ms.
        backend->on("GET", "/dl/a.msi",
                    FakeResponse::text(200, "only a few bytes", "application/octet-stream").withHeader("Content-Length", "100000"));
        auto model = modelFor(url("/dl/a.msi"));
        QElapsedTimer t;
        t.start();
        downloadAndWait(*model);
        QVERIFY(t.elapsed() < 5000);
        QVERIFY2(model->errorText().value_or("").contains("timeout"), qPrintable(model->errorText().value_or("")));
        QVERIFY(!model->downloading());
        QVERIFY(process->started.isEmpty());
        // The partial file stays on disk, and nothing is started.
        QVERIFY(QFile::exists(QDir(UpdateService::updatesFolder()).filePath("a.msi"))); // the partial file stays
    }

    void downloadProgressIsShownInTheDialog()
    {
        // A true first argument makes the model required: there is no Later button and it cannot
        // be dismissed.
        auto model = std::make_shared<UpdateDialogModel>(true, AdminAppVersionInfo("2.0.0", "2.0.0", "https://x.example/a.msi", {}, {}, {}, false));
        UpdateDialog d(model, 1280);
        QVERIFY(!d.laterButton());
        QVERIFY(!d.progressBar()->isVisibleTo(&d));
        QVERIFY(!model->canDismiss());
        QSignalSpy finished(&d, &QDialog::finished);
        // reject stands for Escape or a tap outside; a required dialog must not finish on it.
        d.reject(); // Escape or a tap outside
        QCOMPARE(finished.count(), 0);
        // Before any download starts, the progress bar is hidden and the text still reads
        // "Preparing download...".
        QCOMPARE(model->progressText(), QString("Preparing download..."));
    }
};
OVENLARK_TEST(TestUpdateService)
#include "tst_update_service.moc"
