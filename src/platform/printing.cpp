/*
 * Printing hands each operation to the receipt printing module, which module() resolves from the
 * candidate paths once; after a failed load every call that needs it throws unavailableText. Both
 * print paths get a job from the module and paint the PDF through onPoolThread, so rendering runs
 * off the GUI thread and its result or exception resumes the awaiting coroutine. printPdfDirect
 * first waits one event-loop turn, and SystemPrinterWords supplies this platform's wording, built
 * once.
 */
#include "platform/printing.h"

#include "printing_module_path.h"

#include "platform/module_loader.h"
#include "platform/printing_module.h"
#include "helpers/text_helper.h"

#include <QDialog>
#include <QFuture>
#include <QPointer>
#include <QPromise>
#include <QThreadPool>
#include <QTimer>
#include <QCoro/QCoroFuture>
#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>

#include <memory>
#include <stdexcept>

namespace {

// Runs `work` on a pool thread; its result or its exception comes back to
// the awaiting coroutine on its own thread.
QCoro::Task<bool> onPoolThread(std::function<bool()> work)
{
    // The promise is shared so the pool lambda keeps it alive while this coroutine is suspended;
    // finish() runs on both the result and the exception path, so the await always resumes.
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

// A zero-interval single-shot timer resumes the coroutine from the event loop, so everything after
// the await runs on a later turn, once the caller already holds its task.
QCoro::Task<void> nextTurn()
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(0);
    co_await timer;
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
    // A function-local static: built on the first call and shared by every later one.
    static const SystemPrinterWords words = forSystem(true);
#else
    static const SystemPrinterWords words = forSystem(false);
#endif
    return words;
}

Printing::Printing()
    : m_modulePaths(module_loader::candidates(QStringLiteral("receipt_printing"),
                                              QStringLiteral(OVENLARK_RECEIPT_PRINTING_MODULE)))
{
}

Printing::Printing(QStringList modulePaths) : m_modulePaths(std::move(modulePaths)) {}

PrintingModule& Printing::module()
{
    if (!m_moduleTried) {
        // Set before resolving, so a module that fails to load is not tried again; each later call
        // throws unavailableText.
        m_moduleTried = true;
        if (auto entry = reinterpret_cast<PrintingModuleEntry>(
                module_loader::resolveEntry(m_modulePaths, "ovenlark_printing_module")))
            m_module = entry();
    }
    if (!m_module)
        throw std::runtime_error(unavailableText.toStdString());
    return *m_module;
}

PrintingInfo Printing::info()
{
    PrintingInfo info;
    info.canListPrinters = true;
    info.directPrint = true;
    return info;
}

QList<SystemPrinter> Printing::listPrinters() { return module().listPrinters(); }

QWidget* Printing::createPdfView(const QByteArray& pdf, QMargins pageMargins,
                                 std::function<void(bool ready)> onStatus, QWidget* parent)
{
    return module().createPdfView(pdf, pageMargins, std::move(onStatus), parent);
}

QCoro::Task<bool> Printing::printPdfDirect(SystemPrinter target, QByteArray pdf, QString jobName,
                                           QPageLayout pageFormat)
{
    co_await nextTurn();
    // Trimmed first, so a name of only spaces is refused here like an empty one, before the module
    // is asked.
    const QString address = target.address.trimmed();
    if (address.isEmpty())
        throw PrintRefused(QStringLiteral("The printer has no system name."));
    QString refusal;
    std::shared_ptr<PrintJob> job =
        module().directJob(address, pageFormat, text_helper::printJobName(jobName), refusal);
    // A null job means the module refused; refusal then holds its reason.
    if (!job)
        throw PrintRefused(refusal);
    // Rendering and handing over a long receipt takes seconds: the pool
    // thread does it while the console goes on polling and painting.
    std::function<bool()> work = [job, pdf] { return job->paintPdf(pdf); };
    if (!co_await onPoolThread(std::move(work)))
        throw PrintRefused(QStringLiteral("\"") + address + QStringLiteral("\" did not take the job."));
    co_return true;
}

QCoro::Task<bool> Printing::printPdfWithDialog(QWidget* parent, QByteArray pdf, QString jobName,
                                               QPageLayout pageFormat)
{
    PrintingModule& printing = module();
    std::shared_ptr<PrintJob> job = printing.dialogJob(pageFormat, text_helper::printJobName(jobName));
    QPointer<QDialog> dialog = printing.createPrintDialog(*job, parent);
    // Kept alive past close so finished can be awaited safely; the QPointer turns null if
    // something else deletes it, hence the check before deleteLater.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->open();
    const auto result = co_await qCoro(dialog.data(), &QDialog::finished);
    if (dialog)
        dialog->deleteLater();
    // A cancelled or rejected dialog prints nothing.
    if (result != QDialog::Accepted)
        co_return false;
    std::function<bool()> work = [job, pdf] { return job->paintPdf(pdf); };
    // Passes on paintPdf's result, so false also means the printer could not start or finish the
    // job.
    co_return co_await onPoolThread(std::move(work));
}
