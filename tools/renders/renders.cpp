// Renders the update dialog (offered, forced, not configured) and the offline
// dialog (desktop and narrow) over a dashboard page to PNG files, for review.
// Run by hand: renders [output folder] (default: renders/ beside this program).
// It writes pictures only; the tests check what these dialogs do.

#include "support/run_task.h"
#include "support/temp_home.h"

#include "helpers/async.h"
#include "helpers/clock.h"
#include "services/admin_session.h"
#include "services/update_service.h"
#include "theme/app_theme.h"
#include "widgets/adaptive_admin_scaffold.h"
#include "widgets/app_drawer.h"
#include "widgets/app_navigator.h"
#include "widgets/keyboard_habits.h"
#include "widgets/offline_dialog.h"
#include "widgets/update_dialog.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>

#include <cstdio>
#include <memory>

using testsupport::spin;

namespace {

QWidget* dashboardBody()
{
    auto* body = new QLabel(QStringLiteral("Dashboard"));
    body->setAlignment(Qt::AlignCenter);
    body->setFont(appFont(20, 800));
    return body;
}

// A shown navigator holding a dashboard page with its drawer, in a fresh home.
class Stage {
public:
    explicit Stage(QString folder)
        : m_folder(std::move(folder))
    {
        AdminSession::resetForTests();
        UpdateService::resetForTests();
        nav = std::make_unique<AppNavigator>();
        nav->resize(1280, 800);
        AppNavigator::setRoot(nav.get());
        nav->show();
        auto* page = new AdaptiveAdminScaffold(dashboardBody());
        page->setDrawerBuilder(AppDrawer::builderFor(DrawerDest::dashboard, {DrawerDest::dashboard, DrawerDest::liveOrders}));
        nav->push(page);
        nav->finishTransition();
    }
    ~Stage()
    {
        closeDialogs();
        AppNavigator::setRoot(nullptr);
        nav.reset();
        AdminSession::resetForTests();
        UpdateService::resetForTests();
    }

    // Shows `dialog` over the page and renders the window once the barrier has faded in.
    void renderDialog(QDialog* dialog, const QString& name)
    {
        SharedTask<int> shown(nav->showDialog(dialog, false));
        spin(350); // the barrier's fade
        save(name);
        closeDialogs();
    }

    void save(const QString& name)
    {
        const QString path = QDir(m_folder).filePath(name + QStringLiteral(".png"));
        if (nav->grab().toImage().save(path)) {
            std::printf("%s\n", qPrintable(path));
        } else {
            std::fprintf(stderr, "could not write %s\n", qPrintable(path));
            ++failures;
        }
    }

    void closeDialogs()
    {
        while (QDialog* d = nav->topDialog()) {
            d->done(QDialog::Rejected);
            spin(10);
        }
        spin(20);
    }

    std::unique_ptr<AppNavigator> nav;
    int failures = 0;

private:
    QString m_folder;
};

void renderUpdateDialogs(Stage& stage)
{
    // Offered, with notes long enough to be cut after five lines.
    const QString notes = QStringLiteral(
        "Faster live orders board with fewer refreshes.\nPrinter settings remember the last paper size.\n"
        "Fixes a crash when a branch had no opening hours.\nNew sound for large orders.\n"
        "Clearer error messages when the network drops.\nSmall layout fixes on narrow windows.\nMore.");
    auto offered = std::make_shared<UpdateDialogModel>(
        false, AdminAppVersionInfo("1.0.0", "1.4.2", "https://updates.example/admin.msi", {}, notes, {}, false));
    stage.renderDialog(new UpdateDialog(offered, 1280), QStringLiteral("update_offered"));

    auto forced = std::make_shared<UpdateDialogModel>(
        true, AdminAppVersionInfo("2.0.0", "2.0.0", "https://updates.example/admin.msi", {}, "Security update.", {}, false));
    stage.renderDialog(new UpdateDialog(forced, 1280), QStringLiteral("update_forced"));

    auto missing = std::make_shared<UpdateDialogModel>(false, AdminAppVersionInfo({}, "1.4.2", {}, {}, {}, {}, false));
    stage.renderDialog(new UpdateDialog(missing, 700), QStringLiteral("update_not_configured"));
}

void renderOfflineDialogs(Stage& stage)
{
    stage.renderDialog(new OfflineDialog(1280), QStringLiteral("offline_desktop"));
    stage.nav->resize(600, 800);
    spin(20);
    stage.renderDialog(new OfflineDialog(600), QStringLiteral("offline_narrow"));
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    keyboard_habits::install();
    applyAppTheme(buildAppTheme());

    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                    : QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("renders"));
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "could not make %s\n", qPrintable(folder));
        return 1;
    }

    // Preferences, keys and logs stay out of the real home.
    testsupport::TempHome home;
    int failures = 0;
    {
        Stage stage(folder);
        renderUpdateDialogs(stage);
        failures += stage.failures;
    }
    {
        Stage stage(folder);
        renderOfflineDialogs(stage);
        failures += stage.failures;
    }
    return failures == 0 ? 0 : 1;
}
