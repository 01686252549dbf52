#include "app/main.h"

#include "platform/desktop_notifier.h"

#include "helpers/build_config.h"
#include "platform/stack_trace.h"
#include "screens/shell/admin_auth_gate.h"
#include "screens/shell/admin_login_screen.h"
#include "screens/shell/screen_registry.h"
#include "services/admin_access.h"
#include "services/live_order_alarm_service.h"
#include "services/new_order_alarm_service.h"
#include "services/restaurant_info.h"
#include "services/menu_stock_warmup_service.h"
#include "services/update_service.h"
#include "theme/app_theme.h"
#include "widgets/app_feedback.h"
#include "widgets/app_services_ui.h"
#include "widgets/connectivity_guard.h"
#include "widgets/keyboard_habits.h"
#include "helpers/app_logger.h"
#include "helpers/async.h"

#include <QLocale>
#include <QTimer>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

void quietMessageHandler(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    // Debug printing is silenced; warnings and worse still reach stderr.
    if (type == QtDebugMsg || type == QtInfoMsg)
        return;
    fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

// After the first frame: the start-up update check.
void onFirstFrame() { spawnDetached(UpdateService::instance().checkForUpdate()); }

} // namespace

QString platformName()
{
#if defined(Q_OS_WIN)
    return QStringLiteral("windows");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("macos");
#elif defined(Q_OS_LINUX)
    return QStringLiteral("linux");
#else
    return QSysInfo::kernelType();
#endif
}

QString startupLogLine()
{
    const BuildConfig& config = BuildConfig::current();
    const auto logFile = LogFileWriter::logFilePath();
    return QStringLiteral("App startup: release=%1, platform=%2, apiBase=%3, logFile=%4")
        .arg(config.release ? QStringLiteral("true") : QStringLiteral("false"), platformName(), config.apiBaseUrl,
             logFile.value_or(QStringLiteral("unavailable")));
}

void recordFatalError(const QString& error, const QString& stackTrace)
{
    AppLogger::e(QStringLiteral("Unhandled application error"), error, stackTrace);
}

void installErrorHooks()
{
    setUnhandledErrorHandler([](std::exception_ptr error) {
        recordFatalError(describeException(error), captureStackTrace(2));
    });
    qInstallMessageHandler(quietMessageHandler);
}

OvenlarkApplication::OvenlarkApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
#if defined(__GLIBC__)
    // Large blocks (window snapshots of page transitions, decoded images,
    // answers of the backend and their parse buffers) come and go; glibc
    // raises its mmap threshold each time one is freed, so later ones are
    // carved from the heap and the freed space stays resident, fragmented.
    // A fixed threshold (glibc's starting value) keeps them mapped apart and
    // hands their pages back when they are freed.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

bool OvenlarkApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        recordFatalError(describeException(std::current_exception()), captureStackTrace(1));
        return false;
    }
}

