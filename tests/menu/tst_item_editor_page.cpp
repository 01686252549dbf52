#include "menu/item_page_fixture.h"

#include "support/test_registry.h"

#include "helpers/async.h"
#include "widgets/confirm_dialog.h"

#include <QLabel>
#include <QTest>

using namespace itempage;
using testsupport::FakeFilePicker;
using testsupport::FakeResponse;

namespace {

QList<MenuItemRecord> pageItems()
{
    return {itemtest::pizza()};
}

// Pushes `page` as the menu list does and keeps what it is closed with.
struct PushedPage {
    QVariant result;
    bool closed = false;
};

QCoro::Task<void> pushAndRecord(AppNavigator* nav, QWidget* page, PushedPage* record)
{
    record->result = co_await nav->push(page);
    record->closed = true;
}

// Replaces the text of a field as a user does: click, select all, type.
void retype(QLineEdit* field, const QString& text)
{
    testsupport::click(field);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, text);
}

QStringList variationSummaries(EditMenuItemScreen* screen) { return itemtest::summaries(screen->state()->variations()); }

} // namespace

class ItemEditorPageTest : public QObject {
    Q_OBJECT

private slots:
    void ownerAddsAnItemByHand()
    {
        ScreenFixture world(1440);
        QTemporaryDir dir;
        FakeFilePicker picker;
        picker.answer(writePicture(dir, "photo.jpg", 1000, 1000, "JPEG"));
        auto* screen = openEditor(world, itemtest::argsFor(std::nullopt, pageItems()));
        QCOMPARE(screen->heading(), QStringLiteral("Add Menu Item"));
        QVERIFY(visibleOne(screen, "noAddOnsText"));
        QVERIFY(!visibleOne(screen, "deleteItemButton")); // a new item has no Delete

        world.typeInto(lineOf(screen, "itemNameField"), "Veggie Feast");
        world.typeInto(lineOf(screen, "itemPriceField"), "1200");

        // The category sheet offers only real categories.
        world.click(visibleOne(screen, "categoryBox"));
        auto* sheet = world.topDialog<EditorChoiceSheet>();
        QVERIFY(sheet);
        QCOMPARE(sheet->titles(), (QStringList{"Pizzas", "Drinks"}));
        clickSheetRow(sheet, 1);
        QVERIFY(spinUntil([&] { return !world.nav()->topDialog(); }));
        QVERIFY(spinUntil([&] {
            auto* box = visibleOne<QAbstractButton>(screen, "categoryBox");
            return box && box->text() == "Drinks";
        }));

        // The picture: a 1000 x 1000 JPEG becomes the 720 PNG.
        world.click(visibleOne(screen, "itemImageButton"));
        QVERIFY(spinUntil([&] {
            auto* b = visibleOne<QAbstractButton>(screen, "itemImageButton");
            return b && b->text() == "Change Image";
        }));

        // A variation group from the template, a custom add-on group.
        auto* variations = visibleOne(screen, "variationsSection");
        world.click(visibleOne(variations, "editorFromTemplateButton"));
        sheet = world.topDialog<EditorChoiceSheet>();
        QVERIFY(sheet);
        QCOMPARE(sheet->titles(), (QStringList{"Pizza size"}));
        clickSheetRow(sheet, 0);
        QVERIFY(spinUntil([&] { return visible(screen, "variationCard").size() == 1; }));
        auto* card = cardAt(screen, "variationCard");
        QCOMPARE(texts(card, "groupTitleField"), QStringList{"Choose a size"});
        QCOMPARE(texts(card, "templateNameField"), QStringList{"Pizza size"});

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
        QVERIFY(spinUntil([&] { return world.count("POST", "/api/v1/menu/items") == 1; }));
        QVERIFY(spinUntil([&] { return world.nav()->currentPage() != screen; }));
        const auto sent = world.backend.requestsTo("POST", "/api/v1/menu/items");
        const Json data = *json::parse(sent.first().part("data")->bytes);
        QCOMPARE(json::textOf(json::find(data, "name")), QStringLiteral("Veggie Feast"));
        QCOMPARE(json::textOf(json::find(data, "categoryId")), itemtest::drinksId);
        QCOMPARE(data.at("addOnGroups").size(), size_t(1));
        QCOMPARE(json::textOf(json::find(data.at("addOnGroups")[0], "name")), QStringLiteral("Dips"));
        QCOMPARE(data.at("variationGroups").size(), size_t(1));
        QImage uploaded;
        QVERIFY(uploaded.loadFromData(sent.first().part("image")->bytes, "PNG"));
        QCOMPARE(uploaded.size(), QSize(720, 720));
    }

