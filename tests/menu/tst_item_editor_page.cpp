/*
 * Drives the item editor page as a user would, inside a ScreenFixture whose fake backend records
 * each request. Screens are opened on the fixture's navigator, widgets are found by object name,
 * and every change made by the page's asynchronous steps is awaited with spinUntil before it is
 * checked. The tests cover adding and editing items, variation and add-on groups, the category and
 * template choosers, deleting, focus after a rebuild, folding, and the action lock. Several tests
 * record the page under a name through world.save at several window widths.
 */
#include "menu/item_page_fixture.h"

#include "support/test_registry.h"

#include "helpers/async.h"
#include "screens/menu/item_editor_page_parts.h"
#include "screens/menu/manage_category_screen.h"
#include "screens/shell/screen_registry.h"
#include "screens/templates/template_screen.h"
#include "widgets/chip_tab_bar.h"
#include "widgets/confirm_dialog.h"
#include "widgets/keyboard_habits.h"
#include "widgets/load_failure_view.h"
#include "widgets/screen_body.h"

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using namespace itempage;
using testsupport::FakeFilePicker;
using testsupport::FakeResponse;
using item_editor_detail::GroupOptionsArea;

namespace {

// The menu's item list is a single pizza. The category tests rely on it: one item is handed to
// category management, and Pizzas stays listed because that item names it.
QList<MenuItemRecord> pageItems()
{
    return {itemtest::pizza()};
}

// Pushes `page` as the menu list does and keeps what it is closed with.
struct PushedPage {
    // Holds the value the push resolved with; closed turns true only when the awaited push has
    // returned.
    QVariant result;
    bool closed = false;
};

// Awaiting push returns only once the page is closed, so the coroutine runs detached and the test
// continues while the page is open.
QCoro::Task<void> pushAndRecord(AppNavigator* nav, QWidget* page, PushedPage* record)
{
    record->result = co_await nav->push(page);
    record->closed = true;
}

// Replaces the text of a field as a user does: click, select all, type.
void retype(QLineEdit* field, const QString& text)
{
    testsupport::click(field);
    // Select-all comes first so the typed text replaces whatever is in the field instead of being
    // added to it.
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, text);
}

// Summarises the screen state's variation groups in the same one-line form as the item test
// helpers, for whole-list comparisons.
QStringList variationSummaries(EditMenuItemScreen* screen) { return itemtest::summaries(screen->state()->variations()); }

} // namespace

class ItemEditorPageTest : public QObject {
    Q_OBJECT

private slots:
    void ownerAddsAnItemByHand()
    {
        // The width is 1440. The fake picker's answer is a 1000 x 1000 JPEG, so the image button
        // gets a file without any native dialog.
        ScreenFixture world(1440);
        QTemporaryDir dir;
        FakeFilePicker picker;
        picker.answer(writePicture(dir, "photo.jpg", 1000, 1000, "JPEG"));
        auto* screen = openEditor(world, itemtest::argsFor(std::nullopt, pageItems()));
        QCOMPARE(screen->heading(), QStringLiteral("Add Menu Item"));
        // A new item shows the no-add-ons text, because it has no add-on groups yet.
        QVERIFY(visibleOne(screen, "noAddOnsText"));
        QVERIFY(!visibleOne(screen, "deleteItemButton")); // a new item has no Delete

        world.typeInto(lineOf(screen, "itemNameField"), "Veggie Feast");
        world.typeInto(lineOf(screen, "itemPriceField"), "1200");

        // The category sheet offers only real categories.
        world.click(visibleOne(screen, "categoryBox"));
        auto* sheet = world.topDialog<ChoiceSheet>();
        QVERIFY(sheet);
        // The sheet offers the two categories from the default arguments. Row 1 is Drinks.
        QCOMPARE(sheet->titles(), (QStringList{"Pizzas", "Drinks"}));
        clickSheetRow(sheet, 1);
        // Waits for the sheet to close, then for the category box to be rebuilt showing the chosen
        // name.
        QVERIFY(spinUntil([&] { return !world.nav()->topDialog(); }));
        QVERIFY(spinUntil([&] {
            auto* box = visibleOne<QAbstractButton>(screen, "categoryBox");
            return box && box->text() == "Drinks";
        }));

        // The picture: a 1000 x 1000 JPEG becomes the 720 PNG.
        world.click(visibleOne(screen, "itemImageButton"));
        // The button reads "Change Image" only once the picked file has been taken in.
        QVERIFY(spinUntil([&] {
            auto* b = visibleOne<QAbstractButton>(screen, "itemImageButton");
            return b && b->text() == "Change Image";
        }));

        // A variation group from the template, a custom add-on group.
        auto* variations = visibleOne(screen, "variationsSection");
        world.click(visibleOne(variations, "editorFromTemplateButton"));
        sheet = world.topDialog<ChoiceSheet>();
        QVERIFY(sheet);
        // The variation chooser offers a single template. Picking it adds a card whose group title
        // and template name come from that template.
        QCOMPARE(sheet->titles(), (QStringList{"Pizza size"}));
        clickSheetRow(sheet, 0);
        QVERIFY(spinUntil([&] { return visible(screen, "variationCard").size() == 1; }));
        auto* card = cardAt(screen, "variationCard");
        QCOMPARE(texts(card, "groupTitleField"), QStringList{"Choose a size"});
        QCOMPARE(texts(card, "templateNameField"), QStringList{"Pizza size"});

        // "Create" in the add-on section adds a custom group, which is then given a title and one
        // option priced 50.
        world.click(visibleOne(visibleOne(screen, "addOnsSection"), "editorCreateButton"));
        QVERIFY(spinUntil([&] { return visible(screen, "addOnCard").size() == 1; }));
        world.typeInto(lineOf(cardAt(screen, "addOnCard"), "groupTitleField"), "Dips");
        world.click(visibleOne(cardAt(screen, "addOnCard"), "addOptionButton"));
        QVERIFY(spinUntil([&] { return lineOf(cardAt(screen, "addOnCard"), "optionNameField"); }));
        world.typeInto(lineOf(cardAt(screen, "addOnCard"), "optionNameField"), "Garlic");
        auto* price = lineOf(cardAt(screen, "addOnCard"), "optionPriceField");
        retype(price, "50");

        world.save("item_editor_owner_new_filled_1440");
        world.click(visibleOne(screen, "saveItemButton"));
        // Saving sends one POST and then leaves the page.
        QVERIFY(spinUntil([&] { return world.count("POST", "/api/v1/menu/items") == 1; }));
        QVERIFY(spinUntil([&] { return world.nav()->currentPage() != screen; }));
        const auto sent = world.backend.requestsTo("POST", "/api/v1/menu/items");
        // The POST is multipart: the item's JSON is in the "data" part and the picture in the
        // "image" part.
        const Json data = *json::parse(sent.first().part("data")->bytes);
        QCOMPARE(json::textOf(json::find(data, "name")), QStringLiteral("Veggie Feast"));
        // The category id sent is the Drinks id chosen in the sheet, not the label shown.
        QCOMPARE(json::textOf(json::find(data, "categoryId")), itemtest::drinksId);
        QCOMPARE(data.at("addOnGroups").size(), size_t(1));
        QCOMPARE(json::textOf(json::find(data.at("addOnGroups")[0], "name")), QStringLiteral("Dips"));
        QCOMPARE(data.at("variationGroups").size(), size_t(1));
        QImage uploaded;
        // The uploaded picture is a 720 x 720 PNG, even though the picked file was a 1000 x 1000
        // JPEG.
        QVERIFY(uploaded.loadFromData(sent.first().part("image")->bytes, "PNG"));
        QCOMPARE(uploaded.size(), QSize(720, 720));
    }