void applyAppLocale()
{
    // The console speaks English (United States) only: dates, month names and
    // numbers never follow the machine's language.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

OvenlarkAdminApp::OvenlarkAdminApp(QWidget* parent)
    : QMainWindow(parent)
{
    applyAppLocale();
    applyAppTheme(buildAppTheme());
    m_navigator = new AppNavigator(this);
    m_navigator->setRouteFactory([](const RouteSettings& settings) { return onGenerateRoute(settings); });
    AppNavigator::setRoot(m_navigator);
    setCentralWidget(new ConnectivityGuard(m_navigator));
    RootNavigator::install(this);
    LiveOrderAlarmService::installWorker(&NewOrderAlarmService::instance());
    AppFeedback::installAsUserFeedback();
    AppServicesUi::install(m_navigator);
    // After a signed-in member's first screen: the update check and the warm-up
    // of the menu pictures (which stops once the gate page has gone).
    AdminAuthGate::setSignedInHook([](QWidget* gate, const AdminProfile&) {
        spawnDetached(UpdateService::instance().checkForUpdate());
        spawnDetached(MenuStockWarmupService::instance().warmup(QPointer<QObject>(gate)));
    });

    // The keys' habits, a press of the pointer letting the focus go among them.
    keyboard_habits::install();

    connect(&RestaurantInfo::instance(), &RestaurantInfo::nameChanged, this, [this] { updateTitle(); });
    updateTitle();

    spawnDetached(m_navigator->push(new AdminAuthGate()));
}

OvenlarkAdminApp::~OvenlarkAdminApp()
{
    if (RootNavigator::current() == this)
        RootNavigator::install(nullptr);
    // The alarm's work belongs to the window's life: no ring or notification
    // outlives it.
    LiveOrderAlarmService::installWorker(nullptr);
    spawnDetached(NewOrderAlarmService::instance().setEnabled(false));
    if (AppNavigator::root() == m_navigator)
        AppNavigator::setRoot(nullptr);
}

QString OvenlarkAdminApp::titleFor(const QString& restaurantName)
{
    if (restaurantName.trimmed().isEmpty())
        return QStringLiteral("Restaurant Admin");
    return restaurantName + QStringLiteral(" Admin");
}

void OvenlarkAdminApp::updateTitle() { setWindowTitle(titleFor(RestaurantInfo::instance().name())); }

QWidget* OvenlarkAdminApp::routeForName(const QString& name)
{
    return createScreen(screenOfRoute(name).value_or(ScreenId::dashboard));
}

QWidget* OvenlarkAdminApp::onGenerateRoute(const RouteSettings& settings)
{
    const QString& name = settings.name;
    if (!AdminAccess::canAccessRoute(name))
        return routeForName(AdminAccess::initialRoute());
    return createScreen(screenOfRoute(name).value_or(ScreenId::dashboard), settings.arguments);
}

QString OvenlarkAdminApp::screenObjectNameOfRoute(const QString& name)
{
    const std::optional<ScreenId> screen = screenOfRoute(name);
    return screen ? screenClassName(*screen) : QString();
}

int OvenlarkAdminApp::indexOfRoute(const QString& name) const
{
    if (!m_navigator)
        return -1;
    const QString objectName = screenObjectNameOfRoute(name);
    for (int i = m_navigator->depth() - 1; i >= 0; --i) {
        QWidget* page = m_navigator->pageAt(i);
        if (!page)
            continue;
        if (m_navigator->settingsOf(page).name == name)
            return i;
        if (objectName.isEmpty())
            continue;
        if (page->objectName() == objectName)
            return i;
        if (auto* gate = qobject_cast<AdminAuthGate*>(page); gate && gate->content()
            && gate->content()->objectName() == objectName)
            return i;
    }
    return -1;
}

bool OvenlarkAdminApp::bringRouteToFront(const QString& name)
{
    if (!m_navigator)
        return false;
    QPointer<OvenlarkAdminApp> self = this;
    // After the next frame, like every navigation started from outside the UI.
    QTimer::singleShot(0, this, [self, name] {
        if (self)
            self->bringRouteToFrontNow(name);
    });
    return true;
}

void OvenlarkAdminApp::bringRouteToFrontNow(const QString& name)
{
    if (!m_navigator)
        return;
    const int index = indexOfRoute(name);
    if (index == m_navigator->depth() - 1)
        return; // already in front
    if (index >= 0) {
        while (m_navigator->depth() - 1 > index && m_navigator->pop()) {
        }
        return;
    }
    spawnDetached(m_navigator->pushNamed(name));
}

bool OvenlarkAdminApp::showSignInReplacingAll()
{
    if (!m_navigator)
        return false;
    m_navigator->replaceAll(new AdminLoginScreen());
    // Whatever was open over the pages went with them: nothing (a new-order
    // dialog least of all) may stay on top of the sign-in screen.
    m_navigator->closeAllDialogs();
    return true;
}

void OvenlarkAdminApp::showSignInNotice(const QString& notice)
{
    if (auto* login = m_navigator ? qobject_cast<AdminLoginScreen*>(m_navigator->currentPage()) : nullptr)
        login->setNotice(notice);
}

int ovenlarkMain(int argc, char** argv)
{
    installErrorHooks();
    const bool noSessionBus = FreedesktopNotifier::disableSessionBusAutolaunch();
    OvenlarkApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ovenlark_admin"));
    QApplication::setOrganizationName(BuildConfig::current().companyName);
    AppLogger::i(startupLogLine());
    if (noSessionBus)
        AppLogger::i(QStringLiteral("No session bus: desktop notifications are skipped."));

    OvenlarkAdminApp window;
    window.resize(1280, 720);
    window.move(10, 10);
    window.show();
    QTimer::singleShot(0, &window, [] { onFirstFrame(); });
    return app.exec();
}
