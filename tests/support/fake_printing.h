#pragma once

#include "platform/printing.h"

#include <QCoro/QCoroTimer>

#include <QHash>
#include <QList>
#include <QPageLayout>

#include <stdexcept>

namespace testsupport {

// A stand-in for the system's printing: a printer list, one answer per
// printer address, and a record of every call. Installs itself while it lives.
class FakePrinting : public Printing {
public:
    enum class Answer { accept, refuse, fail };

    struct DirectCall {
        SystemPrinter printer;
        QByteArray pdf;
        QString jobName;
        QPageLayout pageFormat;
    };

    FakePrinting() { Printing::install(this); }
    ~FakePrinting() override { Printing::install(nullptr); }

    bool canList = true;
    bool listFails = false;
    QList<SystemPrinter> printers;
    QHash<QString, Answer> answers;     // by address; accept when missing
    QHash<QString, QString> failTexts;  // the error's text for Answer::fail
    QList<DirectCall> directCalls;
    // Print-dialog requests; the "dialog" is accepted unless dialogAccepts is false.
    struct DialogCall {
        QByteArray pdf;
        QString jobName;
        QPageLayout pageFormat;
    };
    QList<DialogCall> dialogCalls;
    bool dialogAccepts = true;
    int listCalls = 0;
    // While true, a direct print is recorded and then waits until it is set
    // back to false: the print is "running" for as long as a test needs.
    bool holdDirect = false;

    void answer(const QString& address, Answer a, const QString& failText = QStringLiteral("Printer offline"))
    {
        answers[address] = a;
        failTexts[address] = failText;
    }

    static SystemPrinter printer(const QString& address, const QString& name, bool isDefault = false,
                                 bool available = true)
    {
        SystemPrinter p;
        p.address = address;
        p.displayName = name;
        p.isDefault = isDefault;
        p.isAvailable = available;
        return p;
    }

    PrintingInfo info() override
    {
        PrintingInfo i;
        i.canListPrinters = canList;
        i.directPrint = true;
        return i;
    }

    QList<SystemPrinter> listPrinters() override
    {
        ++listCalls;
        if (listFails)
            throw std::runtime_error("printing service failed");
        return printers;
    }

    QCoro::Task<bool> printPdfDirect(SystemPrinter printer, QByteArray pdf, QString jobName,
                                     QPageLayout pageFormat) override
    {
        DirectCall call;
        call.printer = printer;
        call.pdf = pdf;
        call.jobName = jobName;
        call.pageFormat = pageFormat;
        directCalls.append(call);
        while (holdDirect)
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        const Answer a = answers.value(printer.address, Answer::accept);
        if (a == Answer::fail)
            throw std::runtime_error(failTexts.value(printer.address).toStdString());
        co_return a == Answer::accept;
    }

    QCoro::Task<bool> printPdfWithDialog(QWidget*, QByteArray pdf, QString jobName, QPageLayout pageFormat) override
    {
        DialogCall call;
        call.pdf = pdf;
        call.jobName = jobName;
        call.pageFormat = pageFormat;
        dialogCalls.append(call);
        co_return dialogAccepts;
    }
};

// The system's printing with its module nowhere to be found (as on a
// computer where data/receipt_printing.so is missing). Installs itself while
// it lives.
class PrintingWithoutModule : public Printing {
public:
    PrintingWithoutModule()
        : Printing(QStringList{QStringLiteral("/nonexistent/ovenlark/data/receipt_printing.so")})
    {
        Printing::install(this);
    }
    ~PrintingWithoutModule() override { Printing::install(nullptr); }
};

} // namespace testsupport
