// Receipt printing, built as a module of its own: Qt Print Support, Qt PDF
// and Qt PDF Widgets (and what they pull in) load the first time a receipt
// is previewed or printed, never at start-up. The application reaches it
// through Printing::module().
#include "platform/printing.h"
#include "platform/printing_module.h"

#include <QBuffer>
#include <QDialog>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfView>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryFile>

#include <cmath>
#include <memory>
#include <stdexcept>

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
// Paints `page` of `doc`, rendered `pixels` large, over `target` (in the
// printer's device pixels) in horizontal bands.
void paintInBands(QPainter& painter, QPdfDocument& doc, int page, QSize pixels, const QRectF& target)
{
    // The page fills the target; a target of another size scales it.
    const qreal sx = target.width() / pixels.width();
    const qreal sy = target.height() / pixels.height();
    // Every render reads the whole page again (about a quarter of a second
    // for a page of 2,000 lines; a receipt's slice is at most 14,400 points,
    // some 260 lines), so a page is cut into as few bands as the memory
    // bound allows rather than into bands of a fixed height.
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
        const QRectF rect(target.x(), target.y() + top * sy, pixels.width() * sx, height * sy);
        // The band is freed here, before the next one is rendered.
        painter.drawImage(rect, onWhite(std::move(image)));
    }
}

// The pixels a page of `points` is rendered at for `printer`.
QSize rasterPixels(const QSizeF& points, const QPrinter& printer)
{
    const qreal dpi = Printing::rasterDpi(points, printer.resolution());
    return {qMax(1, int(std::ceil(points.width() * dpi / 72.0))), qMax(1, int(std::ceil(points.height() * dpi / 72.0)))};
}

// True when the pages of `doc` are `page` (in points) cut across: several
// pages as wide as it and together as tall (pages are whole points).
bool areSlicesOf(QPdfDocument& doc, const QSizeF& page)
{
    if (doc.pageCount() < 2)
        return false;
    qreal height = 0;
    for (int i = 0; i < doc.pageCount(); ++i) {
        const QSizeF slice = doc.pagePointSize(i);
        if (qAbs(slice.width() - page.width()) > 0.5)
            return false;
        height += slice.height();
    }
    return qAbs(height - page.height()) < 1;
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
    const QSizeF paperPoints = printer.pageLayout().fullRect(QPageLayout::Point).size();
    if (areSlicesOf(doc, paperPoints)) {
        // One page of the printer, rendered as the whole page would be; each
        // slice takes its rows of it, read and rendered on its own.
        const QSize pixels = rasterPixels(paperPoints, printer);
        const qreal sy = paper.height() / pixels.height();
        const qreal rowsPerPoint = pixels.height() / paperPoints.height();
        qreal bottom = 0;
        int row = 0;
        for (int page = 0; page < doc.pageCount(); ++page) {
            bottom += doc.pagePointSize(page).height();
            const int end = page + 1 == doc.pageCount() ? pixels.height()
                                                        : qMin(pixels.height(), int(std::lround(bottom * rowsPerPoint)));
            if (end <= row)
                continue;
            paintInBands(painter, doc, page, QSize(pixels.width(), end - row),
                         QRectF(origin.x(), origin.y() + row * sy, paper.width(), (end - row) * sy));
            row = end;
        }
        return painter.end();
    }
    for (int page = 0; page < doc.pageCount(); ++page) {
        if (page > 0 && !printer.newPage()) {
            painter.end();
            return false;
        }
        paintInBands(painter, doc, page, rasterPixels(doc.pagePointSize(page), printer),
                     QRectF(origin, paper.size()));
    }
    return painter.end();
}

// The preview's view of a document it owns. The document goes first, quietly:
// closing it reports a change of status, which neither the view (half gone)
// nor the page around it may receive any more.
class OwningPdfView : public QPdfView {
public:
    using QPdfView::QPdfView;
    ~OwningPdfView() override
    {
        QPdfDocument* owned = document();
        setDocument(nullptr);
        if (owned) {
            QObject::disconnect(owned, nullptr, nullptr, nullptr);
            delete owned;
        }
    }
};

