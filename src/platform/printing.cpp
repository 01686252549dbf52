#include "platform/printing.h"

#include "helpers/text_helper.h"

#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfDocument>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryFile>
#include <QFuture>
#include <QPromise>
#include <QThreadPool>
#include <QCoro/QCoroFuture>
#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>

#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// Loads `pdf` into `doc` through a temporary file (a synchronous load).
void loadPdf(QPdfDocument& doc, QTemporaryFile& file, const QByteArray& pdf)
{
    if (pdf.isEmpty())
        throw std::runtime_error("The document to print is empty.");
    if (!file.open() || file.write(pdf) != pdf.size() || !file.flush())
        throw std::runtime_error("Could not prepare the document for printing.");
    file.close();
    if (doc.load(file.fileName()) != QPdfDocument::Error::None || doc.pageCount() < 1)
        throw std::runtime_error("The document to print could not be read.");
}

// Sets the printer's page to the document's format: full page, no margins,
// the exact size (never snapped to a standard paper).
void applyPageFormat(QPrinter& printer, const QPageLayout& pageFormat)
{
    if (pageFormat.isValid()) {
        const QSizeF points = pageFormat.fullRectPoints().size();
        const QPageSize size(points, QPageSize::Point, QString(), QPageSize::ExactMatch);
        printer.setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point));
    }
    // After the layout: a new layout may bring the printer's own margins back.
    printer.setFullPage(true);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
}

// Runs `work` on a pool thread; its result or its exception comes back to
// the awaiting coroutine on its own thread.
QCoro::Task<bool> onPoolThread(std::function<bool()> work)
{
    auto promise = std::make_shared<QPromise<bool>>();
    QFuture<bool> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, work = std::move(work)] {
        try {
            promise->addResult(work());
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    co_return co_await future;
}

QCoro::Task<void> nextTurn()
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(0);
    co_await timer;
}

// The renderer leaves the paper transparent; a print job gets it white. Done
// in place (the same blend as drawing the image over white), so a band never
// needs a second copy of itself.
QImage onWhite(QImage image)
{
    image.convertTo(QImage::Format_ARGB32_Premultiplied);
    {
        QPainter p(&image);
        p.setCompositionMode(QPainter::CompositionMode_DestinationOver);
        p.fillRect(image.rect(), Qt::white);
    }
    image.reinterpretAsFormat(QImage::Format_RGB32);
    return image;
}
// Printing::paintPdf's work, with the document it reads.
bool paintPages(QPrinter& printer, const QByteArray& pdf)
{
    QPdfDocument doc;
    QTemporaryFile file;
    loadPdf(doc, file, pdf);

    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    // In device pixels. The painter's origin is the page's corner: the
    // paper's corner in full-page mode, else the corner inside the margins.
    const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
    const QPointF origin = paper.topLeft() - printer.pageRect(QPrinter::DevicePixel).topLeft();
    for (int page = 0; page < doc.pageCount(); ++page) {
        if (page > 0 && !printer.newPage()) {
            painter.end();
            return false;
        }
        const QSizeF points = doc.pagePointSize(page);
        const qreal dpi = Printing::rasterDpi(points, printer.resolution());
        const QSize pixels(qMax(1, int(std::ceil(points.width() * dpi / 72.0))),
                           qMax(1, int(std::ceil(points.height() * dpi / 72.0))));
        // The page fills the paper; a paper of another size scales it.
        const qreal sx = paper.width() / pixels.width();
        const qreal sy = paper.height() / pixels.height();
        // Every render reads the whole page again (about a quarter of a second
        // for a page of 2,000 lines), so a long page is cut into as few bands as
        // the memory bound allows rather than into bands of a fixed height.
        const int band = Printing::bandHeightFor(pixels);
        for (int top = 0; top < pixels.height(); top += band) {
            const int height = qMin(band, pixels.height() - top);
            // QtPdf scales a clipped render by the clip rectangle's
            // right() - left() over the image width (one pixel short of the
            // width, likewise the height): ask for a page that much larger so
            // the band comes out at the true scale and bands do not drift.
            QPdfDocumentRenderOptions options;
            const QSize compensated(
                int(std::lround(pixels.width() * qreal(pixels.width()) / qMax(1, pixels.width() - 1))),
                int(std::lround(pixels.height() * qreal(height) / qMax(1, height - 1))));
            options.setScaledSize(compensated);
            options.setScaledClipRect(QRect(0, top, pixels.width(), height));
            QImage image = doc.render(page, QSize(pixels.width(), height), options);
            if (image.isNull())
                continue;
            const QRectF target(origin.x(), origin.y() + top * sy, pixels.width() * sx, height * sy);
            painter.drawImage(target, onWhite(std::move(image)));
        }
    }
    return painter.end();
}

} // namespace

