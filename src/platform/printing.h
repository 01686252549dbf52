#pragma once

// Printing on the computer's printers: the printers the system reports, PDF
// documents printed on one printer by its address without a dialog, and PDF
// documents printed through the system's print dialog.

#include "helpers/installable.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QPageLayout>
#include <QString>

class QPaintDevice;
class QPainter;
class QPrinter;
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

class Printing : public Installable<Printing> {
public:
    virtual ~Printing() = default;

    virtual PrintingInfo info();
    // The printers the system lists (availablePrinters).
    virtual QList<SystemPrinter> listPrinters();
    // Prints `pdf` on the printer with `printer.address`, without a dialog,
    // on pages of `pageFormat`'s size under `jobName`. True when the job was
    // handed over; false when the printer refused it or the system does not
    // list the address (never the default printer or a file). Raises
    // std::runtime_error with its text when the document cannot be read.
    virtual QCoro::Task<bool> printPdfDirect(SystemPrinter printer, QByteArray pdf, QString jobName,
                                             QPageLayout pageFormat);
    // Opens the system's print dialog (open(), never exec()) over `parent`
    // and prints `pdf` on the printer chosen there. False when the dialog
    // was cancelled or the printer refused the job.
    virtual QCoro::Task<bool> printPdfWithDialog(QWidget* parent, QByteArray pdf, QString jobName,
                                                 QPageLayout pageFormat);

    // Paints every page of `pdf` on `printer`, a page of the printer per
    // page of the document, rendered at the printer's resolution in
    // horizontal bands. False when the printer refused to start or finish
    // the job. Raises std::runtime_error when `pdf` is not a readable PDF.
    static bool paintPdf(QPrinter& printer, const QByteArray& pdf);
    // The height of one rendered band in device pixels: a 216 x 2800 point
    // page at 1200 dpi is one 670 MB image; bands keep that to a few MB.
    static constexpr int bandHeightPx = 512;
};
