/*
 * Keeps the saved receipt printers as one JSON array string in the preference store, plus an
 * in-memory copy that loadPrinters fills and savePrinters replaces only after a successful write.
 * Each change reloads with force, edits the list and saves it whole. Before an upsert,
 * validatePrinter runs the list from printerRules through a FormModel. Listing system printers and
 * printing both go through Printing::current(). Listing turns any failure into an empty list, and
 * printing records failures per printer.
 */
#include "services/printer_settings_service.h"

#include "platform/preference_store.h"
#include "services/preference_write.h"
#include "helpers/app_logger.h"
#include "helpers/async.h"

#include <QMap>

#include <algorithm>

PrinterSettingsService& PrinterSettingsService::instance()
{
    static PrinterSettingsService service;
    return service;
}

QList<AdminPrinter> PrinterSettingsService::loadPrinters(bool force)
{
    // Once something has been loaded, the cache answers even when that list is empty; force skips
    // it.
    if (!force && m_cachedPrinters)
        return *m_cachedPrinters;
    // The file, not the store's cached view: that view keeps a value whose
    // write failed, so a reload after a failed change would show it.
    const std::optional<QString> stored = PreferenceStore::instance().readString(storageKey);
    QList<AdminPrinter> printers;
    // Missing, blank, unparsable or non-array text gives an empty list. Non-object or unusable
    // entries are skipped, and reading stops at maxPrinters kept entries, so eight usable stored
    // records load as five.
    if (stored && !stored->trimmed().isEmpty()) {
        const std::optional<Json> decoded = json::parse(*stored);
        if (decoded && decoded->is_array()) {
            for (const Json& element : *decoded) {
                if (!element.is_object())
                    continue;
                AdminPrinter printer = AdminPrinter::fromJson(element);
                if (!printer.isUsable())
                    continue;
                printers.append(printer);
                if (printers.size() == maxPrinters)
                    break;
            }
        }
    }
    // Unforced calls return this copy until the next forced load or successful save.
    m_cachedPrinters = printers;
    return printers;
}

// Drops unusable records and anything after the fifth kept one. The cache changes only after the
// write, because requirePreferenceWritten throws first when the write fails.
void PrinterSettingsService::savePrinters(const QList<AdminPrinter>& printers)
{
    QList<AdminPrinter> kept;
    Json list = Json::array();
    for (const AdminPrinter& printer : printers) {
        if (!printer.isUsable())
            continue;
        kept.append(printer);
        list.push_back(printer.toJson());
        if (kept.size() == maxPrinters)
            break;
    }
    requirePreferenceWritten(PreferenceStore::instance().setString(storageKey, json::dump(list)));
    m_cachedPrinters = kept;
}

QList<FormRule> PrinterSettingsService::printerRules(const RuleTexts& texts, std::optional<QList<AdminPrinter>> saved)
{
    QList<FormRule> rules;
    rules.append({QStringLiteral("shortName"), form_rules::required(texts.nameRequired)});
    const QString tooLong = texts.nameTooLong;
    rules.append({QStringLiteral("shortName"),
                  form_rules::custom([tooLong](const QVariant& value, const FormModel&) -> std::optional<QString> {
                      // The limit applies to the name after AdminPrinter::normalizeShortName, not
                      // to the raw text.
                      if (form_rules::characterCount(AdminPrinter::normalizeShortName(value.toString()))
                          > maxShortNameLength)
                          return tooLong;
                      return std::nullopt;
                  })});
    const QString missing = texts.printerMissing;
    rules.append({QStringLiteral("systemUrl"),
                  form_rules::custom([missing](const QVariant& value, const FormModel& form) -> std::optional<QString> {
                      // The error is reported under systemUrl, but a blank systemName also fails
                      // it, so both must be filled.
                      if (value.toString().trimmed().isEmpty() || form.text(QStringLiteral("systemName")).trimmed().isEmpty())
                          return missing;
                      return std::nullopt;
                  })});
    // Without saved printers no duplicate rule is added; validatePrinter always passes the list,
    // so every write checks duplicates.
    if (saved) {
        // One rule for both duplicates: the first saved printer that clashes decides.
        rules.append({QStringLiteral("printer"),
                      form_rules::custom([others = *saved](const QVariant&, const FormModel& form) -> std::optional<QString> {
                          const QString id = form.text(QStringLiteral("id"));
                          const QString name = AdminPrinter::normalizeShortName(form.text(QStringLiteral("shortName")));
                          const QString url = form.text(QStringLiteral("systemUrl")).trimmed();
                          for (const AdminPrinter& other : others) {
                              // The record being edited is skipped by id, so saving it again does
                              // not clash with itself.
                              if (other.id == id)
                                  continue;
                              // Both comparisons ignore case. The saved name is only trimmed,
                              // while the form's name is normalized. For each saved printer the
                              // name is tested before the address.
                              if (other.shortName.trimmed().toLower() == name.toLower())
                                  return duplicateNameText;
                              if (other.systemUrl.trimmed().toLower() == url.toLower())
                                  return duplicatePrinterText;
                          }
                          return std::nullopt;
                      })});
    }
    return rules;
}

void PrinterSettingsService::validatePrinter(const AdminPrinter& printer, const QList<AdminPrinter>& saved)
{
    FormModel form;
    form.setValue(QStringLiteral("id"), printer.id);
    form.setValue(QStringLiteral("shortName"), printer.shortName);
    form.setValue(QStringLiteral("systemName"), printer.systemName);
    form.setValue(QStringLiteral("systemUrl"), printer.systemUrl);
    // Default RuleTexts, so a refused write uses the service's own wording rather than the form's.
    form.addRules(printerRules(RuleTexts{}, saved));
    if (!form.validate())
        throw PrinterSettingsError(PrinterSettingsError::Kind::invalidArgument, form.firstError()->text);
}

