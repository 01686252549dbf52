#pragma once

// A window with the console's navigator, a temporary home, the printing
// double and helpers to click, type and read toasts.

#include "support/fake_printing.h"
#include "support/run_task.h"
#include "support/temp_home.h"
#include "support/widget_driving.h"

#include "services/printer_settings_service.h"
#include "helpers/clock.h"
#include "widgets/app_feedback.h"
#include "widgets/app_nav.h"
#include "widgets/app_navigator.h"

#include <QAbstractButton>
#include <QDir>
#include <QTest>

namespace printingtest {

using testsupport::click;
using testsupport::renderDir;
using testsupport::saveRender;
using testsupport::toastText;
using testsupport::toastType;
using testsupport::typeInto;

struct Window : testsupport::NavigatorWindow {
    testsupport::TempHome home;
    testsupport::FakePrinting printing;

    explicit Window(int width = 1000, int height = 760)
        : testsupport::NavigatorWindow(width, height)
    {
        PrinterSettingsService::instance().resetForTests();
    }
    ~Window()
    {
        closeNavigator(); // the pages go before the home and the printing double
        PrinterSettingsService::instance().resetForTests();
        Timings::reset();
    }

    // Pushes `page` and waits until the transition has ended.
    template <typename T>
    T* pushPage(T* page)
    {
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
    return AdminPrinter::create(id, name, url.toUpper(), url, autoPrint);
}

} // namespace printingtest
