/*
 * Checks how the order-details model turns loose order JSON into the normalized shape the screens
 * read, using Qt data-driven tests. Every case passes raw JSON through normalizeOrderData,
 * normalizeItem or extractOrderItemSelections and then reads the result with the model's own
 * helpers: text readers, number coercers, date formatting, label formatting and value structs. The
 * model behaviours fixed here include fallback chains for each field, where the first present key
 * wins, plus trimming, integer coercion, selection merging and overflow saturation.
 */
#include "support/test_registry.h"

#include "models/order_details.h"

#include <QTest>

#include <limits>

namespace od = order_details;

namespace {

// Fixture helper that parses a literal. A malformed fixture stops the whole run with qFatal
// instead of yielding an empty value, so a typo cannot pass as an empty order.
Json parse(const char* text)
{
    auto j = json::parse(QByteArray(text));
    if (!j)
        qFatal("bad fixture: %s", text);
    return *j;
}

// Reads one key through the model's own text reader, so expectations are written as QString and
// compared exactly as a screen would see them.
QString text(const Json& object, const char* key)
{
    return json::textOf(json::find(object, key));
}

} // namespace

// Each *_data slot fills a table of named rows, and Qt runs the slot of the same name once per
// row, fetching the columns with QFETCH.
class TestOrderDetailsModel : public QObject {
    Q_OBJECT

private slots:
    // Address fields: first present wins, an empty text ends the chain (the
    // phone, read as every screen reads it, passes a blank on), and the
    // address's own "notes" is never read.
    void addressChains_data()
    {
        // Columns: the raw order, then the expected phone, notes and address line read from the
        // normalized deliveryAddress.
        QTest::addColumn<QByteArray>("order");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("notes");
        QTest::addColumn<QString>("line");
        // customerPhone is an empty string here, yet the phone still comes from
        // deliveryAddress.phone "0300". Blank phones are skipped rather than ending the chain.
        QTest::newRow("blank customerPhone gives way to the address's")
            << QByteArray(R"({"customerPhone":"","deliveryAddress":{"phone":"0300"}})") << "0300" << "" << "";
        QTest::newRow("the customer's phone")
            << QByteArray(R"({"customer":{"phoneNumber":" 0301 "}})") << "0301" << "" << "";
        QTest::newRow("address phone when no customerPhone")
            << QByteArray(R"({"customerPhone":null,"deliveryAddress":{"phone":" 0300 "}})") << "0300" << "" << "";
        QTest::newRow("address notes are not read")
            << QByteArray(R"({"deliveryAddress":{"notes":"ring"}})") << "" << "" << "";
        QTest::newRow("instructions before order notes")
            << QByteArray(R"({"notes":"b","deliveryAddress":{"instructions":" a "}})") << "" << "a" << "";
        // A deliveryAddress that is a string rather than a map is tolerated; notes then come from
        // the order's own "notes", trimmed to "gate 2".
        QTest::newRow("order notes")
            << QByteArray(R"({"notes":" gate 2 ","deliveryAddress":"junk"})") << "" << "gate 2" << "";
        // line1 outranks "address" and is trimmed, giving "L1" rather than "A".
        QTest::newRow("address line chain")
            << QByteArray(R"({"deliveryAddress":{"line1":" L1 ","address":"A"}})") << "" << "" << "L1";
        // formattedAddress outranks line1.
        QTest::newRow("formatted address first")
            << QByteArray(R"({"deliveryAddress":{"formattedAddress":"F","line1":"L1"}})") << "" << "" << "F";
    }
    void addressChains()
    {
        QFETCH(QByteArray, order);
        // Every row expects a deliveryAddress map after normalizing, even when the input has none
        // or has a string. at() relies on that.
        const Json n = od::normalizeOrderData(*json::parse(order));
        const Json& a = n.at("deliveryAddress");
        QFETCH(QString, phone);
        QFETCH(QString, notes);
        QFETCH(QString, line);
        QCOMPARE(text(a, "phone"), phone);
        QCOMPARE(text(a, "notes"), notes);
        QCOMPARE(text(a, "addressLine"), line);
    }

