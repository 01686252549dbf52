/*
 * Builds a blank page framed by the admin scaffold, with a top bar titled Debugging whose leading
 * control is a back button.
 */
#include "screens/shell/debugging_screen.h"

#include "widgets/adaptive_admin_scaffold.h"
#include "widgets/app_back_button.h"
#include "widgets/app_top_bar.h"

#include <QVBoxLayout>

DebuggingScreen::DebuggingScreen(QWidget* parent)
    : QWidget(parent)
{
    auto* bar = new AppTopBar(QStringLiteral("Debugging"));
    bar->setLeading(new AppBackButton);
    // The scaffold wraps a bare QWidget, so the page body stays empty.
    auto* scaffold = new AdaptiveAdminScaffold(new QWidget);
    scaffold->setAppBar(bar);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold);
}
