#pragma once

// A window with the console's navigator over the orders world of one test
// (temporary home, fake backend with the order routes, a signed-in session),
// and helpers to find, click and read widgets.

#include "orders/orders_fixture.h"
#include "support/widget_driving.h"
#include "support/run_task.h"

#include "helpers/async.h"
#include "helpers/clock.h"
#include "widgets/app_feedback.h"
#include "widgets/app_nav.h"
#include "widgets/app_navigator.h"
#include "widgets/app_skeleton.h"
#include "widgets/plain_label.h"

#include <QAbstractButton>
#include <QDir>
#include <QTest>

namespace detailstest {

using testsupport::click;
using testsupport::renderDir;
using testsupport::saveRender;
using testsupport::toastText;

// The texts of every label under `root`, in creation order.
inline QStringList labelTexts(const QWidget* root)
{
    QStringList out;
    for (const QLabel* l : root->findChildren<QLabel*>())
        if (!l->text().isEmpty())
            out << l->text();
    return out;
}

struct Window : testsupport::NavigatorWindow {
    orderstest::OrdersWorld world;

    explicit Window(int width = 1100, int height = 800, bool signedIn = true,
                    const QString& selectedBranch = testsupport::admin_seed::branchId)
        : testsupport::NavigatorWindow(width, height)
        , world(signedIn, selectedBranch)
    {
    }
    // The pages go before the orders world they talk to.
    ~Window() { closeNavigator(); }

    void resize(int width, int height = 800)
    {
        nav->resize(width, height);
        testsupport::waitResized(nav.get());
    }
};

} // namespace detailstest
