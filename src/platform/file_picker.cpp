/*
 * Shows a non-native, window-modal QFileDialog with open() and suspends a coroutine until the
 * dialog finishes or is destroyed. A FinishState shared through shared_ptr carries the result code
 * from queued signal handlers to a hand-written awaiter. runDialog then takes the first selected
 * file. It answers none on cancel, on an empty choice, or when the parent widget is gone.
 */
#include "platform/file_picker.h"

#include <QDir>
#include <QFileDialog>
#include <QPointer>
#include <QStandardPaths>

#include <coroutine>
#include <memory>

namespace {

// The dialog's result code, handed over once from the event loop.
struct FinishState {
    bool done = false;
    int code = QDialog::Rejected;
    std::coroutine_handle<> waiter;
    void complete(int value)
    {
        // Both finished and destroyed may arrive; only the first result counts.
        if (done)
            return;
        done = true;
        code = value;
        if (waiter) {
            // The handle is cleared before resuming, because resume() runs the rest of the
            // coroutine inside this call.
            auto h = waiter;
            waiter = {};
            h.resume();
        }
    }
};

struct FinishAwaiter {
    std::shared_ptr<FinishState> state;
    // If the dialog finished before the co_await, there is no suspension and the code is taken at
    // once.
    bool await_ready() const noexcept { return state->done; }
    void await_suspend(std::coroutine_handle<> h) { state->waiter = h; }
    int await_resume() const { return state->code; }
};

// Kept out of the coroutine body: lambdas there must not capture its locals.
void watchFinish(QFileDialog* dialog, const std::shared_ptr<FinishState>& state)
{
    // Queued connections make the coroutine resume from the event loop later, not inside the
    // dialog's own signal emission.
    QObject::connect(
        dialog, &QDialog::finished, qApp, [state](int code) { state->complete(code); }, Qt::QueuedConnection);
    // A dialog that goes away unanswered (its window closed) counts as cancelled.
    QObject::connect(
        dialog, &QObject::destroyed, qApp, [state] { state->complete(int(QDialog::Rejected)); },
        Qt::QueuedConnection);
}

QFileDialog* makeDialog(QWidget* parent, const FilePickerOptions& options, bool save)
{
    QString folder = options.directory;
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    auto* dialog = new QFileDialog(parent, options.title, folder);
    // Qt's own dialog: it stays inside the console's window on every platform.
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!options.nameFilters.isEmpty())
        dialog->setNameFilters(options.nameFilters);
    // The suggested name is joined to the start folder; for example, "order-1042.pdf" becomes
    // <folder>/order-1042.pdf, preselected.
    if (!options.suggestedName.isEmpty())
        dialog->selectFile(QDir(folder).filePath(options.suggestedName));
    dialog->setObjectName(QStringLiteral("ovenlarkFilePicker"));
    return dialog;
}

QCoro::Task<std::optional<QString>> runDialog(QPointer<QWidget> parent, FilePickerOptions options, bool save)
{
    // A parent that is already gone answers none without showing anything.
    if (!parent)
        co_return std::nullopt;
    QPointer<QFileDialog> dialog = makeDialog(parent, options, save);
    auto state = std::make_shared<FinishState>();
    watchFinish(dialog, state);
    dialog->open();
    FinishAwaiter awaiter{state};
    const int code = co_await awaiter;
    std::optional<QString> chosen;
    // The QPointer is null if the dialog was destroyed while waiting; the code is then Rejected
    // and nothing is read.
    if (dialog) {
        const QStringList files = dialog->selectedFiles();
        // An accepted dialog whose first path is empty still counts as cancelled.
        if (code == QDialog::Accepted && !files.isEmpty() && !files.first().isEmpty())
            chosen = files.first();
        dialog->hide();
        // The destroyed signal that follows finds the state already done and is ignored.
        dialog->deleteLater();
    }
    co_return chosen;
}

} // namespace

QCoro::Task<std::optional<QString>> FilePicker::pickSaveFile(QWidget* parent, FilePickerOptions options)
{
    return runDialog(QPointer<QWidget>(parent), std::move(options), true);
}

QCoro::Task<std::optional<QString>> FilePicker::pickOpenFile(QWidget* parent, FilePickerOptions options)
{
    return runDialog(QPointer<QWidget>(parent), std::move(options), false);
}
