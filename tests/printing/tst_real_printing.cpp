#include "support/log_text.h"
#include "support/pdf_fixtures.h"
#include "support/private_print_server.h"
#include "support/run_task.h"
#include "support/temp_home.h"
#include "support/test_registry.h"

#include "platform/printing.h"
#include "services/order_receipt_service.h"
#include "services/printer_settings_service.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace testsupport;

namespace {

// How dark a page is on average (0 white .. 255 black).
double ink(const QImage& grey)
{
    QImage white(grey.size(), QImage::Format_Grayscale8);
    white.fill(Qt::white);
    return meanDifference(grey, white);
}

// The last `points` of a document's last page, grey on white, at a quarter
// of a pixel per point (the whole page is rendered: a clipped render of a page
// this tall comes out blank): where a receipt's total and closing line are.
QImage pageFoot(QPdfDocument& doc, int points)
{
    const int last = doc.pageCount() - 1;
    const QSizeF size = doc.pagePointSize(last);
    const QSize page(int(std::lround(size.width() / 4)), int(std::lround(size.height() / 4)));
    const QImage rendered = doc.render(last, page);
    QImage out(rendered.size(), QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter(&out).drawImage(0, 0, rendered);
    const int rows = points / 4;
    return out.copy(0, out.height() - rows, out.width(), rows).convertToFormat(QImage::Format_Grayscale8);
}

// An order of `count` plain lines, as the console's receipt service lays it out.
OrderReceiptData hugeOrder(int count)
{
    OrderReceiptData r;
    r.orderId = QStringLiteral("o-9001");
    r.orderNumber = QStringLiteral("9001");
    r.paymentLabel = QStringLiteral("Cash");
    r.restaurantName = QStringLiteral("Ovenlark Kitchen");
    r.customerPhone = QStringLiteral("0321 5550101");
    r.address = QStringLiteral("Flat 3B, Block C, Askari 11, Lahore");
    for (int i = 0; i < count; ++i) {
        OrderReceiptItem item;
        item.name = QStringLiteral("Chicken Tikka Pizza Large %1").arg(i + 1);
        item.unitPrice = item.lineTotal = item.originalUnitPrice = item.originalLineTotal = 850;
        r.items << item;
    }
    r.subtotal = r.total = 850LL * count;
    return r;
}

AdminPrinter saved(const QString& queue, const QString& name)
{
    return AdminPrinter::create(std::nullopt, name, name, queue, false);
}

} // namespace

// Printing through a real print server whose queues keep every job as a PDF file.
class TestRealPrinting : public QObject {
    Q_OBJECT

    PrivatePrintServer m_server;
    QString m_skip;

    // A printed job: one page, 3 inches wide and as tall as the receipt.
    void openOnePage(QPdfDocument& printed, const QString& name, qreal height)
    {
        QFile file(QDir(m_server.outDir()).filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(loadPdf(printed, file.readAll()));
        QCOMPARE(printed.pageCount(), 1);
        const QSizeF size = printed.pagePointSize(0);
        QVERIFY2(qAbs(size.width() - 216) < 0.5 && qAbs(size.height() - height) < 0.5,
                 qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())));
    }

    // Prints `pdf` on both queues and checks one file per queue, each one page
    // of the document's size that looks like the document.
    void printOnBothQueuesAndCompare(qreal height, const QString& number)
    {
        const QByteArray pdf = receiptLikePdf(216, height);
        const QString job = QStringLiteral("Receipt_%1.pdf").arg(number);
        const QStringList before = m_server.outFiles();
        const auto results = runTask(PrinterSettingsService::instance().printPdfToPrinters(
                                         job, pointPageLayout(216, height), pdf,
                                         {saved("ReceiptPDF", "Front"), saved("ReceiptPDF2", "Kitchen")}),
                                     180000);
        QCOMPARE(results, (QList<PrinterPrintResult>{{true, "Sent"}, {true, "Sent"}}));
        QVERIFY(m_server.waitUntilIdle());
        QStringList added = m_server.outFiles();
        added.removeIf([&](const QString& f) { return before.contains(f); });
        QCOMPARE(added.size(), 2);
        QVERIFY2(added[0].startsWith("ReceiptPDF-") && added[0].endsWith("-" + job), qPrintable(added[0]));
        QVERIFY2(added[1].startsWith("ReceiptPDF2-") && added[1].endsWith("-" + job), qPrintable(added[1]));

        QPdfDocument original;
        QVERIFY(loadPdf(original, pdf));
        const QImage expected = comparablePage(original, 0);
        // A blank or drifting print differs by well over the tolerance below
        // (a band drift of one pixel per band measured 23 on this page).
        QVERIFY(ink(expected) > 12);
        for (const QString& name : added) {
            QPdfDocument printed;
            openOnePage(printed, name, height);
            if (QTest::currentTestFailed())
                return;
            const QImage got = comparablePage(printed, 0);
            const double difference = meanDifference(got, expected);
            QVERIFY2(difference >= 0 && difference < 7, qPrintable(QString::number(difference)));
        }
    }

private slots:
    void initTestCase()
    {
        m_skip = PrivatePrintServer::missingTools();
        if (!m_skip.isEmpty())
            return;
        QString error;
        QVERIFY2(m_server.start(&error), qPrintable(error));
    }
    void init()
    {
        if (!m_skip.isEmpty())
            QSKIP(qPrintable(m_skip));
    }
    void cleanupTestCase() { m_server.stop(); }

