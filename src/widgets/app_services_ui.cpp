/*
 * Installs the update and offline dialog presenters, then adds one process-lived connectivity
 * observer to the root navigator when one is given.
 */
#include "widgets/app_services_ui.h"

#include "widgets/app_navigator.h"
#include "widgets/connectivity_guard.h"
#include "widgets/offline_dialog.h"
#include "widgets/update_dialog.h"

void AppServicesUi::install(AppNavigator* root)
{
    UpdateDialog::installPresenter();
    OfflineDialog::installPresenter();
    static ConnectivityNavObserver observer; // lives as long as the process
    if (root)
        root->addObserver(&observer);
}
