/*
 * Checks the thermal receipt PDF and the preview screen that shows it. Builder tests normalize an
 * order, build the receipt, load the bytes back with QPdfDocument and check the page size against
 * thermal3InHeight, the simplified text and that all text lies on the page. Screen tests push
 * OrderDetailsScreen against a fake backend, then drive the preview with fake printing and a fake
 * file picker. They also drive the failure paths through a throwing builder installed by
 * setBuilderForTests, or printing without its module. cleanup resets the builder after every test.
 */
#include "order_details/details_fixture.h"
#include "support/fake_file_picker.h"
#include "support/fake_printing.h"
#include "support/log_text.h"
#include "support/pdf_fixtures.h"
#include "support/test_registry.h"

#include "models/order_details.h"
#include "screens/orders/order_details_receipt.h"
#include "screens/orders/order_details_screen.h"
#include "widgets/app_buttons.h"

#include <QFile>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QTemporaryDir>

using detailstest::click;
using detailstest::saveRender;
using detailstest::toastText;
using detailstest::Window;
using testsupport::FakeResponse;
using testsupport::spinUntil;
namespace receipt = order_details_receipt;

namespace {

// Minimal raw item with name, quantity and unit price, leaving other fields to normalization.
Json item(const QString& name, int qty = 1, int unitPrice = 300)
{
    return Json{{"name", name.toStdString()}, {"qty", qty}, {"unitPrice", unitPrice}};
}

// Builds a normalized order with the given item count. Notes go in the order's top-level "notes",
// which normalization reads as delivery notes, and the customer name is optional. Bill and address
// are fixed, so only these three inputs move the height.
Json orderWith(int items, bool notes, bool name)
{
    Json o = {{"id", "o-7"}, {"orderNumber", "1007"}, {"paymentMethod", "cod"},
              {"deliveryAddress", {{"formattedAddress", "House 1, Street 2"}}},
              {"bill", {{"subtotal", 300}, {"total", 300}}}};
    Json list = Json::array();
    for (int i = 0; i < items; ++i)
        list.push_back(item(QStringLiteral("Item %1").arg(i + 1)));
    o["items"] = list;
    if (notes)
        o["notes"] = "Leave at the gate";
    if (name)
        o["customerName"] = "Ayesha Khan";
    return order_details::normalizeOrderData(o);
}

// The document read back: one page's size and the text inside the page.
struct ReadBack {
    QPdfDocument doc;
    explicit ReadBack(const QByteArray& bytes) { testsupport::loadPdf(doc, bytes); }
    // Only page 0 is read, because every receipt is expected to be a single page.
    QSizeF size() { return doc.pagePointSize(0); }
    // simplified() collapses line breaks and runs of spaces, so phrases spread over layout lines,
    // such as "Unit: PKR 450 PKR 900", can be matched as one string.
    QString text() { return doc.getAllText(0).text().simplified(); }
    // Whether every piece of text lies on the page.
    bool textInsidePage()
    {
        const QRectF page(QPointF(0, 0), size());
        const QList<QPolygonF> bounds = doc.getAllText(0).bounds();
        // An empty bounds list returns false, so a page with no text cannot pass as all inside.
        return !bounds.isEmpty() && std::all_of(bounds.begin(), bounds.end(), [&](const QPolygonF& p) {
            return page.contains(p.boundingRect());
        });
    }
};

} // namespace

class TestOrderDetailsReceipt : public QObject {
    Q_OBJECT

private slots:
    // Puts the default builder back after each test, so a throwing builder set in one test cannot
    // break later ones.
    void cleanup() { receipt::setBuilderForTests(nullptr); }

