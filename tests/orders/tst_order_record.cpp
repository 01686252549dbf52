/*
 * Table-driven Qt tests that pin down how the order_record helpers read loosely shaped order JSON.
 * They cover status text to stage, next action and labels; stage and period wire values; totals
 * under several key orders; number parsing; payment-method labels; money text; key fallback
 * chains; and item lists. Each `_data` function feeds rows to the slot of the same name, which
 * fetches them with QFETCH, calls the helpers on a document parsed from literal text and compares
 * each result with its row. No state is shared between slots.
 */
#include "support/test_registry.h"

#include "models/order_record.h"

#include <QTest>

#include <cmath>
#include <limits>

namespace or_ = order_record;

namespace {

// The parse result is dereferenced without a check, so every literal handed to this helper must be
// valid JSON.
Json parse(const QString& text)
{
    return *json::parse(text);
}

} // namespace

class TestOrderRecord : public QObject {
    Q_OBJECT

private slots:
    // Every status through the whole table: stage, next action, button label,
    // the status that action leads to, and the shown label.
    void statusTable_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("bucket"); // -1: the stage being shown
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("shown");
        using B = AdminOrderBucket;
        // The rows follow the forward path PLACED, ACCEPTED, PREPARING, READY, DISPATCHED,
        // DELIVERED. Each row's `after` is the next row's status, and both PLACED and ACCEPTED sit
        // in the newOrders stage.
        QTest::newRow("PLACED") << "PLACED" << int(B::newOrders) << "ACCEPT" << "Accept" << "ACCEPTED" << "PLACED";
        // Padded lower-case text maps exactly like PLACED, but the shown label is only trimmed, so
        // "placed" keeps its case.
        QTest::newRow(" placed ") << " placed " << int(B::newOrders) << "ACCEPT" << "Accept" << "ACCEPTED"
                                  << "placed";
        QTest::newRow("ACCEPTED") << "ACCEPTED" << int(B::newOrders) << "START_COOKING" << "Start Cooking"
                                  << "PREPARING" << "ACCEPTED";
        QTest::newRow("PREPARING") << "PREPARING" << int(B::preparing) << "MARK_READY" << "Mark Ready" << "READY"
                                   << "PREPARING";
        QTest::newRow("READY") << "READY" << int(B::ready) << "DISPATCH" << "Dispatch" << "DISPATCHED" << "READY";
        QTest::newRow("DISPATCHED") << "DISPATCHED" << int(B::dispatched) << "MARK_DELIVERED" << "Mark Delivered"
                                    << "DELIVERED" << "DISPATCHED";
        // Terminal statuses have no next action; the empty strings match an empty optional,
        // because the slot compares through value_or(QString()). REJECTED and CANCELLED share the
        // cancelled stage.
        QTest::newRow("DELIVERED") << "DELIVERED" << int(B::delivered) << "" << "" << "" << "DELIVERED";
        QTest::newRow("REJECTED") << "REJECTED" << int(B::cancelled) << "" << "" << "" << "REJECTED";
        QTest::newRow("CANCELLED") << "CANCELLED" << int(B::cancelled) << "" << "" << "" << "CANCELLED";
        // Unknown statuses get a readable label: underscores and hyphens become spaces and only
        // the first letter stays capital, so " out-for_delivery " shows as "Out for delivery". A
        // blank status shows as "UNKNOWN".
        QTest::newRow("unknown") << "ON_HOLD" << -1 << "" << "" << "" << "On hold";
        QTest::newRow("unknown, in words") << "AWAITING_PICKUP" << -1 << "" << "" << "" << "Awaiting pickup";
        QTest::newRow("unknown, hyphens and case") << " out-for_delivery " << -1 << "" << "" << "" << "Out for delivery";
        QTest::newRow("blank") << "  " << -1 << "" << "" << "" << "UNKNOWN";
    }
    void statusTable()
    {
        QFETCH(QString, status);
        QFETCH(int, bucket);
        QFETCH(QString, action);
        QFETCH(QString, label);
        QFETCH(QString, after);
        QFETCH(QString, shown);

        // An unknown status stays in whichever stage is on screen.
        for (AdminOrderBucket onScreen : {AdminOrderBucket::ready, AdminOrderBucket::cancelled}) {
            // For unknown statuses the expected stage is whichever one was passed in. Checking two
            // different stages makes a helper that returned one fixed stage fail at least one
            // pass.
            const AdminOrderBucket expected = bucket < 0 ? onScreen : AdminOrderBucket(bucket);
            QCOMPARE(or_::bucketFromStatus(status, onScreen), expected);
        }
        QCOMPARE(or_::nextActionForStatus(status).value_or(QString()), action);
        QCOMPARE(or_::actionLabelForStatus(status).value_or(QString()), label);
        // statusAfterAction is looked up only for rows that carry an action, since terminal and
        // unknown rows have none.
        if (!action.isEmpty())
            QCOMPARE(or_::statusAfterAction(action).value_or(QString()), after);
        QCOMPARE(or_::statusLabel(status), shown);
        // Only PLACED, after trimming and upper-casing, counts as approval-like; ACCEPTED does
        // not, though it shares the newOrders stage.
        QCOMPARE(or_::isApprovalLikeStatus(status), status.trimmed().toUpper() == "PLACED");
    }

    void bucketsAndPeriods()
    {
        QStringList api;
        QStringList names;
        for (AdminOrderBucket b : or_::allBuckets()) {
            api << or_::apiValue(b);
            names << or_::name(b);
            // Feeding the lower-cased wire text back shows that bucketFromApiValue ignores case.
            // For example, "new" still resolves to newOrders, whose name differs from its wire
            // text.
            QCOMPARE(or_::bucketFromApiValue(or_::apiValue(b).toLower()), b);
        }
        QCOMPARE(api, QStringList({"NEW", "PREPARING", "READY", "DISPATCHED", "DELIVERED", "CANCELLED"}));
        QCOMPARE(names,
            QStringList({"newOrders", "preparing", "ready", "dispatched", "delivered", "cancelled"}));
        QStringList times;
        for (AdminOrderTimeFilter t : or_::allTimeFilters())
            times << or_::apiValue(t) + "/" + or_::name(t);
        // Period wire texts are upper case and their names lower case, in the fixed order day,
        // week, all.
        QCOMPARE(times, QStringList({"DAY/day", "WEEK/week", "ALL/all"}));
        // A wire value outside the six stages gives an empty result rather than a default stage.
        QVERIFY(!or_::bucketFromApiValue("MONTH"));
    }

    void resolvedStatusAfterAction_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("response"); // "" = no response
        QTest::addColumn<QString>("expected");
        // A non-blank status in the response wins after trimming and upper-casing, so " preparing
        // " overrides the table's ACCEPTED. A blank, null or absent status falls back to the
        // action table.
        QTest::newRow("table, no response") << "ACCEPT" << "PLACED" << "" << "ACCEPTED";
        QTest::newRow("response status wins") << "ACCEPT" << "PLACED" << R"({"status":" preparing "})"
                                              << "PREPARING";
        QTest::newRow("blank response status") << "MARK_READY" << "PREPARING" << R"({"status":"  "})" << "READY";
        QTest::newRow("null response status") << "DISPATCH" << "READY" << R"({"status":null})" << "DISPATCHED";
        // CANCEL is never a next action in the status table, yet statusAfterAction still maps it,
        // here to CANCELLED.
        QTest::newRow("response without status") << "CANCEL" << "READY" << R"({"id":"o1"})" << "CANCELLED";
        // For an action outside the table with no response, the current status is returned
        // upper-cased: "ready" becomes "READY".
        QTest::newRow("outside the table") << "SYNC_STATUS" << "ready" << "" << "READY";
        QTest::newRow("outside, response") << "REVIEW_PAYMENT" << "PLACED" << R"({"status":"accepted"})"
                                           << "ACCEPTED";
    }
    void resolvedStatusAfterAction()
    {
        QFETCH(QString, action);
        QFETCH(QString, current);
        QFETCH(QString, response);
        QFETCH(QString, expected);
        // An empty response column means no body; otherwise the parsed object lives in the
        // optional, and its address stays valid through the call.
        const std::optional<Json> body = response.isEmpty() ? std::nullopt : std::optional<Json>(parse(response));
        QCOMPARE(or_::resolvedStatusAfterAction(action, current, body ? &*body : nullptr), expected);
    }

    // Each shown total reads its own keys: the alarm's `total` first by
    // whole numbers, the card's and receipt's bill first by truncation, the
    // incoming dialog's bill whenever there is one, the dispatch card's
    // `total` alone.
    void totals_data()
    {
        QTest::addColumn<QString>("order");
        QTest::addColumn<qint64>("alarm");
        QTest::addColumn<qint64>("card");
        QTest::addColumn<qint64>("incoming");
        QTest::addColumn<qint64>("dispatch");
        QTest::newRow("number") << R"({"total":125})" << qint64(125) << qint64(125) << qint64(125) << qint64(125);
        QTest::newRow("text") << R"({"total":"125"})" << qint64(125) << qint64(125) << qint64(125) << qint64(125);
        QTest::newRow("decimal") << R"({"total":125.9})" << qint64(125) << qint64(125) << qint64(125) << qint64(125);
        // Whole-number reading refuses the text "12.5", so the alarm and dispatch totals show 0,
        // while the card and incoming dialog truncate it to 12.
        QTest::newRow("decimal text") << R"({"total":"12.5"})" << qint64(0) << qint64(12) << qint64(12) << qint64(0);
        QTest::newRow("missing, bill") << R"({"bill":{"total":90}})" << qint64(90) << qint64(90) << qint64(90) << qint64(0);
        QTest::newRow("null, bill") << R"({"total":null,"bill":{"total":90}})" << qint64(90) << qint64(90) << qint64(90)
                                    << qint64(0);
        QTest::newRow("both") << R"({"total":100,"bill":{"total":90}})" << qint64(100) << qint64(90) << qint64(90)
                              << qint64(100);
        // An unreadable total does not send the alarm to the bill, unlike the missing and null
        // rows above, which fall back to 90.
        QTest::newRow("unreadable ignores bill") << R"({"total":"n/a","bill":{"total":90}})" << qint64(0) << qint64(90)
                                                 << qint64(90) << qint64(0);
        // A bill without its own total sends the card back to the top-level 100, but the incoming
        // dialog stays at 0 because a bill is present.
        QTest::newRow("bill without a total") << R"({"total":100,"bill":{"subtotal":90}})" << qint64(100)
                                              << qint64(100) << qint64(0) << qint64(100);
        // A bill that is an array is not read, and with no top-level total every reading is 0.
        QTest::newRow("bill not an object") << R"({"bill":[90]})" << qint64(0) << qint64(0) << qint64(0) << qint64(0);
        QTest::newRow("empty") << R"({})" << qint64(0) << qint64(0) << qint64(0) << qint64(0);
    }
    void totals()
    {
        QFETCH(QString, order);
        QFETCH(qint64, alarm);
        QFETCH(qint64, card);
        QFETCH(qint64, incoming);
        QFETCH(qint64, dispatch);
        const Json o = parse(order);
        QCOMPARE(or_::alarmTotal(o), alarm);
        QCOMPARE(or_::cardTotal(o), card);
        // The receipt is compared with the card column because both read the same keys in the same
        // order.
        QCOMPARE(or_::receiptTotal(o), card);
        QCOMPARE(or_::incomingTotal(o), incoming);
        QCOMPARE(or_::dispatchTotal(o), dispatch);
    }

    // Whole-number reading refuses decimal text; number reading truncates it.
    void numberReading_data()
    {
        QTest::addColumn<Json>("value");
        QTest::addColumn<qint64>("whole");
        QTest::addColumn<qint64>("number");
        // The -1 default marks a value the reader refused. Decimal text is refused by the
        // whole-number reader and truncated by the number reader.
        QTest::newRow("12.5 text") << Json("12.5") << qint64(-1) << qint64(12);
        // Truncation goes toward zero: "-3.5" gives -3, not -4.
        QTest::newRow("-3.5 text") << Json("-3.5") << qint64(-1) << qint64(-3);
        // A real number, unlike decimal text, is truncated by both readers.
        QTest::newRow("12.9") << Json(12.9) << qint64(12) << qint64(12);
        // Text is trimmed before reading, so " 42 " gives 42.
        QTest::newRow("int text") << Json(" 42 ") << qint64(42) << qint64(42);
        QTest::newRow("NaN") << Json(std::numeric_limits<double>::quiet_NaN()) << qint64(-1) << qint64(-1);
        QTest::newRow("infinity") << Json(std::numeric_limits<double>::infinity()) << qint64(-1) << qint64(-1);
        QTest::newRow("NaN text") << Json("NaN") << qint64(-1) << qint64(-1);
        QTest::newRow("inf text") << Json("inf") << qint64(-1) << qint64(-1);
        // Digit grouping is not accepted, so "1,200" falls to the default.
        QTest::newRow("grouped") << Json("1,200") << qint64(-1) << qint64(-1);
        QTest::newRow("null") << Json(nullptr) << qint64(-1) << qint64(-1);
        QTest::newRow("bool") << Json(true) << qint64(-1) << qint64(-1);
    }
    void numberReading()
    {
        QFETCH(Json, value);
        QFETCH(qint64, whole);
        QFETCH(qint64, number);
        QCOMPARE(or_::readWholeNumber(&value, -1), whole);
        QCOMPARE(or_::readNumber(&value, -1), number);
        // A null pointer stands for a key that is absent and returns the default.
        QCOMPARE(or_::readNumber(nullptr, -1), qint64(-1)); // a missing key
    }

    void paymentLabels_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("live");
        QTest::addColumn<QString>("details");
        QTest::addColumn<QString>("receipt");
        QTest::addColumn<bool>("online");
        // The method text is hyphenated here, yet the live and receipt labels still read "Online
        // Payment"; only the details label keeps the raw text.
        QTest::newRow("online-payment") << "online-payment" << "Online Payment" << "online-payment"
                                        << "Online Payment" << true;
        // COD is matched after trimming and upper-casing. It is shortened to "Cash" in the live
        // label and spelled out elsewhere.
        QTest::newRow(" COD ") << " COD " << "Cash" << "Cash on Delivery" << "Cash on Delivery" << false;
        // An unrecognised method passes through unchanged in every label and is not online.
        QTest::newRow("PayPal") << "PayPal" << "PayPal" << "PayPal" << "PayPal" << false;
        // Whitespace-only text gives the "--" placeholder in every label.
        QTest::newRow("blank") << "   " << "--" << "--" << "--" << false;
        QTest::newRow("cash") << "CASH" << "Cash" << "Cash" << "Cash" << false;
        QTest::newRow("card") << " card" << "Card" << "Card" << "Card" << false;
        // Bank transfer counts as online, and all three labels become "Online Payment".
        QTest::newRow("bank transfer") << "Bank Transfer" << "Online Payment" << "Online Payment"
                                       << "Online Payment" << true;
        QTest::newRow("bank-payment") << "bank-payment" << "Online Payment" << "bank-payment" << "Online Payment"
                                      << true;
    }
    void paymentLabels()
    {
        QFETCH(QString, method);
        QFETCH(QString, live);
        QFETCH(QString, details);
        QFETCH(QString, receipt);
        QFETCH(bool, online);
        QCOMPARE(or_::paymentMethodLabel(method), live);
        QCOMPARE(or_::paymentMethodDetailsLabel(method), details);
        QCOMPARE(or_::paymentMethodReceiptLabel(method), receipt);
        QCOMPARE(or_::isOnlinePaymentMethod(method), online);
    }

    void money()
    {
        // Amounts get a "PKR " prefix and commas every three digits from the right, so 1234567
        // becomes "PKR 1,234,567". Values of three digits or fewer need no separator.
        QCOMPARE(or_::formatMoney(0), QStringLiteral("PKR 0"));
        QCOMPARE(or_::formatMoney(1234567), QStringLiteral("PKR 1,234,567"));
        QCOMPARE(or_::formatMoney(999), QStringLiteral("PKR 999"));
    }

    // Key chains: the first present key wins, an empty text included, and
    // nested objects that are not objects are passed over.
    void keyChains_data()
    {
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");
        // alarmOrderId tries id, orderId and order_id in turn, skipping null, and trims the
        // result. A number is rendered as its digits.
        QTest::newRow("id") << R"({"id":" o-1 ","orderId":"x"})" << "alarmId" << "o-1";
        QTest::newRow("id as number") << R"({"id":42})" << "id" << "42";
        QTest::newRow("orderId") << R"({"id":null,"orderId":"o-2"})" << "alarmId" << "o-2";
        QTest::newRow("order_id") << R"({"order_id":"o-3"})" << "alarmId" << "o-3";
        // orderId reads only the plain id key, so orderId alone gives empty.
        QTest::newRow("plain id has no fallback") << R"({"orderId":"o-2"})" << "id" << "";
        QTest::newRow("order_number") << R"({"order_number":1001})" << "alarmNumber" << "1001";
        // The branch name is read from a nested object and trimmed; a branch given as plain text
        // is passed over.
        QTest::newRow("branch object") << R"({"branch":{"name":" Gulberg "}})" << "branch" << "Gulberg";
        QTest::newRow("branch not an object") << R"({"branch":"Gulberg"})" << "branch" << "";
        QTest::newRow("customer fullName") << R"({"customer":{"fullName":"Sara"}})" << "customer" << "Sara";
        // With no customer object, the name comes from the delivery address.
        QTest::newRow("customer from address") << R"({"deliveryAddress":{"name":"Omar"}})" << "customer"
                                               << "Omar";
        // For the call phone, the delivery address's customerPhone outranks the customer's
        // phoneNumber, so "0311" wins.
        QTest::newRow("phone chain") << R"({"customer":{"phoneNumber":"0300"},"deliveryAddress":{"customerPhone":"0311"}})"
                                     << "phone" << "0311";
        // Within a group the first present key wins even when empty, so "phone" is never reached
        // and the result is empty.
        QTest::newRow("empty text ends its group") << R"({"customerPhone":"","phone":"0300"})" << "phone" << "";
        // A blank pick gives way to the next group. Here the customer's phone "0311" wins, while
        // the top-level "0300" stays unread.
        QTest::newRow("a blank group gives way") << R"({"customerPhone":" ","phone":"0300","customer":{"phone":"0311"}})"
                                                 << "phone" << "0311";
        // receiptPhone reads the customer before the delivery address, the reverse of callPhone.
        QTest::newRow("receipt: customer before address")
            << R"({"customer":{"phoneNumber":"0300"},"deliveryAddress":{"phone":"0311"}})" << "receiptPhone" << "0300";
        // For the receipt, a blank top-level phone ends the chain without trying the customer.
        QTest::newRow("receipt: a blank phone ends the chain") << R"({"phone":" ","customer":{"phone":"0300"}})"
                                                              << "receiptPhone" << "";
        // cleanAddress trims each comma part, drops empty ones and rejoins them with ", ".
        QTest::newRow("address object") << R"({"deliveryAddress":{"line1":" 12 Main ,, Block B, "}})" << "address"
                                        << "12 Main, Block B";
        // A delivery address given as text is passed over, and addressText falls back to
        // customerAddressLine.
        QTest::newRow("address line") << R"({"deliveryAddress":"x","customerAddressLine":"House 4, DHA"})"
                                      << "address" << "House 4, DHA";
    }
    void keyChains()
    {
        QFETCH(QString, order);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        const Json o = parse(order);
        // The field column picks which helper runs; a name matching no branch would leave the
        // result empty.
        QString actual;
        if (field == "id")
            actual = or_::orderId(o);
        else if (field == "alarmId")
            actual = or_::alarmOrderId(o);
        else if (field == "alarmNumber")
            actual = or_::alarmOrderNumber(o);
        else if (field == "branch")
            actual = or_::branchName(o);
        else if (field == "customer")
            actual = or_::customerName(o);
        else if (field == "phone")
            actual = or_::callPhone(o);
        else if (field == "receiptPhone")
            actual = or_::receiptPhone(o);
        else if (field == "address")
            actual = or_::cleanAddress(or_::addressText(o));
        QCOMPARE(actual, expected);
    }

    void itemsAndNames()
    {
        const Json o = parse(R"({"items":[{"name":"Pizza"},"junk",null,{"title":"Cola"}],
                                 "itemNames":[" Pizza ","",null,"Cola"]})");
        // Only object entries count as items, so 2 of the 4 survive.
        QCOMPARE(or_::itemsOf(o).size(), 2);
        // Names are trimmed, and empty or null entries are dropped.
        QCOMPARE(or_::itemNamesOf(o), QStringList({"Pizza", "Cola"}));
        // A single string in itemNames becomes a one-element list after trimming.
        QCOMPARE(or_::itemNamesOf(parse(R"({"itemNames":" Fries "})")), QStringList({"Fries"}));
        // Items given as an object rather than an array yield no items.
        QVERIFY(or_::itemsOf(parse(R"({"items":{"name":"x"}})")).isEmpty());
    }
};

OVENLARK_TEST(TestOrderRecord)
#include "tst_order_record.moc"
