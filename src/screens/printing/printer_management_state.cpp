/*
 * Carries out the printer page's operations against PrinterSettingsService. load reads the saved
 * printers and, if asked, rescans the system's printers. The add, edit, remove and auto-print
 * operations each write through the service and then reload the saved list without a rescan. Every
 * coroutine holds a QPointer to itself and stops after any await if the state has been destroyed.
 * Results and failures leave only through report, with failures sent as hidden messages that carry
 * their exception.
 */
#include "screens/printing/printer_management_state.h"

#include "services/printer_settings_service.h"
#include "helpers/async.h"

#include <QPointer>

PrinterManagementState::PrinterManagementState(QObject* parent)
    : ScreenState(parent)
{
}

QCoro::Task<void> PrinterManagementState::load(bool refreshSystemPrinters)
{
    // Emits only on a real change, so a load without a rescan does not redraw the refresh spinner.
    if (m_refreshing != refreshSystemPrinters) {
        m_refreshing = refreshSystemPrinters;
        emit changed();
    }
    const auto read = [this, refreshSystemPrinters]() -> QCoro::Task<void> {
        QPointer<PrinterManagementState> self(this);
        const QList<AdminPrinter> printers = PrinterSettingsService::instance().loadPrinters(true);
        std::optional<QList<SystemPrinter>> detected;
        // The system scan is the only await in the read, and saved printers are read before it.
        if (refreshSystemPrinters)
            detected = co_await PrinterSettingsService::instance().listSystemPrinters();
        // The state may be destroyed while the scan runs, so nothing is written to it after that.
        if (!self)
            co_return;
        m_printers = printers;
        // Without a rescan the earlier system list stays as it was.
        if (detected)
            m_systemPrinters = *detected;
        m_refreshing = false;
    };
    const auto failed = [this](std::exception_ptr failure) {
        if (m_refreshing) {
            m_refreshing = false;
            emit changed();
        }
        report(UserMessage::hidden(describeException(failure), AppToastType::info, failure));
    };
    co_await runLoad(m_loading, read, failed);
}

QCoro::Task<void> PrinterManagementState::refreshSystemPrinters()
{
    // Stops a second refresh from starting while one is already running.
    if (m_refreshing)
        co_return;
    QPointer<PrinterManagementState> self(this);
    m_refreshing = true;
    emit changed();
    const QList<SystemPrinter> detected = co_await PrinterSettingsService::instance().listSystemPrinters();
    if (!self)
        co_return;
    m_systemPrinters = detected;
    m_refreshing = false;
    emit changed();
    // An empty scan result is still stored, but it is reported as "none detected" instead of
    // "refreshed".
    report(UserMessage{detected.isEmpty() ? noneDetectedText : refreshedText, AppToastType::info, {}});
}

QCoro::Task<void> PrinterManagementState::openPrinterDialog(std::optional<AdminPrinter> printer)
{
    QPointer<PrinterManagementState> self(this);
    // The limit applies only to adding; editing an existing printer still opens the form when the
    // count is at the maximum.
    if (!printer && m_printers.size() >= PrinterSettingsService::maxPrinters) {
        report(UserMessage{limitText, AppToastType::warning, {}});
        co_return;
    }
    if (!m_openForm)
        co_return;
    // The system list is copied before the await, so the form gets the list as it stood when it
    // opened.
    const QList<SystemPrinter> offered = m_systemPrinters;
    const std::optional<PrinterDialogResult> result = co_await m_openForm(printer, offered);
    if (!self || !result)
        co_return;
    std::exception_ptr failure;
    try {
        // Editing keeps the printer's id and adding passes none, so the stored record keeps its
        // identity on edit.
        const std::optional<QString> id = printer ? std::optional<QString>(printer->id) : std::nullopt;
        const AdminPrinter record =
            AdminPrinter::create(id, result->shortName, result->systemName, result->systemUrl, result->autoPrint);
        PrinterSettingsService::instance().upsertPrinter(record);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        report(UserMessage::hidden(describeException(failure), AppToastType::info, failure));
        co_return;
    }
    // Reloads the saved printers only; system printers are not rescanned after a save.
    co_await load(false);
    if (!self)
        co_return;
    report(UserMessage{printer ? updatedText : addedText, AppToastType::info, {}});
}

QCoro::Task<void> PrinterManagementState::deletePrinter(AdminPrinter printer)
{
    QPointer<PrinterManagementState> self(this);
    if (!m_confirmRemove)
        co_return;
    // Closing or cancelling the confirmation leaves the printer stored and shows no message.
    const bool confirmed = co_await m_confirmRemove(printer);
    if (!self || !confirmed)
        co_return;
    std::exception_ptr failure;
    try {
        PrinterSettingsService::instance().deletePrinter(printer.id);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        report(UserMessage::hidden(describeException(failure), AppToastType::info, failure));
        co_return;
    }
    co_await load(false);
    if (!self)
        co_return;
    report(UserMessage{removedText, AppToastType::info, {}});
}

QCoro::Task<void> PrinterManagementState::toggleAutoPrint(AdminPrinter printer, bool value)
{
    QPointer<PrinterManagementState> self(this);
    // The tile shows the new state before anything is stored.
    for (AdminPrinter& p : m_printers) {
        if (p.id == printer.id)
            p = p.copyWith(value);
    }
    emit changed();
    std::exception_ptr failure;
    try {
        PrinterSettingsService::instance().setAutoPrint(printer.id, value);
    } catch (...) {
        failure = std::current_exception();
    }
    // On success nothing is reloaded, because the local list already matches what was stored.
    if (!failure)
        co_return;
    // The exception is kept outside the catch because co_await is not allowed inside a handler;
    // reloading puts the tile back to the stored value.
    co_await load(false);
    if (!self)
        co_return;
    report(UserMessage::hidden(describeException(failure), AppToastType::info, failure));
}

