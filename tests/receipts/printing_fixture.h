/*
 * Sets up a shown navigator window over a temporary home and the printing double. Page transitions
 * are shortened, and feedback, navigation and printer-settings state are reset before the window
 * is built and again when it is destroyed. Tests push pages with pushWithTransition and spin the
 * event loop until the transition ends, wait for a dialog of a given type to become the top
 * dialog, and seed printers through the settings service. Free helpers click a widget's centre
 * after checking that it is visible, type after such a click, save grabs as PNGs under a renders
 * folder beside the executable, and read the current toast.
 */
#pragma once

// A window with the console's navigator, a temporary home, the printing
// double and helpers to click, type and read toasts.

#include "support/fake_printing.h"
#include "support/run_task.h"
#include "support/temp_home.h"

#include "services/printer_settings_service.h"
#include "utils/helper/clock.h"
#include "widgets/app_feedback.h"
#include "widgets/app_nav.h"
#include "widgets/app_navigator.h"

#include <QAbstractButton>
#include <QDir>
#include <QTest>

namespace printingtest {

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
    // A hidden widget fails the test here, named by its object name, rather than leaving a click
    // with no visible effect.
    QVERIFY2(w->isVisible(), qPrintable(w->objectName() + " is hidden"));
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

inline void typeInto(QWidget* field, const QString& text)
{
    click(field);
    QTest::keyClicks(field, text);
}

inline QString toastText()
{
    AppToastView* t = AppToast::current();
    // A toast that is already dismissing counts as gone, so a check made right after a new action
    // does not read the previous message.
    return t && !t->isDismissing() ? t->message() : QString();
}

inline AppToastType toastType() { return AppToast::current() ? AppToast::current()->type() : AppToastType::info; }

struct Window {
    testsupport::TempHome home;
    testsupport::FakePrinting printing;
    std::unique_ptr<AppNavigator> nav;

    explicit Window(int width = 1000, int height = 760)
    {
        Timings::current().pageTransitionForwardMs = 1;
        Timings::current().pageTransitionReverseMs = 1;
        Timings::current().navigationGuardMs = 0;
        AppFeedback::resetState();
        AppNav::resetForTests();
        PrinterSettingsService::instance().resetForTests();
        nav = std::make_unique<AppNavigator>();
        AppNavigator::setRoot(nav.get());
        nav->resize(width, height);
        nav->show();
        // A blank first page gives pushPage a current page to transition from.
        nav->push(new QWidget);
    }
    ~Window()
    {
        nav.reset();
        AppNavigator::setRoot(nullptr);
        AppFeedback::resetState();
        PrinterSettingsService::instance().resetForTests();
        Timings::reset();
    }

    template <typename T>
    T* pushPage(T* page)
    {
        // The transition runs detached, and spinning until it stops makes the page current before
        // the caller touches it.
        spawnDetached(AppNav::pushWithTransition(nav->currentPage(), page));
        testsupport::spinUntil([&] { return !nav->isTransitionRunning(); });
        return page;
    }

    template <typename T>
    T* topDialog()
    {
        testsupport::spinUntil([&] { return qobject_cast<T*>(nav->topDialog()) != nullptr; });
        return qobject_cast<T*>(nav->topDialog());
    }

    void savePrinters(const QList<AdminPrinter>& printers)
    {
        for (const AdminPrinter& p : printers)
            PrinterSettingsService::instance().upsertPrinter(p);
    }
};

inline AdminPrinter printer(const QString& id, const QString& name, const QString& url, bool autoPrint = false)
{
    // The url is passed twice, once upper-cased as the third argument and once as given.
    return AdminPrinter::create(id, name, url.toUpper(), url, autoPrint);
}

} // namespace printingtest
