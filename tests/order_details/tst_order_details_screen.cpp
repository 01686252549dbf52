/*
 * Drives the order details screen against a fake backend inside a test window and checks what it
 * shows for many order shapes. Each test registers a canned or held answer for the details
 * request, pushes an OrderDetailsScreen, and waits for its state to leave loading before reading
 * the content widgets. Widgets are found by object name: rows as "row:" plus label, pills, item
 * cards as "item:" plus index, and actions as "action:" plus caption. Several tests also save
 * renders, probe the receipt PDF, the pure layout functions, the URL launcher, and the screenshot
 * dialog. init and cleanup keep the chat host override confined to each test.
 */
#include "order_details/details_fixture.h"
#include "support/fake_url_launcher.h"
#include "support/pdf_fixtures.h"
#include "support/plain_text_check.h"
#include "support/test_registry.h"

#include "helpers/build_config.h"
#include "screens/orders/order_details_receipt.h"
#include "screens/orders/order_details_screen.h"
#include "widgets/app_buttons.h"
#include "widgets/app_top_bar.h"
#include "widgets/zoomable_image_view.h"

#include <QBuffer>
#include <QImage>
#include <QPdfDocument>
#include <QScrollArea>

using detailstest::click;
using detailstest::labelTexts;
using detailstest::saveRender;
using detailstest::toastText;
using detailstest::Window;
using testsupport::FakeResponse;
using testsupport::spinUntil;
namespace odv = order_details_view;

namespace {

// The trailing wildcard matches any order id, so one registration answers whatever id the page
// asks for; loadAfterCloseIsDropped reads the concrete path back to count requests.
const QByteArray detailsPath = "/api/v1/admin/orders/*";

Json order(const char* text)
{
    // The literal must be valid JSON, because the parse result is dereferenced at once.
    return *json::parse(QByteArray(text));
}

// A full order: the one the renders show.
Json richOrder()
{
    // Covers several shapes the reader must accept: add-ons as objects and as bare strings, an
    // item keyed by "title" with a string "quantity", items without discount fields, and an empty
    // screenshot URL that screenshotDialog relies on for its toast case.
    return order(R"({"id":"o-42","orderNumber":"1042","status":"PREPARING","paymentMethod":"bank_transfer",
        "paymentScreenshotUrl":"","customerName":"Ayesha Khan","customerPhone":"+92 300-1234567",
        "createdAt":"2026-03-01T10:15:00","branchName":"Ovenlark Central",
        "deliveryAddress":{"formattedAddress":"House 12, Street 4, Gulberg III, Lahore","instructions":"Ring twice",
                           "lat":31.51,"lng":74.35},
        "bill":{"subtotal":2350,"deliveryFee":150,"discount":100,"total":2400},
        "items":[{"name":"Chicken Tikka Pizza","qty":2,"unitPrice":450,"basePrice":500,"discount":10,
                  "selections":{"size":"Large","crust":"Thin"},"addOns":[{"name":"Cheese"},"Olives"],"note":"no onions"},
                 {"name":"Garlic Bread","qty":1,"unitPrice":350},
                 {"title":"Cola 1.5L","quantity":"3","unitPrice":150}]})");
}

template <typename T = QWidget>
T* child(QWidget* root, const QString& name)
{
    // findChild searches recursively by object name and gives null when nothing matches.
    return root->findChild<T*>(name);
}

QString valueOf(QWidget* root, const QString& row)
{
    // A row is found by the object name "row:" plus its label, and its value by a child label
    // named "value".
    QWidget* r = child(root, QStringLiteral("row:") + row);
    // The "<no row>" marker lets a test tell a missing row from a row whose value is empty;
    // phoneWhereverTheOrderKeepsIt compares against it when no phone is expected.
    if (!r)
        return QStringLiteral("<no row>");
    auto* v = r->findChild<QLabel*>(QStringLiteral("value"));
    return v ? v->text() : QString();
}

OrderDetailsScreen* openWith(Window& w, const Json& body, int status = 200)
{
    // The answer is registered before the push because the page is already loading once pushed, as
    // loadStates checks.
    w.world.backend.on("GET", detailsPath, FakeResponse::json(status, body));
    // The screen gets the body's id, or "o-1" when the body has none.
    auto* page = w.pushPage(new OrderDetailsScreen(QString::fromStdString(body.value("id", std::string("o-1")))));
    // Callers read the content only after loading has ended, so they see the finished page rather
    // than the skeleton.
    spinUntil([&] { return !page->state()->loading(); });
    return page;
}

