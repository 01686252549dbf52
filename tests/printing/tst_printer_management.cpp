/*
 * Drives the printer management page inside the navigator window fixture: opening it, the add and
 * edit form dialog, the remove confirmation, the auto-print switch on each tile, the refresh
 * button and the route from the settings page. Each test builds its own Window, so the temporary
 * home, the printing double and the printer settings service start empty every time. Checks read
 * three things side by side: widgets found by object name, the toast text and type, and the stored
 * records read back through storedNames. Widgets may be looked up only after openPage has seen the
 * first load finish.
 */
#include "printing_fixture.h"

#include "support/preference_write_failure.h"
#include "support/test_registry.h"

#include "screens/settings/settings_screen.h"
#include "services/branch_service.h"

#include "screens/shell/screen_registry.h"
#include "screens/printing/printer_management_screen.h"
#include "screens/printing/receipt_printing_widgets.h"
#include "widgets/active_toggle_pill.h"
#include "widgets/app_buttons.h"
#include "widgets/glyph_tile.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

using namespace printingtest;
using testsupport::FakePrinting;
using testsupport::spinUntil;

namespace {

// Searches only below the screen's content widget and returns null while there is none, so a
// spinUntil can poll for a widget that appears later without crashing; T defaults to QWidget,
// which turns a call into a plain presence check.
template <typename T = QWidget>
T* find(PrinterManagementScreen* screen, const QString& name)
{
    return screen->content() ? screen->content()->findChild<T*>(name) : nullptr;
}

// Any widget under the content that carries a "printerId" property counts as one printer tile, in
// findChildren order; the tests index the result as the saved order, for example index 1 as the
// second saved printer.
QList<QWidget*> tiles(PrinterManagementScreen* screen)
{
    QList<QWidget*> out;
    for (QWidget* w : screen->content()->findChildren<QWidget*>())
        if (w->property("printerId").isValid())
            out << w;
    return out;
}

// Opens the page and waits for its first load.
PrinterManagementScreen* openPage(Window& window)
{
    auto* screen = window.pushPage(new PrinterManagementScreen());
    // Both conditions are needed: loading() can be false before the count label exists, and every
    // later find depends on the content having been built.
    spinUntil([&] { return !screen->state()->loading() && find(screen, "printerCount"); });
    return screen;
}

// Reads with loadPrinters(true), a forced reread of storage, so the cache cannot hide what was
// actually written. Each record becomes "shortName|systemName|systemUrl", plus "|auto" when
// auto-print is on; printer("1", "Kitchen", "k") gives "Kitchen|K|k", because the printer helper
// upper-cases the address to form the system name.
QString storedNames()
{
    QStringList names;
    for (const auto& p : PrinterSettingsService::instance().loadPrinters(true))
        names << p.shortName + "|" + p.systemName + "|" + p.systemUrl + (p.autoPrint ? "|auto" : "");
    return names.join(", ");
}

} // namespace

