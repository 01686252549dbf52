#pragma once

// Starting other programs and ending this one. Programs are started with an
// argument list (QProcess::startDetached), never through a shell.

#include "helpers/installable.h"

#include <QString>
#include <QStringList>

class ProcessControl : public Installable<ProcessControl> {
public:
    virtual ~ProcessControl() = default;

    // Starts `program` (an absolute path) with `arguments` and does not wait
    // for it. False when it could not be started.
    virtual bool startDetached(const QString& program, const QStringList& arguments);
    // Ends this process with `code` (the event loop is left first when one runs).
    virtual void exitProcess(int code);

    // The absolute path of a program of the Windows system folder, e.g.
    // systemProgramPath("System32/msiexec.exe"); SystemRoot, else C:\Windows.
    static QString systemProgramPath(const QString& relative);
};
