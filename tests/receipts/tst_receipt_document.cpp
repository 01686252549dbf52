/*
 * Tests the receipt PDF that OrderReceiptService builds. It covers the estimated page height, the
 * custom 216-point single-page format with 10-point margins, and the text and positions read back
 * through ReadBack, a wrapper over QPdfDocument. Receipts come from receipt_fixture or from order
 * JSON passed to fromOrder, and init gives every test a fresh temporary home. Further cases check
 * that content taller than the estimate grows the page, and that a receipt above 14400 points is
 * built as slices that a file print job joins back into one page. With the demo backend, seeded
 * orders must fit; renders saves PNGs for inspection.
 */
#include "support/pdf_fixtures.h"
#include "support/run_task.h"
#include "support/temp_home.h"
#include "support/test_registry.h"

#include "receipt_fixture.h"
#ifdef OVENLARK_HAVE_DEMO_BACKEND
#include "demo_store.h"
#endif
#include "platform/printing.h"
#include "platform/printing_module.h"
#include "services/order_receipt_service.h"
#include "services/restaurant_info.h"

#include <QCoreApplication>
#include <QHash>
#include <QDir>
#include <QPageSize>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <numeric>

using namespace receipttest;

namespace {

// A document read back from its bytes.
class ReadBack {
public:
    explicit ReadBack(const QByteArray& bytes)
    {
        // A constructor cannot use QVERIFY, so a document that does not load throws instead.
        if (!testsupport::loadPdf(m_doc, bytes))
            throw std::runtime_error("the document does not load");
    }
    QPdfDocument& doc() { return m_doc; }
    QString text() { return m_doc.getAllText(0).text(); }
    // The bounds of the first occurrence of `needle` on the page; invalid when absent.
    QRectF boundsOf(const QString& needle)
    {
        const qsizetype at = text().indexOf(needle);
        if (at < 0)
            return {};
        // Text indices and selection indices both count characters of page 0, so the index found
        // in text() selects the same characters on the page.
        return m_doc.getSelectionAtIndex(0, int(at), int(needle.size())).boundingRectangle();
    }

private:
    QPdfDocument m_doc;
};

// Builds the PDF and hands the resulting task to runTask to get the bytes.
QByteArray pdfOf(const OrderReceiptData& r) { return testsupport::runTask(OrderReceiptService::instance().buildPdf(r)); }

QString rendersDir()
{
    const QString dir = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("renders"));
    QDir().mkpath(dir);
    return dir;
}

OrderReceiptData discountedReceipt()
{
    // Resets restaurant details so values set by an earlier test do not reach fromOrder.
    RestaurantInfo::resetForTests();
    // One discounted item with a variation, add-ons given both as an object and as a plain string,
    // and a note, plus one plain item. The document test expects bank-transfer to print as Online
    // Payment and only the first item to carry an MRP row.
    const Json order = parse(R"J({
        "id": "5f0c", "orderNumber": "OV-2087", "createdAt": "2026-03-04T18:45:00Z", "paymentMethod": "bank-transfer",
        "branchName": "Gulberg", "customerName": "Ayesha Khan", "customerPhone": "+92 321 5550101",
        "deliveryAddress": {"formattedAddress": "Flat 3B, Block C, Askari 11, Lahore", "instructions": "Leave at the gate"},
        "bill": {"subtotal": 3180, "deliveryFee": 150, "discount": 200, "total": 3130},
        "items": [
          {"name": "Beef Burger", "qty": 2, "unitPrice": 850, "basePrice": 1000, "discount": 20,
           "variation": {"groupTitle": "size", "optionName": "Large"}, "addOns": [{"name": "Coke"}, "Fries"],
           "note": "no onions"},
          {"name": "Chicken Karahi (half)", "qty": 1, "unitPrice": 1480}
        ]})J");
    return OrderReceiptService::instance().fromOrder(order);
}

