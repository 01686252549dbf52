#include "menu/item_page_fixture.h"

#include "support/test_registry.h"

#include <QTest>

using namespace itempage;
using testsupport::FakeFilePicker;

namespace {

QList<MenuItemRecord> pageItems()
{
    return {itemtest::pizza()};
}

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
        world.click(price);
        QTest::keyClick(price, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(price, "50");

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
};

OVENLARK_TEST(ItemEditorPageTest)
#include "tst_item_editor_page.moc"
