// The console's own start-up (error hooks, start-up log line, theme, root
// window, sign-in gate) until the sign-in screen's first painted frame; prints
// the time since process start and quits. With OVENLARK_BENCH_LIBRARIES set,
// it also lists the shared objects loaded by then, one "library=" line each.
#include "process_clock.h"

#include "app/main.h"
#include "screens/shell/admin_login_screen.h"
#include "helpers/app_logger.h"

#include <QTimer>

#include <cstdio>

#include <link.h>

namespace {
void printLoadedLibraries()
{
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            if (info->dlpi_name && *info->dlpi_name)
                std::printf("library=%s\n", info->dlpi_name);
            return 0;
        },
        nullptr);
}

class FirstPaint : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!m_done && event->type() == QEvent::Paint && qobject_cast<AdminLoginScreen*>(watched)) {
            m_done = true;
            std::printf("first_frame_ms=%.1f\npeak_kb=%ld\n", msSinceProcessStart(), peakResidentKb());
            if (qEnvironmentVariableIsSet("OVENLARK_BENCH_LIBRARIES"))
                printLoadedLibraries();
            std::fflush(stdout);
            QTimer::singleShot(0, qApp, &QApplication::quit);
        }
        return false;
    }

private:
    bool m_done = false;
};
} // namespace

int main(int argc, char** argv)
{
    installErrorHooks();
    OvenlarkApplication app(argc, argv);
    FirstPaint probe;
    app.installEventFilter(&probe);
    AppLogger::i(startupLogLine());
    OvenlarkAdminApp window;
    window.resize(1280, 720);
    window.show();
    return app.exec();
}