OrderReceiptData longReceipt()
{
    OrderReceiptData r = shortReceipt();
    r.customerName = QStringLiteral("Muhammad Abdullah Siddiqui-Chaudhry");
    r.branchName = QStringLiteral("DHA Phase 6");
    r.address = QStringLiteral("Apartment 14-B, Al-Noor Heights, Plot 112, Street 27, Sector F-11/3 Markaz, opposite "
                               "the Jamia Masjid and the Metro Cash & Carry, near the second roundabout after the "
                               "petrol station, Islamabad Capital Territory 44000, Pakistan, call on arrival please, "
                               "the gate guard will direct you");
    r.notes = QStringLiteral("Please pack the sauces separately.\nNo plastic cutlery.\n\nRing the bell twice.");
    r.items.clear();
    // Every third name is long enough to wrap and every even item has two selection lines. Every
    // fourth item is 15% off an original unit of 760. 12 of the 18 items are Zinger Burgers, the
    // count the long-receipt test checks.
    for (int i = 0; i < 18; ++i) {
        const QString name = i % 3 == 0 ? QStringLiteral("Special Family Platter with Seekh Kebab, Malai Boti, Chicken "
                                                         "Tikka and Garlic Naan %1").arg(i + 1)
                                        : QStringLiteral("Zinger Burger %1").arg(i + 1);
        const QString selections = i % 2 == 0 ? QStringLiteral("Add Ons: Coleslaw, Extra Cheese, Jalapenos\nSize: Large")
                                              : QString();
        r.items << item(name, 1 + i % 3, 650 + 10 * i, selections, i % 4 == 0 ? 15 : 0, i % 4 == 0 ? 760 : -1);
    }
    // Subtotal and total are set by hand rather than summed from the items; only the printed total
    // is checked.
    r.subtotal = 42350;
    r.total = 42500;
    return r;
}

// How much ink the first or last `points` of a page carry (0 white .. 255
// black), at a quarter of a pixel per point: the whole page is rendered, as a
// clipped render of a page this tall comes out blank.
double inkAtEnd(QPdfDocument& doc, int page, int points, bool foot)
{
    const QSizeF size = doc.pagePointSize(page);
    const QImage rendered = doc.render(page, QSize(int(std::lround(size.width() / 4)), int(std::lround(size.height() / 4))));
    QImage grey(rendered.size(), QImage::Format_RGB32);
    grey.fill(Qt::white);
    // Painting onto white makes transparent areas of the render count as white.
    QPainter(&grey).drawImage(0, 0, rendered);
    // At a quarter pixel per point, 120 points become 30 pixel rows.
    const int rows = points / 4;
    grey = grey.copy(0, foot ? grey.height() - rows : 0, grey.width(), rows).convertToFormat(QImage::Format_Grayscale8);
    QImage white(grey.size(), QImage::Format_Grayscale8);
    white.fill(Qt::white);
    // The mean difference from an all-white image of the same size is the amount of ink.
    return testsupport::meanDifference(grey, white);
}

} // namespace

class TestReceiptDocument : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TempHome> home;
    OrderReceiptService& service = OrderReceiptService::instance();