    // The narrow page: the link row with its pill, the default chips, and
    // what a linked group keeps and gives back.
    void variationGroupsByHand()
    {
        // The narrow page at 700 wide starts with a new item and one custom variation group that
        // has no options yet.
        ScreenFixture world(700);
        auto* screen = openEditor(world, itemtest::argsFor(std::nullopt));
        auto section = [&] { return visibleOne(screen, "variationsSection"); };
        world.click(visibleOne(section(), "editorCreateButton"));
        QVERIFY(spinUntil([&] { return cardAt(screen, "variationCard"); }));
        QVERIFY(visibleOne(cardAt(screen, "variationCard"), "noOptionsText"));

        // The first option of a single group is its default, priced 0 and fixed.
        auto prices = [&] { return visible<EditorMiniField>(cardAt(screen, "variationCard"), "optionPriceField"); };
        world.click(visibleOne(cardAt(screen, "variationCard"), "addOptionButton"));
        QVERIFY(spinUntil([&] { return prices().size() == 1; }));
        world.click(visibleOne(cardAt(screen, "variationCard"), "addOptionButton"));
        QVERIFY(spinUntil([&] { return prices().size() == 2; }));
        // The first option of a single group is the default, so its price field is read-only at 0.
        // The second option's price can be edited.
        QVERIFY(prices().at(0)->isReadOnly());
        QVERIFY(!prices().at(1)->isReadOnly());
        retype(visible<EditorMiniField>(cardAt(screen, "variationCard"), "optionNameField").at(0)->lineEdit(), "Small");
        retype(visible<EditorMiniField>(cardAt(screen, "variationCard"), "optionNameField").at(1)->lineEdit(), "Large");
        retype(prices().at(1)->lineEdit(), "150");
        QCOMPARE(variationSummaries(screen), QStringList{": Small=0*, Large=150"}); // an untitled custom group

        // "Default" moves the default there and zeroes its price.
        world.click(visible(cardAt(screen, "variationCard"), "defaultChip").at(1));
        QVERIFY(spinUntil([&] { return variationSummaries(screen) == QStringList{": Small=0, Large=0*"}; }));
        // The new default's price is now read-only as well.
        QVERIFY(spinUntil([&] { return prices().size() == 2 && prices().at(1)->isReadOnly(); }));
        QCOMPARE(prices().at(0)->text(), QStringLiteral("0")); // the former default keeps its 0
        // Removing the default makes the first remaining option the default at 0.
        retype(prices().at(0)->lineEdit(), "70");
        // Small was set to 70, then the default Large is removed. Small becomes the default and
        // its 70 is reset to 0.
        world.click(visible(cardAt(screen, "variationCard"), "removeOptionButton").at(1));
        QVERIFY(spinUntil([&] { return variationSummaries(screen) == QStringList{": Small=0*"} && prices().size() == 1; }));

        // A group from the template: linked, folded, its options read-only.
        world.click(visibleOne(section(), "editorFromTemplateButton"));
        auto* sheet = world.topDialog<ChoiceSheet>();
        QVERIFY(sheet);
        clickSheetRow(sheet, 0);
        // The template group is added after the custom one, at card index 1.
        QVERIFY(spinUntil([&] { return cardAt(screen, "variationCard", 1); }));
        auto linked = [&] { return cardAt(screen, "variationCard", 1); };
        QVERIFY(visibleOne(linked(), "collapsedOptionsPreview"));
        QVERIFY(visibleOne(linked(), "linkRow"));
        world.click(visibleOne(linked(), "optionsChevronChip"));
        QVERIFY(spinUntil([&] { return visible<EditorMiniField>(linked(), "optionNameField").size() == 2; }));
        // While linked, option names are read-only and "Add option" has no handler.
        QVERIFY(visible<EditorMiniField>(linked(), "optionNameField").at(1)->isReadOnly());
        QVERIFY(!visibleOne<AppButtonBase>(linked(), "addOptionButton")->hasHandler());
        world.save("item_editor_variations_700");

        // A title typed while linked stays; options changed while unlinked come back.
        retype(lineOf(linked(), "groupTitleField"), "Size");
        // Unlinking makes the options editable. The title "Size", typed while the group was
        // linked, is kept.
        world.click(visibleOne(linked(), "linkToggle"));
        QVERIFY(spinUntil([&] {
            const auto names = visible<EditorMiniField>(linked(), "optionNameField");
            return names.size() == 2 && !names.at(1)->isReadOnly();
        }));
        retype(visible<EditorMiniField>(linked(), "optionNameField").at(1)->lineEdit(), "Jumbo");
        // Unlinked, the summary has no "linked" mark and shows the renamed Jumbo at the template's
        // 400.
        QCOMPARE(variationSummaries(screen).at(1), QStringLiteral("Size{/template-1/Pizza size}: Regular=0*, Jumbo=400"));
        // Relinking restores the options from the snapshot (Jumbo goes back to Large), but the
        // title typed by the user stays.
        world.click(visibleOne(linked(), "linkToggle"));
        QVERIFY(spinUntil([&] {
            const auto names = visible<EditorMiniField>(linked(), "optionNameField");
            return names.size() == 2 && names.at(1)->isReadOnly();
        }));
        QCOMPARE(variationSummaries(screen).at(1),
            QStringLiteral("Size{/template-1/Pizza size linked}: Regular=0*, Large=400"));
        QCOMPARE(texts(linked(), "optionNameField"), (QStringList{"Regular", "Large"}));

        // Groups go without a question; the next one moves up.
        world.click(visibleOne(cardAt(screen, "variationCard"), "removeGroupButton"));
        QVERIFY(spinUntil([&] { return visible(screen, "variationCard").size() == 1; }));
        QCOMPARE(visibleOne<QLabel>(cardAt(screen, "variationCard"), "groupHeading")->text(), QStringLiteral("Variation 1"));
        // Removing groups sends nothing to that path, because edits stay on the page until it is
        // saved.
        QCOMPARE(world.count("POST", "/api/v1/menu"), 0);
    }

