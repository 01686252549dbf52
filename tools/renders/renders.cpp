// Renders the update dialog (offered, forced, not configured) and the offline
// dialog (desktop and narrow) over a dashboard page to PNG files, for review.
// Run by hand: renders [output folder] (default: renders/ beside this program).
// It writes pictures only; the tests check what these dialogs do.

#include "support/dashboard_stage.h"
#include "support/run_task.h"
#include "support/temp_home.h"

#include "helpers/clock.h"
#include "theme/app_theme.h"
#include "widgets/keyboard_habits.h"
#include "widgets/offline_dialog.h"
#include "widgets/update_dialog.h"

#include <QApplication>
#include <QDialog>
#include <QDir>

#include <cstdio>

using testsupport::spin;

namespace {

// The dashboard stage, with the folder the pictures go to.
class Stage {
public:
    explicit Stage(QString folder)
        : m_folder(std::move(folder))
    {
    }

    AppNavigator* nav() const { return m_stage.nav(); }

    // Shows `dialog` over the page and renders the window once the barrier has faded in.
    void renderDialog(QDialog* dialog, const QString& name)
    {
        m_stage.showDialog(dialog);
        save(name);
        m_stage.closeDialogs();
    }

    void save(const QString& name)
    {
        const QString path = QDir(m_folder).filePath(name + QStringLiteral(".png"));
        if (nav()->grab().toImage().save(path)) {
            std::printf("%s\n", qPrintable(path));
        } else {
            std::fprintf(stderr, "could not write %s\n", qPrintable(path));
            ++failures;
        }
    }

    int failures = 0;

private:
    QString m_folder;
    testsupport::DashboardStage m_stage;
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
    stage.nav()->resize(600, 800);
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