// Every text of the order carries markup.
Json markupOrder()
{
    // One fixed string carrying an image tag and a bold tag; a label that interpreted rich text
    // would draw these rather than show them.
    const std::string m = "<img src=\"file:///tmp/hostile.png\"><b>bold</b>";
    Json o = richOrder();
    // The overrides reach the header, customer, branch, payment, notes, cancel reason, address and
    // the first two items, so every text block on the page gets markup.
    o["orderNumber"] = "<b>1042</b>";
    o["customerName"] = "Ayesha " + m;
    o["customerPhone"] = "+92 300-1234567 " + m;
    o["branchName"] = "Central " + m;
    o["paymentMethod"] = "cod " + m;
    o["notes"] = "Ring twice " + m;
    o["cancelReason"] = "Closed " + m;
    o["deliveryAddress"]["formattedAddress"] = "House 12, " + m;
    o["deliveryAddress"]["instructions"] = "Gate " + m;
    o["items"][0]["name"] = "Pizza " + m;
    // The selection keys get markup too, since a key is shown as a chip label (compare "size"
    // appearing as "Size" in chipsInLabelOrder).
    o["items"][0]["selections"] = {{"size " + m, "Large " + m}, {"crust", "Thin " + m}};
    // Both add-on shapes, object and bare string, carry markup.
    o["items"][0]["addOns"] = Json::array({Json{{"name", "Cheese " + m}}, "Olives " + m});
    o["items"][0]["note"] = "no onions " + m;
    o["items"][1]["name"] = "Garlic Bread " + m;
    return o;
}

QString messageText(OrderDetailsScreen* page)
{
    // Empty when the page shows an order instead of a message label.
    auto* l = page->content()->findChild<QLabel*>(QStringLiteral("orderDetailsMessage"));
    return l ? l->text() : QString();
}

} // namespace

class TestOrderDetailsScreen : public QObject {
    Q_OBJECT

private slots:
    // A fixed chat host lets contacts compare exact URLs.
    void init() { BuildConfig::current().whatsAppWebHost = QStringLiteral("wa.example.test"); }
    // The compiled-in host is restored so the override does not carry into later tests.
    void cleanup() { BuildConfig::current().whatsAppWebHost = BuildConfig::compiledIn().whatsAppWebHost; }

    // An order with markup in every field: labels and tooltips show the tags
    // as written. The render goes to /tmp/hostile-review/.
    void markupIsShownAsText()
    {
        Window w(1280, 720);
        OrderDetailsScreen* page = openWith(w, markupOrder());
        QVERIFY(page->state()->order().has_value());
        // The helper lists widgets that would draw text containing "<img" as markup; an empty list
        // means none do.
        const QStringList faults = testsupport::markupDrawnAsMarkup(page, QStringLiteral("<img"));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        // Counts verbatim occurrences of the markup across all shown texts; requiring at least six
        // proves the tags reach the screen as text rather than being stripped.
        int literal = 0;
        for (const QString& text : testsupport::shownTexts(page))
            literal += text.count(QStringLiteral("<img src=\"file:///tmp/hostile.png\"><b>bold</b>"));
        QVERIFY2(literal >= 6, qPrintable(QString::number(literal)));
        QDir().mkpath(QStringLiteral("/tmp/hostile-review"));
        // Waiting until the window is still keeps animations out of the saved image.
        QVERIFY(testsupport::waitStill(w.nav.get()));
        QVERIFY(w.nav->grab().save(QStringLiteral("/tmp/hostile-review/hostile_markup_details_1280.png")));
    }