    void pageHeights_data()
    {
        QTest::addColumn<int>("items");
        QTest::addColumn<bool>("notes");
        QTest::addColumn<bool>("name");
        QTest::addColumn<qreal>("height");
        // Expected heights in points from the height rule: one item 560; ten items with notes and
        // name 1116; 45 items 2800.
        QTest::newRow("one item") << 1 << false << false << qreal(560);
        QTest::newRow("ten items, notes, name") << 10 << true << true << qreal(1116);
        QTest::newRow("45 items") << 45 << false << false << qreal(2800);
    }
    void pageHeights()
    {
        QFETCH(int, items);
        QFETCH(bool, notes);
        QFETCH(bool, name);
        QFETCH(qreal, height);
        // The rule's arguments are name, notes, then item count.
        QCOMPARE(receipt::thermal3InHeight(name, notes, items), height);
        const receipt::ReceiptDocument d = receipt::buildReceiptPdf(orderWith(items, notes, name), "o-7");
        ReadBack pdf(d.bytes);
        QCOMPARE(pdf.doc.pageCount(), 1);
        // 216 pt is three inches at 72 pt per inch. The page format handed to printing must match
        // the PDF size and carry 10 pt margins.
        QCOMPARE(pdf.size(), QSizeF(216, height));
        QCOMPARE(d.pageFormat.fullRect(QPageLayout::Point).size(), QSizeF(216, height));
        QCOMPARE(d.pageFormat.margins(QPageLayout::Point), QMarginsF(10, 10, 10, 10));
        const QString text = pdf.text();
        QVERIFY(text.contains(QStringLiteral("ORDER RECEIPT")));
        QVERIFY(text.contains(QStringLiteral("Order # 1007")));
        QCOMPARE(text.contains(QStringLiteral("Notes:")), notes);
        QCOMPARE(text.contains(QStringLiteral("Name Ayesha Khan")), name);
        QVERIFY(text.contains(QStringLiteral("Thank you")));
        QVERIFY(pdf.textInsidePage());
    }

    void blankNotesAddNothing()
    {
        Json o = orderWith(1, false, false);
        // The notes are set after normalizing, as whitespace only. They add no section, so the
        // height stays at the one-item 560, and the missing phone prints as "--".
        o["deliveryAddress"]["notes"] = "   ";
        const receipt::ReceiptDocument d = receipt::buildReceiptPdf(o, "o-7");
        ReadBack pdf(d.bytes);
        QCOMPARE(pdf.size().height(), 560.0);
        QVERIFY(!pdf.text().contains(QStringLiteral("Notes:")));
        QVERIFY(pdf.text().contains(QStringLiteral("Phone --")));
    }

    void itemLines_data()
    {
        QTest::addColumn<QByteArray>("item");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        // Unit 450 × 2 = 900. The MRP line uses base 500 × 2 = 1,000 with a thousands separator
        // and the percentage in brackets.
        QTest::newRow("discount 10")
            << QByteArray(R"({"name":"Pizza","discount":10,"basePrice":500,"unitPrice":450,"qty":2})")
            << QStringList{"Pizza x2", "Unit: PKR 450 PKR 900", "MRP: PKR 500 (-10%) PKR 1,000"} << QStringList{};
        // With base 0 the receipt still prints an MRP line for the 5% discount, priced at the unit
        // price 450.
        QTest::newRow("discount 5, base 0")
            << QByteArray(R"({"name":"Tea","discount":5,"basePrice":0,"unitPrice":450,"qty":1})")
            << QStringList{"MRP: PKR 450 (-5%) PKR 450"} << QStringList{};
        QTest::newRow("no discount") << QByteArray(R"({"name":"Tea","unitPrice":120,"qty":1})")
                                     << QStringList{"Unit: PKR 120 PKR 120"} << QStringList{"MRP"};
        // selections and addOns merge and print in label order, with "Add Ons" before "Size".
        QTest::newRow("selections sorted")
            << QByteArray(R"({"name":"P","selections":{"Size":"Large"},"addOns":["Cheese","Olives"]})")
            << QStringList{"Add Ons: Cheese, Olives Size: Large"} << QStringList{};
    }
    void itemLines()
    {
        QFETCH(QByteArray, item);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        // The item is wrapped in a minimal order and normalized, because the builder expects
        // normalized input.
        Json o = {{"id", "o-1"}, {"items", Json::array({*json::parse(item)})}};
        ReadBack pdf(receipt::buildReceiptPdf(order_details::normalizeOrderData(o), "o-1").bytes);
        const QString text = pdf.text();
        for (const QString& p : present)
            QVERIFY2(text.contains(p), qPrintable(p + " in: " + text));
        for (const QString& a : absent)
            QVERIFY2(!text.contains(a), qPrintable(a));
    }

