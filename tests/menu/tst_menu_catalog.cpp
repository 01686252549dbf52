// The menu item and stock records, the category keys and orders, and the
// stock page's tabs and groups.

#include "support/test_registry.h"

#include "models/menu_catalog.h"

#include <QTest>

namespace {

// The parse result is dereferenced with no check, so every literal handed to this helper has to be
// well-formed JSON.
Json parsed(const char* text) { return *json::parse(QByteArray(text)); }

// Reduces stock items to their names in the order received, so the order a filter or group
// produces can be compared as one list.
QStringList stockNames(const QList<MenuStockItem>& items)
{
    QStringList out;
    for (const auto& i : items)
        out << i.name;
    return out;
}

} // namespace

class MenuCatalogTest : public QObject {
    Q_OBJECT
private slots:
    // Each row gives a JSON map, the field to read and the expected text; "all" joins id, type,
    // availability, featured, display order, price, discount, category order and image token with
    // '|', so an empty map checks every default at once: empty id, type PIZZA, available, no
    // category order and no token.
    void itemFields_data()
    {
        QTest::addColumn<QByteArray>("map");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty map") << QByteArray("{}") << "all" << "|PIZZA|1|0|0|0|0||";
        // An override that cannot be read gives price 0 instead of falling back to basePrice,
        // while a null override (next row) does fall back to 450.
        QTest::newRow("override unreadable") << QByteArray(R"({"priceOverride":"abc","basePrice":450})") << "price" << "0";
        QTest::newRow("override null") << QByteArray(R"({"priceOverride":null,"basePrice":450})") << "price" << "450";
        // A decimal number is cut to 499, integer text "499" is read, but decimal text "499.0"
        // gives 0.
        QTest::newRow("decimal price") << QByteArray(R"({"price":499.9})") << "price" << "499";
        QTest::newRow("price text") << QByteArray(R"({"price":"499"})") << "price" << "499";
        QTest::newRow("price decimal text") << QByteArray(R"({"price":"499.0"})") << "price" << "0";
        // "available" is read before "isActive", and only a real boolean counts: the text "true"
        // leaves the item unavailable.
        QTest::newRow("available beats active") << QByteArray(R"({"available":false,"isActive":true})") << "available" << "0";
        QTest::newRow("available as text") << QByteArray(R"({"available":"true"})") << "available" << "0";
        // An unreadable categoryOrder moves on to categoryDisplayOrder; the misspelt categoryOder
        // key and a nested category.displayOrder are also read.
        QTest::newRow("order chain moves on") << QByteArray(R"({"categoryOrder":"x","categoryDisplayOrder":3})") << "categoryOrder" << "3";
        QTest::newRow("misspelt key") << QByteArray(R"({"categoryOder":"4"})") << "categoryOrder" << "4";
        QTest::newRow("category object") << QByteArray(R"({"category":{"displayOrder":2}})") << "categoryOrder" << "2";
        // Tokens are milliseconds: a seconds value is multiplied by 1000, a millisecond value is
        // kept, and exactly 10^12 still counts as seconds, giving 10^15.
        QTest::newRow("seconds") << QByteArray(R"({"imageUpdatedAt":1700000000})") << "token" << "1700000000000";
        QTest::newRow("milliseconds") << QByteArray(R"({"imageUpdatedAt":1700000000000})") << "token" << "1700000000000";
        QTest::newRow("10^12 is seconds") << QByteArray(R"({"imageUpdatedAt":1000000000000})") << "token" << "1000000000000000";
        QTest::newRow("iso text") << QByteArray(R"({"imageUpdatedAt":"2024-01-01T00:00:00Z"})") << "token" << "1704067200000";
        QTest::newRow("created at") << QByteArray(R"({"createdAt":1700000000})") << "token" << "1700000000000";
        // An imageUpdatedAt beyond range is skipped in favour of createdAt, so 5 seconds becomes
        // 5000.
        QTest::newRow("out of range") << QByteArray(R"({"imageUpdatedAt":9000000000000000000,"createdAt":5})") << "token" << "5000";
        // A numeric id becomes the text "42", and a blank itemType falls back to PIZZA.
        QTest::newRow("numeric id") << QByteArray(R"({"id":42,"itemType":"  "})") << "id" << "42|PIZZA";
    }
    void itemFields()
    {
        QFETCH(QByteArray, map);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        const MenuItemRecord item = MenuItemRecord::fromMap(*json::parse(map));
        QString actual;
        // A missing categoryOrder shows as an empty part here but as "none" in the categoryOrder
        // branch, so the two cases stay distinct.
        if (field == "all") {
            actual = QStringList{item.id, item.itemType, QString::number(item.isAvailable), QString::number(item.isFeatured),
                QString::number(item.displayOrder), QString::number(item.price), QString::number(item.discountPercent),
                item.categoryOrder ? QString::number(*item.categoryOrder) : QString(), item.imageVersionToken()}
                         .join('|');
        } else if (field == "price") {
            actual = QString::number(item.price);
        } else if (field == "available") {
            actual = QString::number(item.isAvailable);
        } else if (field == "categoryOrder") {
            actual = item.categoryOrder ? QString::number(*item.categoryOrder) : "none";
        } else if (field == "token") {
            actual = item.imageVersionToken();
        } else {
            // Any other field name, "id" in the data, compares id and type together.
            actual = item.id + '|' + item.itemType;
        }
        QCOMPARE(actual, expected);
    }

