// A receipt of thousands of lines from the order to the print job, as the
// console prints an accepted order: building the document and its page
// format (a pool thread), then the direct print of the printer settings
// (rendering on a pool thread, in bands), with the longest time the event
// loop went without a turn meanwhile, the time to the job and the resident
// memory of the whole process: at the start, at its peak and at the end.
//
// The peak is the process's (VmHWM): the document, the rendered bands and the
// print engine together, as the console holds them while it prints.
//
//   bench_receipt_print [items=1000] [queue]
//
// With OVENLARK_BENCH_KEEP=<folder>, the receipt document (receipt.pdf) and,
// without a queue, the print job (job.pdf) are kept in that folder, to be
// looked at.
//
// With `queue`, the job goes to that printer of the system (scripts/virtual_printer
// gives "ReceiptPDF", which keeps each job as a PDF file); without, a print
// queue is stood in for by a PDF file in a temporary folder, written the same way.
#include "models/admin_printer.h"
#include "platform/printing.h"
#include "platform/printing_module.h"
#include "process_clock.h"
#include "sample_receipt.h"
#include "services/order_receipt_service.h"
#include "services/printer_settings_service.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QPromise>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>

#include <algorithm>
#include <cstdio>

namespace {

QCoro::Task<bool> paintOnPool(PrintJob* job, QByteArray pdf)
{
    auto promise = std::make_shared<QPromise<bool>>();
    QFuture<bool> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, job, pdf] {
        try {
            promise->addResult(job->paintPdf(pdf));
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    co_return co_await future;
}

// The one saved printer the job goes to: the system's queue `queue`.
QList<AdminPrinter> savedPrinter(const QString& queue)
{
    return {AdminPrinter::create(QStringLiteral("bench"), QStringLiteral("Bench"), queue, queue, false)};
}

// Prints as the console's auto-print does: the document built, then handed
// to the saved printer, and dropped as soon as the job is out.
QCoro::Task<bool> printToQueue(OrderReceiptData receipt, QString queue, QPageLayout* format, qint64* bytes)
{
    const QString jobName = OrderReceiptService::jobNameFor(receipt);
    const QList<AdminPrinter> printers = savedPrinter(queue);
    ReceiptPdf pdf = co_await OrderReceiptService::instance().buildReceiptPdf(std::move(receipt));
    *format = pdf.pageFormat;
    *bytes = pdf.bytes.size();
    const QList<PrinterPrintResult> results = co_await PrinterSettingsService::instance().printPdfToPrinters(
        jobName, pdf.pageFormat, std::move(pdf.bytes), printers);
    co_return !results.isEmpty() && results.first().ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int items = argc > 1 ? std::max(1, atoi(argv[1])) : 1000;
    const QString queue = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    QTemporaryDir dir;
    const QString keep = qEnvironmentVariable("OVENLARK_BENCH_KEEP");

    // The event loop's longest wait between two turns of a 10 ms timer.
    QElapsedTimer sinceTurn;
    qint64 longestGapMs = 0;
    QTimer ticker;
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestGapMs = std::max(longestGapMs, sinceTurn.restart());
    });

    OrderReceiptData receipt = sampleReceipt(items, false);
    const long startKb = residentKb();
    QElapsedTimer total;
    total.start();
    sinceTurn.start();
    ticker.start();

    bool printed = false;
    QString job;
    QPageLayout format;
    qint64 documentBytes = 0;
    double buildMs = 0, printMs = 0;
    qint64 gapWhileBuilding = 0, gapWhilePrinting = 0;
    long peakAfterDocumentKb = -1;
    if (!queue.isEmpty()) {
        printed = QCoro::waitFor(printToQueue(std::move(receipt), queue, &format, &documentBytes));
        printMs = total.nsecsElapsed() / 1e6;
        gapWhilePrinting = longestGapMs;
        job = QStringLiteral("queue \"%1\"").arg(queue);
    } else {
        QElapsedTimer step;
        step.start();
        const ReceiptPdf document = QCoro::waitFor(OrderReceiptService::instance().buildReceiptPdf(std::move(receipt)));
        format = document.pageFormat;
        documentBytes = document.bytes.size();
        buildMs = step.nsecsElapsed() / 1e6;
        gapWhileBuilding = longestGapMs;
        peakAfterDocumentKb = peakResidentKb();

        if (!keep.isEmpty()) {
            QFile kept(QDir(keep).filePath(QStringLiteral("receipt.pdf")));
            if (kept.open(QIODevice::WriteOnly))
                kept.write(document.bytes);
        }
        const QString out = (keep.isEmpty() ? QDir(dir.path()) : QDir(keep)).filePath(QStringLiteral("job.pdf"));
        // The printing module loads here, as at the console's first print.
        std::unique_ptr<PrintJob> printJob = Printing::current().module().fileJob(
            out, document.pageFormat, OrderReceiptService::jobNameForNumber(QStringLiteral("bench")));
        longestGapMs = 0;
        sinceTurn.restart();
        step.restart();
        printed = QCoro::waitFor(paintOnPool(printJob.get(), document.bytes));
        printMs = step.nsecsElapsed() / 1e6;
        gapWhilePrinting = longestGapMs;
        job = QStringLiteral("PDF file of %1 bytes").arg(QFileInfo(out).size());
    }
    const QSizeF points = format.fullRectPoints().size();

    std::printf("receipt of %d items: page %.0f x %.0f pt, document %lld bytes\n", items, points.width(),
                points.height(), static_cast<long long>(documentBytes));
    if (queue.isEmpty())
        std::printf("  document and page format (pool thread): %.0f ms, longest event-loop gap %lld ms, "
                    "process peak so far %ld MB\n",
                    buildMs, static_cast<long long>(gapWhileBuilding), peakAfterDocumentKb / 1024);
    std::printf("  print job to %s (pool threads, %.0f dpi): %s in %.0f ms, longest event-loop gap %lld ms\n",
                qPrintable(job), Printing::rasterDpi(points, 1200), printed ? "handed over" : "FAILED", printMs,
                static_cast<long long>(gapWhilePrinting));
    std::printf("  time to the print job: %.0f ms\n", total.nsecsElapsed() / 1e6);
    std::printf("  process resident memory: %ld MB at the start, %ld MB at its peak, %ld MB at the end\n",
                startKb / 1024, peakResidentKb() / 1024, residentKb() / 1024);
    return printed ? 0 : 1;
}