    // Independent checks of single normalized order fields; n is reused between them.
    void orderFields()
    {
        // createdAt falls back to placedAt when it does not parse.
        Json n = od::normalizeOrderData(parse(R"({"createdAt":"soon","placedAt":"2026-03-01T10:15:00"})"));
        // Only placedAt parses, so createdAtOf returns that moment, formatted as day, short month,
        // year and 12-hour time.
        QCOMPARE(od::createdAtOf(n), QDateTime(QDate(2026, 3, 1), QTime(10, 15)));
        QCOMPARE(od::fmtDateTime(od::createdAtOf(n)), QStringLiteral("01 Mar 2026, 10:15 AM"));
        n = od::normalizeOrderData(parse(R"({"createdAt":"soon"})"));
        // When no date parses, createdAt is stored as null and fmtDateTime prints "--".
        QVERIFY(n.at("createdAt").is_null());
        QCOMPARE(od::fmtDateTime(od::createdAtOf(n)), QStringLiteral("--"));

        // Branch name: "branchName", else the branch map's name, else "".
        QCOMPARE(text(od::normalizeOrderData(parse(R"({"branch":{"id":"b"}})")), "branchName"), QString());
        QCOMPARE(text(od::normalizeOrderData(parse(R"({"branch":{"name":" North "}})")), "branchName"),
                 QStringLiteral("North"));
        // An explicit empty branchName wins, so the branch map's "N" is not used.
        QCOMPARE(text(od::normalizeOrderData(parse(R"({"branchName":"","branch":{"name":"N"}})")), "branchName"),
                 QString());

        // Bill amounts are integers; the top-level total is never used.
        n = od::normalizeOrderData(parse(R"({"total":999,"bill":{"total":"1500","discount":12.9,"tip":5}})"));
        // Text "1500" becomes 1500 and 12.9 is truncated to 12, not rounded. Missing subtotal and
        // deliveryFee are filled with 0. The whole-object compare also proves that no other keys
        // are added.
        QCOMPARE(n.at("bill"), parse(R"({"total":1500,"discount":12,"tip":5,"subtotal":0,"deliveryFee":0})"));
        n = od::normalizeOrderData(parse(R"({"total":999})"));
        // With no bill map the total is 0, even though the order's top-level total is 999.
        QCOMPARE(n.at("bill").at("total").get<qint64>(), 0);

        // Coordinates: 0.0 is known, text is parsed, junk is none.
        n = od::normalizeOrderData(parse(R"({"deliveryAddress":{"lat":0.0,"longitude":"74.3"}})"));
        // latitude and longitude aliases land in lat and lng; 0.0 stays a value rather than
        // becoming null.
        QCOMPARE(od::asDoubleOrNull(&n.at("deliveryAddress").at("lat")), std::optional<double>(0.0));
        QCOMPARE(od::asDoubleOrNull(&n.at("deliveryAddress").at("lng")), std::optional<double>(74.3));
        n = od::normalizeOrderData(parse(R"({"deliveryAddress":{"lat":"north","latitude":31}})"));
        // An unparsable lat yields null even though "latitude" holds 31, so the alias is not
        // consulted once lat is present.
        QVERIFY(n.at("deliveryAddress").at("lat").is_null());

        // Every other key passes through.
        n = od::normalizeOrderData(parse(R"({"id":"o-1","status":"READY","extra":{"a":1}})"));
        QCOMPARE(text(n, "id"), QStringLiteral("o-1"));
        QCOMPARE(n.at("extra"), parse(R"({"a":1})"));
    }