    void deletingAnItem()
    {
        ScreenFixture world(1280);
        PushedPage record;
        // The screen is pushed through pushAndRecord instead of openEditor, so the value the page
        // closes with can be checked.
        auto* screen = new EditMenuItemScreen(itemtest::argsFor(itemtest::pizza(), pageItems()));
        spawnDetached(pushAndRecord(world.nav(), screen, &record));
        QVERIFY(spinUntil([&] { return !screen->state()->loadingVariations(); }));

        // Escape leaves the question open; Cancel sends nothing.
        world.click(visibleOne(screen, "deleteItemButton"));
        auto* dialog = world.topDialog<ConfirmDialog>();
        QVERIFY(dialog);
        QCOMPARE(dialog->options().message, QStringLiteral("This will permanently remove \"Margherita\"."));
        // At a window height of 1000 the dialog's maximum height is 700.
        QCOMPARE(qRound(dialog->maxHeightFor(1000)), 700); // a share of the window's height, the rest scrolls
        QTest::keyClick(dialog, Qt::Key_Escape);
        // A tap on the dimmed page beside it does nothing either.
        QWidget* beside = world.nav()->childAt(4, world.nav()->height() - 4);
        QVERIFY(beside);
        QTest::mouseClick(beside, Qt::LeftButton, {}, beside->mapFrom(world.nav(), QPoint(4, world.nav()->height() - 4)));
        testsupport::flushEvents();
        QCOMPARE(world.nav()->topDialog(), dialog);
        world.click(dialog->cancelButton());
        QVERIFY(spinUntil([&] { return !world.nav()->topDialog(); }));
        QCOMPARE(world.count("DELETE", "/api/v1/menu/items"), 0);

        // A failure keeps the page open and usable.
        world.backend.on("DELETE", "/api/v1/menu/items/*", FakeResponse::json(500, {{"message", "boom"}}));
        // Waits for Delete to be enabled again after the cancelled question, before pressing it a
        // second time.
        QVERIFY(spinUntil([&] { return visibleOne<AppButtonBase>(screen, "deleteItemButton")->isEnabled(); }));
        world.click(visibleOne(screen, "deleteItemButton"));
        dialog = world.topDialog<ConfirmDialog>();
        QVERIFY(dialog);
        world.click(dialog->confirmButton());
        // The failure is reported with the page's generic failure toast text.
        QVERIFY(spinUntil([&] { return testsupport::toastText() == EditMenuItemState::genericFailureText; }));
        QVERIFY(spinUntil([&] {
            auto* button = visibleOne<AppButtonBase>(screen, "deleteItemButton");
            return button && button->hasHandler() && button->isEnabled();
        }));
        // The failed delete left the page on the navigator.
        QVERIFY(!record.closed);

        // Delete sends the DELETE and closes the page with true.
        world.backend.on("DELETE", "/api/v1/menu/items/*", FakeResponse::status(204));
        world.click(visibleOne(screen, "deleteItemButton"));
        dialog = world.topDialog<ConfirmDialog>();
        QVERIFY(dialog);
        world.click(dialog->confirmButton());
        QVERIFY(spinUntil([&] { return record.closed; }));
        QCOMPARE(record.result, QVariant(true));
        // Two DELETEs went to the item's path, the failed one and the successful one, because
        // Cancel sent none.
        const auto deletes = world.backend.requestsTo("DELETE", QByteArray("/api/v1/menu/items/") + itemtest::seed::menuItemId.toUtf8());
        QCOMPARE(deletes.size(), 2);
    }

