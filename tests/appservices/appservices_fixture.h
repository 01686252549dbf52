/*
 * Test doubles that register themselves as the current ProcessControl and InstallerTrustCheck on
 * construction and clear that registration on destruction. Each test's fake is therefore the one
 * the services reach for as long as it lives. The fakes record what the services asked for and
 * answer from public fields that the tests set beforehand.
 */
#pragma once

#include "support/fake_connectivity.h"
#include "support/fake_url_launcher.h"

// Test doubles of the platform pieces the app services use.

#include "platform/connectivity_monitor.h"
#include "platform/installer_trust.h"
#include "platform/process_control.h"
#include "helpers/clock.h"

#include <QElapsedTimer>
#include <QList>
#include <QStringList>
#include <QUrl>

namespace appservicestest {

// Records the programs started and the exits asked for; starts nothing.
class FakeProcessControl : public ProcessControl {
public:
    FakeProcessControl()
    {
        ProcessControl::install(this);
        // The clock starts with the fake, so startedAtMs and exitAtMs are milliseconds since
        // construction; -1 means the call never happened.
        clock.start();
    }
    ~FakeProcessControl() override { ProcessControl::install(nullptr); }

    bool startDetached(const QString& program, const QStringList& arguments) override
    {
        // Each start is recorded as one list holding the program followed by its arguments.
        started << (QStringList{program} + arguments);
        startedAtMs = clock.elapsed();
        return startSucceeds;
    }
    void exitProcess(int code) override
    {
        exits << code;
        exitAtMs = clock.elapsed();
    }

    QList<QStringList> started;
    QList<int> exits;
    bool startSucceeds = true;
    QElapsedTimer clock;
    qint64 startedAtMs = -1;
    qint64 exitAtMs = -1;
};

class FakeTrust : public InstallerTrustCheck {
public:
    FakeTrust() { InstallerTrustCheck::install(this); }
    ~FakeTrust() override { InstallerTrustCheck::install(nullptr); }
    TrustVerdict verify(const QString& filePath, const QString& expectedPublisher) override
    {
        checked << filePath;
        publishers << expectedPublisher;
        // An untrusted verdict carries the error field, which a test can replace.
        return trusted ? TrustVerdict{true, {}} : TrustVerdict{false, error};
    }
    bool trusted = true;
    QString error = QStringLiteral("The installer is not signed, so it was not started.");
    QStringList checked;
    QStringList publishers;
};

using testsupport::FakeUrlLauncher;
using testsupport::FakeMonitor;

} // namespace appservicestest