    // The stock record reads fewer keys than the menu item: neither the override 10 nor the
    // decimal text "450.5" yields a price, createdAt gives no image token, and "active": false
    // leaves the item available.
    void stockRecordReadsLess()
    {
        const MenuStockItem a = MenuStockItem::fromMap(
            parsed(R"({"priceOverride":10,"basePrice":"450.5","createdAt":1700000000,"active":false})"));
        QCOMPARE(a.price, 0);
        QCOMPARE(a.imageVersionToken(), QString());
        QVERIFY(a.isAvailable);
        // A null basePrice moves on to the text price "450", and a null "available" moves on to
        // isAvailable false.
        const MenuStockItem b = MenuStockItem::fromMap(parsed(R"({"basePrice":null,"price":"450","available":null,"isAvailable":false})"));
        QCOMPARE(b.price, 450);
        QVERIFY(!b.isAvailable);
        // A decimal basePrice is cut down, so 450.9 reads as 450.
        QCOMPARE(MenuStockItem::fromMap(parsed(R"({"basePrice":450.9})")).price, 450);
    }

    void keysLabelsAndNaturalOrder()
    {
        // Keys are trimmed and lower-cased, with punctuation dropped and spaces turned into
        // hyphens; a key with nothing left, such as "---" or "", becomes "other".
        QCOMPARE(menu_catalog::categoryKey(" Main Course! "), QStringLiteral("main-course"));
        QCOMPARE(menu_catalog::categoryKey("---"), QStringLiteral("other"));
        QCOMPARE(menu_catalog::categoryKey(""), QStringLiteral("other"));
        // Labels split on hyphens and underscores and capitalise only the first letter of each
        // word, so "BBQ" reads "Bbq".
        QCOMPARE(menu_catalog::categoryLabel("hot-drinks"), QStringLiteral("Hot Drinks"));
        QCOMPARE(menu_catalog::categoryLabel("BBQ"), QStringLiteral("Bbq"));
        QCOMPARE(menu_catalog::categoryLabel("Pizza_Deals"), QStringLiteral("Pizza Deals"));
        QCOMPARE(menu_catalog::categoryLabel(""), QStringLiteral("Other"));
        // Runs of digits compare as numbers (2 before 10), a shorter prefix sorts first, leading
        // spaces and case are ignored, and "9a" sorts before "10" by its number; "item 02" sorts
        // before "item 2", so numbers of equal value are still ordered.
        QVERIFY(menu_catalog::naturalCompare("Item 2", "Item 10") < 0);
        QVERIFY(menu_catalog::naturalCompare("a", "a1") < 0);
        QCOMPARE(menu_catalog::naturalCompare(" Pizza", "pizza"), 0);
        QVERIFY(menu_catalog::naturalCompare("9a", "10") < 0);
        QVERIFY(menu_catalog::naturalCompare("item 02", "item 2") < 0);
    }

