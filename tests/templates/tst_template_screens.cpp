// The template list and editor pages, driven by clicks and typed keys.

#include "templates/templates_fixture.h"

#include "screens/templates/edit_template_screen.h"
#include "screens/templates/template_screen.h"
#include "support/screen_fixture.h"
#include "widgets/app_buttons.h"
#include "widgets/card_panel.h"
#include "widgets/chip_tab_bar.h"
#include "widgets/confirm_dialog.h"
#include "widgets/message_state.h"
#include "widgets/plain_label.h"
#include "widgets/spinner.h"
#include "widgets/screen_body.h"
#include "widgets/app_top_bar.h"

#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

using testsupport::ScreenFixture;
using testsupport::spin;
using testsupport::spinUntil;

// Shows a TemplateScreen on the given tab and spins until its state stops loading. It then flushes
// pending layouts so tile geometry is final before a test reads positions. Tab 1 is the add-on
// group list, as the tab-switch test shows.
TemplateScreen* openList(ScreenFixture& world, int tab = 0)
{
    auto* screen = world.show(new TemplateScreen(tab));
    spinUntil([&] { return !screen->state()->loading(); });
    testsupport::flushLayouts();
    return screen;
}

// Waits until the navigator's current page is an editor and no transition is running, so the
// editor has finished arriving before it is driven. If the wait times out and the page is not an
// editor, the cast returns null, which callers check.
EditTemplateScreen* topEditor(ScreenFixture& world)
{
    spinUntil([&] { return qobject_cast<EditTemplateScreen*>(world.nav()->currentPage()) != nullptr
                           && !world.nav()->isTransitionRunning(); });
    return qobject_cast<EditTemplateScreen*>(world.nav()->currentPage());
}

} // namespace

// Each slot builds its own ScreenFixture at a window width, with a fake backend whose routes the
// slot may override before the screen loads.
class TemplateScreensTest : public QObject {
    Q_OBJECT
private slots:
    // Pins the breakpoints that later tests compute against. Tiles use one column below 680, two
    // up to 1039 and three from 1040. The editor's left column is absent below 900, 354 wide up to
    // 1079 and 382 from 1080.
    void layoutRules()
    {
        QCOMPARE(TemplateTileFlow::columnsFor(679), 1);
        QCOMPARE(TemplateTileFlow::columnsFor(680), 2);
        QCOMPARE(TemplateTileFlow::columnsFor(1039), 2);
        QCOMPARE(TemplateTileFlow::columnsFor(1040), 3);
        QCOMPARE(TemplateTileFlow::gapFor(1, true), 8);
        QCOMPARE(TemplateTileFlow::gapFor(2, true), 10);
        QCOMPARE(TemplateTileFlow::gapFor(1, false), 12);
        QCOMPARE(TemplateScreen::tabsWidthFor(860), 420);
        QCOMPARE(TemplateScreen::tabsWidthFor(800), 432);
        QCOMPARE(TemplateScreen::createButtonWidthFor(860), 230);
        QCOMPARE(TemplateScreen::createButtonWidthFor(859), 178);
        QCOMPARE(EditTemplateScreen::leftColumnWidthFor(899), std::nullopt);
        QCOMPARE(EditTemplateScreen::leftColumnWidthFor(900), std::optional<int>(354));
        QCOMPARE(EditTemplateScreen::leftColumnWidthFor(1079), std::optional<int>(354));
        QCOMPARE(EditTemplateScreen::leftColumnWidthFor(1080), std::optional<int>(382));
    }

