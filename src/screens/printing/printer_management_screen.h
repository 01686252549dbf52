/*
 * Declares the receipt printer page and its add or edit form. PrinterManagementScreen holds a
 * PrinterManagementState that owns the saved printers and the system's printers. The screen lays
 * out tiles from that state and, by its widths, picks a narrow or wide build. PrinterFormDialog
 * collects a short name, a printer chosen from a list or typed by hand, and the auto-print switch.
 * It exposes its child widgets and the values it has gathered through accessors.
 */
#pragma once

// The page on which staff choose which of this computer's printers receive
// order receipts: the saved receipt printers with their auto-print switches,
// the form that adds or edits one, and the remove confirmation.

#include "screens/printing/printer_management_state.h"
#include "widgets/adaptive_dialog.h"
#include "widgets/confirm_dialog.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class AppElevatedButton;
class AppOutlinedButton;
class AppTextButton;
class AppIconButton;
class ActiveTogglePill;
class QComboBox;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;
class PlainLabel;
class FormModel;

// The add / edit form. A tap outside does not close it.
class PrinterFormDialog : public AppDialog {
    Q_OBJECT
public:
    // A reference to the service's own text, so the form and the service show the very same words.
    static inline const QString& nameRequiredText = PrinterSettingsService::shortNameRequiredText;
    // Matches the 1 to 19 character range that PrinterDialogResult keeps for the short name.
    static inline const QString nameTooLongText = QStringLiteral("Short name must be less than 20 characters.");
    static inline const QString& selectPrinterText = PrinterSettingsService::selectPrinterText;
    static inline const QString printerNameRequiredText = SystemPrinterWords::current().nameRequired;

    // The system printers passed here are the list the form offers in its choice box; the optional
    // printer is the one being edited, and it is empty when adding.
    PrinterFormDialog(double windowWidth, const std::optional<AdminPrinter>& printer,
                      const QList<SystemPrinter>& systemPrinters, QWidget* parent = nullptr);

    // Stays empty unless the form produced a result, which the state reads as "nothing to save".
    std::optional<PrinterDialogResult> result() const { return m_result; }
    bool manualMode() const { return m_manualMode; }
    std::optional<QString> selectedPrinterUrl() const { return m_selectedPrinterUrl; }
    QString error() const { return m_error; }
    bool autoPrint() const { return m_autoPrint; }

    QLineEdit* shortNameField() const { return m_shortName; }
    QLineEdit* manualPrinterField() const { return m_manualPrinter; }
    QComboBox* printerChoice() const { return m_choice; }
    AppTextButton* modeButton() const { return m_modeButton; }
    ActiveTogglePill* autoPrintPill() const { return m_autoPill; }
    AppElevatedButton* saveButton() const { return m_save; }
    AppOutlinedButton* cancelButton() const { return m_cancel; }

    // "Save Printer" and Enter in the typed-name field.
    void submit();

private:
    void setManualMode(bool manual);
    void showError(const QString& text);

    // The form's own copy of the printers it was opened with, so a later rescan does not change
    // the choice box underneath it.
    QList<SystemPrinter> m_systemPrinters;
    bool m_autoPrint = false;
    bool m_manualMode = false;
    std::optional<QString> m_selectedPrinterUrl;
    QString m_error;
    std::optional<PrinterDialogResult> m_result;

    // The child-widget pointers start as null and are set as the form is built.
    FormModel* m_form = nullptr;
    QLineEdit* m_shortName = nullptr;
    QLineEdit* m_manualPrinter = nullptr;
    QWidget* m_manualBox = nullptr;
    QComboBox* m_choice = nullptr;
    QWidget* m_choiceBox = nullptr;
    AppTextButton* m_modeButton = nullptr;
    ActiveTogglePill* m_autoPill = nullptr;
    PlainLabel* m_errorLabel = nullptr;
    AppElevatedButton* m_save = nullptr;
    AppOutlinedButton* m_cancel = nullptr;
};

// The page that lists saved receipt printers as tiles over a PrinterManagementState and supplies
// that state's form and remove dialogs.
class PrinterManagementScreen : public QWidget {
    Q_OBJECT
public:
    explicit PrinterManagementScreen(QWidget* parent = nullptr);

    // The remove confirmation (a ConfirmDialog): true on "Remove"; a tap outside closes it.
    static ConfirmOptions removeOptions(const AdminPrinter& printer);
    // The question shown in the remove confirmation, built from the printer's short name.
    static QString removeQuestionText(const QString& shortName);

    // The state is owned by the page; tests and callers drive operations through it.
    PrinterManagementState* state() const { return m_state; }
    QWidget* content() const { return m_content; }

protected:
    void showEvent(QShowEvent* event) override;
    // Width changes can move the page between narrow and wide, which changes how it is built.
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    QWidget* buildHeader(bool narrow);
    QWidget* buildEmptyCard(bool narrow);
    QWidget* buildTile(const AdminPrinter& printer, bool narrow);
    // Narrow or wide is judged from the page's current width.
    bool isNarrow() const;

    PrinterManagementState* m_state;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_content = nullptr;
    bool m_started = false;
    // The width class of the last build, empty until the first one, so a resize can tell whether a
    // rebuild is needed.
    std::optional<bool> m_builtNarrow;
};