    void categoriesMerge()
    {
        // With no items and no docs the result still holds one unordered "other" category.
        QCOMPARE(menu_catalog::mergeCategories({}, {}),
            (QList<MenuCategory>{{"other", "Other", "other", 0, false}}));
        // Repeated ids merge with the later doc winning, so pizza becomes Pizzas at order 3 and
        // drinks becomes Cold Drinks at 7 through the "order" key; "key" stands in for "id" for
        // sides, and the inactive "old" is kept.
        const QList<Json> docs = {parsed(R"({"id":"pizza","name":"Pizza","displayOrder":5})"),
            parsed(R"({"id":"pizza","name":"Pizzas","displayOrder":3})"),
            parsed(R"({"id":"drinks","name":"Drinks"})"), parsed(R"({"id":"drinks","name":"Cold Drinks","order":7})"),
            parsed(R"({"id":"old","name":"Old Deals","active":false})"), parsed(R"({"key":"sides","name":"Sides"})"),
            parsed(R"({"id":"Burgers","name":"Burgers"})"), parsed(R"({"id":"beverages","name":"beverages"})")};
        QList<MenuItemRecord> items;
        // The items add categories as well: sides takes order 2 from its items, the -1 is not used
        // and 2 wins over 4, while BBQ, which has no doc, becomes bbq labelled Bbq.
        for (const char* map : {R"({"name":"A","categoryId":"old"})", R"({"name":"B","categoryId":"sides","categoryOrder":4})",
                 R"({"name":"C","categoryId":"sides","categoryOrder":2})", R"({"name":"D","categoryId":"sides","categoryOrder":-1})",
                 R"({"name":"E","categoryId":"BBQ"})"})
            items << MenuItemRecord::fromMap(parsed(map));
        QStringList seen;
        for (const MenuCategory& c : menu_catalog::mergeCategories(items, docs))
            seen << QStringLiteral("%1:%2:%3").arg(c.key, c.name, c.hasOrder ? QString::number(c.order) : "-");
        // Ordered categories ascend by order (2, 3, 7), and the unordered ones follow by key,
        // ending with old and then other.
        QCOMPARE(seen, (QStringList{"sides:Sides:2", "pizza:Pizzas:3", "drinks:Cold Drinks:7", "bbq:Bbq:-",
                           "beverages:beverages:-", "burgers:Burgers:-", "old:Old Deals:-", "other:Other:-"}));
    }

    void allViewAndDuplicates()
    {
        QList<MenuItemRecord> items;
        for (const char* map : {R"({"name":"Item 10","categoryId":"a"})", R"({"name":"burger","categoryId":"b"})",
                 R"({"name":"Item 2","categoryId":"a"})", R"({"name":" Burger ","categoryId":"b"})",
                 R"({"name":"Burger","categoryId":"a"})", R"({"name":"  ","categoryId":"a"})", R"({"name":"","categoryId":"a"})"})
            items << MenuItemRecord::fromMap(parsed(map));
        // b carries order 1 and a has none, so every b item comes before any a item whatever their
        // names.
        const QList<MenuCategory> merged = {{"b", "B", "b", 1, true}, {"a", "A", "a", 0, false}};
        QStringList order;
        for (const auto& i : menu_catalog::sortForAllCategory(items, merged))
            order << i.name.trimmed();
        // Within a category, names compare naturally and without regard to case: "burger" and "
        // Burger " keep their input order, the blank names sort first in a, and Item 2 comes
        // before Item 10.
        QCOMPARE(order, (QStringList{"burger", "Burger", "", "", "Burger", "Item 2", "Item 10"}));
        // A duplicate is reported as key::lower-cased name, only for b's two burgers; the blank
        // names in a are not reported.
        QCOMPARE(menu_catalog::duplicateNamesInSameCategory(items), QStringList{"b::burger"});
    }

    void discounts_data()
    {
        QTest::addColumn<qint64>("price");
        QTest::addColumn<qint64>("discount");
        QTest::addColumn<qint64>("after");
        QTest::addColumn<bool>("shown");
        // Results are whole numbers: 999 less 15 percent (849.15) gives 849, and 100 less 33
        // percent gives 67.
        QTest::newRow("999 at 15") << qint64(999) << qint64(15) << qint64(849) << true;
        // A discount above 100 floors the price at 0 and still counts as shown, while a negative
        // discount, a zero price or a zero discount leaves the price unchanged and shows no
        // discount.
        QTest::newRow("400 at 150") << qint64(400) << qint64(150) << qint64(0) << true;
        QTest::newRow("99 at 33") << qint64(99) << qint64(33) << qint64(66) << true;
        QTest::newRow("100 at 33") << qint64(100) << qint64(33) << qint64(67) << true;
        QTest::newRow("at -5") << qint64(100) << qint64(-5) << qint64(100) << false;
        QTest::newRow("price 0 at 20") << qint64(0) << qint64(20) << qint64(0) << false;
        QTest::newRow("at 0") << qint64(999) << qint64(0) << qint64(999) << false;
    }
    void discounts()
    {
        QFETCH(qint64, price);
        QFETCH(qint64, discount);
        QFETCH(qint64, after);
        QFETCH(bool, shown);
        QCOMPARE(menu_catalog::discountedPrice(price, discount), after);
        QCOMPARE(menu_catalog::showsDiscount(price, discount), shown);
    }

