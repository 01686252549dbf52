// Time to build the receipt document of a 15-item and a 50-item order (the
// receipt built after each accepted order), from the call to the bytes. A
// frame is 16 ms: the document is written on a pool thread since it measured
// 10-16 ms for 15 items and 18-27 ms for 50 on the calling thread; the
// page format alone (measured on the calling thread) is printed beside it.
#include "sample_receipt.h"
#include "services/order_receipt_service.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPdfDocument>

#include <QCoro/QCoroTask>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

void measure(int count, int runs)
{
    const OrderReceiptData receipt = sampleReceipt(count, true);
    std::vector<double> ms;
    QByteArray bytes;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        bytes = QCoro::waitFor(OrderReceiptService::instance().buildPdf(receipt));
        ms.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    // The layout alone (measuring the content for the page height).
    std::vector<double> layoutMs;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        const QPageLayout page = OrderReceiptService::instance().pageFormatForReceipt(receipt);
        Q_UNUSED(page);
        layoutMs.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(layoutMs.begin(), layoutMs.end());
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument doc;
    doc.load(&buffer);
    std::printf("receipt pdf, %2d items: median %.2f ms, min %.2f ms, max %.2f ms (%d runs, %lld bytes, %d page(s) "
                "of %.0f pt); page format alone: median %.2f ms\n",
                count, ms[ms.size() / 2], ms.front(), ms.back(), runs, static_cast<long long>(bytes.size()),
                doc.pageCount(), doc.pageCount() > 0 ? doc.pagePointSize(0).height() : 0.0, layoutMs[layoutMs.size() / 2]);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 30;
    measure(15, runs);
    measure(50, runs);
    return 0;
}