class TestPrinterManagement : public QObject {
    Q_OBJECT

private slots:
    // Covers three header states in turn: the loading placeholders, the empty page with its add
    // card, and the full page at the limit of five, where the header add button is disabled.
    void headerEmptyCardAndLimit()
    {
        Window window;
        {
            // The placeholders of the first load.
            PrinterManagementScreen loading;
            loading.resize(1000, 760);
            // This screen is never pushed, so it is still in its first load right after
            // construction; the render captures its placeholders.
            QVERIFY(loading.state()->loading());
            saveRender(&loading, "printers_loading");
        }
        auto* screen = openPage(window);
        QCOMPARE(find<QLabel>(screen, "printerCount")->text(), QStringLiteral("0 of 5 printers added"));
        QVERIFY(find(screen, "emptyAddButton"));
        QVERIFY(find<QAbstractButton>(screen, "headerAddButton")->isEnabled());
        saveRender(window.nav.get(), "printers_empty");

        // The page is popped and the transition awaited before the five printers are saved, so the
        // page opened next reads all five at its first load.
        window.nav->pop();
        spinUntil([&] { return !window.nav->isTransitionRunning(); });
        // i % 2 turns auto-print on for printers 1, 3 and 5.
        for (int i = 1; i <= 5; ++i)
            window.savePrinters({printer(QString::number(i), QStringLiteral("Printer %1").arg(i), QStringLiteral("q%1").arg(i), i % 2)});
        screen = openPage(window);
        QCOMPARE(find<QLabel>(screen, "printerCount")->text(), QStringLiteral("5 of 5 printers added"));
        QCOMPARE(tiles(screen).size(), 5);
        QVERIFY(!find(screen, "emptyAddButton"));
        QVERIFY(!find<QAbstractButton>(screen, "headerAddButton")->isEnabled());
        saveRender(window.nav.get(), "printers_five");
        // The disabled button cannot be clicked, so the dialog is requested from the state
        // directly; the limit is refused there as well, with a warning toast and no dialog opened.
        spawnDetached(screen->state()->openPrinterDialog());
        QCOMPARE(toastText(), QStringLiteral("You can add up to 5 printers."));
        QCOMPARE(toastType(), AppToastType::warning);
        QCOMPARE(window.nav->openDialogCount(), 0);
    }

    // With detected printers the form opens in list mode: the default printer comes first and is
    // preselected, labelled "(Default)", and the others follow, as Alpha before beta shows.
    void addChoosingADetectedPrinter()
    {
        Window window;
        window.printing.printers = {FakePrinting::printer("b", "beta"), FakePrinting::printer("o", "Office", true),
                                    FakePrinting::printer("a", "Alpha")};
        auto* screen = openPage(window);
        click(find(screen, "emptyAddButton"));
        auto* form = window.topDialog<PrinterFormDialog>();
        QVERIFY(form);
        QCOMPARE(form->windowTitle(), QStringLiteral("Add Printer"));
        QVERIFY(!form->manualMode());
        QVERIFY(form->printerChoice()->isVisible());
        QCOMPARE(form->printerChoice()->itemText(0), QStringLiteral("Office (Default)"));
        QCOMPARE(form->printerChoice()->currentText(), QStringLiteral("Office (Default)"));
        QCOMPARE(form->modeButton()->text(), QStringLiteral("Enter manually"));
        typeInto(form->shortNameField(), QStringLiteral("  Front   Desk  and a very long tail"));
        // The field holds at most 19 characters: "  Front   Desk  and" is exactly 19, so the rest
        // of the typed text is cut off.
        QCOMPARE(form->shortNameField()->text().size(), 19);
        form->shortNameField()->selectAll();
        // Typing over the selection replaces the text; the stored "Front Desk" shows that the
        // short name is trimmed and its inner spaces collapsed when saved.
        QTest::keyClicks(form->shortNameField(), QStringLiteral("  Front   Desk "));
        // The next detected printer, chosen with the keyboard.
        form->printerChoice()->setFocus();
        QTest::keyClick(form->printerChoice(), Qt::Key_Down);
        // One step down from Office lands on Alpha, whose address "a" becomes the saved URL.
        QCOMPARE(form->selectedPrinterUrl().value_or(QString()), QStringLiteral("a"));
        click(form->autoPrintPill());
        saveRender(window.nav.get(), "printer_form_adding");
        click(form->saveButton());
        QVERIFY(spinUntil([&] { return toastText() == QStringLiteral("Printer added."); }));
        // A detected printer is stored with its display name as system name and its address as
        // URL; the pill click above adds "|auto".
        QCOMPARE(storedNames(), QStringLiteral("Front Desk|Alpha|a|auto"));
        QVERIFY(spinUntil([&] { return tiles(screen).size() == 1; }));
        QCOMPARE(find<QLabel>(screen, "printerCount")->text(), QStringLiteral("1 of 5 printers added"));
    }

