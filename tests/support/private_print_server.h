#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace testsupport {

// The private print server of scripts/virtual_printer, run in a temporary
// folder: the queues "ReceiptPDF" and "ReceiptPDF2", each job copied as a PDF
// file into outDir(). libcups reads CUPS_SERVER once per process, so one
// server serves a whole test executable and start() must come before the
// process's first printing call.
class PrivatePrintServer {
public:
    PrivatePrintServer() = default;
    ~PrivatePrintServer();
    PrivatePrintServer(const PrivatePrintServer&) = delete;
    PrivatePrintServer& operator=(const PrivatePrintServer&) = delete;

    // Empty when the tools are installed, else why the printing tests skip.
    static QString missingTools();

    // Starts the server and sets CUPS_SERVER; false with `error` set on failure.
    bool start(QString* error);
    QString server() const { return m_server; }
    QString outDir() const;

    // Waits until the server lists no unfinished job.
    bool waitUntilIdle(int limitMs = 60000) const;
    // The job files in outDir() (names only, sorted).
    QStringList outFiles() const;
    // Runs cupsdisable / cupsenable on a queue.
    bool setQueueEnabled(const QString& queue, bool enabled) const;

    void stop();

private:
    bool runTool(const QString& program, const QStringList& arguments, QString* output = nullptr) const;

    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_server;
};

} // namespace testsupport
