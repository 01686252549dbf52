#pragma once

// Printing on the computer's printers: the printers the system reports, PDF
// documents printed on one printer by its address without a dialog, PDF
// documents printed through the system's print dialog, and PDF documents
// shown on screen. The work is done by the receipt printing module
// (platform/printing_module.h), loaded the first time it is needed.

#include "helpers/installable.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QMargins>
#include <QPageLayout>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cmath>
#include <functional>
#include <stdexcept>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

class PrintingModule;
class QWidget;

// What the platform's printing supports.
struct PrintingInfo {
    bool canListPrinters = false;
    bool directPrint = false;
};

// One of the computer's printers as the system reports it.
struct SystemPrinter {
    QString address;     // the system's queue name: what identifies the printer
    QString displayName; // the description, or else the queue name
    bool isDefault = false;
    bool isAvailable = true;
};

// How the console names the system's printers, as opposed to the short names
// it gives them: after the system on Windows ("Windows printer", as staff
// know them from its settings), as the system's printers elsewhere.
struct SystemPrinterWords {
    QString noneDetected;  // a refresh that found none
    QString emptyHint;     // the page without a saved printer
    QString choiceLabel;   // the drop-down of detected printers
    QString nameLabel;     // the typed name
    QString nameHint;
    QString nameRequired;  // neither chosen nor typed
    QString selectPrinter; // a record without one
    QString alreadyAdded;  // saved under another short name

    static SystemPrinterWords forSystem(bool windows);
    // This platform's words.
    static const SystemPrinterWords& current();
};

// A direct print the system or the printer did not take, with the reason in
// words (for the log): no printer of that name, a printer that cannot print
// there, a job the printer refused.
class PrintRefused : public std::runtime_error {
public:
    explicit PrintRefused(const QString& reason)
        : std::runtime_error(reason.toStdString())
    {
    }
};

class Printing : public Installable<Printing> {
public:
    // Printing through the receipt printing module, found beside the
    // application library, beside the executable or in the build tree.
    Printing();
    // Printing through the first of `modulePaths` (absolute) that loads.
    explicit Printing(QStringList modulePaths);
    virtual ~Printing() = default;

    // What every operation that needs the module raises without it.
    static inline const QString unavailableText =
        QStringLiteral("Printing is not available: the receipt printing module could not be loaded.");

    virtual PrintingInfo info();
    // The printers the system lists (availablePrinters).
    virtual QList<SystemPrinter> listPrinters();
    // Prints `pdf` on the printer with `printer.address`, without a dialog,
    // on pages of `pageFormat`'s size under `jobName`. True when the job was
    // handed over. Raises PrintRefused with the reason when the printer
    // refused it or the system does not list the address (never the default
    // printer or a file instead), and std::runtime_error with its text when
    // the document cannot be read or printing is not available.
    virtual QCoro::Task<bool> printPdfDirect(SystemPrinter printer, QByteArray pdf, QString jobName,
                                             QPageLayout pageFormat);
    // Opens the system's print dialog (open(), never exec()) over `parent`
    // and prints `pdf` on the printer chosen there. False when the dialog
    // was cancelled or the printer refused the job.
    virtual QCoro::Task<bool> printPdfWithDialog(QWidget* parent, QByteArray pdf, QString jobName,
                                                 QPageLayout pageFormat);
    // A view of `pdf`'s pages for the screen (PrintingModule::createPdfView).
    // Raises std::runtime_error (unavailableText) when printing is not available.
    virtual QWidget* createPdfView(const QByteArray& pdf, QMargins pageMargins,
                                   std::function<void(bool ready)> onStatus, QWidget* parent);

    // The receipt printing module, loaded on first use (and tried once).
    // Raises std::runtime_error with unavailableText when it cannot be loaded.
    PrintingModule& module();

    // How a page of a PDF document is rendered for a printer: in horizontal
    // bands at the printer's resolution, at most maxRasterDpi, and lower
    // still for a page that would pass maxPagePixels.
    //
    // The most bytes one rendered band's image may take: a 216 x 2800 point
    // page at 300 dpi is a 42 MB image, a receipt of thousands of lines is
    // hundreds of MB at maxPagePixels; bands keep it to this much at a time.
    // A band is held more than twice over while it is handed to the printer
    // (the image, the print engine's copy of its pixels, their compressed
    // form), so this bounds what a print takes beside the document. Each
    // band renders its page's content again, and a long receipt comes in
    // slices of at most 14,400 points (OrderReceiptService::buildReceiptPdf),
    // so bands are as tall as this allows. Under the C library's limit for
    // blocks mapped on their own, a freed band's memory serves the next one
    // instead of being mapped afresh (a page fault every 4 KB); and small
    // enough that what the last band leaves goes back to the system once the
    // job is out (30 MB bands left that much with the console).
    static constexpr qint64 maxBandBytes = 8LL * 1024 * 1024;
    // Gives memory the C library keeps after it was freed back to the
    // system. A long receipt's layout and its rendered bands are freed on the
    // pool thread that made them, whose memory another thread does not reuse:
    // without this, the document's memory, the bands' and the next job's
    // would add up over the console's life.
    static void releaseFreedMemory()
    {
#if defined(__GLIBC__)
        malloc_trim(0);
#endif
    }
    // The height in pixels of the bands a page of `pixels` is rendered in.
    static int bandHeightFor(QSize pixels)
    {
        const qint64 rowBytes = qint64(qMax(1, pixels.width())) * 4;
        return int(qBound(qint64(1), maxBandBytes / rowBytes, qint64(qMax(1, pixels.height()))));
    }
    // Receipt printers print at 203 or 300 dpi: finer rendering only costs
    // time. A page of thousands of lines is rendered coarser still, so its
    // image data (written to the print job) stays within a bounded size.
    static constexpr int maxRasterDpi = 300;
    static constexpr qint64 maxPagePixels = 256LL * 1000 * 1000;
    // The resolution a page of `points` is rendered at for a printer of `printerDpi`.
    static qreal rasterDpi(const QSizeF& points, qreal printerDpi)
    {
        qreal dpi = qMin<qreal>(printerDpi > 0 ? printerDpi : maxRasterDpi, maxRasterDpi);
        const qreal area = qMax<qreal>(1, points.width()) * qMax<qreal>(1, points.height()); // square points
        const qreal pixels = area * dpi * dpi / (72.0 * 72.0);
        if (pixels > qreal(maxPagePixels))
            dpi = 72.0 * std::sqrt(qreal(maxPagePixels) / area);
        return qMax<qreal>(1, dpi);
    }

private:
    QStringList m_modulePaths;
    PrintingModule* m_module = nullptr;
    bool m_moduleTried = false;
};
