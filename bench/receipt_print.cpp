// A receipt of thousands of lines from the order to the print job: building
// the document and its page format (a pool thread), and rendering it into a
// print job (a pool thread, in bands), with the longest
// time the event loop went without a turn meanwhile, the time to the job and
// the process's peak resident memory. The job is a PDF file in a temporary
// folder, as a print queue that keeps its jobs as files would get it.
//
//   bench_receipt_print [items=1000]
#include "platform/printing.h"
#include "process_clock.h"
#include "sample_receipt.h"
#include "services/order_receipt_service.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QPdfDocument>
#include <QPrinter>
#include <QPromise>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>

#include <algorithm>
#include <cstdio>

namespace {

QCoro::Task<bool> paintOnPool(QPrinter* printer, QByteArray pdf)
{
    auto promise = std::make_shared<QPromise<bool>>();
    QFuture<bool> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, printer, pdf] {
        try {
            promise->addResult(Printing::paintPdf(*printer, pdf));
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    co_return co_await future;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int items = argc > 1 ? std::max(1, atoi(argv[1])) : 1000;
    QTemporaryDir dir;

    // The event loop's longest wait between two turns of a 10 ms timer.
    QElapsedTimer sinceTurn;
    qint64 longestGapMs = 0;
    QTimer ticker;
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestGapMs = std::max(longestGapMs, sinceTurn.restart());
    });

    const OrderReceiptData receipt = sampleReceipt(items, false);
    QElapsedTimer total;
    total.start();
    sinceTurn.start();
    ticker.start();

    QElapsedTimer step;
    step.start();
    const ReceiptPdf document = QCoro::waitFor(OrderReceiptService::instance().buildReceiptPdf(receipt));
    const QByteArray& pdf = document.bytes;
    const QPageLayout& page = document.pageFormat;
    const double buildMs = step.nsecsElapsed() / 1e6;
    const qint64 gapWhileBuilding = longestGapMs;

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString out = dir.filePath(QStringLiteral("job.pdf"));
    printer.setOutputFileName(out);
    printer.setFullPage(true);
    printer.setPageSize(QPageSize(page.fullRectPoints().size(), QPageSize::Point, QString(), QPageSize::ExactMatch));
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    longestGapMs = 0;
    sinceTurn.restart();
    step.restart();
    const bool printed = QCoro::waitFor(paintOnPool(&printer, pdf));
    const double printMs = step.nsecsElapsed() / 1e6;
    const qint64 gapWhilePrinting = longestGapMs;

    std::printf("receipt of %d items: page %.0f x %.0f pt, document %lld bytes\n", items,
                double(page.fullRectPoints().width()), double(page.fullRectPoints().height()),
                static_cast<long long>(pdf.size()));
    std::printf("  document and page format (pool thread): %.0f ms, longest event-loop gap %lld ms\n", buildMs,
                static_cast<long long>(gapWhileBuilding));
    std::printf("  print job (pool thread, %.0f dpi): %s in %.0f ms, job %lld bytes, longest event-loop gap %lld ms\n",
                Printing::rasterDpi(page.fullRectPoints().size(), printer.resolution()),
                printed ? "written" : "FAILED", printMs, static_cast<long long>(QFileInfo(out).size()),
                static_cast<long long>(gapWhilePrinting));
    std::printf("  time to the print job: %.0f ms; peak resident memory: %lld MB\n", total.nsecsElapsed() / 1e6,
                static_cast<long long>(peakResidentKb() / 1024));
    return printed ? 0 : 1;
}