    // Category management opens by its route name and answers true or
    // nothing; a build without that page changes nothing.
    void categoryManagementByRoute()
    {
        ScreenFixture world(1280);
        QPointer<QWidget> managePage;
        QVariant handed;
        bool routeExists = true;
        // The route factory builds a plain page only for the manage-categories route, and only
        // while routeExists is true. It keeps the arguments it was handed.
        world.nav()->setRouteFactory([&](const RouteSettings& settings) -> QWidget* {
            if (!routeExists || settings.name != EditMenuItemScreen::manageCategoriesRoute)
                return nullptr;
            handed = settings.arguments;
            managePage = new QWidget;
            return managePage;
        });
        // With these two categories the box offers only "Manage Categories" and no category to
        // choose.
        const QList<MenuCategory> none{itemtest::category("", "Other"), itemtest::category("mains", "Mains")};
        auto* screen = openEditor(world, EditMenuItemArgs{std::nullopt, pageItems(), none});
        auto box = [&] { return visibleOne<QAbstractButton>(screen, "categoryBox"); };
        QCOMPARE(box()->text(), QStringLiteral("Manage Categories"));

        // Requests are cleared so that the category read counted below is the one made after the
        // pop.
        world.backend.clearRequests();
        world.click(box());
        QVERIFY(spinUntil([&] { return managePage && world.nav()->currentPage() == managePage; }));
        QVERIFY(handed.canConvert<ManageCategoryArgs>());
        // The route is handed the editor's one item and an empty category list, because neither
        // category given was offered.
        QCOMPARE(handed.value<ManageCategoryArgs>().items.size(), 1);
        QVERIFY(handed.value<ManageCategoryArgs>().categories.isEmpty());
        // The backend now answers with Drinks, so the read made after the pop changes what the box
        // offers.
        world.backend.on("GET", "/api/v1/menu/categories",
            FakeResponse::json(200, {{"categories", Json::array({Json{{"id", itemtest::drinksId.toStdString()},
                {"name", "Drinks"}, {"displayOrder", 1}}})}}));
        // Popping with true makes the editor read the categories once and rebuild the box.
        world.nav()->pop(QVariant(true));
        QVERIFY(spinUntil([&] { return box() && box()->text() != QStringLiteral("Manage Categories"); }));
        QCOMPARE(world.count("GET", "/api/v1/menu/categories"), 1);

        // The picker now lists Drinks; its "Manage Categories" entry leads there too.
        world.click(box());
        auto* sheet = world.topDialog<ChoiceSheet>();
        QVERIFY(sheet);
        QCOMPARE(sheet->titles().size(), 2); // Pizzas stays: an item still names it
        QCOMPARE(sheet->titles().first(), QStringLiteral("Drinks"));
        QVERIFY(dialogsSettled(world));
        world.save("item_editor_category_sheet_1280");
        // With the route gone, the factory returns no page. Picking "Manage Categories" then
        // closes the sheet, stays on the editor and reads nothing.
        routeExists = false;
        world.click(sheet->manageEntry());
        QVERIFY(spinUntil([&] { return !world.nav()->topDialog(); }));
        testsupport::flushEvents();
        QCOMPARE(world.nav()->currentPage(), screen);
        QCOMPARE(world.count("GET", "/api/v1/menu/categories"), 1);
    }

    // The console's own route opens category management with the editor's lists.
    void theCategoryManagementPageOpens()
    {
        ScreenFixture world(1280);
        // Here the factory maps route names to real screens through the screen registry, so the
        // editor's route opens the actual category management screen.
        world.nav()->setRouteFactory([](const RouteSettings& settings) -> QWidget* {
            const std::optional<ScreenId> id = screenOfRoute(settings.name);
            return id ? createScreen(*id, settings.arguments) : nullptr;
        });
        auto* screen = openEditor(world, itemtest::argsFor(std::nullopt, pageItems()));
        world.click(visibleOne(screen, "categoryBox"));
        auto* sheet = world.topDialog<ChoiceSheet>();
        QVERIFY(sheet);
        world.click(sheet->manageEntry());
        QVERIFY(spinUntil([&] { return qobject_cast<ManageCategoryScreen*>(world.nav()->currentPage()); }));
        world.nav()->pop();
        QVERIFY(spinUntil([&] { return world.nav()->currentPage() == screen; }));
    }