    // A tag with an 'x' carries a height after it, so 1280 and 1280x720 run the same width at
    // different window heights.
    void theListShowsBothTabsInEitherForm_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("1440") << 1440;
        QTest::newRow("1000") << 1000;
        QTest::newRow("700") << 700;
        QTest::newRow("1280x720") << 1280;
        QTest::newRow("700x600") << 700;
    }
    void theListShowsBothTabsInEitherForm()
    {
        QFETCH(int, width);
        // The rows named for a window size also take its height.
        const QString row = QString::fromLatin1(QTest::currentDataTag());
        testsupport::ScreenFixtureOptions options;
        // For "700x600", section(u'x', 1) yields "600" and the height becomes 600. Tags without
        // 'x' keep the fixture's default height.
        if (row.contains(u'x'))
            options.height = row.section(u'x', 1).toInt();
        ScreenFixture world(width, options);
        // The backend sends Crust second, but the test expects it as the first tile, so the screen
        // does not keep the response order.
        world.backend.on("GET", "/api/v1/menu/variation-templates", templatestest::FakeResponse::json(200,
            {{"templates", Json::array({Json{{"id", "v1"}, {"name", "Pizza Size"}, {"selectionTitle", "Choose a size"}},
                               Json{{"id", "v2"}, {"name", "Crust"}, {"description", "Thin or thick"}},
                               Json{{"id", "v3"}, {"name", "Drink Size"}}})}}));
        templatestest::FakeGate groups; // the list is still loading while its skeleton is taken
        world.backend.on("GET", "/api/v1/menu/addon-groups", templatestest::FakeResponse::json(200,
            {{"groups", Json::array()}}).held(groups));
        auto* screen = world.show(new TemplateScreen(0));
        const QString tag = row;
        // Checked straight after show: the held add-on group response keeps the screen loading, so
        // the saved picture is the skeleton.
        QVERIFY(screen->state()->loading());
        world.save("templates_skeleton_" + tag);
        groups.release();
        QVERIFY(spinUntil([&] { return !screen->state()->loading(); }));
        testsupport::flushLayouts();
        // isCompact is expected to be true for windows 768 wide or more, so both branches below
        // run across the data rows.
        QCOMPARE(screen->isCompact(), width >= 768);
        QCOMPARE(screen->tiles().size(), 3);
        QCOMPARE(screen->tiles().first()->title(), QStringLiteral("Crust"));
        QCOMPARE(screen->tile("Crust")->pill(), QStringLiteral("Thin or thick"));
        // A template without a description gets an empty pill; Crust's pill is its description.
        QCOMPARE(screen->tile("Drink Size")->pill(), QString());
        if (screen->isCompact()) {
            QCOMPARE(screen->countChip()->text(), QStringLiteral("3 templates"));
            const int toolbarWidth = screen->toolbar()->width();
            // The button width follows the toolbar's actual width through the same rule; for
            // example, a toolbar of 860 gives 230 and one of 859 gives 178.
            QCOMPARE(screen->createButton()->width(), TemplateScreen::createButtonWidthFor(toolbarWidth));
            QCOMPARE(screen->createButton()->text(), QStringLiteral("Create Variation"));
            const int columns = TemplateTileFlow::columnsFor(screen->tileFlow()->width());
            QCOMPARE(screen->tileFlow()->columns(), columns);
            const QList<TemplateTile*> tiles = screen->tiles();
            // With three columns, all three tiles share the first row. With one or two, the third
            // tile wraps, so its y differs from the first tile's.
            QCOMPARE(tiles.at(2)->y() == tiles.at(0)->y(), columns == 3);
            if (columns > 1)
                QCOMPARE(tiles.at(1)->x() - tiles.at(0)->geometry().right() - 1, TemplateTileFlow::gapFor(columns, true));
            QCOMPARE(tiles.at(0)->height(), TemplateTile::compactHeight);
        } else {
            QCOMPARE(screen->createButton()->text(), QStringLiteral("Create Variation Template"));
            // The wide form has a fixed 46-pixel button height instead of a width rule.
            QCOMPARE(screen->createButton()->height(), 46);
        }
        world.save("templates_variation_" + tag);

        world.click(screen->tabs()->chip(1));
        QCOMPARE(screen->state()->tabIndex(), 1);
        QVERIFY(screen->tiles().isEmpty());
        QCOMPARE(screen->messageState()->text(), QStringLiteral("No add-on group templates found."));
        // Both lists were fetched during the first load, so the add-on tab shows its empty message
        // from data already held.
        QCOMPARE(world.backend.requests().size(), 2); // switching tabs sends nothing
        world.save("templates_addon_empty_" + tag);
    }

    void aTemplateIsCreatedByInput()
    {
        ScreenFixture world(1440);
        // The 201 answer's id v-new is what the options request below puts in its path.
        world.backend.on("POST", "/api/v1/menu/variation-templates",
            templatestest::FakeResponse::json(201, {{"id", "v-new"}}));
        auto* screen = openList(world);
        // Drops the load requests, so callsOf below lists only what saving and returning cause.
        world.backend.clearRequests();
        world.click(screen->createButton());
        EditTemplateScreen* editor = topEditor(world);
        QVERIFY(editor);
        QCOMPARE(editor->body()->topBar()->title(), QStringLiteral("Create Variation Template"));
        QVERIFY(editor->hasTwoColumns());
        // A 1440 window leaves a body of 1080 or more, which gets the wider of the two left column
        // widths.
        QCOMPARE(editor->leftColumn()->width(), 382);
        world.typeInto(editor->nameField(), "Spice Level");
        // A new editor starts with exactly one option card, which takes the first option's name.
        world.typeInto(editor->optionCards().at(0)->nameField(), "Mild");
        world.click(editor->addOptionButton());
        QCOMPARE(editor->optionCards().size(), 2);
        // The added card only becomes visible after the event loop runs, so typing waits for it.
        QVERIFY(spinUntil([&] { return editor->optionCards().at(1)->isVisible(); }));
        world.typeInto(editor->optionCards().at(1)->nameField(), "Hot");
        world.typeInto(editor->optionCards().at(1)->priceField(), "50");
        world.save("editor_variation_new_1440");
        world.click(editor->saveButton());
        // Saving pops the editor back to this same list screen object; finishing the transition
        // lets its reload run to the end.
        QVERIFY(spinUntil([&] { return world.nav()->currentPage() == screen; }));
        world.nav()->finishTransition();
        // The reload refetches both lists; waiting for the add-on group GET and for loading to end
        // keeps the call list complete.
        QVERIFY(spinUntil([&] { return world.count("GET", "/api/v1/menu/addon-groups") == 1 && !screen->state()->loading(); }));
        // The expected sequence: selectionTitle copies the name and description is empty. The
        // options go in one request, with 1-based displayOrder in card order. "Mild" gets
        // priceDelta 0 and "Hot" gets the typed 50. Both lists are then fetched again.
        QCOMPARE(templatestest::World::callsOf(world.backend),
            (QStringList{
                R"(POST /api/v1/menu/variation-templates {"name":"Spice Level","selectionTitle":"Spice Level","description":""})",
                R"(POST /api/v1/menu/variation-templates/v-new/options {"options":[{"name":"Mild","priceDelta":0,"displayOrder":1},{"name":"Hot","priceDelta":50,"displayOrder":2}]})",
                "GET /api/v1/menu/variation-templates", "GET /api/v1/menu/addon-groups"}));
    }

    void aGroupIsDeletedByTypingItsName()
    {
        ScreenFixture world(700);
        // Opens on tab 1, the add-on groups, at a narrow 700 window.
        auto* screen = openList(world, 1);
        world.backend.clearRequests();
        TemplateTile* tile = screen->tile("Extra toppings");
        QVERIFY(tile);
        world.click(tile->deleteButton());
        auto* dialog = world.topDialog<ConfirmDialog>();
        QVERIFY(dialog);
        world.save("templates_delete_dialog_disabled_700");
        // 750 of 1000 means the dialog may use three quarters of the window height.
        QCOMPARE(qRound(dialog->maxHeightFor(1000)), 750); // a share of the window's height, the rest scrolls
        // Confirm stays disabled until the typed name matches.
        QVERIFY(!dialog->confirmButton()->isEnabled());
        world.press(dialog->nameField(), Qt::Key_Escape);
        QCoreApplication::processEvents(); // whatever the key posted runs
        QCOMPARE(world.nav()->topDialog(), dialog); // Escape does nothing
        QVERIFY(dialog->isVisible());
        // The dialog is neither accepted nor dismissed by the key.
        QCOMPARE(dialog->result(), 0);
        // Matching ignores case and surrounding spaces: "  extra TOPPINGS " trimmed and lowercased
        // equals "extra toppings".
        world.typeInto(dialog->nameField(), "  extra TOPPINGS ");
        QVERIFY(dialog->confirmButton()->isEnabled());
        world.save("templates_delete_dialog_enabled_700");
        world.click(dialog->confirmButton());
        // After the confirmed deletion the tile leaves the list without a reload, since only the
        // DELETE is recorded.
        QVERIFY(spinUntil([&] { return screen->tiles().isEmpty(); }));
        QCOMPARE(templatestest::World::callsOf(world.backend), QStringList{"DELETE /api/v1/menu/addon-groups/addon-group-1"});
        QCOMPARE(testsupport::toastText(), QStringLiteral("Add-on template deleted."));
    }

    // Each row pairs a template's name with what is typed and whether confirm should then be
    // enabled.
    void theTypedNameMustMatch_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("case and spaces") << "Pizza Size" << "  pizza SIZE " << true;
        QTest::newRow("one letter short") << "Pizza Size" << "Pizza Siz" << false;
        // An empty name matches an empty field, so confirm starts enabled for the unnamed
        // template.
        QTest::newRow("blank name") << "" << "" << true;
    }
    void theTypedNameMustMatch()
    {
        QFETCH(QString, name);
        QFETCH(QString, typed);
        QFETCH(bool, enabled);
        ScreenFixture world(1000);
        world.backend.on("GET", "/api/v1/menu/variation-templates", templatestest::FakeResponse::json(200,
            {{"templates", Json::array({Json{{"id", "v1"}, {"name", "Pizza Size"}}, Json{{"id", "v2"}, {"name", ""}}})}}));
        auto* screen = openList(world);
        world.click(screen->tile(name)->deleteButton());
        auto* dialog = world.topDialog<ConfirmDialog>();
        QVERIFY(dialog);
        // The blank row types nothing and checks the dialog's initial state.
        if (!typed.isEmpty())
            world.typeInto(dialog->nameField(), typed);
        QCOMPARE(dialog->confirmButton()->isEnabled(), enabled);
        world.click(dialog->cancelButton());
        QVERIFY(spinUntil([&] { return world.nav()->topDialog() == nullptr; }));
        // Opening the dialog disables the tile's delete button; after Cancel it comes back, so the
        // test waits for it.
        QVERIFY(spinUntil([&] { return screen->tile(name)->deleteButton()->isEnabled(); }));
        QCOMPARE(world.count("DELETE", "/api/v1/menu"), 0); // Cancel sends nothing
    }

    void aFailedDeletionKeepsTheTile()
    {
        ScreenFixture world(1440);
        templatestest::FakeGate refused; // the deletion runs until its picture is taken
        // The wildcard matches any variation template id, and the held gate keeps the 500
        // unanswered while the running state is checked.
        world.backend.on("DELETE", "/api/v1/menu/variation-templates/*",
            templatestest::FakeResponse::json(500, {{"message", "x"}}).held(refused));
        auto* screen = openList(world);
        TemplateTile* tile = screen->tile("Pizza size");
        world.click(tile->deleteButton());
        auto* dialog = world.topDialog<ConfirmDialog>();
        // Lowercase input matches "Pizza size" under the case-insensitive rule.
        world.typeInto(dialog->nameField(), "pizza size");
        world.click(dialog->confirmButton());
        // While the DELETE is held, the tile is in its deleting state, with the button disabled
        // and a spinner in its place.
        QVERIFY(spinUntil([&] { return tile->isDeleting(); }));
        QVERIFY(!tile->deleteButton()->isEnabled());
        QVERIFY(tile->deleteSpinner()->isVisible());
        world.save("templates_delete_running_1440");
        refused.release();
        // The failed answer ends the deleting state but leaves the tile in the list.
        QVERIFY(spinUntil([&] { return !tile->isDeleting(); }));
        QCOMPARE(screen->tiles().size(), 1);
        QVERIFY(spinUntil([&] { return tile->deleteButton()->isEnabled(); }));
        // The toast shows the app's generic error text, not the server's "x" message.
        QCOMPARE(testsupport::toastText(), AppFeedback::genericErrorText);
    }

    void theEditorInItsStates_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("1440") << 1440;
        QTest::newRow("1000") << 1000;
        QTest::newRow("700") << 700;
    }
    void theEditorInItsStates()
    {
        QFETCH(int, width);
        const QString tag = QString::number(width);
        ScreenFixture world(width);
        templatestest::FakeGate firstLoad; // loading until its picture is taken
        // Calls to the options route are answered in order: the first load gets the held 500, and
        // the retry gets two options.
        world.backend.onSequence("GET", "/api/v1/menu/addon-groups/*/options",
            {templatestest::FakeResponse::json(500, {{"message", "x"}}).held(firstLoad),
                templatestest::optionsAnswer(Json::array({templatestest::option("o1", "Ranch", 60, 1),
                    templatestest::option("o2", "Chipotle", 70, 2)}))});
        // Opens an existing add-on group, g1 named Dips, so the editor loads its options on
        // arrival.
        auto* editor = world.show(new EditTemplateScreen(EditTemplateArgs{TemplateKind::addonGroup, "g1", "Dips", "", "", 0, 2, 1}));
        QVERIFY(editor->loadingSpinner()->isVisible());
        world.save("editor_addon_loading_" + tag);
        firstLoad.release();
        QVERIFY(spinUntil([&] { return editor->retryButton()->isVisible(); }));
        QVERIFY(editor->noOptionsLabel()->isVisible());
        world.save("editor_addon_failed_" + tag);
        world.click(editor->saveButton());
        // Saving is refused while the options failed to load, so nothing is sent over stale data.
        QCOMPARE(testsupport::toastText(), QStringLiteral("Template options could not be loaded. Retry before saving."));
        world.click(editor->retryButton());
        // The retry takes the second answer in the sequence; the wait covers the second card
        // becoming visible.
        QVERIFY(spinUntil([&] { return editor->optionCards().size() == 2 && editor->optionCards().at(1)->isVisible(); }));
        QVERIFY(!editor->retryButton()->isVisible());
        QCOMPARE(editor->hasTwoColumns(), width >= 1000); // a body of 900 or more
        world.save("editor_addon_existing_" + tag);

        templatestest::FakeGate saved; // the save runs until its picture is taken
        // The PUT is held so the saving state can be checked before it answers.
        world.backend.on("PUT", "/api/v1/menu/addon-groups/g1", templatestest::FakeResponse::json(200, {{"id", "g1"}}).held(saved));
        world.click(editor->saveButton());
        // During the save, the button reads "Saving..." with an icon skeleton, and the name field
        // is read-only.
        QVERIFY(spinUntil([&] { return editor->state()->saving(); }));
        QCOMPARE(editor->saveButton()->text(), QStringLiteral("Saving..."));
        QVERIFY(editor->saveButton()->hasIconSkeleton());
        QVERIFY(editor->nameField()->isReadOnly());
        world.save("editor_addon_saving_" + tag);
        // Releasing lets the held PUT answer before the test ends.
        saved.release();
    }

    void theDefaultVariationOption()
    {
        ScreenFixture world(1000);
        // An existing variation template; its two options come from the fixture's default backend.
        auto* editor = world.show(new EditTemplateScreen(EditTemplateArgs{TemplateKind::variation, "template-1", "Pizza size", "Choose a size", "", 0, 1, 0}));
        QVERIFY(spinUntil([&] { return editor->optionCards().size() == 2; }));
        TemplateOptionCard* first = editor->optionCards().at(0);
        // The first card is the default: its price is fixed to 0, read-only, and explained by the
        // note.
        QCOMPARE(first->heading()->text(), QStringLiteral("Option 1 (Default)"));
        QCOMPARE(first->priceField()->text(), QStringLiteral("0"));
        QVERIFY(first->priceField()->isReadOnly());
        QCOMPARE(first->note()->text(), QStringLiteral("Default option price is fixed to 0."));
        world.save("editor_variation_existing_1000");
        // Deleting the default card makes the next card, "Large", the new default. Its price then
        // shows 0 and can no longer be edited.
        world.click(first->deleteButton());
        QVERIFY(spinUntil([&] { return editor->optionCards().size() == 1 && editor->optionCards().at(0)->isVisible(); }));
        TemplateOptionCard* next = editor->optionCards().at(0);
        QCOMPARE(next->nameField()->text(), QStringLiteral("Large"));
        QCOMPARE(next->priceField()->text(), QStringLiteral("0"));
        QVERIFY(next->priceField()->isReadOnly());
    }
};

OVENLARK_TEST(TemplateScreensTest)
#include "tst_template_screens.moc"