// A print job on a QPrinter.
class QtPrintJob : public PrintJob {
public:
    explicit QtPrintJob(std::unique_ptr<QPrinter> printer) : m_printer(std::move(printer)) {}

    QPrinter& printer() { return *m_printer; }

    bool paintPdf(const QByteArray& pdf) override
    {
        bool finished = false;
        try {
            finished = paintPages(*m_printer, pdf);
        } catch (...) {
            Printing::releaseFreedMemory();
            throw;
        }
        // The document, its pages and the bands are gone by now.
        Printing::releaseFreedMemory();
        return finished;
    }

private:
    std::unique_ptr<QPrinter> m_printer;
};

std::unique_ptr<QtPrintJob> jobOn(std::unique_ptr<QPrinter> printer, const QPageLayout& pageFormat,
                                  const QString& docName)
{
    applyPageFormat(*printer, pageFormat);
    printer->setDocName(docName);
    printer->setCreator(QStringLiteral("ovenlark_admin"));
    return std::make_unique<QtPrintJob>(std::move(printer));
}

class QtPrintingModule : public PrintingModule {
public:
    QList<SystemPrinter> listPrinters() override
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

    std::unique_ptr<PrintJob> directJob(const QString& address, const QPageLayout& pageFormat,
                                        const QString& docName, QString& refusal) override
    {
        const QString quoted = QStringLiteral("\"") + address + QStringLiteral("\"");
        // Only a printer the system lists by this exact name: an unknown name
        // would otherwise print on the default printer or into a file.
        const QPrinterInfo info = QPrinterInfo::printerInfo(address);
        if (info.isNull() || info.printerName() != address) {
            refusal = QStringLiteral("The system has no printer named ") + quoted + QStringLiteral(".");
            return nullptr;
        }
        auto printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
        if (!printer->isValid() || printer->outputFormat() != QPrinter::NativeFormat) {
            refusal = QStringLiteral("The system cannot print on ") + quoted + QStringLiteral(".");
            return nullptr;
        }
        return jobOn(std::move(printer), pageFormat, docName);
    }

    std::unique_ptr<PrintJob> dialogJob(const QPageLayout& pageFormat, const QString& docName) override
    {
        return jobOn(std::make_unique<QPrinter>(QPrinter::HighResolution), pageFormat, docName);
    }

    QDialog* createPrintDialog(PrintJob& job, QWidget* parent) override
    {
        return new QPrintDialog(&static_cast<QtPrintJob&>(job).printer(), parent);
    }

    std::unique_ptr<PrintJob> fileJob(const QString& path, const QPageLayout& pageFormat,
                                      const QString& docName) override
    {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(path);
        return jobOn(std::move(printer), pageFormat, docName);
    }

    QWidget* createPdfView(const QByteArray& pdf, QMargins pageMargins, std::function<void(bool ready)> onStatus,
                           QWidget* parent) override
    {
        auto* view = new OwningPdfView(parent);
        view->setDocumentMargins(pageMargins);
        view->setPageMode(QPdfView::PageMode::MultiPage);
        view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
        auto* document = new QPdfDocument(view);
        view->setDocument(document);
        auto report = [document, onStatus = std::move(onStatus)] {
            if (onStatus)
                onStatus(document->status() == QPdfDocument::Status::Ready);
        };
        QObject::connect(document, &QPdfDocument::statusChanged, view, report);
        auto* buffer = new QBuffer(view);
        buffer->setData(pdf);
        buffer->open(QIODevice::ReadOnly);
        document->load(buffer);
        report();
        return view;
    }
};

} // namespace

// The module's one entry.
extern "C" Q_DECL_EXPORT PrintingModule* ovenlark_printing_module()
{
    static QtPrintingModule module;
    return &module;
}
