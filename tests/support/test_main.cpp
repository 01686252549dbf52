#include "support/test_registry.h"

#include "helpers/clock.h"
#include "widgets/keyboard_habits.h"

#include <QApplication>
#include <QTest>

#include <array>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#ifdef Q_OS_UNIX
#include <csignal>
#endif

namespace testsupport {

static std::map<std::string, TestFactory>& registry()
{
    static std::map<std::string, TestFactory> tests;
    return tests;
}

int registerTest(const char* name, TestFactory factory)
{
    registry()[name] = std::move(factory);
    return 0;
}

static ApplicationFactory& applicationFactory()
{
    static ApplicationFactory factory;
    return factory;
}

int setApplicationFactory(ApplicationFactory factory)
{
    applicationFactory() = std::move(factory);
    return 0;
}

#ifdef Q_OS_UNIX
// QtTest puts in its crash handler for each class it runs and, where the one
// before was the default, leaves its own in place when the class ends. The
// next class's handler then hands a crash or an abort (the watchdog's
// included) back to QtTest's own, which runs again and again: the suite
// prints the same line forever instead of ending. Each class starts from the
// handlers the process was started with, so a crash ends the suite.
class CrashHandlers {
public:
    CrashHandlers()
    {
        for (std::size_t i = 0; i < kSignals.size(); ++i)
            sigaction(kSignals[i], nullptr, &m_initial[i]);
    }
    void restore() const
    {
        for (std::size_t i = 0; i < kSignals.size(); ++i)
            sigaction(kSignals[i], &m_initial[i], nullptr);
    }

private:
    // QtTest's fatal signals but SIGPIPE, which Qt's sockets may have set
    // to be ignored on purpose.
    static constexpr std::array kSignals{SIGHUP, SIGINT, SIGQUIT, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGSEGV, SIGTERM};
    std::array<struct sigaction, kSignals.size()> m_initial{};
};
#else
class CrashHandlers {
public:
    void restore() const {}
};
#endif

} // namespace testsupport

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QApplication> app(testsupport::applicationFactory()
                                          ? testsupport::applicationFactory()(argc, argv)
                                          : new QApplication(argc, argv));
    // Every suite runs under the keyboard habits the console's window installs.
    keyboard_habits::install();
    const QByteArray only = qgetenv("TESTCLASS");
    QList<QByteArray> wanted = only.isEmpty() ? QList<QByteArray>() : only.split(',');
    const testsupport::CrashHandlers crashHandlers;
    int failures = 0;
    for (auto& [name, factory] : testsupport::registry()) {
        if (!only.isEmpty() && wanted.removeAll(QByteArray::fromStdString(name)) == 0)
            continue;
        Timings::reset();
        std::unique_ptr<QObject> test(factory());
        crashHandlers.restore();
        failures += QTest::qExec(test.get(), argc, argv);
    }
    // A class asked for by name that this executable does not have (renamed,
    // moved) must not pass as "nothing failed".
    if (!wanted.isEmpty()) {
        fprintf(stderr, "No such test class here: %s\n", wanted.join(',').constData());
        return 2;
    }
    return failures == 0 ? 0 : 1;
}