    void noItems()
    {
        // No items prints "--" between the Items and Bill headings. Without orderNumber the header
        // uses the id.
        ReadBack pdf(receipt::buildReceiptPdf(order_details::normalizeOrderData(Json{{"id", "o-1"}}), "o-1").bytes);
        QVERIFY(pdf.text().contains(QStringLiteral("Items -- Bill")));
        QVERIFY(pdf.text().contains(QStringLiteral("Order # o-1")));
    }

    // The page grows with what the height rule does not count, and stays one page.
    void longContentStaysOnItsPage()
    {
        // The long name, a 300-character address with a single space, and six items each with six
        // selections and a note all add lines that the height rule does not count.
        Json o = {{"id", "o-9"}, {"customerName", "Muhammad Abdullah Rehman Siddiqui"}};
        o["deliveryAddress"] = {{"formattedAddress", QString(300, QLatin1Char('a')).replace(10, 1, " ").toStdString()}};
        Json items = Json::array();
        for (int i = 0; i < 6; ++i) {
            items.push_back({{"name", "Family Size Super Supreme Chicken Fajita Pizza With Extra Toppings"},
                             {"qty", 1}, {"unitPrice", 1500},
                             {"selections", {{"size", "Family"}, {"crust", "Stuffed"}, {"sauce", "Garlic Mayo"},
                                             {"spice", "Hot"}, {"drink", "Cola"}, {"side", "Fries"}}},
                             {"note", "Cut into twelve slices please and pack the dips separately"}});
        }
        o["items"] = items;
        const Json n = order_details::normalizeOrderData(o);
        // The rule is computed for the same name, notes and item count, so any extra height comes
        // from wrapping alone.
        const qreal rule = receipt::thermal3InHeight(true, false, 6);
        const receipt::ReceiptDocument d = receipt::buildReceiptPdf(n, "o-9");
        ReadBack pdf(d.bytes);
        QCOMPARE(pdf.doc.pageCount(), 1);
        QVERIFY(pdf.size().height() > rule);
        QVERIFY(pdf.text().contains(QStringLiteral("TOTAL")));
        // "Thank you" must come last, which shows that the footer was laid out after all wrapped
        // content rather than cut off.
        QVERIFY(pdf.text().endsWith(QStringLiteral("Thank you")));
        QVERIFY(pdf.textInsidePage());
    }