    // The three ends of the one load, and the title while loading.
    void loadStates_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("dialog");
        // Signed out, the page ends on the not-found text without a dialog.
        QTest::newRow("no token") << false << 200 << QByteArray("{}") << OrderDetailsScreen::notFoundText << false;
        // A 502 gives the not-found text and also opens the service-unavailable dialog.
        QTest::newRow("502") << true << 502 << QByteArray(R"({"message":"bad gateway"})")
                             << OrderDetailsScreen::notFoundText << true;
        // A 500 gives the load error text instead.
        QTest::newRow("500") << true << 500 << QByteArray(R"({"message":"boom"})")
                             << OrderDetailsState::loadErrorText << false;
        // A 200 whose items is not a list counts as a failed load, not as an empty order.
        QTest::newRow("items not a list") << true << 200 << QByteArray(R"({"id":"o-1","items":"two pizzas"})")
                                          << OrderDetailsState::loadErrorText << false;
    }
    void loadStates()
    {
        QFETCH(bool, signedIn);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        QFETCH(bool, dialog);
        Window w(1100, 800, signedIn);
        testsupport::FakeGate answer; // the page shows its loading look until the test has seen it
        // The held answer keeps the page in its loading look until release.
        w.world.backend.on("GET", detailsPath, FakeResponse::json(status, *json::parse(body)).held(answer));
        auto* page = w.pushPage(new OrderDetailsScreen(QStringLiteral("o-1")));
        // Without a token the page may finish without sending a request, hence the disjunction.
        QVERIFY(page->state()->loading() || !signedIn);
        // While loading, the title is generic, there is no receipt action, and the content is the
        // skeleton.
        if (page->state()->loading()) {
            QCOMPARE(page->topBar()->title(), QStringLiteral("Order Details"));
            QVERIFY(!page->receiptAction());
            QCOMPARE(page->content()->objectName(), QStringLiteral("orderDetailsSkeleton"));
        }
        // Releasing the gate lets the held answer reach the page.
        answer.release();
        QVERIFY(spinUntil([&] { return !page->state()->loading(); }));
        QVERIFY(!page->state()->order());
        QCOMPARE(messageText(page), message);
        QCOMPARE(page->topBar()->title(), QStringLiteral("Order Details"));
        QVERIFY(!page->receiptAction());
        // Whether the dialog opens is decided with the failure, before the load ends.
        testsupport::flushEvents();
        // The dialog flag is read right after pending events are flushed, which works only because
        // the open was decided when the load failed.
        QCOMPARE(AppFeedback::isServiceUnavailableDialogOpen(), dialog);
        if (dialog)
            QVERIFY(spinUntil([&] { return qobject_cast<ServiceUnavailableDialog*>(w.nav->topDialog()) != nullptr; }));
        else
            QVERIFY(!qobject_cast<ServiceUnavailableDialog*>(w.nav->topDialog()));
        // Only two rows save renders.
        if (QTest::currentDataTag() == QByteArray("500"))
            saveRender(w.nav.get(), QStringLiteral("details_error"));
        if (QTest::currentDataTag() == QByteArray("no token"))
            saveRender(w.nav.get(), QStringLiteral("details_not_found"));
    }

    void titleUsesOrderIdWithoutNumber()
    {
        Window w;
        auto* page = openWith(w, order(R"({"id":"o-9","status":"READY"})"));
        // With no orderNumber the title falls back to the id.
        QCOMPARE(page->topBar()->title(), QStringLiteral("Order #o-9"));
        // Any loaded order gets a receipt action, even one this sparse.
        QVERIFY(page->receiptAction());
        QCOMPARE(page->receiptAction()->text(), QStringLiteral("Receipt"));
    }

    // A load that ends after the page was closed changes nothing.
    void loadAfterCloseIsDropped()
    {
        Window w;
        testsupport::FakeGate answer; // answered once the page has gone
        // A 502 is used because on a live page it would open a dialog; its absence at the end
        // shows the late answer had no effect.
        w.world.backend.on("GET", detailsPath, FakeResponse::json(502, {{"message", "x"}}).held(answer));
        QPointer<OrderDetailsScreen> page = w.pushPage(new OrderDetailsScreen(QStringLiteral("o-1")));
        // Waiting until the request is held makes sure the load is in flight when the page closes.
        QVERIFY(spinUntil([&] { return answer.holding() == 1; }));
        QVERIFY(w.nav->pop());
        QVERIFY(spinUntil([&] {
            // Delivering posted deferred deletes lets a pending deleteLater on the page run; the
            // QPointer becomes null once the page is destroyed.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return page.isNull();
        }));
        answer.release();
        // The load's exchange ends (dropped with the page, or answered) before anything is looked at.
        QVERIFY(spinUntil([&] {
            const auto sent = w.world.backend.requestsTo("GET", "/api/v1/admin/orders/o-1");
            // Either end is accepted: the exchange was aborted with the page, or it was answered
            // after the page was gone.
            return !sent.isEmpty() && (sent.first().answered || sent.first().aborted);
        }));
        testsupport::flushEvents();
        // Exactly one request means nothing was retried after the close.
        QCOMPARE(w.world.backend.requestsTo("GET", "/api/v1/admin/orders/o-1").size(), 1);
        QVERIFY(!w.nav->topDialog());
    }

    void view_data()
    {
        QTest::addColumn<QByteArray>("order");
        // Each entry is a kind, a colon, then either "name=text" or a bare object name; view
        // splits on the first colon only.
        QTest::addColumn<QStringList>("expected"); // "row:Label=value", "pill:name=text", "has:name", "no:name"
        // The expected "Cash on Delivery" from "COD " shows the trailing blank and the case are
        // ignored when naming the method.
        QTest::newRow("cod with a blank") << QByteArray(R"({"paymentMethod":"COD "})")
                                          << QStringList{"row:Payment=Cash on Delivery", "pill:payPill=Pay: CASH ON DELIVERY",
                                                         "no:action:View Screenshot"};
        QTest::newRow("PayPal") << QByteArray(R"({"paymentMethod":"PayPal"})")
                                << QStringList{"row:Payment=PayPal", "pill:payPill=Pay: PAYPAL"};
        // An empty status and a missing method both show as "--".
        QTest::newRow("no method") << QByteArray(R"({"status":""})")
                                   << QStringList{"row:Payment=--", "pill:payPill=Pay: --", "pill:statusPill=Status: --"};
        QTest::newRow("bank transfer") << QByteArray(R"({"paymentMethod":"bank_transfer"})")
                                       << QStringList{"row:Payment=Online Payment", "has:action:View Screenshot"};
        // A cancelled order keeps its Cancel Reason row with "--" even without a reason, while a
        // rejected one has no such row even with a reason.
        QTest::newRow("cancelled without reason")
            << QByteArray(R"({"status":"CANCELLED"})") << QStringList{"row:Cancel Reason=--"};
        QTest::newRow("rejected") << QByteArray(R"({"status":"REJECTED","cancelReason":"x"})")
                                  << QStringList{"no:row:Cancel Reason"};
        // Coordinates of 0.0 still count as present: the map button shows and the no-coordinates
        // note does not. The address text is taken from the "address" key here.
        QTest::newRow("coordinates 0.0") << QByteArray(R"({"deliveryAddress":{"lat":0.0,"lng":0.0,"address":"A"}})")
                                         << QStringList{"has:mapButton", "no:noCoordinates", "row:Address=A"};
        // With only a name, the address card shows its empty text, and there is neither a phone
        // row nor a map button.
        QTest::newRow("name only")
            << QByteArray(R"({"customerName":"Ali"})")
            << QStringList{"row:Name=Ali", "has:empty:No delivery address details available.", "has:noCoordinates",
                           "no:row:Phone", "no:mapButton"};
        // "N/A" is shown as a phone and still gets Call and WhatsApp actions; contacts shows those
        // launch nothing for it.
        QTest::newRow("N/A phone") << QByteArray(R"({"customerPhone":"N/A"})")
                                   << QStringList{"row:Phone=N/A", "has:action:Call", "has:action:WhatsApp"};
        // The branch is read from a nested name, the string total "1500" is parsed, a missing
        // delivery fee shows as 0, and 12.9 shows as "PKR 12" with its fraction dropped.
        QTest::newRow("branch and bill")
            << QByteArray(R"({"branch":{"name":"North"},"bill":{"total":"1500","discount":12.9}})")
            << QStringList{"row:Branch=North", "row:Total=PKR 1,500", "row:Discount=PKR 12", "row:Delivery=PKR 0",
                           "pill:summaryTotal=PKR 1,500"};
        // With no items the list shows its empty text, and without a branch there is no Branch
        // row.
        QTest::newRow("no items") << QByteArray(R"({"id":"o-1"})")
                                  << QStringList{"has:empty:No items found.", "no:row:Branch"};
        // Statuses in the words the card, the dialog and dispatch use.
        QTest::newRow("status the console names") << QByteArray(R"({"status":"PREPARING"})")
                                                  << QStringList{"pill:statusPill=Status: PREPARING"};
        // A status with no name of its own is shown in sentence case with the underscore turned
        // into a space.
        QTest::newRow("status it has no name for") << QByteArray(R"({"status":"AWAITING_PICKUP"})")
                                                   << QStringList{"pill:statusPill=Status: Awaiting pickup"};
    }

    // The page and its receipt show the order's phone wherever the order
    // keeps it, as the card's Call and the new-order dialog read it.
    void phoneWhereverTheOrderKeepsIt_data()
    {
        QTest::addColumn<QByteArray>("order");
        QTest::addColumn<QString>("phone"); // "" = none
        // Surrounding blanks are trimmed from the phone.
        QTest::newRow("customerPhone") << QByteArray(R"({"customerPhone":" 0300 1111111 "})") << "0300 1111111";
        QTest::newRow("phone") << QByteArray(R"({"phone":"0300 2222222"})") << "0300 2222222";
        QTest::newRow("address phone") << QByteArray(R"({"deliveryAddress":{"phone":"0300 3333333"}})") << "0300 3333333";
        QTest::newRow("address customerPhone")
            << QByteArray(R"({"deliveryAddress":{"customerPhone":"0300 4444444"}})") << "0300 4444444";
        QTest::newRow("customer phone") << QByteArray(R"({"customer":{"phone":"0300 5555555"}})") << "0300 5555555";
        QTest::newRow("customer phoneNumber")
            << QByteArray(R"({"customer":{"phoneNumber":"0300 6666666"}})") << "0300 6666666";
        // Each earlier row sets one key alone. Only the last rows fix any order: a blank
        // customerPhone gives way to the address phone, and the order's own phone wins over the
        // address's.
        QTest::newRow("blank customerPhone gives way")
            << QByteArray(R"({"customerPhone":"","deliveryAddress":{"phone":"0300 7777777"}})") << "0300 7777777";
        QTest::newRow("order's own before the address's")
            << QByteArray(R"({"customerPhone":"0300 8888888","deliveryAddress":{"phone":"0300 9999999"}})")
            << "0300 8888888";
        QTest::newRow("none") << QByteArray(R"({"customerName":"Ali","customer":{"name":"Ali"}})") << "";
    }
    void phoneWhereverTheOrderKeepsIt()
    {
        QFETCH(QByteArray, order);
        QFETCH(QString, phone);
        Window w;
        Json body = *json::parse(order);
        body["id"] = "o-1";
        auto* page = openWith(w, body);
        QVERIFY(page->state()->order());
        // The page row is checked against the "<no row>" marker when no phone is expected.
        QCOMPARE(valueOf(page->content(), QStringLiteral("Phone")), phone.isEmpty() ? QStringLiteral("<no row>") : phone);
        QCOMPARE(order_record::callPhone(body), phone); // the one reader the other screens use
        const order_details_receipt::ReceiptDocument receipt
            = order_details_receipt::buildReceiptPdf(*page->state()->order(), QStringLiteral("o-1"));
        QPdfDocument pdf;
        QVERIFY(testsupport::loadPdf(pdf, receipt.bytes));
        // The receipt text is checked with whitespace collapsed; an order without a phone prints
        // "--" after the label.
        QVERIFY2(pdf.getAllText(0).text().simplified().contains(
                     QStringLiteral("Phone ") + (phone.isEmpty() ? QStringLiteral("--") : phone)),
            qPrintable(pdf.getAllText(0).text().simplified()));
    }
    void view()
    {
        QFETCH(QByteArray, order);
        QFETCH(QStringList, expected);
        Window w;
        Json body = *json::parse(order);
        body["id"] = "o-1";
        auto* page = openWith(w, body);
        QVERIFY(page->state()->order());
        QWidget* root = page->content();
        for (const QString& e : expected) {
            // section splits at the first colon, so names that hold colons themselves, such as
            // "action:Call" in "has:action:Call", stay whole in rest.
            const QString kind = e.section(QLatin1Char(':'), 0, 0);
            const QString rest = e.section(QLatin1Char(':'), 1);
            if (kind == QLatin1String("row")) {
                // The row label is the text before '=' and the expected value the text after it.
                QCOMPARE(valueOf(root, rest.section(QLatin1Char('='), 0, 0)), rest.section(QLatin1Char('='), 1));
            } else if (kind == QLatin1String("pill")) {
                auto* l = root->findChild<QLabel*>(rest.section(QLatin1Char('='), 0, 0));
                QVERIFY2(l, qPrintable(e));
                QCOMPARE(l->text(), rest.section(QLatin1Char('='), 1));
            } else if (kind == QLatin1String("has")) {
                QVERIFY2(root->findChild<QWidget*>(rest), qPrintable(e));
            } else {
                // Any kind other than row, pill or has is checked as absence, which is how "no:"
                // entries work.
                QVERIFY2(!root->findChild<QWidget*>(rest), qPrintable(e));
            }
        }
    }

    // Discounts on the item cards: the pill, the line total and the struck MRP row.
    void itemDiscounts_data()
    {
        QTest::addColumn<QByteArray>("item");
        QTest::addColumn<QString>("pill");  // "" = none
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("mrp");   // "" = none
        QTest::addColumn<QString>("mrpTotal");
        // Line total 450 × 2 = 900; the struck MRP is the base 500, and 500 × 2 = 1,000.
        QTest::newRow("base 500") << QByteArray(R"({"discount":10,"basePrice":500,"unitPrice":450,"qty":2})")
                                  << "-10%" << "PKR 900" << "MRP: PKR 500" << "PKR 1,000";
        // Without a base price the expected MRP is 450 plus 10% of 450 = 495, and 495 × 2 = 990.
        QTest::newRow("no base") << QByteArray(R"({"discount":10,"unitPrice":450,"qty":2})")
                                 << "-10%" << "PKR 900" << "MRP: PKR 495" << "PKR 990";
        // A zero discount, or a zero base price, hides both the pill and the MRP row, while the
        // line total stays 900.
        QTest::newRow("discount 0") << QByteArray(R"({"discount":0,"basePrice":500,"unitPrice":450,"qty":2})")
                                    << "" << "PKR 900" << "" << "";
        QTest::newRow("base 0") << QByteArray(R"({"discount":5,"basePrice":0,"unitPrice":450,"qty":2})")
                                << "" << "PKR 900" << "" << "";
    }
    void itemDiscounts()
    {
        QFETCH(QByteArray, item);
        QFETCH(QString, pill);
        QFETCH(QString, total);
        QFETCH(QString, mrp);
        QFETCH(QString, mrpTotal);
        Window w;
        Json body = order(R"({"id":"o-1"})");
        // A single item makes its card "item:0".
        body["items"] = Json::array({*json::parse(item)});
        auto* page = openWith(w, body);
        QWidget* card = page->content()->findChild<QWidget*>(QStringLiteral("item:0"));
        QVERIFY(card);
        // A missing label reads as empty, which matches the "" entries meaning none.
        auto text = [&](const char* name) {
            auto* l = card->findChild<QLabel*>(QLatin1String(name));
            return l ? l->text() : QString();
        };
        QCOMPARE(text("discountPill"), pill);
        QCOMPARE(text("lineTotal"), total);
        QCOMPARE(text("mrp"), mrp);
        QCOMPARE(text("mrpTotal"), mrpTotal);
        // The MRP label must be struck through whenever it shows.
        if (!mrp.isEmpty())
            QVERIFY(card->findChild<QLabel*>(QStringLiteral("mrp"))->font().strikeOut());
    }

    void chipsInLabelOrder()
    {
        Window w;
        auto* page = openWith(w, order(R"({"id":"o-1","items":[{"name":"P","selections":{"size":"L"},
                                            "addOns":["Cheese"],"note":"no onions"}]})"));
        QStringList names;
        // findChildren is recursive and the chips container holds other widgets, so only names
        // prefixed "chip:" are kept; mid(5) drops that prefix.
        for (QWidget* chip : page->content()->findChild<QWidget*>(QStringLiteral("chips"))->findChildren<QWidget*>())
            if (chip->objectName().startsWith(QLatin1String("chip:")))
                names << chip->objectName().mid(5);
        // The chips come out sorted by label, not in the order the item's fields give them.
        QCOMPARE(names, QStringList({"Add Ons", "Note", "Size"}));
    }

    // The arrangement by body width, and the size classes by window width.
    void arrangement()
    {
        // At 900 the upper cards sit side by side, the lower blocks stack, and there is no preview
        // button width.
        odv::Arrangement a = odv::arrangementFor(900);
        QVERIFY(a.upperSideBySide);
        QVERIFY(!a.lowerSideBySide);
        QCOMPARE(a.previewButtonWidth, 0);
        QCOMPARE(a.gap, 11);
        // At 700 both rows stack, with gap 12 and a wider bottom padding.
        a = odv::arrangementFor(700);
        QVERIFY(!a.upperSideBySide);
        QVERIFY(!a.lowerSideBySide);
        QCOMPARE(a.gap, 12);
        QCOMPARE(a.padding, QMargins(14, 14, 14, 20));
        // At 1500 the content width is capped at 1320 and the lower blocks also go side by side.
        a = odv::arrangementFor(1500);
        QCOMPARE(a.contentWidth, 1320);
        QCOMPARE(a.gap, 10);
        QVERIFY(a.lowerSideBySide);
        QCOMPARE(a.previewButtonWidth, 340);

        // Each size class boundary is tested on both sides: 719 and 720 for the tablet metrics,
        // 1319 and 1320 for the dense ones.
        QCOMPARE(odv::metricsFor(719).cardRadius, 20.0);
        QCOMPARE(odv::metricsFor(720).cardRadius, 18.0);
        QCOMPARE(odv::metricsFor(1319).chipMaxWidth, 320);
        QCOMPARE(odv::metricsFor(1320).chipMaxWidth, 240);
        QCOMPARE(odv::metricsFor(1320).previewButtonHeight, 44);
        QVERIFY(!odv::isTabletLayout(719) && odv::isTabletLayout(720));
        QVERIFY(!odv::isDenseLayout(1319) && odv::isDenseLayout(1320));
    }

    // The page in a real window: where the blocks stand, and the renders.
    void layoutInWindow_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("upper");
        QTest::addColumn<bool>("lower");
        // Only the widest window gives the body enough room for the upper two columns; the frame
        // takes width from the window first.
        QTest::newRow("1500") << 1500 << true << false;
        // The frame gives the body 858 here: below the two-column width.
        QTest::newRow("1100") << 1100 << false << false;
        QTest::newRow("900") << 900 << false << false;
        QTest::newRow("700") << 700 << false << false;
    }
    void layoutInWindow()
    {
        QFETCH(int, width);
        QFETCH(bool, upper);
        QFETCH(bool, lower);
        Window w(width, 1000);
        auto* page = openWith(w, richOrder());
        testsupport::flushLayouts();
        const odv::Arrangement& a = page->arrangement();
        // The page's arrangement must equal the one computed from the scroll area's width, that is
        // the body width, not the window width.
        QCOMPARE(a, odv::arrangementFor(page->scrollArea()->width()));
        QCOMPARE(a.upperSideBySide, upper);
        QCOMPARE(a.lowerSideBySide, lower);
        QWidget* info = page->content()->findChild<QWidget*>(QStringLiteral("orderInfoCard"));
        QWidget* address = page->content()->findChild<QWidget*>(QStringLiteral("deliveryAddressCard"));
        // The two cards share a top edge exactly when they are side by side.
        QCOMPARE(info->geometry().top() == address->geometry().top(), upper);
        if (upper)
            QCOMPARE(address->geometry().left() - info->geometry().right() - 1, a.gap);
        saveRender(w.nav.get(), QStringLiteral("details_%1").arg(width));
    }

    // A cancelled order with its reason, at the console's default window and
    // at the smallest one staff use.
    void cancelledOrderRenders_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("1280x720") << 1280 << 720;
        QTest::newRow("700x600") << 700 << 600;
    }
    void cancelledOrderRenders()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        Json cancelled = richOrder();
        cancelled["status"] = "CANCELLED";
        cancelled["cancelReason"] = "Order items are out of stock";
        Window w(width, height);
        auto* page = openWith(w, cancelled);
        // The reason is shown whole in its row at both sizes.
        QCOMPARE(valueOf(page->content(), QStringLiteral("Cancel Reason")), QStringLiteral("Order items are out of stock"));
        QVERIFY(testsupport::waitStill(w.nav.get()));
        saveRender(w.nav.get(), QStringLiteral("details_cancelled_%1x%2").arg(width).arg(height));
    }

    void skeletonRender()
    {
        Window w(1100, 800);
        // An answer that never comes keeps the page on its skeleton.
        w.world.backend.on("GET", detailsPath, FakeResponse::hang());
        auto* page = w.pushPage(new OrderDetailsScreen(QStringLiteral("o-1")));
        QVERIFY(testsupport::waitStill(w.nav.get()));
        QVERIFY(page->state()->loading());
        QVERIFY(!page->content()->findChildren<AppSkeleton*>().isEmpty());
        // The skeleton is laid out by its own arrangement function for the same width.
        QCOMPARE(page->arrangement(), odv::skeletonArrangementFor(1100));
        saveRender(w.nav.get(), QStringLiteral("details_skeleton"));
    }

    // Contacts: the click-to-chat link of the digits alone, the call link with
    // its plus, nothing for a phone without digits or a refused link.
    void contacts()
    {
        // The fake launcher records each URL instead of opening it and answers according to
        // defaultAnswer.
        testsupport::FakeUrlLauncher launcher;
        Window w;
        auto* page = openWith(w, richOrder());
        click(page->content()->findChild<QWidget*>(QStringLiteral("action:WhatsApp")));
        click(page->content()->findChild<QWidget*>(QStringLiteral("action:Call")));
        // From "+92 300-1234567", the chat link keeps only the digits, 923001234567, while the
        // call link keeps the plus and drops the blank and the dash.
        QCOMPARE(launcher.opened, (QList<QUrl>{QUrl("https://wa.example.test/923001234567"),
                                               QUrl("tel:+923001234567")}));

        launcher.opened.clear();
        // Phones without digits launch nothing on either path.
        page->launchWhatsApp(QStringLiteral("N/A"));
        page->launchPhoneCall(QStringLiteral(" - "));
        QVERIFY(launcher.opened.isEmpty());

        // A refused launch is still recorded, but the page shows no toast for it.
        launcher.defaultAnswer = testsupport::FakeUrlLauncher::Answer::refuse;
        click(page->content()->findChild<QWidget*>(QStringLiteral("action:Call")));
        QCOMPARE(launcher.opened.size(), 1);
        QVERIFY(toastText().isEmpty());

        // The map button gives a warning toast with mapsMissingText and records no URL.
        click(page->content()->findChild<QWidget*>(QStringLiteral("mapButton")));
        QCOMPARE(toastText(), OrderDetailsScreen::mapsMissingText);
        QCOMPARE(AppToast::current()->type(), AppToastType::warning);
        QVERIFY(launcher.opened.size() == 1); // the coordinates go nowhere
    }

    // The screenshot dialog: no reference, an unresolved storage path, an
    // image from an http address, and an address that does not load.
    void screenshotDialog()
    {
        Window w(1100, 800);
        // A 320×480 PNG is built in memory and served from ok.png, while missing.png answers 404.
        QImage image(320, 480, QImage::Format_RGB32);
        image.fill(QColor(0x3B, 0x82, 0xF6));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        w.world.backend.on("GET", "/shots/ok.png", FakeResponse::text(200, png, "image/png"));
        w.world.backend.on("GET", "/shots/missing.png", FakeResponse::status(404));
        auto* page = openWith(w, richOrder());

        // No screenshot: a toast, no dialog.
        click(page->content()->findChild<QWidget*>(QStringLiteral("action:View Screenshot")));
        QVERIFY(spinUntil([] { return toastText() == OrderDetailsScreen::noScreenshotText; }));
        QVERIFY(!w.nav->topDialog());

        auto openAndWait = [&](const QString& ref, const QString& expectedMessage, const QString& render) {
            // The dialog call is started detached so the test can poll for the dialog while the
            // image loads.
            spawnDetached(page->showPaymentScreenshotDialog(ref));
            QVERIFY(spinUntil([&] { return w.nav->topDialog() != nullptr; }));
            QDialog* dialog = w.nav->topDialog();
            auto* view = dialog->findChild<ZoomableImageView*>(QStringLiteral("screenshotView"));
            if (expectedMessage.isEmpty()) {
                QVERIFY(spinUntil([&] { return view->isVisible() && !view->image().isNull(); }));
                QCOMPARE(view->image().size(), QSize(320, 480));
                // Fitted without cropping.
                QVERIFY(QRectF(view->rect()).contains(view->fittedRect().adjusted(1, 1, -1, -1)));
            } else {
                QVERIFY(spinUntil([&] { return labelTexts(dialog).contains(expectedMessage); }));
            }
            QVERIFY(testsupport::waitDialogStill(w.nav.get()));
            saveRender(w.nav.get(), render);
            // Waiting until no dialog is on top keeps the next case from reading the dialog just
            // closed.
            dialog->reject();
            QVERIFY(spinUntil([&] { return w.nav->topDialog() == nullptr; }));
        };
        // A storage path that does not resolve to an address and an address that answers 404 give
        // two different messages.
        openAndWait(QStringLiteral("payments/o-42.png"), QStringLiteral("Unable to load screenshot."),
                    QStringLiteral("screenshot_unresolved"));
        openAndWait(w.world.backend.baseUrl() + QStringLiteral("/shots/ok.png"), QString(),
                    QStringLiteral("screenshot_image"));
        openAndWait(w.world.backend.baseUrl() + QStringLiteral("/shots/missing.png"),
                    QStringLiteral("Screenshot not available."), QStringLiteral("screenshot_unavailable"));
    }
};

// The test class is declared in this .cpp file with Q_OBJECT, so its generated moc file is
// included right after.
OVENLARK_TEST(TestOrderDetailsScreen)
#include "tst_order_details_screen.moc"
