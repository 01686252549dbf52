/*
 * Runs the virtual_printer script in a temporary folder as a private print server and drives it
 * for tests. start() reads the server address from the script's first output line, keeps it and
 * exports it as CUPS_SERVER. waitUntilIdle() and setQueueEnabled() then pass that address with -h
 * to lpstat, cupsenable or cupsdisable through runTool(), which adds the sbin folders to PATH.
 * stop(), also called by the destructor, ends the script.
 */
#include "support/private_print_server.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

#include <signal.h>
#include <sys/types.h>

namespace testsupport {

PrivatePrintServer::~PrivatePrintServer() { stop(); }

// A tool counts as present when it is found either on PATH or in /usr/sbin or /sbin. If both are
// absent, the text reads "cupsd, lpadmin not installed (...)".
QString PrivatePrintServer::missingTools()
{
    QStringList missing;
    const QStringList sbin = {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")};
    for (const char* tool : {"cupsd", "lpadmin"}) {
        const QString name = QString::fromLatin1(tool);
        if (QStandardPaths::findExecutable(name).isEmpty() && QStandardPaths::findExecutable(name, sbin).isEmpty())
            missing << name;
    }
    if (missing.isEmpty())
        return {};
    return QStringLiteral("%1 not installed (packages cups-daemon and cups-client)").arg(missing.join(QStringLiteral(", ")));
}

bool PrivatePrintServer::start(QString* error)
{
    if (!m_dir.isValid()) {
        *error = QStringLiteral("no temporary folder");
        return false;
    }
    // The server runs its filter as another user when started by root.
    QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                            QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                                            QFileDevice::ReadOther | QFileDevice::ExeOther);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Appending the sbin folders lets the script reach admin tools when the caller's PATH lacks
    // them.
    env.insert(QStringLiteral("PATH"), env.value(QStringLiteral("PATH")) + QStringLiteral(":/usr/sbin:/sbin"));
    m_process.setProcessEnvironment(env);
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.start(QStringLiteral(OVENLARK_SOURCE_DIR "/scripts/virtual_printer"), {m_dir.path()});
    if (!m_process.waitForStarted(10000)) {
        *error = QStringLiteral("the print server script did not start: ") + m_process.errorString();
        return false;
    }
    // Standard output is gathered in pieces until a whole first line has arrived.
    QByteArray out;
    QDeadlineTimer deadline(30000);
    while (!out.contains('\n')) {
        // If the script exits or 30 s pass first, the error carries its standard error and the
        // process is stopped.
        if (m_process.state() == QProcess::NotRunning || deadline.hasExpired()) {
            *error = QStringLiteral("the print server did not come up: ") +
                     QString::fromUtf8(m_process.readAllStandardError());
            stop();
            return false;
        }
        m_process.waitForReadyRead(100);
        out += m_process.readAllStandardOutput();
    }
    // Only the text before the first newline is used, trimmed of blanks.
    const QByteArray line = out.left(out.indexOf('\n')).trimmed();
    if (!line.startsWith("CUPS_SERVER=")) {
        *error = QStringLiteral("unexpected output: ") + QString::fromUtf8(line);
        stop();
        return false;
    }
    // The address is the rest of the line after the prefix. For example,
    // "CUPS_SERVER=/tmp/x/cups.sock" gives "/tmp/x/cups.sock".
    m_server = QString::fromUtf8(line.mid(int(qstrlen("CUPS_SERVER="))));
    qputenv("CUPS_SERVER", m_server.toUtf8());
    return true;
}

QString PrivatePrintServer::outDir() const { return QDir(m_dir.path()).filePath(QStringLiteral("out")); }

bool PrivatePrintServer::runTool(const QString& program, const QStringList& arguments, QString* output) const
{
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PATH"), env.value(QStringLiteral("PATH")) + QStringLiteral(":/usr/sbin:/sbin"));
    tool.setProcessEnvironment(env);
    tool.start(program, arguments);
    // This is false when the tool times out or cannot start; `output` is then left untouched.
    if (!tool.waitForFinished(15000))
        return false;
    if (output)
        *output = QString::fromUtf8(tool.readAllStandardOutput());
    // A run succeeds only on a normal exit with code 0.
    return tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

bool PrivatePrintServer::waitUntilIdle(int limitMs) const
{
    QDeadlineTimer deadline(limitMs);
    while (!deadline.hasExpired()) {
        QString jobs;
        // An empty listing of unfinished jobs means idle. A failed lpstat run counts as busy and
        // is tried again every 100 ms.
        if (runTool(QStringLiteral("lpstat"), {QStringLiteral("-h"), m_server, QStringLiteral("-o")}, &jobs) &&
            jobs.trimmed().isEmpty())
            return true;
        QThread::msleep(100);
    }
    return false;
}

QStringList PrivatePrintServer::outFiles() const
{
    QStringList files = QDir(outDir()).entryList(QDir::Files, QDir::Name);
    // Names ending in ".part" are left out of the listing.
    files.removeIf([](const QString& f) { return f.endsWith(QStringLiteral(".part")); });
    return files;
}

bool PrivatePrintServer::setQueueEnabled(const QString& queue, bool enabled) const
{
    return runTool(enabled ? QStringLiteral("cupsenable") : QStringLiteral("cupsdisable"),
                   {QStringLiteral("-h"), m_server, queue});
}

void PrivatePrintServer::stop()
{
    // A script that never started or has already exited needs nothing, so calling stop() again or
    // after a failed start does no harm.
    if (m_process.state() == QProcess::NotRunning)
        return;
    ::kill(pid_t(m_process.processId()), SIGTERM);
    if (!m_process.waitForFinished(15000)) {
        ::kill(pid_t(m_process.processId()), SIGKILL);
        m_process.waitForFinished(5000);
    }
}

} // namespace testsupport
