/*
 * Checks how an order row becomes what a live order card shows. orderCardView takes one order's
 * JSON, the stage it is shown under, a dense-layout flag and a fixed clock, and returns an
 * OrderCardView. The table-driven readers test flattens one side of that view to text with probe
 * and compares it with the expected string. Two more tests check the selection pill limit per
 * layout and how orderCardSource lays cached details under a row.
 */
#include "live_orders/live_orders_fixture.h"
#include "support/test_metatypes.h"
#include "support/test_registry.h"

#include "screens/orders/live_order_card_readers.h"

#include <QTest>

using namespace live_orders;


namespace {

// Every age is measured from this instant, so "createdAt" 11:59:01Z reads as "59s ago" whatever
// the real clock says.
const QDateTime kNow(QDate(2026, 1, 15), QTime(12, 0), Qt::UTC);

// Wraps the given items in a row with id o1 and status PLACED, the shape the item and selection
// rows need.
Json items(std::initializer_list<Json> list)
{
    Json array = Json::array();
    for (const Json& i : list)
        array.push_back(i);
    return Json{{"id", "o1"}, {"status", "PLACED"}, {"items", array}};
}

// Keys in extra are written after "name", so an extra "name" would replace it.
Json item(const char* name, Json extra = Json::object())
{
    Json i{{"name", name}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        i[it.key()] = it.value();
    return i;
}

// One side of a card as text, for the table below.
QString probe(const OrderCardView& v, const QString& what)
{
    // Parts are joined with " | ", so each table row needs one expected string; an unknown `what`
    // yields "".
    QStringList out;
    if (what == "titles") {
        for (const auto& i : v.shownItems)
            out << i.title;
        if (!v.hiddenItemsText.isEmpty())
            out << v.hiddenItemsText;
    } else if (what == "details") {
        for (const auto& i : v.shownItems)
            out << i.detail;
    } else if (what == "selections") {
        // Only the first shown item's selections; value(0) returns a default item when nothing is
        // shown, giving "".
        for (const auto& s : v.shownItems.value(0).selections)
            out << s.label + ": " + s.value;
    } else if (what == "payment") {
        // Shows "no button" when the view has no action, otherwise the primary button's label.
        out << v.paymentLabel << (v.reviewRequired ? "review" : "no review") << (v.action ? v.primaryLabel : "no button");
    } else if (what == "status") {
        // The stage printed is the view's own, which may differ from the stage the card is shown
        // under.
        out << v.statusText << order_record::name(v.stage) << (v.action ? *v.action + " + Cancel" : "no buttons");
    } else if (what == "address") {
        out << v.address;
    } else if (what == "age") {
        out << v.age;
    } else if (what == "total") {
        out << v.totalText;
    }
    return out.join(" | ");
}

} // namespace

class TestOrderCard : public QObject {
    Q_OBJECT

private slots:
    void readers_data()
    {
        // Rows are stored as text made by json::dump and parsed back in readers.
        QTest::addColumn<QString>("row"); // JSON
        QTest::addColumn<bool>("dense");
        QTest::addColumn<AdminOrderBucket>("shown");
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("expected");
        // Most rows are shown under the new-orders stage.
        const auto P = AdminOrderBucket::newOrders;
        auto add = [](const char* tag, const Json& row, bool dense, AdminOrderBucket shown, const char* what,
                       const QString& expected) {
            QTest::newRow(tag) << json::dump(row) << dense << shown << what << expected;
        };
        // items
        add("no items", Json{{"id", "o1"}}, false, P, "titles", "");
        add("texts fall back to itemNames", Json{{"items", {"Naan", "Tea"}}, {"itemNames", {" Naan ", "", "Tea"}}},
            false, P, "titles", "Naan | Tea");
        // Wide cards show three items and dense ones two; the rest become "+N more items", with
        // "item" when N is 1.
        add("five items, wide", items({item("A"), item("B"), item("C"), item("D"), item("E")}), false, P, "titles",
            "A | B | C | +2 more items");
        add("four items, dense", items({item("A"), item("B"), item("C"), item("D")}), true, P, "titles",
            "A | B | +2 more items");
        add("one hidden", items({item("A"), item("B"), item("C")}), true, P, "titles", "A | B | +1 more item");
        // 3.7 shows as "3 x", a zero quantity shows no prefix, and a non-numeric "qty" is ignored.
        add("quantities", items({item("A", {{"quantity", 3.7}}), item("B", {{"quantity", 0}}), item("C", {{"qty", "x"}})}),
            false, P, "titles", "3 x A | B | C");
        // 12000 is capped at 9999, the blank-named item is dropped, and -2 shows no prefix.
        add("quantity capped", items({item("A", {{"quantity", 12000}}), item("", {}), item("B", {{"quantity", -2}})}),
            false, P, "titles", "9999 x A | B");
        // 250 each times 2 gives PKR 500; B has no price, so its detail is empty (hence the double
        // space); the string "1200" becomes PKR 1,200.
        add("prices", items({item("A", {{"unitPrice", 250}, {"quantity", 2}}), item("B"), item("C", {{"lineTotal", "1200"}})}),
            false, P, "details", "PKR 250 each \u2022 PKR 500 |  | PKR 1,200");
        // selections
        add("variation twice", items({item("A", {{"variation", {{"groupTitle", "Size"}, {"optionName", "Large"}}},
                                        {"variations", Json::array({Json{{"title", "size"}, {"name", "LARGE"}}})}})}),
            false, P, "selections", "Size: Large");
        // A plain-string variation and one whose title equals its name give no pill.
        add("plain and self-named variations", items({item("A", {{"variation", "Large"},
                                                     {"variations", Json::array({Json{{"title", "Spicy"}, {"name", "Spicy"}}})}})}),
            false, P, "selections", "");
        add("add-ons, groups and note",
            items({item("A", {{"addOns", {"Olives", "Cheese"}},
                                 {"addOnGroups", Json::array({Json{{"groupName", "extra_dips"}, {"options", Json::array({Json{{"name", "Garlic"}}, "Mint"})}}})},
                                 {"modifiers", Json::array({Json{{"modifierGroupName", "Crust"}, {"name", "Thin"}}, Json{{"name", "Napkins"}}})},
                                 {"selections", {{"spice_level", "Hot"}, {"cutStyle", "8"}}}, {"note", " No onions "}})}),
            false, P, "selections",
            "Spice Level: Hot | CutStyle: 8 | Add-ons: Olives, Cheese, Napkins | Extra Dips: Garlic, Mint | Crust: Thin | Note: No onions");
        // payment and review
        add("bank transfer awaiting acceptance", Json{{"status", "placed"}, {"paymentMethod", " Bank-Transfer "}}, false, P,
            "payment", "Online Payment | review | Review Payment");
        // Bank transfer under either spelling reads as Online Payment, but review is asked only
        // while the order is placed.
        add("bank transfer accepted", Json{{"status", "ACCEPTED"}, {"paymentMethod", "bank_transfer"}}, false, P, "payment",
            "Online Payment | no review | Start Cooking");
        add("cod", Json{{"status", "PLACED"}, {"paymentMethod", "cod"}}, false, P, "payment", "Cash | no review | Accept");
        // A blank method shows "--".
        add("no method", Json{{"status", "PLACED"}, {"paymentMethod", " "}}, false, P, "payment", "-- | no review | Accept");
        // status
        add("unknown status", Json{{"status", "awaiting_pickup"}}, false, AdminOrderBucket::ready, "status",
            "Awaiting pickup | ready | no buttons");
        // A blank status reads UNKNOWN and takes the stage it is shown under, as an unknown one
        // does.
        add("blank status", Json{{"status", " "}}, false, AdminOrderBucket::preparing, "status", "UNKNOWN | preparing | no buttons");
        add("placed", Json{{"status", " placed "}}, false, P, "status", "placed | newOrders | ACCEPT + Cancel");
        // A known status keeps its own stage, but showing it under the delivered stage removes its
        // buttons.
        add("closed stage shows no buttons", Json{{"status", "PLACED"}}, false, AdminOrderBucket::delivered, "status",
            "PLACED | newOrders | no buttons");
        // address
        add("address parts", Json{{"deliveryAddress", {{"formattedAddress", " 5 Mall Rd ,, , Lahore ,"}}}}, false, P,
            "address", "5 Mall Rd, Lahore");
        // An empty formattedAddress still hides line1; the row's customerAddressLine is used
        // instead.
        add("blank formatted address hides line1",
            Json{{"deliveryAddress", {{"formattedAddress", ""}, {"line1", "Line one"}}}, {"customerAddressLine", "Fallback, City"}},
            false, P, "address", "Fallback, City");
        add("no address", Json::object(), false, P, "address", "No delivery address");
        // ages
        add("59 s", Json{{"createdAt", "2026-01-15T11:59:01Z"}}, false, P, "age", "59s ago");
        // Ages round down: 90 minutes is "1h ago" and 30 hours "1d ago".
        add("90 min", Json{{"createdAt", "2026-01-15T10:30:00Z"}}, false, P, "age", "1h ago");
        add("30 h", Json{{"createdAt", "2026-01-14T06:00:00Z"}}, false, P, "age", "1d ago");
        add("no time", Json::object(), false, P, "age", "0s ago");
        // Times ahead of the clock, by seconds or a day, show as "0s ago".
        add("ahead of the clock", Json{{"createdAt", "2026-01-15T12:00:30Z"}}, false, P, "age", "0s ago");
        add("a day ahead", Json{{"createdAt", "2026-01-16T12:00:00Z"}}, false, P, "age", "0s ago");
        // total
        add("bill total", Json{{"total", 5}, {"bill", {{"total", "1234.9"}}}}, false, P, "total", "PKR 1,234");
        // A null bill total falls back to "total"; above, the bill's "1234.9" beats total 5 and is
        // cut to 1,234.
        add("total", Json{{"total", 2500}, {"bill", {{"total", nullptr}}}}, false, P, "total", "PKR 2,500");
    }
    void readers()
    {
        QFETCH(QString, row);
        QFETCH(bool, dense);
        QFETCH(AdminOrderBucket, shown);
        QFETCH(QString, what);
        QFETCH(QString, expected);
        // The shown stage and dense flag come from the row's columns; the clock is always kNow.
        const OrderCardView v = orderCardView(*json::parse(row), shown, dense, kNow);
        QCOMPARE(probe(v, what), expected);
    }

