#pragma once

// The console's one confirmation: a title, a message, Confirm and Cancel.
// With `typedName` set, Confirm stays disabled until that exact text is typed
// into the dialog's field (deletions that cannot be undone).
//
//     ConfirmOptions options;  // named before the co_await (g++ 12)
//     options.title = "Delete Branch";
//     options.message = "...";
//     options.confirmText = "Delete";
//     options.danger = true;
//     options.typedName = branch.name;
//     if (!co_await ConfirmDialog::ask(this, options)) co_return;

#include "widgets/adaptive_dialog.h"
#include "widgets/dialog_header.h"

#include <QCoro/QCoroTask>

#include <optional>

class AppButtonBase;
class QLineEdit;

struct ConfirmOptions {
    QString title;
    QString message;
    QString confirmText = QStringLiteral("Confirm");
    QString cancelText = QStringLiteral("Cancel");
    // Red Confirm button and the red badge.
    bool danger = false;
    // When not empty, Confirm is enabled only once this exact text is typed.
    // A typed-name confirmation closes by its two buttons only (not by
    // Escape, nor by a tap beside it).
    QString typedName;
    // Shown above the field instead of typedNamePrompt(); "" keeps that.
    QString typedNamePromptText;
    // The field's hint; "" shows the name itself.
    QString typedNameHint;
    // Matches when the trimmed, lower-cased texts are equal.
    bool typedNameIgnoresCase = false;
    // The badge over the title; none: the danger badge for a danger
    // confirmation, no badge otherwise.
    std::optional<DialogBadge> badge;
    // False: only the dialog's buttons answer it (a tap beside it and
    // Escape do nothing).
    bool dismissible = true;
    // The largest share of the window height it takes (1: no limit); a
    // longer content scrolls above the buttons.
    qreal maxHeightFraction = 1.0;
};

class ConfirmDialog : public AppDialog {
    Q_OBJECT
public:
    ConfirmDialog(double windowWidth, const ConfirmOptions& options, QWidget* parent = nullptr);

    // Opens the confirmation in the window of `context`; true when confirmed.
    static QCoro::Task<bool> ask(QWidget* context, ConfirmOptions options);

    // "Type "<name>" to confirm."
    static QString typedNamePrompt(const QString& name);

    const ConfirmOptions& options() const { return m_options; }
    DialogHeader* header() const { return m_header; }
    AppButtonBase* confirmButton() const { return m_confirm; }
    AppButtonBase* cancelButton() const { return m_cancel; }
    QLineEdit* nameField() const { return m_nameField; }
    bool canConfirm() const;
    // Cancels, unless the dialog is not dismissible (Escape calls this).
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refresh();

    ConfirmOptions m_options;
    DialogHeader* m_header = nullptr;
    QLineEdit* m_nameField = nullptr;
    AppButtonBase* m_confirm = nullptr;
    AppButtonBase* m_cancel = nullptr;
};