private slots:
    // Each test gets its own temporary home, dropped in cleanup, so files written by one test do
    // not reach the next.
    void init() { home = std::make_unique<testsupport::TempHome>(); }
    void cleanup() { home.reset(); }

    void estimatedHeight_data()
    {
        QTest::addColumn<int>("items");
        QTest::addColumn<QStringList>("selections"); // selection text of the first items
        QTest::addColumn<bool>("notes");
        QTest::addColumn<bool>("name");
        QTest::addColumn<int>("addressLength");
        QTest::addColumn<qreal>("height");
        // 560 is the floor for an empty receipt.
        QTest::newRow("empty: the minimum") << 0 << QStringList{} << false << false << 10 << qreal(560);
        QTest::newRow("three items, two selection lines, notes, name")
            << 3 << QStringList{"Size: Large", "", "Note: hot"} << true << true << 10 << qreal(724);
        // Two selection lines give the same height whether they sit in two items or in one item
        // separated by a line break.
        QTest::newRow("two selection lines in one item")
            << 3 << QStringList{"Add Ons: Coke\nSize: Large"} << true << true << 10 << qreal(724);
        QTest::newRow("address of 80") << 2 << QStringList{} << false << true << 80 << qreal(590);
        // Passing 80 address characters adds one step of 32 points: 590 becomes 622.
        QTest::newRow("address of 81") << 2 << QStringList{} << false << true << 81 << qreal(622);
        // Selections made only of white space add no lines.
        QTest::newRow("white-space selections count no line")
            << 3 << QStringList{" \n ", "\t"} << false << false << 10 << qreal(622);
        // With 50 items the estimate is held at 2800.
        QTest::newRow("50 items: capped") << 50 << QStringList{} << false << false << 10 << qreal(2800);
    }
    void estimatedHeight()
    {
        QFETCH(int, items);
        QFETCH(QStringList, selections);
        QFETCH(bool, notes);
        QFETCH(bool, name);
        QFETCH(int, addressLength);
        QFETCH(qreal, height);
        OrderReceiptData r;
        // selections.value(i) gives an empty string past the end of the list, so only the first
        // items carry selection text.
        for (int i = 0; i < items; ++i)
            r.items << item(QStringLiteral("Tea"), 1, 100, selections.value(i));
        // Notes made only of blanks count as no notes.
        r.notes = notes ? QStringLiteral("Ring twice") : QStringLiteral("  ");
        r.customerName = name ? QStringLiteral("Ali") : QString();
        r.address = QString(addressLength, QLatin1Char('a'));
        r.restaurantName = QStringLiteral("Restaurant");
        QCOMPARE(OrderReceiptService::estimatedPageHeight(r), height);
        // The content of these receipts fits, so the page keeps the estimate.
        const QPageLayout page = service.pageFormatForReceipt(r);
        QCOMPARE(page.fullRect(QPageLayout::Point).size(), QSizeF(216, height));
        QCOMPARE(page.margins(QPageLayout::Point), QMarginsF(10, 10, 10, 10));
        QCOMPARE(page.orientation(), QPageLayout::Portrait);
        QCOMPARE(page.pageSize().id(), QPageSize::Custom);
    }

    void documentIsOnePageOfTheFormat()
    {
        const OrderReceiptData r = discountedReceipt();
        ReadBack pdf(pdfOf(r));
        QCOMPARE(pdf.doc().pageCount(), 1);
        QCOMPARE(pdf.doc().pagePointSize(0), service.pageFormatForReceipt(r).fullRect(QPageLayout::Point).size());
        QCOMPARE(pdf.doc().pagePointSize(0).width(), 216.0);
        // Made together off the calling thread: the same document on the same page.
        const ReceiptPdf together = testsupport::runTask(service.buildReceiptPdf(r));
        QCOMPARE(together.pageFormat, service.pageFormatForReceipt(r));
        QCOMPARE(ReadBack(together.bytes).text(), pdf.text());
        // The PDF's text layer writes a run of blanks as one; the gap is checked on the page below.
        const QString text = pdf.text().replace(QRegularExpression(QStringLiteral(" +")), QStringLiteral(" "));
        for (const char* expected : {"ORDER RECEIPT", "Restaurant", "Order #", "OV-2087", "04 Mar 2026, 06:45 PM",
                                     "Online Payment", "Branch", "Gulberg", "Name", "Ayesha Khan", "Leave at the gate",
                                     "Beef Burger", "x2", "Add Ons: Coke, Fries", "Note: no onions", "Size: Large",
                                     "Unit: PKR 850", "PKR 1,700", "MRP: PKR 1,050 (-20%)", "PKR 2,100",
                                     "Subtotal", "PKR 3,180", "TOTAL", "PKR 3,130", "Thank you"})
            QVERIFY2(text.contains(QString::fromUtf8(expected)), qPrintable(QString::fromUtf8(expected) + " in: " + text));
        // Only the discounted item has a price-before-discount row.
        QCOMPARE(text.count(QStringLiteral("MRP:")), 1);
        // "MRP: PKR 1,050  (-20%)": two blanks before the percentage (a blank is 3.1 pt at 9 pt).
        const qreal gap = pdf.boundsOf(QStringLiteral("(-20%)")).left() - pdf.boundsOf(QStringLiteral("1,050")).right();
        // Two blanks of about 3.1 points make 6.2; the band from 5.5 to 7.5 allows for rounding in
        // the glyph boxes.
        QVERIFY2(gap > 5.5 && gap < 7.5, qPrintable(QString::number(gap)));
    }

    // Backend text is drawn as it is written, in the one font of the document.
    void textIsPlainInDejaVuSansBold()
    {
        OrderReceiptData r = shortReceipt();
        r.customerName = QStringLiteral("<b>Ali</b> &amp; Sons");
        r.items[0].name = QStringLiteral("<i>Tea</i>");
        const QByteArray bytes = pdfOf(r);
        ReadBack pdf(bytes);
        const QString text = pdf.text().simplified();
        QVERIFY2(text.contains(QStringLiteral("<b>Ali</b> &amp; Sons")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("<i>Tea</i>")));
        // The font names are searched for in the raw bytes. Bold being present and the oblique
        // face absent shows that the markup added no italic styling.
        QVERIFY(bytes.contains("DejaVuSans-Bold"));
        QVERIFY(!bytes.contains("DejaVuSans-Oblique"));
    }

    void emptyValuesPrintDashes()
    {
        OrderReceiptData r;
        r.orderId = QStringLiteral("a1");
        r.restaurantName = QStringLiteral("Restaurant");
        r.paymentLabel = QStringLiteral("--");
        ReadBack pdf(pdfOf(r));
        const QString text = pdf.text();
        // Created, Payment, Phone, Address and Items each show "--".
        QCOMPARE(text.count(QStringLiteral("--")), 5);
        // An empty branch or customer name drops its whole row instead of printing a dash.
        QVERIFY(!text.contains(QStringLiteral("Branch")));
        QVERIFY(!text.contains(QStringLiteral("Name")));

        r.items << item(QString(), 1, 100);
        ReadBack withItem(pdfOf(r));
        QVERIFY(withItem.text().contains(QStringLiteral("Item")));
        // Adding an unnamed item replaces the dash for Items, so the count falls from five to
        // four.
        QCOMPARE(withItem.text().count(QStringLiteral("--")), 4);
    }

    void longReceiptKeepsTheTotalOnThePage()
    {
        const OrderReceiptData r = longReceipt();
        const QPageLayout page = service.pageFormatForReceipt(r);
        const qreal height = page.fullRect(QPageLayout::Point).height();
        // The long address, the notes and the wrapping names take more room than the estimate, so
        // the page is sized from the measured content.
        QVERIFY2(height > OrderReceiptService::estimatedPageHeight(r), "the content is taller than the estimate");
        ReadBack pdf(pdfOf(r));
        QCOMPARE(pdf.doc().pageCount(), 1);
        QCOMPARE(pdf.doc().pagePointSize(0), QSizeF(216, height));
        // The printable area is the page less 10-point margins on every side: 196 wide and 20
        // short of the page height.
        const QRectF printable(10, 10, 196, height - 20);
        for (const char* needle : {"TOTAL", "PKR 42,500", "Thank you"}) {
            const QRectF box = pdf.boundsOf(QString::fromLatin1(needle));
            QVERIFY2(box.isValid(), needle);
            QVERIFY2(printable.contains(box), qPrintable(QStringLiteral("%1 at %2,%3 %4x%5 on a page of %6")
                                                             .arg(needle).arg(box.x()).arg(box.y()).arg(box.width())
                                                             .arg(box.height()).arg(height)));
        }
        // Every wrapped item name is there.
        QCOMPARE(pdf.text().count(QStringLiteral("Zinger Burger")), 12);
    }

    void fiftyItemsKeepTheCappedHeightWhenTheyFit()
    {
        OrderReceiptData r = shortReceipt();
        r.items.clear();
        for (int i = 0; i < 50; ++i)
            r.items << item(QStringLiteral("Tea %1").arg(i + 1), 1, 100);
        // The cap also holds when 50 short items fit within it, so the page is exactly 2800 tall.
        QCOMPARE(OrderReceiptService::estimatedPageHeight(r), 2800.0);
        ReadBack pdf(pdfOf(r));
        QCOMPARE(pdf.doc().pagePointSize(0), QSizeF(216, 2800));
        QVERIFY(pdf.text().contains(QStringLiteral("Thank you")));
    }

    // A receipt taller than a PDF page may be goes to the printers as that
    // page cut across: slices as wide as it and together as tall, its lines in
    // order from the first slice to the last; a printer gets the one page back.
    void receiptTallerThanAPdfPagePrintsInSlices()
    {
        OrderReceiptData r = shortReceipt();
        r.items.clear();
        for (int i = 0; i < 400; ++i)
            r.items << item(QStringLiteral("Tea %1").arg(i + 1), 1, 100);
        const ReceiptPdf pdf = testsupport::runTask(service.buildReceiptPdf(r), 60000);
        QCOMPARE(pdf.pageFormat, service.pageFormatForReceipt(r));
        const QSizeF page = pdf.pageFormat.fullRect(QPageLayout::Point).size();
        // 14400 points is the largest PDF page, so this receipt cannot be a single page and its
        // bytes hold several slices.
        QVERIFY2(page.height() > 14400, qPrintable(QString::number(page.height())));

        ReadBack slices(pdf.bytes);
        QPdfDocument& doc = slices.doc();
        QVERIFY(doc.pageCount() > 1);
        qreal height = 0;
        QList<int> numbers;
        static const QRegularExpression tea(QStringLiteral("Tea (\\d+)"));
        for (int i = 0; i < doc.pageCount(); ++i) {
            const QSizeF slice = doc.pagePointSize(i);
            QCOMPARE(slice.width(), 216.0);
            // Each slice is the full width and no taller than the limit, and the slice heights
            // must add up exactly to the page height.
            QVERIFY(slice.height() <= 14400);
            height += slice.height();
            for (const QRegularExpressionMatch& m : tea.globalMatch(doc.getAllText(i).text()))
                numbers << m.captured(1).toInt();
        }
        QCOMPARE(height, page.height());
        QVERIFY(doc.getAllText(0).text().contains(QStringLiteral("ORDER RECEIPT")));
        const QString last = doc.getAllText(doc.pageCount() - 1).text();
        QVERIFY(last.contains(QStringLiteral("TOTAL")) && last.contains(QStringLiteral("Thank you")));
        // Every line once, in order (a line a cut runs through is on both sides of it).
        numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
        QList<int> expected(400);
        std::iota(expected.begin(), expected.end(), 1);
        QCOMPARE(numbers, expected);

        // Printed as a print queue that keeps its jobs as files would.
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("job.pdf"));
        // The file job gets the full page format, so paintPdf has to place the slices back onto
        // one page of that size.
        std::unique_ptr<PrintJob> job = Printing::current().module().fileJob(out, pdf.pageFormat, QStringLiteral("Receipt_1.pdf"));
        QVERIFY(job->paintPdf(pdf.bytes));
        // The job is destroyed before the file is opened, so the file is read only after the job
        // is gone.
        job.reset();
        QFile file(out);
        QVERIFY(file.open(QIODevice::ReadOnly));
        ReadBack printed(file.readAll());
        QCOMPARE(printed.doc().pageCount(), 1);
        const QSizeF size = printed.doc().pagePointSize(0);
        QVERIFY2(qAbs(size.width() - 216) < 0.5 && qAbs(size.height() - page.height()) < 0.5,
                 qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())));
        // Its head carries the title and its foot the total and the closing
        // line, as the first and last slices do: a print cut short or out of
        // place leaves them blank.
        for (const bool foot : {false, true}) {
            // Ink in the top 120 points of the first slice and in the bottom 120 of the last is
            // compared with the same bands of the printed page. A result within a factor of two
            // either way counts as a match.
            const double expectedInk = inkAtEnd(doc, foot ? doc.pageCount() - 1 : 0, 120, foot);
            const double gotInk = inkAtEnd(printed.doc(), 0, 120, foot);
            QVERIFY2(expectedInk > 1 && gotInk > expectedInk / 2 && gotInk < expectedInk * 2,
                     qPrintable(QStringLiteral("%1 printed, %2 expected").arg(gotInk).arg(expectedInk)));
        }
    }