void PrinterSettingsService::upsertPrinter(const AdminPrinter& printer)
{
    // Starts from the file as stored, not from the cache.
    QList<AdminPrinter> printers = loadPrinters(true);
    validatePrinter(printer, printers);
    const auto existing = std::find_if(printers.begin(), printers.end(),
                                       [&](const AdminPrinter& p) { return p.id == printer.id; });
    // Replacing an existing id never meets the limit; only a new id is refused when five are
    // already saved.
    if (existing != printers.end()) {
        *existing = printer;
    } else {
        if (printers.size() >= maxPrinters)
            throw PrinterSettingsError(PrinterSettingsError::Kind::state, limitText);
        printers.append(printer);
    }
    savePrinters(printers);
}

void PrinterSettingsService::deletePrinter(const QString& id)
{
    QList<AdminPrinter> printers = loadPrinters(true);
    // An unknown id removes nothing but still rewrites the list, which drops any unusable records
    // that were in the file.
    printers.removeIf([&](const AdminPrinter& p) { return p.id == id; });
    savePrinters(printers);
}

void PrinterSettingsService::setAutoPrint(const QString& id, bool enabled)
{
    QList<AdminPrinter> printers = loadPrinters(true);
    for (AdminPrinter& printer : printers) {
        if (printer.id == id) {
            // Saves at the first match and returns, so later records with the same id stay
            // unchanged.
            printer = printer.copyWith(enabled);
            savePrinters(printers);
            return;
        }
    }
}

QList<AdminPrinter> PrinterSettingsService::autoPrintPrinters()
{
    QList<AdminPrinter> printers = loadPrinters();
    printers.removeIf([](const AdminPrinter& p) { return !p.autoPrint; });
    return printers;
}

QCoro::Task<QList<SystemPrinter>> PrinterSettingsService::listSystemPrinters()
{
    try {
        Printing& printing = Printing::current();
        // A platform that cannot list printers gives an empty list without calling listPrinters.
        if (!printing.info().canListPrinters)
            co_return QList<SystemPrinter>{};
        const QList<SystemPrinter> reported = printing.listPrinters();
        // Collected by key; a later printer with the same key replaces the earlier one.
        QList<SystemPrinter> collected;
        QMap<QString, qsizetype> indexByKey;
        for (const SystemPrinter& printer : reported) {
            // The key is the trimmed address, else the trimmed display name. Two entries with
            // address A keep the first one's position but take the second one's fields.
            QString key = printer.address.trimmed();
            if (key.isEmpty())
                key = printer.displayName.trimmed();
            if (key.isEmpty() || !printer.isAvailable)
                continue;
            if (const auto it = indexByKey.constFind(key); it != indexByKey.constEnd()) {
                collected[*it] = printer;
            } else {
                indexByKey.insert(key, collected.size());
                collected.append(printer);
            }
        }
        // Stable, so printers with equal lowercased names keep their listing order.
        std::stable_sort(collected.begin(), collected.end(), [](const SystemPrinter& a, const SystemPrinter& b) {
            if (a.isDefault != b.isDefault)
                return a.isDefault;
            return a.displayName.toLower() < b.displayName.toLower();
        });
        co_return collected;
    } catch (...) {
        // Any failure while listing, including one from Printing::current(), gives an empty list.
        co_return QList<SystemPrinter>{};
    }
}

// A printer named Bar at address P is logged as: Receipt not printed on "Bar" (P), with the reason
// passed separately.
void PrinterSettingsService::logPrintFailure(const AdminPrinter& printer, const QString& reason)
{
    // The console's name for the printer and the system's, then why.
    AppLogger::e(printFailedLogText + QStringLiteral("\"") + printer.shortName + QStringLiteral("\" (")
                     + printer.systemUrl + QStringLiteral(")"),
                 reason);
}

QCoro::Task<QList<PrinterPrintResult>> PrinterSettingsService::printPdfToPrinters(QString jobName,
                                                                                  QPageLayout pageFormat,
                                                                                  QByteArray pdfBytes,
                                                                                  QList<AdminPrinter> printers)
{
    QList<PrinterPrintResult> results;
    for (const AdminPrinter& printer : printers) {
        // Unusable records get no result, so there can be fewer results than printers.
        if (!printer.isUsable())
            continue;
        // The target is built from the saved record, not looked up among the system's printers,
        // and is always marked available and not default.
        SystemPrinter target;
        target.address = printer.systemUrl;
        target.displayName = printer.systemName;
        target.isDefault = false;
        target.isAvailable = true;
        PrinterPrintResult result;
        QString reason; // why the receipt was not printed, for the log
        try {
            const bool sent = co_await Printing::current().printPdfDirect(target, pdfBytes, jobName, pageFormat);
            // A false return and a PrintRefused both read as Cancelled, but the refusal logs its
            // own text. Any other exception's description becomes both the message and the logged
            // reason.
            result.ok = sent;
            result.message = sent ? sentText : cancelledText;
            if (!sent)
                reason = QStringLiteral("The printer did not take the job.");
        } catch (const PrintRefused& refusal) {
            result.ok = false;
            result.message = cancelledText;
            reason = QString::fromStdString(refusal.what());
        } catch (...) {
            result.ok = false;
            result.message = describeException(std::current_exception());
            reason = result.message;
        }
        if (!result.ok)
            logPrintFailure(printer, reason);
        results.append(result);
    }
    co_return results;
}
