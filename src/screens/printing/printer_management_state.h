#pragma once

// The printer page's state and operations without its widgets: the saved
// receipt printers, the system's printers, and adding, editing, removing and
// switching auto-print, reported through the screen's one message signal.

#include "models/admin_printer.h"
#include "platform/printing.h"
#include "services/printer_settings_service.h"
#include "services/screen_state.h"

#include <QCoro/QCoroTask>
#include <QList>

#include <functional>
#include <optional>

// What the printer form hands back.
struct PrinterDialogResult {
    QString shortName; // normalised, 1 to 19 characters
    QString systemName;
    QString systemUrl;
    bool autoPrint = false;
};

// The page's state and operations, without widgets. The page supplies the
// two dialogs; messages go out through `message` (a failure with its error).
class PrinterManagementState : public ScreenState {
    Q_OBJECT
public:
    using OpenForm = std::function<QCoro::Task<std::optional<PrinterDialogResult>>(std::optional<AdminPrinter>,
                                                                                   QList<SystemPrinter>)>;
    using ConfirmRemove = std::function<QCoro::Task<bool>(AdminPrinter)>;

    static inline const QString& limitText = PrinterSettingsService::limitText;
    static inline const QString addedText = QStringLiteral("Printer added.");
    static inline const QString updatedText = QStringLiteral("Printer updated.");
    static inline const QString removedText = QStringLiteral("Printer removed.");
    static inline const QString noneDetectedText = SystemPrinterWords::current().noneDetected;
    static inline const QString refreshedText = QStringLiteral("Printer list refreshed.");

    explicit PrinterManagementState(QObject* parent = nullptr);

    void setOpenForm(OpenForm f) { m_openForm = std::move(f); }
    void setConfirmRemove(ConfirmRemove f) { m_confirmRemove = std::move(f); }

    const QList<AdminPrinter>& printers() const { return m_printers; }
    const QList<SystemPrinter>& systemPrinters() const { return m_systemPrinters; }
    bool loading() const { return m_loading; }
    bool refreshing() const { return m_refreshing; }

    // Reads the saved printers (and the system's printers when asked).
    QCoro::Task<void> load(bool refreshSystemPrinters = true);
    QCoro::Task<void> refreshSystemPrinters();
    QCoro::Task<void> openPrinterDialog(std::optional<AdminPrinter> printer = std::nullopt);
    QCoro::Task<void> deletePrinter(AdminPrinter printer);
    QCoro::Task<void> toggleAutoPrint(AdminPrinter printer, bool value);


private:

    QList<AdminPrinter> m_printers;
    QList<SystemPrinter> m_systemPrinters;
    bool m_loading = true;
    bool m_refreshing = false;
    OpenForm m_openForm;
    ConfirmRemove m_confirmRemove;
};