    void listsTheQueuesByDescription()
    {
        const auto printers = Printing::current().listPrinters();
        const auto it = std::find_if(printers.begin(), printers.end(),
                                     [](const SystemPrinter& p) { return p.address == "ReceiptPDF"; });
        QVERIFY(it != printers.end());
        QCOMPARE(it->displayName, QStringLiteral("Receipt PDF"));
        QVERIFY(it->isAvailable);
        const auto listed = runTask(PrinterSettingsService::instance().listSystemPrinters());
        QStringList names;
        for (const auto& p : listed)
            names << p.displayName;
        QVERIFY2(names.contains("Receipt PDF") && names.contains("Receipt PDF 2"), qPrintable(names.join(", ")));
    }

    void printsAReceiptOnBothQueues() { printOnBothQueuesAndCompare(724, "1042"); }

    // Taller than one rendered band, and than the usual clamp.
    void printsATallReceiptInBands() { printOnBothQueuesAndCompare(3100, "1043"); }

    // A receipt far longer than the page's pixel bound: handed over in slices,
    // rendered coarser and in many bands, it still arrives as one page of the
    // receipt's size that ends with the total and the closing line.
    void printsAHugeOrderToItsLastLine()
    {
        const ReceiptPdf pdf = runTask(OrderReceiptService::instance().buildReceiptPdf(hugeOrder(2000)), 180000);
        const qreal height = pdf.pageFormat.fullRectPoints().height();
        QVERIFY2(height > 100000, qPrintable(QString::number(height)));
        const QString job = QStringLiteral("Receipt_9001.pdf");
        const QStringList before = m_server.outFiles();
        const auto results = runTask(PrinterSettingsService::instance().printPdfToPrinters(
                                         job, pdf.pageFormat, pdf.bytes, {saved("ReceiptPDF", "Front")}),
                                     600000);
        QCOMPARE(results, (QList<PrinterPrintResult>{{true, "Sent"}}));
        QVERIFY(m_server.waitUntilIdle());
        QStringList added = m_server.outFiles();
        added.removeIf([&](const QString& f) { return before.contains(f); });
        QCOMPARE(added.size(), 1);
        QVERIFY2(added[0].endsWith("-" + job), qPrintable(added[0]));

        QPdfDocument printed;
        openOnePage(printed, added[0], height);
        if (QTest::currentTestFailed())
            return;
        // The foot of the page carries "TOTAL", the amount and "Thank you" as the
        // document's last slice does: a print cut short leaves it blank.
        QPdfDocument original;
        QVERIFY(loadPdf(original, pdf.bytes));
        const QImage expected = pageFoot(original, 120);
        const QImage got = pageFoot(printed, 120);
        const QString inks = QStringLiteral("%1 printed, %2 expected").arg(ink(got)).arg(ink(expected));
        QVERIFY2(ink(expected) > 1 && ink(got) > ink(expected) / 2, qPrintable(inks));
    }

    void disabledQueueIsLeftOut()
    {
        QVERIFY(m_server.setQueueEnabled("ReceiptPDF2", false));
        const auto listed = runTask(PrinterSettingsService::instance().listSystemPrinters());
        QStringList addresses;
        for (const auto& p : listed)
            addresses << p.address;
        QVERIFY(m_server.setQueueEnabled("ReceiptPDF2", true));
        QVERIFY2(addresses.contains("ReceiptPDF") && !addresses.contains("ReceiptPDF2"), qPrintable(addresses.join(", ")));
    }

    void unknownAddressIsRefusedWithItsReasonAndPrintsNothing()
    {
        const QStringList before = m_server.outFiles();
        SystemPrinter unknown;
        unknown.address = QStringLiteral("NoSuchQueue");
        unknown.displayName = QStringLiteral("Nope");
        QString refusal;
        try {
            runTask(Printing::current().printPdfDirect(unknown, receiptLikePdf(216, 600), "Receipt_1.pdf",
                                                       pointPageLayout(216, 600)));
        } catch (const PrintRefused& e) {
            refusal = QString::fromUtf8(e.what());
        }
        QCOMPARE(refusal, QStringLiteral("The system has no printer named \"NoSuchQueue\"."));
        QVERIFY(m_server.waitUntilIdle());
        QCOMPARE(m_server.outFiles(), before);

        // A saved printer the system does not have: "Cancelled", and the log says why.
        const QList<PrinterPrintResult> results = runTask(PrinterSettingsService::instance().printPdfToPrinters(
            "Receipt_1.pdf", pointPageLayout(216, 600), receiptLikePdf(216, 600),
            {AdminPrinter::create(QStringLiteral("p1"), QStringLiteral("Kitchen"), QStringLiteral("Nope"),
                                  QStringLiteral("NoSuchQueue"), false)}));
        QCOMPARE(results, (QList<PrinterPrintResult>{{false, "Cancelled"}}));
        QVERIFY(testsupport::logText().contains(
            QStringLiteral("Receipt not printed on \"Kitchen\" (NoSuchQueue)\n"
                           "error: The system has no printer named \"NoSuchQueue\".\n")));
    }
};

OVENLARK_TEST(TestRealPrinting)
#include "tst_real_printing.moc"