    void items()
    {
        // The string entry "text" is dropped. title serves as name, and quantity "3" becomes 3.
        // totalPrice is 3 × 250 = 750, and basePrice defaults to the unit price 250.
        Json n = od::normalizeOrderData(parse(R"({"items":["text",{"title":"Pizza","quantity":"3","unitPrice":250}]})"));
        QCOMPARE(n.at("items").size(), size_t(1));
        const Json& item = n.at("items").at(0);
        QCOMPARE(text(item, "name"), QStringLiteral("Pizza"));
        QCOMPARE(item.at("qty").get<qint64>(), 3);
        QCOMPARE(item.at("totalPrice").get<qint64>(), 750);
        QCOMPARE(item.at("basePrice").get<qint64>(), 250);
        QCOMPARE(item.at("discount").get<qint64>(), 0);

        n = od::normalizeOrderData(parse(R"({"items":[{"qty":"2.5","name":" Tea ","lineTotal":"80","discountPercent":7}]})"));
        // "2.5" is not an integer text, so qty falls back to 1. Item names keep their spaces,
        // unlike address fields. lineTotal supplies totalPrice and discountPercent supplies
        // discount.
        QCOMPARE(n.at("items").at(0).at("qty").get<qint64>(), 1);
        QCOMPARE(text(n.at("items").at(0), "name"), QStringLiteral(" Tea "));
        QCOMPARE(n.at("items").at(0).at("totalPrice").get<qint64>(), 80);
        QCOMPARE(n.at("items").at(0).at("discount").get<qint64>(), 7);

        // Absent or null items both become an empty list, but a map in items throws
        // OrderShapeError.
        QVERIFY(od::normalizeOrderData(parse(R"({"id":"x"})")).at("items").empty());
        QVERIFY(od::normalizeOrderData(parse(R"({"items":null})")).at("items").empty());
        QVERIFY_THROWS_EXCEPTION(od::OrderShapeError, od::normalizeOrderData(parse(R"({"items":{"a":1}})")));
    }

    void labels()
    {
        // Labels are trimmed, split on underscores, hyphens and spaces with runs collapsed, and
        // each word gets a leading capital. Remaining letters keep their case, so "XL" stays upper
        // case, and a key of only separators gives an empty label.
        QCOMPARE(od::formatKeyLabel(" spice_level "), QStringLiteral("Spice Level"));
        QCOMPARE(od::formatKeyLabel("extra-cheese"), QStringLiteral("Extra Cheese"));
        QCOMPARE(od::formatKeyLabel("Add-ons"), QStringLiteral("Add Ons"));
        QCOMPARE(od::formatKeyLabel("XL  size"), QStringLiteral("XL Size"));
        QCOMPARE(od::formatKeyLabel("__"), QString());
    }

