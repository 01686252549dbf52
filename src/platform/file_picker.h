#pragma once

// The platform's file picker: asks the user for a file to save to or to open.
// The dialog is shown inside the window (window-modal, opened with open(),
// never exec()), so pollers and timers keep running while it is up. Tests
// install a double (tests/support/fake_file_picker.h).

#include "helpers/installable.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

struct FilePickerOptions {
    QString title;
    // The folder to start in; empty: the user's documents folder.
    QString directory;
    // A file name to propose (saving), e.g. "order-1042.pdf".
    QString suggestedName;
    // Qt name filters, e.g. {"PDF files (*.pdf)", "All files (*)"}.
    QStringList nameFilters;
};

class FilePicker : public Installable<FilePicker> {
public:
    virtual ~FilePicker() = default;

    // The chosen path, or none when the user cancelled (or `parent` went away).
    // Name the options before awaiting (no braced temporaries in co_await).
    virtual QCoro::Task<std::optional<QString>> pickSaveFile(QWidget* parent, FilePickerOptions options);
    virtual QCoro::Task<std::optional<QString>> pickOpenFile(QWidget* parent, FilePickerOptions options);
};
