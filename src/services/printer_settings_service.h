#pragma once

// The receipt printers saved on this computer (at most five, under
// "admin_printers_v1" in the preference store), the system's printers for the
// printer form, and printing a finished PDF on several saved printers.

#include "models/admin_printer.h"
#include "platform/printing.h"
#include "services/form_model.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QPageLayout>
#include <QString>

#include <optional>
#include <stdexcept>

// A refused change of the saved printers.
class PrinterSettingsError : public std::runtime_error {
public:
    enum class Kind { invalidArgument, state };
    PrinterSettingsError(Kind kind, const QString& message)
        : std::runtime_error(message.toStdString()), m_kind(kind) {}
    Kind kind() const { return m_kind; }
    QString message() const { return QString::fromStdString(what()); }

private:
    Kind m_kind;
};

class PrinterSettingsService {
public:
    static inline const QString storageKey = QStringLiteral("admin_printers_v1");
    static constexpr int maxPrinters = 5;
    static constexpr int maxShortNameLength = 19;

    static inline const QString shortNameRequiredText = QStringLiteral("Printer short name is required.");
    static inline const QString shortNameTooLongText =
        QStringLiteral("Printer short name must be less than 20 characters.");
    static inline const QString selectPrinterText = SystemPrinterWords::current().selectPrinter;
    static inline const QString duplicateNameText = QStringLiteral("A printer with this short name already exists.");
    static inline const QString duplicatePrinterText = SystemPrinterWords::current().alreadyAdded;
    static inline const QString limitText = QStringLiteral("You can add up to 5 printers.");

    // How the rules below word their failures (the printer form words two
    // of them its own way).
    struct RuleTexts {
        QString nameRequired = shortNameRequiredText;
        QString nameTooLong = shortNameTooLongText;
        QString printerMissing = selectPrinterText;
    };

    // The one rule list of a printer record, in the order it is checked: the
    // short name (filled, at most 19 characters once its blanks are folded),
    // the printer (a system name and address), then, with `saved`, no other
    // saved printer of the same short name or address. Fields: "id",
    // "shortName", "systemName", "systemUrl"; the duplicate check reports
    // under "printer". The printer form and every write check with it.
    static QList<FormRule> printerRules(const RuleTexts& texts, std::optional<QList<AdminPrinter>> saved = std::nullopt);

    static PrinterSettingsService& instance();

    // The saved printers. Without `force` a loaded list answers from memory;
    // with it the store's file is read again. Failures of the store reach the
    // caller; stored text that cannot be read is an empty list.
    QList<AdminPrinter> loadPrinters(bool force = false);

    // Every change below reads the stored list afresh, changes it and writes
    // it back in one step (nothing runs in between). A failed write raises
    // PreferenceWriteError and leaves the stored list as it was.

    // Adds the record, or replaces the saved one with the same id in place.
    // Raises PrinterSettingsError with the first rule that fails.
    void upsertPrinter(const AdminPrinter& printer);
    // Removes every record with this id (and writes the list even when none had it).
    void deletePrinter(const QString& id);
    // Switches one record's auto-print; writes nothing when no record has the id.
    void setAutoPrint(const QString& id, bool enabled);
    // The saved printers whose auto-print is on, in list order (the cache may answer).
    QList<AdminPrinter> autoPrintPrinters();

    // The system's available printers: default first, then by name ignoring
    // case. Empty when the platform cannot list printers or listing fails.
    QCoro::Task<QList<SystemPrinter>> listSystemPrinters();

    // Prints `pdfBytes` on each usable printer of `printers`, one after
    // another; one result per usable printer, in order ("Sent"; "Cancelled"
    // when the system or the printer did not take it; else the error's text).
    // Never fails as a whole. A printer that did not print is logged, once,
    // with the reason.
    static inline const QString sentText = QStringLiteral("Sent");
    static inline const QString cancelledText = QStringLiteral("Cancelled");
    static inline const QString printFailedLogText = QStringLiteral("Receipt not printed on ");
    QCoro::Task<QList<PrinterPrintResult>> printPdfToPrinters(QString jobName, QPageLayout pageFormat,
                                                              QByteArray pdfBytes, QList<AdminPrinter> printers);

    // Forgets the cached list (tests only).
    void resetForTests() { m_cachedPrinters.reset(); }

private:
    PrinterSettingsService() = default;
    void savePrinters(const QList<AdminPrinter>& printers);
    static void validatePrinter(const AdminPrinter& printer, const QList<AdminPrinter>& saved);
    static void logPrintFailure(const AdminPrinter& printer, const QString& reason);

    std::optional<QList<AdminPrinter>> m_cachedPrinters;
};