    void stockTabsFiltersAndGroups()
    {
        QList<MenuStockItem> items;
        for (const char* map : {R"({"id":"1","name":"Pizza 10","categoryId":"pizza"})",
                 R"({"id":"2","name":"pizza 9","categoryId":"pizza","featured":true})",
                 R"({"id":"3","name":"Pizza 9a","categoryId":"pizza","featured":true,"available":false})",
                 R"({"id":"4","name":"Cola","categoryId":"beverages"})", R"({"id":"5","name":"Bun","categoryId":"Burgers"})",
                 R"({"id":"6","name":"Deal","categoryId":"Pizza_Deals"})", R"({"id":"7","name":"Loose"})"})
            items << MenuStockItem::fromMap(parsed(map));
        // The "empty" doc has no items and gets no tab or group, and beverages keeps its
        // lower-case doc name as its label.
        const QList<Json> docs = {parsed(R"({"id":"pizza","name":"Pizza","displayOrder":5})"),
            parsed(R"({"id":"empty","name":"Empty","displayOrder":1})"), parsed(R"({"id":"beverages","name":"beverages"})")};
        const auto names = menu_stock::categoryNamesFromDocs(docs);
        const auto orders = menu_stock::categoryOrderFromDocs(docs);
        QStringList tabs;
        for (const StockTab& t : menu_stock::buildTabs(items, names, orders))
            tabs << t.id + "=" + t.label;
        // The five fixed tabs come first; then pizza by its doc order; then the unordered tabs,
        // with the item without a category under Other, Burgers keyed in lower case, and
        // Pizza_Deals keyed and labelled from its id.
        QCOMPARE(tabs, (QStringList{"all=All", "available=Available", "unavailable=Unavailable", "featured=Featured",
                           "non_featured=Non-Featured", "cat:pizza=Pizza", "cat:burgers=Burgers",
                           "cat:other=Other", "cat:pizza-deals=Pizza Deals", "cat:beverages=beverages"}));
        // With no items, only the five fixed tabs remain.
        QCOMPARE(menu_stock::buildTabs({}, names, orders).size(), 5);
        QCOMPARE(stockNames(menu_stock::filterByTab(items, "cat:pizza", names, "")),
            (QStringList{"pizza 9", "Pizza 9a", "Pizza 10"}));
        // Featured leaves out the unavailable "Pizza 9a" even though it is flagged featured, so
        // one item counts as featured, while non_featured still lists it.
        QCOMPARE(stockNames(menu_stock::filterByTab(items, "featured", names, "")), QStringList{"pizza 9"});
        QCOMPARE(stockNames(menu_stock::filterByTab(items, "unavailable", names, "")), QStringList{"Pizza 9a"});
        QVERIFY(stockNames(menu_stock::filterByTab(items, "non_featured", names, "")).contains("Pizza 9a"));
        QCOMPARE(menu_stock::featuredCount(items), 1);
        // The search is trimmed and ignores case, and "Deal" matches through its category: the
        // label "Pizza Deals" for " DEALS " and the raw id "Pizza_Deals" for "izza_d".
        QCOMPARE(stockNames(menu_stock::filterByTab(items, "all", names, " DEALS ")), QStringList{"Deal"});
        QCOMPARE(stockNames(menu_stock::filterByTab(items, "all", names, "izza_d")), QStringList{"Deal"});
        QStringList groups;
        for (const StockCategoryGroup& g : menu_stock::groupByCategory(items, names, orders))
            groups << g.name + ":" + stockNames(g.items).join(',');
        QCOMPARE(groups.first(), QStringLiteral("Pizza:pizza 9,Pizza 9a,Pizza 10"));
        // Five groups, one each for pizza, beverages, burgers, pizza deals and other; the itemless
        // "empty" doc gets none.
        QCOMPARE(groups.size(), 5);
    }
};

OVENLARK_TEST(MenuCatalogTest)
#include "tst_menu_catalog.moc"