    // Selection pills: 6 then "More" on a wide card, 4 in the dense layout.
    void selectionPillLimit()
    {
        // Eight selections, more than either limit.
        Json sel = Json::object();
        for (int i = 0; i < 8; ++i)
            sel["k" + std::to_string(i)] = "v" + std::to_string(i);
        const Json row = items({item("A", {{"selections", sel}})});
        QCOMPARE(orderCardView(row, AdminOrderBucket::newOrders, false, kNow).selectionPillLimit, 6);
        QCOMPARE(orderCardView(row, AdminOrderBucket::newOrders, true, kNow).selectionPillLimit, 4);
        // The limit only caps the pills shown; all eight selections stay in the view.
        QCOMPARE(orderCardView(row, AdminOrderBucket::newOrders, true, kNow).shownItems.first().selections.size(), 8);
    }

    // Cached details fill in what the row lacks; the row's own values win.
    void cachedDetailsUnderTheRow()
    {
        QHash<QString, Json> cache;
        // The cached copy has item objects and an address that the row lacks.
        cache.insert("o1", Json{{"id", "o1"}, {"status", "PLACED"}, {"customerAddressLine", "Cached street"},
                               {"items", Json::array({Json{{"name", "Biryani"}}})}});
        const Json row{{"id", "o1"}, {"status", "PREPARING"}, {"items", Json::array({"Biryani"})}, {"total", nullptr}};
        // Status comes from the row, items and address from the cache.
        const Json source = orderCardSource(row, cache);
        QCOMPARE(source["status"], Json("PREPARING"));
        QCOMPARE(source["items"], cache["o1"]["items"]);
        QCOMPARE(source["customerAddressLine"], Json("Cached street"));
        // A null total in the row is either dropped or filled, never kept as null.
        QVERIFY(!source.contains("total") || !source["total"].is_null());
        // With no cache entry for the id, the row comes back unchanged.
        QCOMPARE(orderCardSource(Json{{"id", "o2"}}, cache), (Json{{"id", "o2"}}));
    }
};

OVENLARK_TEST(TestOrderCard)
#include "tst_order_card.moc"