    // "Manage Templates" opens the template manager on the chooser's tab;
    // after it the add-on templates are read again and no chooser returns.
    void manageTemplatesFromTheChooser()
    {
        ScreenFixture world(1440);
        auto* screen = openEditor(world, itemtest::argsFor(std::nullopt));
        world.click(visibleOne(visibleOne(screen, "addOnsSection"), "editorFromTemplateButton"));
        auto* sheet = world.topDialog<ChoiceSheet>();
        QVERIFY(sheet);
        QCOMPARE(sheet->titles(), QStringList{"Extra toppings"});
        QVERIFY(dialogsSettled(world));
        world.save("item_editor_addon_sheet_1440");
        // Counts the add-on group reads, so the read the editor makes after the manager closes can
        // be told apart.
        const auto groupReads = [&] { return world.backend.requestsTo("GET", "/api/v1/menu/addon-groups").size(); };
        world.click(sheet->manageEntry());
        QVERIFY(spinUntil([&] { return qobject_cast<TemplateScreen*>(world.nav()->currentPage()); }));
        auto* templates = qobject_cast<TemplateScreen*>(world.nav()->currentPage());
        // The manager opens on tab 1, the tab matching the add-on chooser that led there.
        QCOMPARE(templates->tabs()->currentIndex(), 1);
        // The manager reads the groups itself; the editor reads them after it.
        QVERIFY(spinUntil([&] { return !templates->state()->loading(); }));
        const auto reads = groupReads();
        world.nav()->pop();
        QVERIFY(spinUntil([&] {
            // Exactly one more read follows the pop, and its loading must have finished.
            return world.nav()->currentPage() == screen && groupReads() == reads + 1
                && !screen->state()->loadingAddOnGroups();
        }));
        testsupport::flushEvents();
        // No chooser is opened again on return.
        QVERIFY(!world.nav()->topDialog());
    }

    // A branch manager never sees the scope card; an existing item shows its
    // stored picture until another is chosen.
    void managerEditsAnExistingItem_data()
    {
        QTest::addColumn<int>("width");
        for (int width : {1440, 1100, 900, 700})
            QTest::addRow("%d", width) << width;
    }
    void managerEditsAnExistingItem()
    {
        QFETCH(int, width);
        ScreenFixtureOptions options;
        // The signed-in role is a branch manager.
        options.role = QStringLiteral("BRANCH_MANAGER");
        ScreenFixture world(width, options);
        auto* screen = openEditor(world, itemtest::argsFor(itemtest::pizza(), pageItems()));
        QCOMPARE(screen->heading(), QStringLiteral("Edit Menu Item"));
        QVERIFY(!visibleOne(screen, "scopeCard"));
        QVERIFY(!visibleOne(screen, "scopeToggle"));
        // The stored picture's widget exists even though no new image has been picked, and the
        // button still reads "Select Image".
        QVERIFY(screen->findChild<QWidget*>("itemRemoteImage"));
        QCOMPARE(visibleOne<QAbstractButton>(screen, "itemImageButton")->text(), QStringLiteral("Select Image"));
        QCOMPARE(visibleOne<QAbstractButton>(screen, "saveItemButton")->text(), QStringLiteral("Save Changes"));
        QVERIFY(visibleOne(screen, "deleteItemButton"));
        world.save(QStringLiteral("item_editor_manager_existing_%1").arg(width));
    }

    // An existing item whose groups could not be read says so in place of
    // its variations, with Retry, and saves nothing meanwhile; Retry reads
    // them again and shows the item's groups.
    void unreadGroupsSaySoUntilRetry()
    {
        ScreenFixture world(1280);
        // The item's first read fails with a 500 error and the second returns one Size group, so
        // Retry is needed to see the group.
        world.backend.onSequence("GET", "/api/v1/menu/items/*",
            {FakeResponse::json(500, {{"message", "database is down"}}),
                FakeResponse::json(200,
                    {{"variationGroups",
                        Json::array({Json{{"title", "Size"}, {"variations", Json::array({Json{{"name", "S"}, {"price", 900}}})}}})}})});
        auto* screen = openEditor(world, itemtest::argsFor(itemtest::pizza(), pageItems()));
        auto* failure = visibleOne<LoadFailureView>(screen, "variationsLoadError");
        QVERIFY(failure);
        QCOMPARE(failure->text(), EditMenuItemState::groupsLoadFailedText);
        QVERIFY(failure->isRetryShown());
        // While the read has failed, no variation cards are built in place of the error.
        QVERIFY(!cardAt(screen, "variationCard"));

        world.click(failure->retryButton());
        QVERIFY(spinUntil([&] { return cardAt(screen, "variationCard") != nullptr; }));
        QVERIFY(!visibleOne(screen, "variationsLoadError"));
        // The item was read twice, once at open and once on Retry.
        QCOMPARE(world.count("GET", "/api/v1/menu/items/" + itemtest::seed::menuItemId.toUtf8()), 2);
    }

