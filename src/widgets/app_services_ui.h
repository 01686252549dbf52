#pragma once

// Wires the app services into the application's window at start-up.
//
//   auto* navigator = new AppNavigator;             // the root navigator
//   AppNavigator::setRoot(navigator);
//   window->setCentralWidget(new ConnectivityGuard(navigator));
//   AppServicesUi::install(navigator);
//   // after the first frame:
//   QTimer::singleShot(0, [] { spawnDetached(UpdateService::instance().checkForUpdate()); });

class AppNavigator;

class AppServicesUi {
public:
    // Installs the presenters of the update and offline dialogs (they show on
    // the root navigator) and the connectivity check on every page pushed on
    // `root`.
    static void install(AppNavigator* root);
};
