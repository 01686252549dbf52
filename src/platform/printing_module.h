#pragma once

// What the receipt printing module (data/receipt_printing.so) offers the
// application: the system's printers, print jobs that paint a PDF document
// on a printer, the system's print dialog and an on-screen view of a PDF
// document's pages. Qt Print Support, Qt PDF and Qt PDF Widgets are linked by
// the module alone, so the application loads them the first time a receipt
// is previewed or printed (Printing::module), never at start-up.
//
// Only abstract classes here: the module implements them, the application
// reaches them through the module's one entry, ovenlark_printing_module().

#include <QByteArray>
#include <QList>
#include <QMargins>
#include <QPageLayout>
#include <QString>

#include <functional>
#include <memory>

class QDialog;
class QWidget;
struct SystemPrinter;

// One print job on one printer, set up for a page format and a job name.
class PrintJob {
public:
    virtual ~PrintJob() = default;
    // Paints every page of `pdf` on the printer, a page of the printer per
    // page of the document, rendered in horizontal bands (see Printing's
    // raster bounds). A document of several pages as wide as the job's page
    // and together as tall is that page cut across into slices: they are
    // painted one under the other on the one page, each read on its own, so
    // a roll receipt of any length never has its whole page read at once. False when the printer refused to start or finish the
    // job. Raises std::runtime_error when `pdf` is not a readable PDF. Runs
    // on any thread, the job used by one thread at a time.
    virtual bool paintPdf(const QByteArray& pdf) = 0;
};

class PrintingModule {
public:
    virtual ~PrintingModule() = default;

    // The printers the system lists.
    virtual QList<SystemPrinter> listPrinters() = 0;
    // A job on the printer the system lists by exactly `address` (never the
    // default printer or a file instead); null with `refusal` set to the
    // reason, in words, when there is none or it cannot print there.
    virtual std::unique_ptr<PrintJob> directJob(const QString& address, const QPageLayout& pageFormat,
                                                const QString& docName, QString& refusal) = 0;
    // A job on the printer the person chooses in the system's print dialog.
    virtual std::unique_ptr<PrintJob> dialogJob(const QPageLayout& pageFormat, const QString& docName) = 0;
    // The system's print dialog for `job` over `parent`, made but not opened.
    virtual QDialog* createPrintDialog(PrintJob& job, QWidget* parent) = 0;
    // A job that writes a PDF file at `path`, as a print queue that keeps its
    // jobs as files would (benchmarks and tests).
    virtual std::unique_ptr<PrintJob> fileJob(const QString& path, const QPageLayout& pageFormat,
                                              const QString& docName) = 0;
    // A view of `pdf`'s pages, one under the other, as wide as the view
    // less `pageMargins`.
    // `onStatus` is called with true once the document is read and shown,
    // false while it is not (or when it cannot be read).
    virtual QWidget* createPdfView(const QByteArray& pdf, QMargins pageMargins,
                                   std::function<void(bool ready)> onStatus, QWidget* parent) = 0;
};

// The module's entry: its one instance, for the life of the process.
using PrintingModuleEntry = PrintingModule* (*)();