    // No printers are detected here, so the form opens in manual mode and offers no mode button;
    // the narrow 700-pixel window checks that the error layout still fits.
    void formChecksAndTypedPrinter()
    {
        Window window(700);
        auto* screen = openPage(window);
        click(find(screen, "headerAddButton"));
        auto* form = window.topDialog<PrinterFormDialog>();
        QVERIFY(form->manualMode());
        QVERIFY(!form->modeButton());
        QVERIFY(!form->printerChoice()->isVisible());
        const int heightBefore = form->height();
        click(form->saveButton());
        // An empty form fails on the short name first, before the missing printer name is checked.
        QCOMPARE(form->error(), QStringLiteral("Printer short name is required."));
        QVERIFY(form->isVisible());
        // The dialog grows for the message instead of scrolling its buttons away.
        QVERIFY(spinUntil([&] { return form->height() > heightBefore; }));
        // A name of spaces only counts as missing, just like an empty one.
        typeInto(form->shortNameField(), QStringLiteral("   "));
        click(form->saveButton());
        QCOMPARE(form->error(), QStringLiteral("Printer short name is required."));
        typeInto(form->shortNameField(), QStringLiteral("Bar"));
        click(form->saveButton());
        // With a short name present, the next failure is the missing typed printer name, worded
        // for the current platform.
        QCOMPARE(form->error(), SystemPrinterWords::current().nameRequired);
        saveRender(window.nav.get(), "printer_form_error_narrow");
        // Enter in the typed-name field submits; the typed name is both name and address.
        typeInto(form->manualPrinterField(), QStringLiteral("  Kitchen-Printer "));
        saveRender(window.nav.get(), "printer_form_typed");
        // Return in the typed-name field saves the form, and the trimmed text is stored as both
        // the system name and the URL.
        QTest::keyClick(form->manualPrinterField(), Qt::Key_Return);
        QVERIFY(spinUntil([&] { return toastText() == QStringLiteral("Printer added."); }));
        QCOMPARE(storedNames(), QStringLiteral("Bar|Kitchen-Printer|Kitchen-Printer"));
        QVERIFY(spinUntil([&] { return window.nav->openDialogCount() == 0; }));
    }

    // The stored Kitchen record points at "gone", which is not among the detected printers, so the
    // edit form opens in manual mode with the stored name, short name and auto-print filled in.
    void editingAPrinterThatIsNoLongerDetected()
    {
        Window window;
        window.printing.printers = {FakePrinting::printer("o", "Office", true), FakePrinting::printer("a", "Alpha")};
        window.savePrinters({printer("1", "Front", "front"), AdminPrinter::create("2", "Kitchen", "Old Kitchen", "gone", true)});
        auto* screen = openPage(window);
        click(tiles(screen)[1]->findChild<QWidget*>("editButton"));
        auto* form = window.topDialog<PrinterFormDialog>();
        QCOMPARE(form->windowTitle(), QStringLiteral("Edit Printer"));
        QVERIFY(form->manualMode());
        QCOMPARE(form->manualPrinterField()->text(), QStringLiteral("Old Kitchen"));
        QCOMPARE(form->shortNameField()->text(), QStringLiteral("Kitchen"));
        QVERIFY(form->autoPrint());
        saveRender(window.nav.get(), "printer_form_editing");
        // Switching to the list selects the default printer; after the switch the button offers
        // manual entry again.
        click(form->modeButton());
        QCOMPARE(form->modeButton()->text(), QStringLiteral("Enter manually"));
        QCOMPARE(form->printerChoice()->currentText(), QStringLiteral("Office (Default)"));
        click(form->saveButton());
        QVERIFY(spinUntil([&] { return toastText() == QStringLiteral("Printer updated."); }));
        // Only the edited record changes: it keeps its place after Front and its auto-print flag,
        // and takes Office's name and address "o".
        QCOMPARE(storedNames(), QStringLiteral("Front|FRONT|front, Kitchen|Office|o|auto"));
    }

