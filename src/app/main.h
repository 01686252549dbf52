#pragma once

#include "services/root_navigator.h"
#include "widgets/app_navigator.h"

#include <QApplication>
#include <QMainWindow>
#include <QPointer>

// The application library's entry point, called by the host program. The
// command-line arguments are handed to Qt; the console itself reads none.
int ovenlarkMain(int argc, char** argv);

// Writes the entry of an error that nothing else caught: the message
// "Unhandled application error", the error and the stack trace. Nothing is shown; the application keeps running.
void recordFatalError(const QString& error, const QString& stackTrace);

// "App startup: release=…, platform=…, apiBase=…, logFile=…".
QString startupLogLine();
// The running platform's identifier ("linux", "windows", "macos").
QString platformName();

// Makes English (United States) the default locale of the process.
void applyAppLocale();

// Routes every escaped error (event handlers, detached tasks) to
// recordFatalError and silences debug printing.
void installErrorHooks();

// The application object: an exception that escapes an event handler is
// recorded and the event loop goes on.
class OvenlarkApplication : public QApplication {
public:
    OvenlarkApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// The root component: the main window with its title, theme, the root
// navigator and the table of named routes.
class OvenlarkAdminApp : public QMainWindow, public RootNavigator {
    Q_OBJECT
public:
    explicit OvenlarkAdminApp(QWidget* parent = nullptr);
    ~OvenlarkAdminApp() override;

    AppNavigator* navigator() const { return m_navigator; }

    // "<name> Admin", or "Restaurant Admin" while no name is known.
    static QString titleFor(const QString& restaurantName);

    // The page of a route name after the role check; it keeps the name and
    // arguments that were asked for.
    static QWidget* onGenerateRoute(const RouteSettings& settings);
    // The screen of one of the route names; the dashboard for any other name.
    static QWidget* routeForName(const QString& name);

    // The screen class name ("LiveOrdersScreen") that the page of a named
    // route carries as its object name; "" for a name outside the table.
    static QString screenObjectNameOfRoute(const QString& name);
    // The index in the stack of the page that shows the named route (pushed
    // under that name, or carrying its screen's object name itself or as the
    // sign-in gate's content), the topmost one; -1 when there is none.
    int indexOfRoute(const QString& name) const;

    // RootNavigator
    bool showSignInReplacingAll() override;
    void showSignInNotice(const QString& notice) override;
    bool bringRouteToFront(const QString& name) override;

private:
    void updateTitle();
    void bringRouteToFrontNow(const QString& name);
    AppNavigator* m_navigator = nullptr;
};