    // The preview from the details page: its file name, print and save.
    void previewPrintsAndSaves()
    {
        // The fakes live for the whole test, so the screen's printing and file-picker calls reach
        // them.
        testsupport::FakePrinting printing;
        testsupport::FakeFilePicker picker;
        QTemporaryDir dir;
        Window w(1100, 900);
        Json body = {{"id", "o-42"}, {"orderNumber", "1042"}, {"items", Json::array({item("Pizza", 2, 450)})}};
        // Every order GET answers with this body, whatever the id.
        w.world.backend.on("GET", "/api/v1/admin/orders/*", FakeResponse::json(200, body));
        auto* page = w.pushPage(new OrderDetailsScreen(QStringLiteral("o-42")));
        // The preview button appears only after the order has loaded.
        QVERIFY(spinUntil([&] { return page->findChild<QWidget*>(QStringLiteral("previewReceiptButton")); }));
        click(page->findChild<QWidget*>(QStringLiteral("previewReceiptButton")));
        QVERIFY(spinUntil([&] { return qobject_cast<ReceiptPdfPreview*>(w.nav->currentPage()) != nullptr; }));
        auto* preview = qobject_cast<ReceiptPdfPreview*>(w.nav->currentPage());
        // The file name uses the order id "o-42", not orderNumber 1042.
        QCOMPARE(preview->fileName(), QStringLiteral("Receipt_o-42.pdf"));
        // The details page's buttons stay locked while the preview is open.
        QVERIFY(!page->receiptAction()->isEnabled());
        QVERIFY(spinUntil([&] { return preview->isDocumentReady(); }));
        QVERIFY(!preview->placeholder()->isVisible());
        QVERIFY(spinUntil([&] { return !w.nav->isTransitionRunning(); }));
        // Waits for the transition to end and the window to settle, so the saved render is stable.
        QVERIFY(testsupport::waitStill(w.nav.get()));
        saveRender(w.nav.get(), QStringLiteral("receipt_preview"));

        // A double click prints once, though the print ends at once.
        testsupport::doubleClick(preview->printButton());
        QVERIFY(spinUntil([&] { return printing.dialogCalls.size() == 1; }));
        testsupport::flushEvents();
        QCOMPARE(printing.dialogCalls.size(), 1);
        QCOMPARE(printing.dialogCalls[0].jobName, QStringLiteral("Receipt_o-42.pdf"));
        QCOMPARE(printing.dialogCalls[0].pdf, preview->bytes());
        // A single item gives the one-item 216 × 560 pt page to the print dialog.
        QCOMPARE(printing.dialogCalls[0].pageFormat.fullRect(QPageLayout::Point).size(), QSizeF(216, 560));

        const QString path = dir.filePath(QStringLiteral("saved.pdf"));
        // The picker's answer is queued before the click that asks for it.
        picker.answer(path);
        click(preview->saveButton());
        QVERIFY(spinUntil([&] { return QFile::exists(path); }));
        QCOMPARE(picker.requests().size(), 1);
        QCOMPARE(picker.requests()[0].options.suggestedName, QStringLiteral("Receipt_o-42.pdf"));
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), preview->bytes());

        // Cancelling the picker writes nothing.
        click(preview->saveButton());
        // Waits for the second request to be recorded.
        QVERIFY(spinUntil([&] { return picker.requests().size() == 2; }));

        // Popping the preview returns to the details page and unlocks its receipt action.
        QVERIFY(w.nav->pop());
        QVERIFY(spinUntil([&] { return w.nav->currentPage() == page && page->receiptAction()->isEnabled(); }));
    }

    void builderFailureShowsGenericText()
    {
        // The thrown message carries a file path. The toast must show only the generic error text.
        receipt::setBuilderForTests([](const Json&, const QString&) -> receipt::ReceiptDocument {
            throw std::runtime_error("font engine exploded at /tmp/x");
        });
        Window w;
        w.world.backend.on("GET", "/api/v1/admin/orders/*", FakeResponse::json(200, {{"id", "o-1"}}));
        auto* page = w.pushPage(new OrderDetailsScreen(QStringLiteral("o-1")));
        QVERIFY(spinUntil([&] { return page->receiptAction() && page->receiptAction()->isVisible(); }));
        click(page->receiptAction());
        QVERIFY(spinUntil([] { return toastText() == AppFeedback::genericErrorText; }));
        // The details page stays current, with no preview pushed.
        QCOMPARE(w.nav->currentPage(), page);
    }

    // Without the printing module the preview cannot open: the generic
    // failure sentence, the details page stays, and one line in the log.
    void previewWithoutThePrintingModuleShowsTheGenericText()
    {
        testsupport::PrintingWithoutModule printing;
        Window w;
        w.world.backend.on("GET", "/api/v1/admin/orders/*", FakeResponse::json(200, {{"id", "o-3"}}));
        auto* page = w.pushPage(new OrderDetailsScreen(QStringLiteral("o-3")));
        QVERIFY(spinUntil([&] { return page->findChild<QWidget*>(QStringLiteral("previewReceiptButton")); }));
        const QString line = QStringLiteral("Receipt preview failed");
        // Log snapshot taken before the click, so only the lines this failure adds are counted.
        const QString earlier = testsupport::logText();
        click(page->findChild<QWidget*>(QStringLiteral("previewReceiptButton")));
        QVERIFY(spinUntil([] { return toastText() == AppFeedback::genericErrorText; }));
        QCOMPARE(w.nav->currentPage(), page);
        // The receipt action unlocks again after the failed preview.
        QVERIFY(spinUntil([&] { return page->receiptAction()->isEnabled(); }));
        // One line, and it says why.
        const QString added = testsupport::logText().mid(earlier.size());
        QCOMPARE(testsupport::logEntries(added), 1);
        QVERIFY2(added.contains(line) && added.contains(Printing::unavailableText), qPrintable(added));
    }
};

// Registers the class with the shared test registry, and the moc include follows for the Q_OBJECT
// class.
OVENLARK_TEST(TestOrderDetailsReceipt)
#include "tst_order_details_receipt.moc"