    // "KITCHEN" matches the saved "Kitchen" when case is ignored; the refusal shows as the generic
    // error toast, and storage keeps the single record.
    void refusedSaveShowsTheGenericText()
    {
        Window window;
        window.savePrinters({printer("1", "Kitchen", "k")});
        auto* screen = openPage(window);
        click(find(screen, "headerAddButton"));
        auto* form = window.topDialog<PrinterFormDialog>();
        typeInto(form->shortNameField(), QStringLiteral("KITCHEN"));
        typeInto(form->manualPrinterField(), QStringLiteral("Other"));
        click(form->saveButton());
        QVERIFY(spinUntil([&] { return !toastText().isEmpty(); }));
        QCOMPARE(toastText(), AppFeedback::genericErrorText);
        QCOMPARE(toastType(), AppToastType::error);
        QCOMPARE(storedNames(), QStringLiteral("Kitchen|K|k"));
    }

    // A save whose write fails: the failure shows and the list stays as it was.
    void failedSaveKeepsTheOldList()
    {
        Window window;
        window.savePrinters({printer("1", "Kitchen", "k")});
        auto* screen = openPage(window);
        click(find(screen, "headerAddButton"));
        auto* form = window.topDialog<PrinterFormDialog>();
        typeInto(form->shortNameField(), QStringLiteral("Bar"));
        typeInto(form->manualPrinterField(), QStringLiteral("Bar Printer"));
        // From here to the end of the test, preference writes fail.
        testsupport::ScopedPreferenceWriteFailure failing;
        click(form->saveButton());
        QVERIFY(spinUntil([&] { return !toastText().isEmpty(); }));
        QCOMPARE(toastText(), AppFeedback::genericErrorText);
        QCOMPARE(toastType(), AppToastType::error);
        // Anything the failure posted, such as a re-render, runs and is laid out before the tiles
        // are counted; otherwise the count could pass before a wrong tile appeared.
        QCoreApplication::processEvents(); // whatever the failure posted runs
        testsupport::flushLayouts();
        QCOMPARE(tiles(screen).size(), 1);
        QCOMPARE(screen->state()->printers().size(), 1);
        QCOMPARE(storedNames(), QStringLiteral("Kitchen|K|k"));
    }

    // An auto-print switch whose write fails goes back to the stored state.
    void failedAutoPrintWriteSnapsBack()
    {
        Window window;
        window.savePrinters({printer("1", "Front", "front")});
        auto* screen = openPage(window);
        testsupport::ScopedPreferenceWriteFailure failing;
        // The switch is flipped while writes fail; the checks below wait until the tile is back
        // off, with no chip shown and the state's record not auto-printing.
        click(tiles(screen)[0]->findChild<ActiveTogglePill*>("autoPrintPill"));
        QVERIFY(spinUntil([&] { return !toastText().isEmpty(); }));
        QCOMPARE(toastText(), AppFeedback::genericErrorText);
        QVERIFY(spinUntil([&] {
            return tiles(screen).size() == 1 &&
                   !tiles(screen)[0]->findChild<ActiveTogglePill*>("autoPrintPill")->isActive();
        }));
        QVERIFY(!tiles(screen)[0]->findChild<QWidget*>("autoPrintChip"));
        QVERIFY(!screen->state()->printers()[0].autoPrint);
        QCOMPARE(storedNames(), QStringLiteral("Front|FRONT|front"));
    }

    void autoPrintSwitchShowsAtOnce()
    {
        Window window;
        window.savePrinters({printer("1", "Front", "front"), printer("2", "Kitchen", "k")});
        auto* screen = openPage(window);
        // The second tile is Kitchen, with auto-print off: no chip and a grey badge.
        QWidget* tile = tiles(screen)[1];
        QVERIFY(!tile->findChild<QWidget*>("autoPrintChip"));
        QCOMPARE(tile->findChild<GlyphTile*>("printerBadge")->glyphColor(), AppColors::iconGrey);
        click(tile->findChild<ActiveTogglePill*>("autoPrintPill"));
        QVERIFY(spinUntil([&] { return tiles(screen).size() == 2 && tiles(screen)[1]->findChild<QWidget*>("autoPrintChip"); }));
        // The tiles are rebuilt after the switch, so the tile is fetched again instead of reusing
        // the old pointer.
        tile = tiles(screen)[1];
        QVERIFY(tile->findChild<ActiveTogglePill*>("autoPrintPill")->isActive());
        QCOMPARE(tile->findChild<GlyphTile*>("printerBadge")->glyphColor(), AppColors::success);
        QCOMPARE(storedNames(), QStringLiteral("Front|FRONT|front, Kitchen|K|k|auto"));
        // A successful switch shows its change on the tile and raises no toast.
        QVERIFY(toastText().isEmpty());
    }