    // The narrow page: the link row with its pill, the default chips, and
    // what a linked group keeps and gives back.
    void variationGroupsByHand()
    {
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
        QVERIFY(prices().at(0)->isReadOnly());
        QVERIFY(!prices().at(1)->isReadOnly());
        retype(visible<EditorMiniField>(cardAt(screen, "variationCard"), "optionNameField").at(0)->lineEdit(), "Small");
        retype(visible<EditorMiniField>(cardAt(screen, "variationCard"), "optionNameField").at(1)->lineEdit(), "Large");
        retype(prices().at(1)->lineEdit(), "150");
        QCOMPARE(variationSummaries(screen), QStringList{": Small=0*, Large=150"}); // an untitled custom group

        // "Default" moves the default there and zeroes its price.
        world.click(visible(cardAt(screen, "variationCard"), "defaultChip").at(1));
        QVERIFY(spinUntil([&] { return variationSummaries(screen) == QStringList{": Small=0, Large=0*"}; }));
        QVERIFY(spinUntil([&] { return prices().size() == 2 && prices().at(1)->isReadOnly(); }));
        QCOMPARE(prices().at(0)->text(), QStringLiteral("0")); // the former default keeps its 0
        // Removing the default makes the first remaining option the default at 0.
        retype(prices().at(0)->lineEdit(), "70");
        world.click(visible(cardAt(screen, "variationCard"), "removeOptionButton").at(1));
        QVERIFY(spinUntil([&] { return variationSummaries(screen) == QStringList{": Small=0*"} && prices().size() == 1; }));

        // A group from the template: linked, folded, its options read-only.
        world.click(visibleOne(section(), "editorFromTemplateButton"));
        auto* sheet = world.topDialog<EditorChoiceSheet>();
        QVERIFY(sheet);
        clickSheetRow(sheet, 0);
        QVERIFY(spinUntil([&] { return cardAt(screen, "variationCard", 1); }));
        auto linked = [&] { return cardAt(screen, "variationCard", 1); };
        QVERIFY(visibleOne(linked(), "collapsedOptionsPreview"));
        QVERIFY(visibleOne(linked(), "linkRow"));
        world.click(visibleOne(linked(), "optionsChevronChip"));
        QVERIFY(spinUntil([&] { return visible<EditorMiniField>(linked(), "optionNameField").size() == 2; }));
        QVERIFY(visible<EditorMiniField>(linked(), "optionNameField").at(1)->isReadOnly());
        QVERIFY(!visibleOne<AppButtonBase>(linked(), "addOptionButton")->hasHandler());
        world.save("item_editor_variations_700");

        // A title typed while linked stays; options changed while unlinked come back.
        retype(lineOf(linked(), "groupTitleField"), "Size");
        world.click(visibleOne(linked(), "linkToggle"));
        QVERIFY(spinUntil([&] {
            const auto names = visible<EditorMiniField>(linked(), "optionNameField");
            return names.size() == 2 && !names.at(1)->isReadOnly();
        }));
        retype(visible<EditorMiniField>(linked(), "optionNameField").at(1)->lineEdit(), "Jumbo");
        QCOMPARE(variationSummaries(screen).at(1), QStringLiteral("Size{/template-1/Pizza size}: Regular=0*, Jumbo=400"));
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
        QCOMPARE(world.count("POST", "/api/v1/menu"), 0);
    }

    void deletingAnItem()
    {
        ScreenFixture world(1280);
        PushedPage record;
        auto* screen = new EditMenuItemScreen(itemtest::argsFor(itemtest::pizza(), pageItems()));
        spawnDetached(pushAndRecord(world.nav(), screen, &record));
        QVERIFY(spinUntil([&] { return !screen->state()->loadingVariations(); }));

        // Escape leaves the question open; Cancel sends nothing.
        world.click(visibleOne(screen, "deleteItemButton"));
        auto* dialog = world.topDialog<ConfirmDialog>();
        QVERIFY(dialog);
        QCOMPARE(dialog->options().message, QStringLiteral("This will permanently remove \"Margherita\"."));
        QTest::keyClick(dialog, Qt::Key_Escape);
        testsupport::spin(50);
        QCOMPARE(world.nav()->topDialog(), dialog);
        world.click(dialog->cancelButton());
        QVERIFY(spinUntil([&] { return !world.nav()->topDialog(); }));
        QCOMPARE(world.count("DELETE", "/api/v1/menu/items"), 0);

        // A failure keeps the page open and usable.
        world.backend.on("DELETE", "/api/v1/menu/items/*", FakeResponse::json(500, {{"message", "boom"}}));
        QVERIFY(spinUntil([&] { return visibleOne<AppButtonBase>(screen, "deleteItemButton")->isEnabled(); }));
        world.click(visibleOne(screen, "deleteItemButton"));
        dialog = world.topDialog<ConfirmDialog>();
        QVERIFY(dialog);
        world.click(dialog->confirmButton());
        QVERIFY(spinUntil([&] { return testsupport::toastText() == EditMenuItemState::genericFailureText; }));
        QVERIFY(spinUntil([&] {
            auto* button = visibleOne<AppButtonBase>(screen, "deleteItemButton");
            return button && button->hasHandler() && button->isEnabled();
        }));
        QVERIFY(!record.closed);

        // Delete sends the DELETE and closes the page with true.
        world.backend.on("DELETE", "/api/v1/menu/items/*", FakeResponse::status(204));
        world.click(visibleOne(screen, "deleteItemButton"));
        dialog = world.topDialog<ConfirmDialog>();
        QVERIFY(dialog);
        world.click(dialog->confirmButton());
        QVERIFY(spinUntil([&] { return record.closed; }));
        QCOMPARE(record.result, QVariant(true));
        const auto deletes = world.backend.requestsTo("DELETE", QByteArray("/api/v1/menu/items/") + itemtest::seed::menuItemId.toUtf8());
        QCOMPARE(deletes.size(), 2);
    }
};

OVENLARK_TEST(ItemEditorPageTest)
#include "tst_item_editor_page.moc"
