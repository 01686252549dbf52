#pragma once

// A window with the console's navigator over the orders world of one test
// (temporary home, fake backend with the order routes, a signed-in session),
// and helpers to find, click and read widgets.

#include "orders/orders_fixture.h"
#include "support/run_task.h"

#include "utils/helper/async.h"
#include "utils/helper/clock.h"
#include "widgets/app_feedback.h"
#include "widgets/app_nav.h"
#include "widgets/app_navigator.h"
#include "widgets/app_skeleton.h"
#include "widgets/plain_label.h"

#include <QAbstractButton>
#include <QDir>
#include <QTest>

namespace detailstest {

inline QString renderDir()
{
    const QString dir = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("renders"));
    QDir().mkpath(dir);
    return dir;
}

inline void saveRender(QWidget* w, const QString& name)
{
    QVERIFY(w->grab().toImage().save(QDir(renderDir()).filePath(name + QStringLiteral(".png"))));
}

inline void click(QWidget* w)
{
    QVERIFY2(w, "nothing to click");
    QVERIFY2(w->isVisible(), qPrintable(w->objectName() + " is hidden"));
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

inline QString toastText()
{
    AppToastView* t = AppToast::current();
    return t && !t->isDismissing() ? t->message() : QString();
}

// The texts of every label under `root`, in creation order.
inline QStringList labelTexts(const QWidget* root)
{
    QStringList out;
    for (const QLabel* l : root->findChildren<QLabel*>())
        if (!l->text().isEmpty())
            out << l->text();
    return out;
}

struct Window {
    orderstest::OrdersWorld world;
    std::unique_ptr<AppNavigator> nav;

    explicit Window(int width = 1100, int height = 800, bool signedIn = true,
                    const QString& selectedBranch = testsupport::admin_seed::branchId)
        : world(signedIn, selectedBranch)
    {
        Timings::current().pageTransitionForwardMs = 1;
        Timings::current().pageTransitionReverseMs = 1;
        Timings::current().navigationGuardMs = 0;
        AppFeedback::resetState();
        AppNav::resetForTests();
        nav = std::make_unique<AppNavigator>();
        AppNavigator::setRoot(nav.get());
        nav->resize(width, height);
        nav->show();
        nav->push(new QWidget);
    }
    ~Window()
    {
        nav.reset();
        AppNavigator::setRoot(nullptr);
        AppFeedback::resetState();
    }

    template <typename T>
    T* pushPage(T* page)
    {
        spawnDetached(AppNav::pushWithTransition(nav->currentPage(), page));
        testsupport::spinUntil([&] { return !nav->isTransitionRunning() && nav->currentPage() == page; });
        return page;
    }

    void resize(int width, int height = 800)
    {
        nav->resize(width, height);
        testsupport::spin(30);
    }
};

} // namespace detailstest