SystemPrinterWords SystemPrinterWords::forSystem(bool windows)
{
    SystemPrinterWords w;
    if (windows) {
        w.noneDetected = QStringLiteral("No Windows printers detected.");
        w.emptyHint = QStringLiteral("Add a Windows printer to print order receipts from Live Orders.");
        w.choiceLabel = QStringLiteral("Windows printer");
        w.nameLabel = QStringLiteral("Windows printer name");
        w.nameHint = QStringLiteral("Exact printer name from Windows");
        w.nameRequired = QStringLiteral("Windows printer name is required.");
        w.selectPrinter = QStringLiteral("Select a Windows printer.");
        w.alreadyAdded = QStringLiteral("This Windows printer is already added.");
    } else {
        w.noneDetected = QStringLiteral("No printers detected.");
        w.emptyHint = QStringLiteral("Add one of this computer's printers to print order receipts from Live Orders.");
        w.choiceLabel = QStringLiteral("System printer");
        w.nameLabel = QStringLiteral("System printer name");
        w.nameHint = QStringLiteral("Exact name from the system's printer settings");
        w.nameRequired = QStringLiteral("System printer name is required.");
        w.selectPrinter = QStringLiteral("Select a system printer.");
        w.alreadyAdded = QStringLiteral("This system printer is already added.");
    }
    return w;
}

const SystemPrinterWords& SystemPrinterWords::current()
{
#ifdef Q_OS_WIN
    static const SystemPrinterWords words = forSystem(true);
#else
    static const SystemPrinterWords words = forSystem(false);
#endif
    return words;
}

PrintingInfo Printing::info()
{
    PrintingInfo info;
    info.canListPrinters = true;
    info.directPrint = true;
    return info;
}

QList<SystemPrinter> Printing::listPrinters()
{
    QList<SystemPrinter> printers;
    const auto infos = QPrinterInfo::availablePrinters();
    for (const QPrinterInfo& info : infos) {
        SystemPrinter p;
        p.address = info.printerName();
        const QString description = info.description().trimmed();
        p.displayName = description.isEmpty() ? info.printerName() : description;
        p.isDefault = info.isDefault();
        p.isAvailable = info.state() != QPrinter::Error;
        printers.append(p);
    }
    return printers;
}

bool Printing::paintPdf(QPrinter& printer, const QByteArray& pdf)
{
    bool finished = false;
    try {
        finished = paintPages(printer, pdf);
    } catch (...) {
        releaseFreedMemory();
        throw;
    }
    // The document, its pages and the bands are gone by now.
    releaseFreedMemory();
    return finished;
}

void Printing::releaseFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

int Printing::bandHeightFor(QSize pixels)
{
    const qint64 rowBytes = qint64(qMax(1, pixels.width())) * 4;
    return int(qBound(qint64(1), maxBandBytes / rowBytes, qint64(qMax(1, pixels.height()))));
}

qreal Printing::rasterDpi(const QSizeF& points, qreal printerDpi)
{
    qreal dpi = qMin<qreal>(printerDpi > 0 ? printerDpi : maxRasterDpi, maxRasterDpi);
    const qreal area = qMax<qreal>(1, points.width()) * qMax<qreal>(1, points.height()); // square points
    const qreal pixels = area * dpi * dpi / (72.0 * 72.0);
    if (pixels > qreal(maxPagePixels))
        dpi = 72.0 * std::sqrt(qreal(maxPagePixels) / area);
    return qMax<qreal>(1, dpi);
}

QCoro::Task<bool> Printing::printPdfDirect(SystemPrinter target, QByteArray pdf, QString jobName,
                                           QPageLayout pageFormat)
{
    co_await nextTurn();
    const QString address = target.address.trimmed();
    if (address.isEmpty())
        throw PrintRefused(QStringLiteral("The printer has no system name."));
    const QString quoted = QStringLiteral("\"") + address + QStringLiteral("\"");
    // Only a printer the system lists by this exact name: an unknown name
    // would otherwise print on the default printer or into a file.
    const QPrinterInfo info = QPrinterInfo::printerInfo(address);
    if (info.isNull() || info.printerName() != address)
        throw PrintRefused(QStringLiteral("The system has no printer named ") + quoted + QStringLiteral("."));
    auto printer = std::make_shared<QPrinter>(info, QPrinter::HighResolution);
    if (!printer->isValid() || printer->outputFormat() != QPrinter::NativeFormat)
        throw PrintRefused(QStringLiteral("The system cannot print on ") + quoted + QStringLiteral("."));
    applyPageFormat(*printer, pageFormat);
    printer->setDocName(text_helper::printJobName(jobName));
    printer->setCreator(QStringLiteral("ovenlark_admin"));
    // Rendering and handing over a long receipt takes seconds: the pool
    // thread does it while the console goes on polling and painting.
    std::function<bool()> work = [printer, pdf] { return paintPdf(*printer, pdf); };
    if (!co_await onPoolThread(std::move(work)))
        throw PrintRefused(quoted + QStringLiteral(" did not take the job."));
    co_return true;
}

QCoro::Task<bool> Printing::printPdfWithDialog(QWidget* parent, QByteArray pdf, QString jobName,
                                               QPageLayout pageFormat)
{
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    applyPageFormat(*printer, pageFormat);
    printer->setDocName(text_helper::printJobName(jobName));
    QPointer<QPrintDialog> dialog = new QPrintDialog(printer.get(), parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->open();
    const auto result = co_await qCoro(dialog.data(), &QDialog::finished);
    if (dialog)
        dialog->deleteLater();
    if (result != QDialog::Accepted)
        co_return false;
    std::function<bool()> work = [printer, pdf] { return paintPdf(*printer, pdf); };
    co_return co_await onPoolThread(std::move(work));
}