    // The selections of one item: the "selections" map first, variations,
    // add-ons, then the note; the first writer of a label wins.
    void selections_data()
    {
        // Columns: one raw item and the expected label-to-value map, both as JSON text.
        QTest::addColumn<QByteArray>("item");
        QTest::addColumn<QByteArray>("expected");
        // The list value ["yes"," "] drops the blank entry. groupTitle "size" becomes label
        // "Size", and a variation with an empty title gets the label "Variation".
        QTest::newRow("every source, in order")
            << QByteArray(R"({"selections":{"spice_level":"Hot","extra-cheese":["yes"," "]},
                  "variations":[{"groupTitle":"size","optionName":"Large"},{"title":"","name":"Thin"}]})")
            << QByteArray(R"({"Spice Level":"Hot","Extra Cheese":"yes","Size":"Large","Variation":"Thin"})");
        // The variation's label formats to the same "Spice Level" already written from selections,
        // so "Mild" is discarded.
        QTest::newRow("a variation does not replace a selection")
            << QByteArray(R"({"selections":{"spice_level":"Hot"},"variation":{"groupTitle":"Spice Level","name":"Mild"}})")
            << QByteArray(R"({"Spice Level":"Hot"})");
        // addOns and modifiers merge under one "Add Ons" label, joined with ", ". Bare strings
        // count, and blank names are dropped.
        QTest::newRow("every add-on list counts, as on the card")
            << QByteArray(R"({"addOns":[{"name":"Cheese"},"Olives",{"name":" "}],"modifiers":[{"label":"Sauce"}]})")
            << QByteArray(R"({"Add Ons":"Cheese, Olives, Sauce"})");
        // addOns yields nothing after dropping the blank, so modifierOptions gets to write the
        // label.
        QTest::newRow("empty add-on list lets the next one write")
            << QByteArray(R"({"addOns":[" "],"modifierOptions":[{"optionName":"Dip"}]})")
            << QByteArray(R"({"Add Ons":"Dip"})");
        // Inner lists are walked; the string and the number at the outer level are skipped.
        // selectionTitle and value act as title and name.
        QTest::newRow("nested variation lists, scalars ignored")
            << QByteArray(R"({"variationGroups":[[{"selectionTitle":"crust","value":"Pan"}],"x",3]})")
            << QByteArray(R"({"Crust":"Pan"})");
        QTest::newRow("note trimmed") << QByteArray(R"({"note":"  no onions "})")
                                      << QByteArray(R"({"Note":"no onions"})");
        QTest::newRow("blank note") << QByteArray(R"({"note":"   "})") << QByteArray("{}");
        QTest::newRow("selections not a map") << QByteArray(R"({"selections":["a"]})") << QByteArray("{}");
    }
    void selections()
    {
        QFETCH(QByteArray, item);
        QFETCH(QByteArray, expected);
        const Json got = od::extractOrderItemSelections(*json::parse(item));
        // Comparing dumped text checks keys, values and value types together.
        QCOMPARE(json::dump(got), json::dump(*json::parse(expected)));
    }

    // asInt takes integers, integer text and negative text, and truncates the float 12.9 to 12. It
    // returns the fallback (7 here) for decimal text, null and booleans. asDoubleOrNull parses
    // decimal text but gives nullopt for null, a boolean or a null pointer.
    void numbers()
    {
        const Json values = parse(R"([12,"12","12.5",null,12.9,true,"-4"])");
        QCOMPARE(od::asInt(&values[0]), 12);
        QCOMPARE(od::asInt(&values[1]), 12);
        QCOMPARE(od::asInt(&values[2], 7), 7);
        QCOMPARE(od::asInt(&values[3], 7), 7);
        QCOMPARE(od::asInt(&values[4]), 12);
        QCOMPARE(od::asInt(&values[5], 7), 7);
        QCOMPARE(od::asInt(&values[6]), -4);
        QCOMPARE(od::asDoubleOrNull(&values[2]), std::optional<double>(12.5));
        QCOMPARE(od::asDoubleOrNull(&values[3]), std::nullopt);
        QCOMPARE(od::asDoubleOrNull(&values[5]), std::nullopt);
        QCOMPARE(od::asDoubleOrNull(nullptr), std::nullopt);
    }

    // Readers of the page and the receipt.
    void paymentLabels_data()
    {
        // Columns: the raw method, the label shown on the page and receipt, and whether it counts
        // as a bank method.
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("online");
        // Matching trims and ignores case, so "COD " reads as cash on delivery. An unrecognised
        // method keeps its own spelling, and an empty one shows "--".
        QTest::newRow("cod ") << "COD " << "Cash on Delivery" << false;
        QTest::newRow("PayPal") << "PayPal" << "PayPal" << false;
        QTest::newRow("empty") << "" << "--" << false;
        QTest::newRow("bank_transfer") << "bank_transfer" << "Online Payment" << true;
        QTest::newRow("Bank Transfer") << " Bank Transfer" << "Online Payment" << true;
        // Only the underscore or space spelling of bank transfer is recognised; the hyphenated
        // form passes through unchanged and is not a bank method.
        QTest::newRow("bank-transfer") << "bank-transfer" << "bank-transfer" << false;
        QTest::newRow("cash") << "Cash" << "Cash" << false;
        QTest::newRow("card") << "card" << "Card" << false;
    }
    void paymentLabels()
    {
        QFETCH(QString, method);
        QFETCH(QString, label);
        QFETCH(bool, online);
        QCOMPARE(od::paymentMethodLabel(method), label);
        QCOMPARE(od::isBankPaymentMethod(method), online);
    }

    void discounts_data()
    {
        // Columns: the raw item, its expected original unit price, and whether a discount is
        // shown.
        QTest::addColumn<QByteArray>("item");
        QTest::addColumn<qint64>("original");
        QTest::addColumn<bool>("shows");
        QTest::newRow("base 500, unit 450, 10%")
            << QByteArray(R"({"discount":10,"basePrice":500,"unitPrice":450,"qty":2})") << qint64(500) << true;
        // Without a base price the original is the unit price raised by the percentage: 450 + 10%
        // = 495.
        QTest::newRow("no base: unit price as base")
            << QByteArray(R"({"discount":10,"unitPrice":450,"qty":2})") << qint64(495) << true;
        QTest::newRow("discount 0") << QByteArray(R"({"discount":0,"basePrice":500,"unitPrice":450})") << qint64(450)
                                    << false;
        // A base price of 0 hides the discount, and the original stays at the unit price.
        QTest::newRow("base 0") << QByteArray(R"({"discount":5,"basePrice":0,"unitPrice":300})") << qint64(300)
                                << false;
        QTest::newRow("over 100 clamps") << QByteArray(R"({"discount":150,"basePrice":200,"unitPrice":0})")
                                         << qint64(200) << true;
    }
    void discounts()
    {
        QFETCH(QByteArray, item);
        QFETCH(qint64, original);
        QFETCH(bool, shows);
        const Json n = od::normalizeItem(*json::parse(item));
        const od::ItemValues v = od::itemValues(n);
        QCOMPARE(v.originalUnitPrice, original);
        QCOMPARE(v.showsDiscount(), shows);
    }

    // Quantities and prices beyond any real order stay at the ends of the
    // range instead of overflowing.
    void hugeItemsStayInRange()
    {
        // Each value is about 9e18, so qty × price would far exceed qint64 and 1.1 × base is also
        // past the maximum.
        const Json n = od::normalizeItem(*json::parse(QByteArray(
            R"({"discount":10,"basePrice":9000000000000000000,"unitPrice":9000000000000000000,"qty":9000000000000000000})")));
        const od::ItemValues v = od::itemValues(n);
        // Line total, original unit price and original line total all saturate at the largest
        // qint64.
        QCOMPARE(v.lineTotal, std::numeric_limits<qint64>::max());
        QCOMPARE(v.originalUnitPrice, std::numeric_limits<qint64>::max());
        QCOMPARE(v.originalLineTotal(), std::numeric_limits<qint64>::max());
    }

    void selectionLines()
    {
        // Chips and receipt lines both sort labels by character code.
        const Json s = parse(R"({"Size":"Large","Note":"x","Add Ons":"Cheese, Olives","Empty":" "})");
        const QList<od::SelectionDetail> expected = {
            {"Add Ons", "Cheese, Olives"}, {"Note", "x"}, {"Size", "Large"}};
        QCOMPARE(od::selectionDetails(s), expected);
        // formatSelections writes "Label: value" lines joined by newlines, in the same order.
        QCOMPARE(od::formatSelections(parse(R"({"Size":"Large","Add Ons":"Cheese, Olives"})")),
                 QStringLiteral("Add Ons: Cheese, Olives\nSize: Large"));
        // List entries are joined with ", ". The empty string is dropped, but " a " is not
        // trimmed, so two spaces appear. The number 1 is printed, and the null value for "a"
        // yields no line.
        QCOMPARE(od::formatSelections(parse(R"({"b_x":[" a ","",1],"a":null})")), QStringLiteral("B X:  a , 1"));
        QCOMPARE(od::formatSelections(Json::object()), QString());
    }

    void detailsValues()
    {
        const Json n = od::normalizeOrderData(parse(
            R"({"id":"o-7","status":"CANCELLED","customerName":" Ali ","paymentScreenshotUrl":"",
                "paymentScreenshotPath":"p/x.png","deliveryAddress":{"address":"Plot 4"}})"));
        // No orderNumber is given, so the passed id "o-7" becomes the number.
        const od::DetailsValues v = od::detailsValues(n, "o-7");
        QCOMPARE(v.number, QStringLiteral("o-7"));
        QVERIFY(v.isCancelled());
        QCOMPARE(v.customerName, QStringLiteral("Ali"));
        QCOMPARE(v.screenshotReference, QString()); // an empty text ends the chain
        // The address comes from the plain "address" key, and with no lat or lng hasCoordinates is
        // false.
        QCOMPARE(v.address, QStringLiteral("Plot 4"));
        QVERIFY(!v.hasCoordinates());
    }
};

// Registers the class with the shared test registry. The moc include supplies the meta-object code
// for a Q_OBJECT class defined in a .cpp file.
OVENLARK_TEST(TestOrderDetailsModel)
#include "tst_order_details_model.moc"
