/*
 * Wraps QProcess and QCoreApplication to start programs detached, end this process, and build
 * paths under the Windows system folder.
 */
#include "platform/process_control.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

#include <cstdlib>

bool ProcessControl::startDetached(const QString& program, const QStringList& arguments)
{
    return QProcess::startDetached(program, arguments);
}

void ProcessControl::exitProcess(int code)
{
    if (QCoreApplication::instance()) {
        QCoreApplication::exit(code);
        return;
    }
    std::exit(code);
}

QString ProcessControl::systemProgramPath(const QString& relative)
{
    QString root = qEnvironmentVariable("SystemRoot").trimmed();
    if (root.isEmpty())
        root = QStringLiteral("C:/Windows");
    // Separators are made forward so QDir can join the parts, then turned native again, e.g.
    // C:\Windows\System32\msiexec.exe on Windows.
    return QDir::toNativeSeparators(QDir(QDir::fromNativeSeparators(root)).filePath(relative));
}
