/*
 * Checks how OrderReceiptService turns a loosely shaped order JSON into an OrderReceiptData
 * record. The data-driven rows cover header fields, per-item numbers, item names, selection lines
 * and payment labels, and each expected value is traced from the service's fallback and clamping
 * rules. Every test starts from a fresh temporary home and reset restaurant info, so a saved
 * restaurant name cannot leak into the next test. The add-on tests feed the same item through the
 * live order card readers, the order details normalizer, the receipt record, its PDF and the
 * WhatsApp message, so all of these must agree on titles and options. Money formatting and the
 * detailed-items check close the file.
 */
#include "support/temp_home.h"
#include "support/test_registry.h"
#include "support/run_task.h"
#include "support/pdf_fixtures.h"

#include "receipt_fixture.h"
#include "models/order_details.h"
#include "screens/orders/live_order_card_readers.h"
#include "services/order_receipt_service.h"
#include "services/restaurant_info.h"
#include "services/whatsapp_receipt_service.h"

#include <QPdfDocument>
#include <QTest>

using namespace receipttest;

namespace {

// The fields of a receipt as one list of texts, so that a table row can name them.
QStringList headerOf(const OrderReceiptData& r)
{
    // An unset createdAt prints as "none" so a row can tell it from an empty text. The four money
    // values are joined with slashes into one field and the items are reduced to their count,
    // which gives thirteen fields in the order the header rows list them.
    return {r.orderId,
            r.orderNumber,
            r.displayOrderNumber(),
            r.createdAt ? r.createdAt->toUTC().toString(Qt::ISODate) : QStringLiteral("none"),
            r.paymentLabel,
            r.restaurantName,
            r.branchName,
            r.customerName,
            r.customerPhone,
            r.address,
            r.notes,
            QStringLiteral("%1/%2/%3/%4").arg(r.subtotal).arg(r.deliveryFee).arg(r.discount).arg(r.total),
            QString::number(r.items.size())};
}

// Six numbers of one receipt item, in the order named on the itemNumbers column: quantity, unit
// price, line total, original unit price, original line total and discount percent.
QList<qint64> numbersOf(const OrderReceiptItem& i)
{
    return {i.qty, i.unitPrice, i.lineTotal, i.originalUnitPrice, i.originalLineTotal, i.discountPercent};
}

} // namespace

class TestReceiptRecord : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TempHome> home;
    // One service instance serves every test; init resets only the home and RestaurantInfo, not
    // this service.
    OrderReceiptService& service = OrderReceiptService::instance();