#ifdef OVENLARK_HAVE_DEMO_BACKEND
    // Every seeded demo order, long ones included, prints whole on one page.
    void demoOrdersFitTheirPage()
    {
        demo::DemoStore store(QStringLiteral("3f6b2c1e-8d4a-4f7b-9c2e-5a1d0e7b6c48"));
        // An empty store is seeded first, so the check does not depend on orders left by earlier
        // runs.
        if (store.orders.empty())
            store.seedOrders();
        QVERIFY(store.orders.size() > 5);
        qreal tallest = 0;
        // The orders in the open stages; of the closed ones (a generated
        // history of hundreds, all of one make) the first few of each stage.
        QHash<QString, int> closed;
        for (const Json& order : store.orders) {
            const QString status = QString::fromStdString(order.value("status", std::string()));
            // ++closed[status] counts each closed order as it is met, so from the 13th delivered
            // or cancelled order on, orders of that status are skipped; open orders are always
            // checked.
            if ((status == QLatin1String("DELIVERED") || status == QLatin1String("CANCELLED")) && ++closed[status] > 12)
                continue;
            const OrderReceiptData r = service.fromOrder(order);
            ReadBack pdf(pdfOf(r));
            QCOMPARE(pdf.doc().pageCount(), 1);
            const QSizeF page = pdf.doc().pagePointSize(0);
            const QRectF thanks = pdf.boundsOf(QStringLiteral("Thank you"));
            // The closing line must end above the bottom margin, 10 points from the page's foot.
            QVERIFY2(thanks.isValid() && thanks.bottom() <= page.height() - 10, qPrintable(r.displayOrderNumber()));
            // A page is saved only when it is taller than any seen so far, so the file ends up
            // holding the tallest receipt.
            if (page.height() > tallest) {
                tallest = page.height();
                QVERIFY(pdf.doc().render(0, (page * 3).toSize()).save(
                    QDir(rendersDir()).filePath(QStringLiteral("receipt_demo_tallest.png"))));
            }
        }
    }
#endif

    void renders()
    {
        const QList<std::pair<QString, OrderReceiptData>> receipts{
            {QStringLiteral("receipt_short.png"), shortReceipt()},
            {QStringLiteral("receipt_discounted.png"), discountedReceipt()},
            {QStringLiteral("receipt_long.png"), longReceipt()},
        };
        for (const auto& [file, receipt] : receipts) {
            ReadBack pdf(pdfOf(receipt));
            const QSizeF points = pdf.doc().pagePointSize(0);
            // Rendered at three pixels per point.
            const QImage image = pdf.doc().render(0, (points * 3).toSize());
            QVERIFY(!image.isNull());
            QVERIFY(image.save(QDir(rendersDir()).filePath(file)));
        }
    }
};

OVENLARK_TEST(TestReceiptDocument)
#include "tst_receipt_document.moc"