    void removeAfterConfirmation()
    {
        Window window;
        window.savePrinters({printer("1", "Kitchen", "k"), printer("2", "Bar", "b")});
        auto* screen = openPage(window);
        click(tiles(screen)[0]->findChild<QWidget*>("removeButton"));
        auto* confirm = window.topDialog<ConfirmDialog>();
        QVERIFY(confirm);
        // The message quotes the printer's short name.
        QCOMPARE(confirm->findChild<QLabel*>("dialogMessage")->text(), QStringLiteral("Remove \"Kitchen\" from this device?"));
        saveRender(window.nav.get(), "printer_remove_confirm");
        // A tap outside closes it and removes nothing.
        QTest::mouseClick(confirm->parentWidget(), Qt::LeftButton, {}, QPoint(4, 4));
        QVERIFY(spinUntil([&] { return window.nav->openDialogCount() == 0; }));
        QCOMPARE(PrinterSettingsService::instance().loadPrinters(true).size(), 2);

        click(tiles(screen)[0]->findChild<QWidget*>("removeButton"));
        confirm = window.topDialog<ConfirmDialog>();
        QAbstractButton* remove = nullptr;
        // The confirm button is found by its text, since it is the only button labelled "Remove".
        for (auto* b : confirm->findChildren<QAbstractButton*>())
            if (b->text() == QStringLiteral("Remove"))
                remove = b;
        click(remove);
        QVERIFY(spinUntil([&] { return toastText() == QStringLiteral("Printer removed."); }));
        QCOMPARE(storedNames(), QStringLiteral("Bar|B|b"));
        QVERIFY(spinUntil([&] { return tiles(screen).size() == 1; }));
    }

    // With nothing detected, refresh reports the platform's "none detected" text; once the double
    // reports a printer, the button is awaited until enabled again before the second click, which
    // reports the refresh and updates the state's list.
    void refreshReportsWhatWasFound()
    {
        Window window;
        auto* screen = openPage(window);
        click(find(screen, "refreshButton"));
        QVERIFY(spinUntil([&] { return !toastText().isEmpty(); }));
        QCOMPARE(toastText(), SystemPrinterWords::current().noneDetected);
        window.printing.printers = {FakePrinting::printer("o", "Office")};
        QVERIFY(spinUntil([&] { return find<QAbstractButton>(screen, "refreshButton") &&
                                       find<QAbstractButton>(screen, "refreshButton")->isEnabled(); }));
        click(find(screen, "refreshButton"));
        QVERIFY(spinUntil([&] { return toastText() == QStringLiteral("Printer list refreshed."); }));
        QCOMPARE(screen->state()->systemPrinters().size(), 1);
    }

    void settingsPageOpensPrinters()
    {
        Window window;
        auto* settings = window.pushPage(new SettingsScreen());
        // The page shows its cards once a branch list is known.
        const Branch branch(QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"), QStringLiteral("Central"), {}, 0,
                            0, {}, {}, true, 3000, 0, Json::object(), std::nullopt);
        // The settings page shows its cards only after a branch list has been published; one
        // branch is enough.
        emit BranchService::instance().branchesStream()->published({branch});
        QVERIFY(spinUntil([&] {
            auto* button = settings->findChild<QWidget*>("managePrintersButton");
            return button && button->isVisible();
        }));
        click(settings->findChild<QWidget*>("managePrintersButton"));
        QVERIFY(spinUntil([&] { return qobject_cast<PrinterManagementScreen*>(window.nav->currentPage()); }));
    }
};

OVENLARK_TEST(TestPrinterManagement)
#include "tst_printer_management.moc"