    void renders_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        // Each width is tested at 900 high, and two shorter windows are added so that scrolling is
        // covered too.
        for (int width : {1440, 1100, 900, 700})
            QTest::newRow(qPrintable(QString::number(width))) << width << 900;
        QTest::newRow("1280x720") << 1280 << 720;
        QTest::newRow("700x600") << 700 << 600;
    }
    // Every group kind, open and folded, and the page while it saves.
    void renders()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        ScreenFixture world(width, {.height = height});
        // The add-on chooser gets a single group with a maximum of 3.
        world.backend.on("GET", "/api/v1/menu/addon-groups",
            FakeResponse::json(200, {{"groups", Json::array({Json{{"id", itemtest::groupUuid.toStdString()},
                {"name", "Extra toppings"}, {"minSelect", 0}, {"maxSelect", 3}}})}}));
        auto* screen = openEditor(world, itemtest::argsFor(std::nullopt, pageItems()));
        EditMenuItemState* state = screen->state();
        // Built as the user would by the buttons the other tests press.
        state->variationGroups().addVariation();
        state->variationGroups().addOption(0);
        state->variationGroups().addOption(0);
        state->variations()[0].title = "Crust";
        state->variations()[0].options[0].name = "Classic";
        state->variations()[0].options[1].name = "Stuffed";
        state->variations()[0].options[1].priceText = "250";
        // The variation section is used twice, adding two template groups at indices 1 and 2, and
        // then one add-on group from its template.
        for (const char* section : {"variationsSection", "variationsSection", "addOnsSection"}) {
            world.click(visibleOne(visibleOne(screen, section), "editorFromTemplateButton"));
            auto* sheet = world.topDialog<ChoiceSheet>();
            QVERIFY(sheet);
            clickSheetRow(sheet, 0);
            // Each round waits for the sheet to close and the page's action lock to be released
            // before the next press.
            QVERIFY(spinUntil([&] { return !world.nav()->topDialog() && !AppButtonActionLock::isLocked(AppButtonActionLock::scopeFor(screen)); }));
        }
        // Group 2 is unlinked and unfolded, then retitled, so the page shows an unlinked template
        // group next to the linked one.
        state->variationGroups().toggleVariationTemplateLink(2);
        state->variationGroups().toggleVariationOptions(2);
        state->variations()[2].title = "Size for two";
        // A group with a local template, unfolded and holding one option, is appended directly as
        // a fourth kind.
        VariationDraft local = VariationDraft::fromMap(*json::parse(QStringLiteral(
            R"({"title":"Sauce","templateId":"local_sauce","templateName":"Sauce","_unlinkTemplate":false,
                "_optionsExpanded":true,"options":[{"name":"Tomato","priceAdjustment":0,"isDefault":true}]})")));
        state->variations().append(local);
        // The custom add-on group comes after the template one, at index 1.
        state->addOnGroups().addCustomAddOnGroup();
        state->addOnGroups().addAddOnOption(1);
        state->addOns()[1].title = "Dips";
        state->addOns()[1].options[0].name = "Garlic";
        QImage square(300, 300, QImage::Format_RGB32);
        square.fill(QColor(0xE0, 0x60, 0x30));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        square.save(&buffer, "PNG");
        // The picture goes through item_image::prepare before being set, as a picked file would.
        state->setPickedImageBytes(item_image::prepare(png).png);
        // The state was edited directly, so changed is emitted to make the screen rebuild from it.
        emit state->changed();
        world.typeInto(lineOf(screen, "itemNameField"), "Veggie Feast");
        world.typeInto(lineOf(screen, "itemPriceField"), "1200");
        screen->body()->scrollArea()->verticalScrollBar()->setValue(0);
        QVERIFY(spinUntil([&] { return visible(screen, "variationCard").size() == 4; }));
        world.save(QStringLiteral("item_editor_owner_new_%1x%2").arg(width).arg(height));
        screen->body()->scrollArea()->verticalScrollBar()->setValue(
            screen->body()->scrollArea()->verticalScrollBar()->maximum() / 2);
        world.save(QStringLiteral("item_editor_owner_new_%1x%2_middle").arg(width).arg(height));

        // The POST never answers, so the page stays in its saving state for the checks below.
        world.backend.on("POST", "/api/v1/menu/items", FakeResponse::hang());
        world.click(visibleOne(screen, "saveItemButton"));
        // If saving never starts, the failure message shows the save plan's refusal text.
        QVERIFY2(spinUntil([&] { return state->saving(); }), qPrintable(state->plan().refusal));
        screen->body()->scrollArea()->verticalScrollBar()->setValue(
            screen->body()->scrollArea()->verticalScrollBar()->maximum());
        settle();
        world.save(QStringLiteral("item_editor_saving_%1x%2").arg(width).arg(height));
        // While saving, titles stay editable and nothing else acts.
        QVERIFY(!visible<EditorTextField>(cardAt(screen, "variationCard"), "groupTitleField").first()->isReadOnly());
        QVERIFY(visible<EditorTextField>(screen, "itemNameField").first()->isReadOnly());
        for (auto* chip : visible<OptionsChevronChip>(screen, "optionsChevronChip"))
            QVERIFY(!chip->hasHandler());
        auto* save = visibleOne<AppButtonBase>(screen, "saveItemButton");
        QCOMPARE(save->text(), QStringLiteral("Saving..."));
        QVERIFY(!save->isEnabled());
        // While saving, the Save button reads "Saving...", is disabled and shows an icon skeleton.
        QVERIFY(save->hasIconSkeleton());
    }

    // A button pressed in a section that is then built again hands the
    // focus to the section, not to another button of the page (the category
    // box, an add-on group's remove button), which a Space would press:
    // pressed by key, the section holds it with no ring and the next Tab
    // reads on in the section built anew, never from the page's first stop;
    // clicked, nothing holds it.
    void rebuiltSectionsHandTheFocusToTheSection_data()
    {
        QTest::addColumn<bool>("keys");
        // Runs once with mouse clicks and once with Tab and Space.
        QTest::newRow("clicked") << false;
        QTest::newRow("pressed by key") << true;
    }
    void rebuiltSectionsHandTheFocusToTheSection()
    {
        QFETCH(bool, keys);
        ScreenFixture world(1440);
        auto* screen = openEditor(world, itemtest::argsFor(std::nullopt));
        // The window must be active, otherwise the focus checks cannot pass.
        screen->window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(screen->window()));
        // Activated with no focus, Qt hands the window's first stop (Back)
        // the focus; the console's press drops it, which this window lacks.
        if (QWidget* first = QApplication::focusWidget())
            first->clearFocus();
        // An add-on card is added first, so the page has a remove button the focus could wrongly
        // land on.
        world.click(visibleOne(visibleOne(screen, "addOnsSection"), "editorCreateButton"));
        QVERIFY(spinUntil([&] { return cardAt(screen, "addOnCard"); }));
        const auto focusedButton = [] { return qobject_cast<QAbstractButton*>(QApplication::focusWidget()); };
        // The variation section's host is the widget expected to hold the focus after a rebuild by
        // key.
        QWidget* section = visibleOne(screen, "variationsHost");
        QVERIFY(section);
        const auto press = [&](QWidget* button) {
            if (!keys) {
                world.click(button);
                return;
            }
            QVERIFY(testsupport::tabTo(button));
            QTest::keyClick(button, Qt::Key_Space);
        };
        // Where the focus is once the section has been built anew, what
        // Space and Return then do, and where the next Tab goes.
        const auto handedToTheSection = [&] {
            testsupport::flushEvents();
            // No button holds the focus; a failure reports which one does.
            QVERIFY2(!focusedButton(), qPrintable(focusedButton() ? focusedButton()->objectName() : QString()));
            QCOMPARE(QApplication::focusWidget(), keys ? section : nullptr);
            QWidget* holder = QApplication::focusWidget() ? QApplication::focusWidget() : screen->window();
            // Space and Return go to whatever holds the focus. Neither may open a dialog or remove
            // the add-on card.
            QTest::keyClick(holder, Qt::Key_Space);
            QTest::keyClick(holder, Qt::Key_Return);
            testsupport::flushEvents();
            QVERIFY(!world.nav()->topDialog());
            QCOMPARE(visible(screen, "addOnCard").size(), 1);
            if (!keys)
                return;
            QWidget* first = nullptr;
            // Finds the first visible, enabled stop of the rebuilt section in reading order; a Tab
            // from the section must land on it.
            for (QWidget* stop : keyboard_habits::tabStopsInReadingOrder(section)) {
                if (!first && stop->isVisible() && stop->isEnabled())
                    first = stop;
            }
            QTest::keyClick(section, Qt::Key_Tab);
            QVERIFY(first);
            QCOMPARE(QApplication::focusWidget(), first);
        };

        // Both a group's creation and an option's addition rebuild the section, and the focus must
        // be handed on after each.
        press(visibleOne(visibleOne(screen, "variationsSection"), "editorCreateButton"));
        QVERIFY(spinUntil([&] { return cardAt(screen, "variationCard"); }));
        handedToTheSection();
        press(visibleOne(cardAt(screen, "variationCard"), "addOptionButton"));
        QVERIFY(spinUntil([&] { return lineOf(cardAt(screen, "variationCard"), "optionNameField"); }));
        handedToTheSection();
        QCOMPARE(visible(screen, "variationCard").size(), 1);
    }

    // Folding a group exchanges its options in place with a fade: the section
    // is not rebuilt, the other group stays as it is, and the summary shows
    // the names as typed.
    void foldingFadesOneGroupInPlace()
    {
        ScreenFixture world(1440);
        auto* screen = openEditor(world, itemtest::argsFor(std::nullopt));
        auto section = [&] { return visibleOne(screen, "variationsSection"); };
        world.click(visibleOne(section(), "editorCreateButton"));
        world.click(visibleOne(section(), "editorCreateButton"));
        QVERIFY(spinUntil([&] { return visible(screen, "variationCard").size() == 2; }));
        world.click(visibleOne(cardAt(screen, "variationCard"), "addOptionButton"));
        QVERIFY(spinUntil([&] { return lineOf(cardAt(screen, "variationCard"), "optionNameField"); }));
        world.typeInto(lineOf(cardAt(screen, "variationCard"), "optionNameField"), "Thin");

        // Keeps the section widget so that the check after folding can show it was not replaced.
        QWidget* shown = section();
        const auto areas = visible<GroupOptionsArea>(screen, "groupOptionsArea");
        QCOMPARE(areas.size(), 2);
        // Counts the first group's finished switches, so each fold and unfold can be awaited.
        QSignalSpy ended(areas.at(0), &GroupOptionsArea::switched);
        world.click(visibleOne(cardAt(screen, "variationCard"), "optionsChevronChip"));
        // Only the clicked group fades; the other one does not switch.
        QVERIFY(areas.at(0)->isSwitching());
        QVERIFY(!areas.at(1)->isSwitching());
        QVERIFY(spinUntil([&] { return ended.size() == 1; }));
        QVERIFY(!areas.at(0)->isSwitching());
        QCOMPARE(section(), shown);
        // No graphics effect is left on the content once the fade ends.
        QVERIFY(!areas.at(0)->content()->graphicsEffect());
        auto* preview = visibleOne<CollapsedOptionsPreview>(cardAt(screen, "variationCard"), "collapsedOptionsPreview");
        QVERIFY(preview);
        QVERIFY(preview->summaryText().contains("Thin"));
        QVERIFY(!lineOf(cardAt(screen, "variationCard"), "optionNameField"));
        // The folded group shows a summary containing "Thin", and the second group still has its
        // add button.
        QVERIFY(visibleOne(cardAt(screen, "variationCard", 1), "addOptionButton"));

        // Unfolded again: the rows come back with what was typed.
        world.click(visibleOne(cardAt(screen, "variationCard"), "optionsChevronChip"));
        QVERIFY(spinUntil([&] { return ended.size() == 2; }));
        QCOMPARE(texts(cardAt(screen, "variationCard"), "optionNameField"), QStringList{"Thin"});
        QCOMPARE(section(), shown);
    }

    // "Add From Template" holds the page's action lock until its add has
    // ended: a second press does nothing while the chooser is open.
    void addFromTemplateLocksThePage()
    {
        ScreenFixture world(1440);
        auto* screen = openEditor(world, itemtest::argsFor(itemtest::pizza(), pageItems()));
        // Counts template and add-on group reads before the press, so a second press can be shown
        // to read nothing.
        const auto templateReads = [&] { return world.count("GET", "/api/v1/menu/variation-templates"); };
        const int before = templateReads();
        const auto groupReads = [&] { return world.count("GET", "/api/v1/menu/addon-groups"); };
        const int groupsBefore = groupReads();
        auto* pressed = visibleOne<AppButtonBase>(visibleOne(screen, "variationsSection"), "editorFromTemplateButton");
        world.click(pressed);
        auto* sheet = world.topDialog<ChoiceSheet>();
        QVERIFY(sheet);
        QCOMPARE(templateReads(), before + 1);
        // The pressed button shows it is loading while the chooser is open.
        QVERIFY(spinUntil([&] { return pressed->isLoading(); }));
        // Every action button of the page is disabled while the lock is held.
        for (const char* name : {"editorFromTemplateButton", "editorCreateButton", "saveItemButton", "deleteItemButton"}) {
            for (auto* button : visible<AppButtonBase>(screen, name))
                QVERIFY2(!button->isEnabled(), name);
        }
        // A second press of the same button and a press in the add-on section both do nothing. The
        // same sheet stays on top and nothing more is read.
        world.click(pressed);
        world.click(visibleOne(visibleOne(screen, "addOnsSection"), "editorFromTemplateButton"));
        testsupport::flushEvents();
        QCOMPARE(world.nav()->topDialog(), static_cast<QDialog*>(sheet));
        QCOMPARE(templateReads(), before + 1);
        QCOMPARE(groupReads(), groupsBefore);

        clickSheetRow(sheet, 0);
        // Choosing a row ends the add, which releases the lock and enables Save again.
        QVERIFY(spinUntil([&] { return !AppButtonActionLock::isLocked(AppButtonActionLock::scopeFor(screen)); }));
        QVERIFY(visibleOne<AppButtonBase>(screen, "saveItemButton")->isEnabled());
        QVERIFY(!visibleOne<AppButtonBase>(visibleOne(screen, "variationsSection"), "editorFromTemplateButton")->isLoading());
    }

    // The template and category choosers at each window width, for a look.
    void choosersRender_data()
    {
        QTest::addColumn<int>("width");
        for (int width : {1440, 1100, 900, 700})
            QTest::addRow("%d", width) << width;
    }
    void choosersRender()
    {
        QFETCH(int, width);
        ScreenFixture world(width);
        auto* screen = openEditor(world, itemtest::argsFor(std::nullopt, pageItems()));
        world.click(visibleOne(visibleOne(screen, "variationsSection"), "editorFromTemplateButton"));
        auto* templates = world.topDialog<ChoiceSheet>();
        QVERIFY(templates);
        QVERIFY(dialogsSettled(world));
        world.save(QStringLiteral("item_editor_choose_template_%1").arg(width));
        // The template is chosen and the lock released before the category box is pressed, because
        // the box does nothing while the lock is held.
        clickSheetRow(templates, 0);
        QVERIFY(spinUntil([&] { return !AppButtonActionLock::isLocked(AppButtonActionLock::scopeFor(screen)); }));
        world.click(visibleOne(screen, "categoryBox"));
        QVERIFY(world.topDialog<ChoiceSheet>());
        QVERIFY(dialogsSettled(world));
        world.save(QStringLiteral("item_editor_category_sheet_%1").arg(width));
    }

    void deleteDialogRenders_data()
    {
        QTest::addColumn<int>("width");
        for (int width : {1440, 1100, 900, 700})
            QTest::addRow("%d", width) << width;
    }
    void deleteDialogRenders()
    {
        QFETCH(int, width);
        ScreenFixture world(width);
        auto* screen = openEditor(world, itemtest::argsFor(itemtest::pizza(), pageItems()));
        // The delete dialog is recorded at each width and then cancelled, so no DELETE is sent.
        world.click(visibleOne(screen, "deleteItemButton"));
        auto* dialog = world.topDialog<ConfirmDialog>();
        QVERIFY(dialog);
        QVERIFY(dialogsSettled(world));
        world.save(QStringLiteral("item_editor_delete_dialog_%1").arg(width));
        world.click(dialog->cancelButton());
        QVERIFY(spinUntil([&] { return !world.nav()->topDialog(); }));
    }
};

OVENLARK_TEST(ItemEditorPageTest)
#include "tst_item_editor_page.moc"
