#pragma once

// The page on which staff choose which of this computer's printers receive
// order receipts: the saved receipt printers with their auto-print switches,
// the form that adds or edits one, and the remove confirmation.

#include "models/admin_printer.h"
#include "platform/printing.h"
#include "services/printer_settings_service.h"
#include "services/user_feedback.h"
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

// What the printer form hands back.
struct PrinterDialogResult {
    QString shortName; // normalised, 1 to 19 characters
    QString systemName;
    QString systemUrl;
    bool autoPrint = false;
};

// The page's state and operations, without widgets. The page supplies the
// two dialogs; messages go out through `message`.
class PrinterManagementState : public QObject {
    Q_OBJECT
public:
    using OpenForm = std::function<QCoro::Task<std::optional<PrinterDialogResult>>(std::optional<AdminPrinter>,
                                                                                   QList<SystemPrinter>)>;
    using ConfirmRemove = std::function<QCoro::Task<bool>(AdminPrinter)>;

    static inline const QString& limitText = PrinterSettingsService::limitText;
    static inline const QString addedText = QStringLiteral("Printer added.");
    static inline const QString updatedText = QStringLiteral("Printer updated.");
    static inline const QString removedText = QStringLiteral("Printer removed.");
    static inline const QString noneDetectedText = QStringLiteral("No Windows printers detected.");
    static inline const QString refreshedText = QStringLiteral("Printer list refreshed.");

    explicit PrinterManagementState(QObject* parent = nullptr);

    void setOpenForm(OpenForm f) { m_openForm = std::move(f); }
    void setConfirmRemove(ConfirmRemove f) { m_confirmRemove = std::move(f); }

    const QList<AdminPrinter>& printers() const { return m_printers; }
    const QList<SystemPrinter>& systemPrinters() const { return m_systemPrinters; }
    bool loading() const { return m_loading; }
    bool refreshing() const { return m_refreshing; }

    QCoro::Task<void> load(bool refreshSystemPrinters = true);
    QCoro::Task<void> refreshSystemPrinters();
    QCoro::Task<void> openPrinterDialog(std::optional<AdminPrinter> printer = std::nullopt);
    QCoro::Task<void> deletePrinter(AdminPrinter printer);
    QCoro::Task<void> toggleAutoPrint(AdminPrinter printer, bool value);

signals:
    void changed();
    void message(const QString& text, bool sensitive, AppToastType type);

private:
    void setFlags(bool loading, bool refreshing);

    QList<AdminPrinter> m_printers;
    QList<SystemPrinter> m_systemPrinters;
    bool m_loading = true;
    bool m_refreshing = false;
    OpenForm m_openForm;
    ConfirmRemove m_confirmRemove;
};

// The add / edit form. A tap outside does not close it.
class PrinterFormDialog : public AppDialog {
    Q_OBJECT
public:
    static inline const QString& nameRequiredText = PrinterSettingsService::shortNameRequiredText;
    static inline const QString nameTooLongText = QStringLiteral("Short name must be less than 20 characters.");
    static inline const QString& selectPrinterText = PrinterSettingsService::selectPrinterText;
    static inline const QString printerNameRequiredText = QStringLiteral("Windows printer name is required.");

    PrinterFormDialog(double windowWidth, const std::optional<AdminPrinter>& printer,
                      const QList<SystemPrinter>& systemPrinters, QWidget* parent = nullptr);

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

    QList<SystemPrinter> m_systemPrinters;
    bool m_autoPrint = false;
    bool m_manualMode = false;
    std::optional<QString> m_selectedPrinterUrl;
    QString m_error;
    std::optional<PrinterDialogResult> m_result;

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

class PrinterManagementScreen : public QWidget {
    Q_OBJECT
public:
    explicit PrinterManagementScreen(QWidget* parent = nullptr);

    // The remove confirmation (a ConfirmDialog): true on "Remove"; a tap outside closes it.
    static ConfirmOptions removeOptions(const AdminPrinter& printer);
    static QString removeQuestionText(const QString& shortName);

    PrinterManagementState* state() const { return m_state; }
    QWidget* content() const { return m_content; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    QWidget* buildHeader(bool narrow);
    QWidget* buildEmptyCard(bool narrow);
    QWidget* buildTile(const AdminPrinter& printer, bool narrow);
    bool isNarrow() const;

    PrinterManagementState* m_state;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_content = nullptr;
    bool m_started = false;
    std::optional<bool> m_builtNarrow;
};