private slots:
    // Runs before each test, so every row expects the default "Restaurant" name unless the test
    // saves one itself.
    void init()
    {
        home = std::make_unique<testsupport::TempHome>();
        // Clears any restaurant name that an earlier test saved.
        RestaurantInfo::resetForTests();
    }
    // Drops the temporary home after each test, before the next init makes a new one.
    void cleanup() { home.reset(); }

    void header_data()
    {
        QTest::addColumn<QByteArray>("order");
        QTest::addColumn<QString>("fallback");
        QTest::addColumn<QStringList>("fields");
        // id, number, display number, created (UTC), payment, restaurant, branch, name, phone, address, notes,
        // subtotal/delivery/discount/total, item count
        QTest::newRow("only an id")
            << QByteArray(R"({"id":"ord-1"})") << "fb"
            << QStringList{"ord-1", "ord-1", "ord-1", "none", "--", "Restaurant", "", "", "", "", "", "0/0/0/0", "0"};
        // With no id, the trimmed fallback " fb-9 " becomes the id, while orderNumber 1045 fills
        // both the number and the display number. The row above shows both number fields falling
        // back to the id when orderNumber is missing.
        QTest::newRow("no id: the fallback")
            << QByteArray(R"({"orderNumber":1045})") << " fb-9 "
            << QStringList{"fb-9", "1045", "1045", "none", "--", "Restaurant", "", "", "", "", "", "0/0/0/0", "0"};
        // A customerName that is present but empty is still taken as the name, so neither
        // customer.name nor the delivery address name is used. The phone falls through to
        // customer.phone, trimmed to 0300.
        QTest::newRow("an empty customerName stops the chain")
            << QByteArray(R"({"id":"a","customerName":"","customer":{"name":"Ali","phone":" 0300 "},
                             "deliveryAddress":{"name":"Sara","phone":"111"}})")
            << "" << QStringList{"a", "a", "a", "none", "--", "Restaurant", "", "", "0300", "", "", "0/0/0/0", "0"};
        // Shows the lookup order across sub-records. branch.name is trimmed and customer.fullName
        // supplies the name. A null top-level phone falls to deliveryAddress.phone. An empty line1
        // leaves the address empty even though deliveryAddress.address holds text.
        // deliveryAddress.instructions wins over the top-level notes, and COD maps to "Cash on
        // Delivery".
        QTest::newRow("sub-records in their order")
            << QByteArray(R"({"id":"b","branch":{"name":" Gulberg "},"customer":{"fullName":"Ali Raza"},
                             "phone":null,"deliveryAddress":{"line1":"","address":"ignored","phone":"0333",
                             "instructions":"Ring twice","notes":null},"notes":"order note",
                             "createdAt":"2026-01-15T09:30:00Z","paymentMethod":"COD"})")
            << "" << QStringList{"b", "b", "b", "2026-01-15T09:30:00Z", "Cash on Delivery", "Restaurant", "Gulberg",
                                 "Ali Raza", "0333", "", "Ring twice", "0/0/0/0", "0"};
        // placedAt stands in for a missing createdAt, and customerAddressLine is read last and
        // trimmed to "Street 5". An empty branchName leaves the branch empty, customerNotes
        // supplies the notes and "card" maps to "Card".
        QTest::newRow("placedAt when createdAt is missing; customerAddressLine last")
            << QByteArray(R"({"id":"c","placedAt":"2026-02-01T10:00:00Z","customerAddressLine":" Street 5 ",
                             "branchName":"","customerNotes":"no bell","payment":"card"})")
            << "" << QStringList{"c", "c", "c", "2026-02-01T10:00:00Z", "Card", "Restaurant", "", "", "", "Street 5",
                                 "no bell", "0/0/0/0", "0"};
        // A null bill.total falls back to the order's total of 950. bill.subtotal "800" parses
        // from text, and deliveryFee 12.9 truncates to 12. A discount written as "1,200" with a
        // comma is not read and gives 0.
        QTest::newRow("bill total null takes the order's; bill as text ignored")
            << QByteArray(R"({"id":"d","bill":{"total":null,"subtotal":"800","deliveryFee":12.9},"total":950,
                             "discount":"1,200"})")
            << "" << QStringList{"d", "d", "d", "none", "--", "Restaurant", "", "", "", "", "", "800/12/0/950", "0"};
        // A bill given as a string is skipped, so the top-level fields are read instead. "12.9"
        // truncates to 12 and -3.5 truncates toward zero to -3. A boolean total reads as 0.
        QTest::newRow("bill as a text")
            << QByteArray(R"({"id":"e","bill":"total 10","subtotal":"12.9","deliveryFee":-3.5,"total":true})")
            << "" << QStringList{"e", "e", "e", "none", "--", "Restaurant", "", "", "", "", "", "12/-3/0/0", "0"};
        // 1e400 overflows a double, a twenty-digit text exceeds qint64 and "nan" is not finite;
        // each of them gives 0.
        QTest::newRow("not finite or out of range reads as 0")
            << QByteArray(R"({"id":"f","subtotal":"1e400","total":"99999999999999999999","discount":"nan"})")
            << "" << QStringList{"f", "f", "f", "none", "--", "Restaurant", "", "", "", "", "", "0/0/0/0", "0"};
        // Only the object entry {"name":"Fries"} counts as an item. A blank orderNumber leaves the
        // number field empty, while the display number falls back to the id "g".
        QTest::newRow("items: objects only")
            << QByteArray(R"({"id":"g","orderNumber":"  ","items":["Burger",{"name":"Fries"},null,[1]]})")
            << "" << QStringList{"g", "", "g", "none", "--", "Restaurant", "", "", "", "", "", "0/0/0/0", "1"};
        // A top-level array is not an order, so every field takes its default and the fallback
        // "fb" supplies the id, number and display number.
        QTest::newRow("not an object at all")
            << QByteArray(R"(["id"])") << "fb"
            << QStringList{"fb", "fb", "fb", "none", "--", "Restaurant", "", "", "", "", "", "0/0/0/0", "0"};
    }
    void header()
    {
        QFETCH(QByteArray, order);
        QFETCH(QString, fallback);
        QFETCH(QStringList, fields);
        QCOMPARE(headerOf(service.fromOrder(parse(order), fallback)), fields);
    }

    // A saved name is trimmed before use. The second compare passes only if fromOrder consults
    // RestaurantInfo again after the reset, so the name is not kept from the earlier call.
    void restaurantNameComesFromRestaurantInfo()
    {
        // runTask waits for the asynchronous save to finish before the record is built.
        testsupport::runTask(RestaurantInfo::instance().saveRestaurantName(QStringLiteral("  Ovenlark Kitchen ")));
        QCOMPARE(service.fromOrder(parse(R"({"id":"1"})")).restaurantName, QStringLiteral("Ovenlark Kitchen"));
        RestaurantInfo::instance().reset();
        QCOMPARE(service.fromOrder(parse(R"({"id":"1"})")).restaurantName, QStringLiteral("Restaurant"));
    }

    void itemNumbers_data()
    {
        QTest::addColumn<QByteArray>("item");
        QTest::addColumn<QList<qint64>>("numbers"); // qty, unit, line, original unit, original line, discount %
        // A zero quantity becomes 1, whether it is given as a number or as text.
        QTest::newRow("qty 0") << QByteArray(R"({"qty":0,"price":10})") << QList<qint64>{1, 10, 10, 10, 10, 0};
        QTest::newRow("qty \"0\"") << QByteArray(R"({"quantity":"0","unitPrice":10})") << QList<qint64>{1, 10, 10, 10, 10, 0};
        // Quantities are capped at 9999, and the line total follows the capped quantity: 9999 x 1
        // = 9999.
        QTest::newRow("qty 12000") << QByteArray(R"({"qty":12000,"unitPrice":1})")
                                   << QList<qint64>{9999, 1, 9999, 1, 9999, 0};
        // Fractional quantity text truncates, so 2.9 becomes 2 and the line total is 2 x 100 =
        // 200.
        QTest::newRow("qty \"2.9\"") << QByteArray(R"({"qty":"2.9","unitPrice":100})")
                                     << QList<qint64>{2, 100, 200, 100, 200, 0};
        // A given line total of 90 is kept even though 1 x 100 would give 100. The original line
        // total is still computed as qty x unit = 100.
        QTest::newRow("qty missing, line total given") << QByteArray(R"({"unitPrice":100,"lineTotal":"90"})")
                                                       << QList<qint64>{1, 100, 90, 100, 100, 0};
        // The line total is taken from subtotal 2 rather than from total 1. The original line
        // total is still qty x unit = 2 x 5 = 10.
        QTest::newRow("line total keys in order") << QByteArray(R"({"qty":2,"unitPrice":5,"total":1,"subtotal":2,"totalPrice":null})")
                                                  << QList<qint64>{2, 5, 2, 5, 10, 0};
        // The original unit price is the unit price plus the discount percent of the base: 850 +
        // 20% of 1000 = 1050. With no base, the unit price serves as the base, as the rows below
        // show.
        QTest::newRow("850 on base 1000 at 20%") << QByteArray(R"({"qty":1,"unitPrice":850,"basePrice":1000,"discount":20})")
                                                 << QList<qint64>{1, 850, 850, 1050, 1050, 20};
        // originalPrice as text works as the base, and the original line total scales with
        // quantity: 1050 x 2 = 2100.
        QTest::newRow("two of them") << QByteArray(R"({"qty":2,"unitPrice":850,"originalPrice":"1000","discountPercent":20})")
                                     << QList<qint64>{2, 850, 1700, 1050, 2100, 20};
        // With no base, 500 serves as the base: 500 + 20% of 500 = 600.
        QTest::newRow("20% without a base") << QByteArray(R"({"qty":1,"unitPrice":500,"discount":20})")
                                            << QList<qint64>{1, 500, 500, 600, 600, 20};
        // The percent is clamped to 100, so the original unit price is 0 + 100% of 1000 = 1000.
        QTest::newRow("discount 150 is 100") << QByteArray(R"({"qty":1,"unitPrice":0,"basePrice":1000,"discount":150})")
                                             << QList<qint64>{1, 0, 0, 1000, 1000, 100};
        // A negative percent is clamped to 0, so the original price equals the unit price of 500.
        QTest::newRow("discount -5 is 0") << QByteArray(R"({"qty":1,"unitPrice":500,"basePrice":1000,"discount":-5})")
                                          << QList<qint64>{1, 500, 500, 500, 500, 0};
        // 9999 x the qint64 maximum would overflow, so every product saturates at the maximum
        // instead of wrapping.
        QTest::newRow("huge prices stay in range")
            << QByteArray(R"({"qty":9999,"unitPrice":9223372036854775807})")
            << QList<qint64>{9999, std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::max(),
                             std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::max(), 0};
    }
    void itemNumbers()
    {
        QFETCH(QByteArray, item);
        QFETCH(QList<qint64>, numbers);
        Json order = parse(R"({"id":"1"})");
        // The item sits in an otherwise minimal order, so only its own fields vary between rows.
        order["items"] = Json::array({parse(item)});
        const OrderReceiptData r = service.fromOrder(order);
        QCOMPARE(r.items.size(), 1);
        QCOMPARE(numbersOf(r.items[0]), numbers);
    }

    void itemNames()
    {
        // Name keys are read in turn. The title is trimmed to "Zinger". An empty name is taken as
        // it is, so the title "x" is never used. A numeric productName prints as "7", and an item
        // with no name key gets "Item".
        const Json order = parse(R"({"items":[{"title":" Zinger "},{"name":"","title":"x"},{"productName":7},{}]})");
        QStringList names;
        for (const auto& i : service.fromOrder(order).items)
            names << i.name;
        QCOMPARE(names, (QStringList{"Zinger", "", "7", "Item"}));
    }

    void selections_data()
    {
        QTest::addColumn<QByteArray>("item");
        QTest::addColumn<QString>("lines");
        // Lines are sorted by label, and keys become spaced title case: groupTitle "size" prints
        // as "Size" and the addOns key as "Add Ons". A string add-on and an object's name are
        // joined with commas.
        QTest::newRow("variation, add-ons and note")
            << QByteArray(R"({"variation":{"groupTitle":"size","optionName":"Large"},"addOns":[{"name":"Coke"},"Fries"],
                             "note":"no onions"})")
            << "Add Ons: Coke, Fries\nNote: no onions\nSize: Large";
        // When two variations share the title Size, only the first one, Large, prints.
        QTest::newRow("two variations with one title: the first")
            << QByteArray(R"({"variations":[{"title":"Size","name":"Large"},[{"title":"Size","name":"Small"}]]})")
            << "Size: Large";
        // A variation without a title is labelled "Variation", and variationGroups given as plain
        // text adds nothing.
        QTest::newRow("untitled variation")
            << QByteArray(R"({"selectedVariations":[{"optionName":"Large"}],"variationGroups":"Small"})")
            << "Variation: Large";
        // An add-on that has only a title yields no line. When a title comes with a label, the
        // title acts as the group, giving "Dip: Garlic" with the label trimmed.
        QTest::newRow("an add-on's title is its group, a title alone prints nothing")
            << QByteArray(R"({"addons":[{"groupTitle":"Sauce"},{"title":"Dip","label":" Garlic "}]})")
            << "Dip: Garlic";
        // Snake and kebab keys become spaced title case. Blank list entries are dropped and the
        // rest trimmed, and empty lists or null values produce no line.
        QTest::newRow("a list value")
            << QByteArray(R"({"selections":{"extra_cheese":["a",""," b "],"spice-level":"hot","empty":[],"n":null}})")
            << "Extra Cheese: a, b\nSpice Level: hot";
        // Uppercase sorts before lowercase in code-point order, so AC comes before Ab, and then B.
        QTest::newRow("labels sort case-sensitively")
            << QByteArray(R"({"selections":{"ab":"1","AC":"2","b":"3"}})")
            << "AC: 2\nAb: 1\nB: 3";
        // Once addOns has supplied the untitled "Add Ons" line, modifiers and modifierOptions
        // would only form a line of the same title, so they are left off.
        QTest::newRow("the first list's Add-ons line; a later list's is left off")
            << QByteArray(R"({"addOns":["Coke"],"modifiers":[{"name":"Mayo"}],"modifierOptions":"Ketchup"})")
            << "Add Ons: Coke";
        // A selections object replaces the variation entirely, and a blank note adds no Note line.
        QTest::newRow("selections win over variations")
            << QByteArray(R"({"selections":{"size":"M"},"variation":{"title":"Size","name":"L"},"note":"  "})")
            << "Size: M";
        // A name alone gives no line, addOns given as an object instead of a list is not read, and
        // a null note prints nothing.
        QTest::newRow("no selections") << QByteArray(R"({"name":"Tea","addOns":{"name":"x"},"note":null})") << "";
    }
    void selections()
    {
        QFETCH(QByteArray, item);
        QFETCH(QString, lines);
        Json order = Json::object();
        order["items"] = Json::array({parse(item)});
        // value(0) gives a default item when no item was produced, so a missing item fails on the
        // text compare instead of crashing.
        QCOMPARE(service.fromOrder(order).items.value(0).selectionsText, lines);
    }

    void paymentLabels_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("label");
        QTest::newRow("cash") << "Cash" << "Cash";
        // Matching trims the input and ignores case.
        QTest::newRow("cod with spaces") << "  COD " << "Cash on Delivery";
        QTest::newRow("card") << "CARD" << "Card";
        QTest::newRow("online") << "online" << "Online Payment";
        // Online and bank variants all map to one label, whether written with a hyphen, an
        // underscore or a space.
        QTest::newRow("online-payment") << "Online-Payment" << "Online Payment";
        QTest::newRow("bank") << "bank" << "Online Payment";
        QTest::newRow("bank_payment") << "bank_payment" << "Online Payment";
        QTest::newRow("Bank-Transfer") << "Bank-Transfer" << "Online Payment";
        QTest::newRow("bank transfer") << "bank transfer" << "Online Payment";
        // Blank input gives the "--" placeholder.
        QTest::newRow("empty") << "   " << "--";
        // An unknown method is kept, trimmed, as its own label.
        QTest::newRow("other") << " Wallet " << "Wallet";
    }
    void paymentLabels()
    {
        QFETCH(QString, raw);
        QFETCH(QString, label);
        QCOMPARE(OrderReceiptService::paymentMethodLabel(raw), label);
    }

    // Every view of an order lists the add-ons its card lists, whatever key
    // and shape the item holds them under: the card, the details page (and
    // its receipt preview, drawn from it), the printed receipt and the
    // WhatsApp receipt.
    void addOnsInEveryView_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("line"); // "Title: options" as the card shows it
        // This is the card line expected for the grouped shapes. The two ungrouped modifier shapes
        // below expect the card's own "Add-ons" title instead.
        const QString toppings = QStringLiteral("Extra Toppings: Olives, Jalapenos");
        QTest::newRow("addOns, selectedOptions")
            << R"({"addOns":[{"groupName":"Extra Toppings","selectedOptions":[{"name":"Olives"},{"name":"Jalapenos"}]}]})"
            << toppings;
        QTest::newRow("addOnGroups, options") << R"({"addOnGroups":[{"name":"Extra Toppings","options":["Olives","Jalapenos"]}]})"
                                              << toppings;
        QTest::newRow("addonGroups, items")
            << R"({"addonGroups":[{"title":"Extra Toppings","items":[{"optionName":"Olives"},{"label":"Jalapenos"}]}]})"
            << toppings;
        QTest::newRow("addons, children") << R"({"addons":[{"groupName":"Extra Toppings","children":["Olives",{"title":"Jalapenos"}]}]})"
                                          << toppings;
        // Each selected add-on carries its own group name, and the card gathers options of the
        // same group into one line.
        QTest::newRow("selectedAddOns, one by one")
            << R"({"selectedAddOns":[{"optionName":"Olives","groupName":"Extra Toppings"},{"optionName":"Jalapenos","groupName":"Extra Toppings"}]})"
            << toppings;
        QTest::newRow("modifiers, plain names") << R"({"modifiers":["Olives","Jalapenos"]})"
                                                << QStringLiteral("Add-ons: Olives, Jalapenos");
        QTest::newRow("modifierOptions, names") << R"({"modifierOptions":[{"modifierName":"Olives"},{"name":"Jalapenos"}]})"
                                                << QStringLiteral("Add-ons: Olives, Jalapenos");
    }
    void addOnsInEveryView()
    {
        QFETCH(QString, item);
        QFETCH(QString, line);
        // Name, quantity and unitPrice are added so that the receipt gets a complete item line.
        Json pizza = parse(item.toUtf8());
        pizza["name"] = "Chicken Tikka Pizza";
        pizza["quantity"] = 1;
        pizza["unitPrice"] = 1450;
        const Json order{{"id", "o1"}, {"orderNumber", "1042"}, {"items", Json::array({pizza})}, {"total", 1450}};

        QStringList card;
        // The card must yield exactly one label and value pair, and it must equal the expected
        // line.
        for (const IncomingOrderSelection& s : live_orders::incomingItemSelections(pizza))
            card << s.label + QStringLiteral(": ") + s.value;
        QCOMPARE(card, QStringList{line});

        // The details and the receipts write the title by their own label rule.
        const QString title = order_details::formatKeyLabel(line.section(QStringLiteral(": "), 0, 0));
        const QString options = line.section(QStringLiteral(": "), 1);
        // The normalized item keys its selections by the formatted title, so that title is the
        // lookup path.
        const Json details = order_details::normalizeItem(pizza)["selections"];
        QCOMPARE(json::textAt(details, {title.toStdString().c_str()}), options);

        // The receipt must print the same formatted title and options. The WhatsApp check only
        // asks that the options appear, and it prints the message on failure.
        const OrderReceiptData receipt = OrderReceiptService::instance().fromOrder(order, "o1");
        QCOMPARE(receipt.items.first().selectionsText, title + QStringLiteral(": ") + options);
        QVERIFY2(WhatsAppReceiptService::instance().buildReceiptMessage(receipt).contains(options),
            qPrintable(WhatsAppReceiptService::instance().buildReceiptMessage(receipt)));
    }

    // Paid extras under the receipt's own keys and under the card's all
    // reach the ticket: the record, the printed document and the WhatsApp
    // text carry the same lines.
    void addOnShapesOnEveryReceipt_data()
    {
        QTest::addColumn<QByteArray>("addOns"); // the item's add-on members
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("groupTitle, value") << QByteArray(R"({"addOns":[{"groupTitle":"Sauce","value":"Mint"}]})")
                                           << QStringList{"Sauce: Mint"};
        QTest::newRow("selectionTitle, optionName") << QByteArray(R"({"addOns":[{"selectionTitle":"Drinks","optionName":"Coke"}]})")
                                                    << QStringList{"Drinks: Coke"};
        QTest::newRow("title, label") << QByteArray(R"({"addOns":[{"title":"Dip","label":"Garlic"}]})") << QStringList{"Dip: Garlic"};
        QTest::newRow("title, name") << QByteArray(R"({"addOns":[{"name":"Coke","title":"Drinks"}]})") << QStringList{"Drinks: Coke"};
        // A title with no option yields no line at all, and the test body then checks that no
        // heading or bullet appears in either output.
        QTest::newRow("a title alone") << QByteArray(R"({"addOns":[{"title":"Extras"}]})") << QStringList{};
        QTest::newRow("the card's group name, its option under title")
            << QByteArray(R"({"addOns":[{"groupName":"Extra Toppings","title":"Olives"}]})") << QStringList{"Extra Toppings: Olives"};
        // An option without a group is gathered under "Add Ons", which sorts before the titled
        // Sides line.
        QTest::newRow("the card's option keys")
            << QByteArray(R"({"addOns":[{"modifierGroupName":"Sides","modifierName":"Fries"},{"selectedOptionName":"Slaw"}]})")
            << QStringList{"Add Ons: Slaw", "Sides: Fries"};
        // Group titles match regardless of case, so "sauce" joins "Sauce". Three entries under
        // different key sets merge into one line, with options in entry order, under the first
        // spelling.
        QTest::newRow("one title of both key sets is one line")
            << QByteArray(R"({"addOns":[{"groupTitle":"Sauce","value":"Mint"},{"groupName":"sauce","optionName":"Garlic"},
                              {"selectionTitle":"Sauce","options":["Chilli"]}]})")
            << QStringList{"Sauce: Mint, Garlic, Chilli"};
        // Each key is read apart: the first key's untitled line is the
        // "Add Ons" line, and a later key's line of the same title is left off.
        QTest::newRow("add-ons, then modifiers")
            << QByteArray(R"({"addons":["Olives",{"optionName":"Jalapenos"}],"modifiers":[{"label":"Extra cheese"}]})")
            << QStringList{"Add Ons: Olives, Jalapenos"};
        // The later key's untitled Slaw is dropped because an Add Ons line already exists, but its
        // titled Dip group is new and prints.
        QTest::newRow("a later key's titled group still prints")
            << QByteArray(R"({"addOns":[{"name":"Coke"}],"modifiers":[{"groupName":"Dip","optionName":"Garlic"},"Slaw"]})")
            << QStringList{"Add Ons: Coke", "Dip: Garlic"};
        // addOns yields only the titled Sauce line, so selectedAddOns is the first key to supply
        // untitled options, and Fries forms the Add Ons line.
        QTest::newRow("the first key without untitled options leaves the line to the next")
            << QByteArray(R"({"addOns":[{"groupTitle":"Sauce","value":"Mint"}],"selectedAddOns":["Fries"]})")
            << QStringList{"Add Ons: Fries", "Sauce: Mint"};
        // The addOnGroups Sauce line is kept and the modifierOptions line of the same title, with
        // Garlic, is dropped.
        QTest::newRow("one title under two keys: the first key's line")
            << QByteArray(R"({"addOnGroups":[{"selectionTitle":"Sauce","options":["Chilli"]}],)"
                          R"("modifierOptions":[{"groupName":"sauce","optionName":"Garlic"}]})")
            << QStringList{"Sauce: Chilli"};
    }
    void addOnShapesOnEveryReceipt()
    {
        QFETCH(QByteArray, addOns);
        QFETCH(QStringList, lines);
        Json item{{"name", "Zinger Burger"}, {"quantity", 1}, {"unitPrice", 650}};
        const Json members = parse(addOns);
        // Each add-on member is merged into the base item and overwrites any key of the same name.
        for (auto it = members.begin(); it != members.end(); ++it)
            item[it.key()] = it.value();
        const Json order{{"id", "o1"}, {"orderNumber", "1042"}, {"items", Json::array({item})}, {"total", 650}};
        const OrderReceiptData receipt = service.fromOrder(order, "o1");
        // The record's selection text is the expected lines joined by newlines, in the given
        // order; no lines gives an empty text.
        QCOMPARE(receipt.items.value(0).selectionsText, lines.join('\n'));

        QPdfDocument pdf;
        // runTask waits for the PDF bytes, and only the first page's text is read, which holds
        // this one-item receipt.
        QVERIFY(testsupport::loadPdf(pdf, testsupport::runTask(service.buildPdf(receipt))));
        const QString printed = pdf.getAllText(0).text();
        const QString message = WhatsAppReceiptService::instance().buildReceiptMessage(receipt);
        QVERIFY2(printed.contains("Zinger Burger"), qPrintable(printed));
        for (const QString& line : lines) {
            QVERIFY2(printed.contains(line), qPrintable(printed));
            // In the WhatsApp text every selection line is a bullet indented by three spaces.
            QVERIFY2(message.contains(QStringLiteral("   \u2022 ") + line), qPrintable(message));
        }
        // With no expected lines, neither output may show an extras heading or an Add Ons label,
        // and the message may show no bullet.
        if (lines.isEmpty()) {
            QVERIFY2(!printed.contains("Extras") && !printed.contains("Add Ons"), qPrintable(printed));
            QVERIFY2(!message.contains("Extras") && !message.contains(QStringLiteral("   \u2022 ")), qPrintable(message));
        }
    }

    void moneyAndDetails()
    {
        // Amounts get a PKR prefix and comma thousands separators, and zero prints as a plain 0.
        QCOMPARE(OrderReceiptService::money(0), QStringLiteral("PKR 0"));
        QCOMPARE(OrderReceiptService::money(1234567), QStringLiteral("PKR 1,234,567"));
        // Detailed items need at least one object inside an items array. Plain names, an object in
        // place of the array, or no items all fail; one object among names passes.
        QVERIFY(!OrderReceiptService::hasDetailedItems(parse(R"({"items":["Burger","Fries"]})")));
        QVERIFY(!OrderReceiptService::hasDetailedItems(parse(R"({"items":{"name":"Burger"}})")));
        QVERIFY(!OrderReceiptService::hasDetailedItems(parse(R"({"id":"1"})")));
        QVERIFY(OrderReceiptService::hasDetailedItems(parse(R"({"items":["Burger",{"name":"Fries"}]})")));
    }
};

OVENLARK_TEST(TestReceiptRecord)
#include "tst_receipt_record.moc"
