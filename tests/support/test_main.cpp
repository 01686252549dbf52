#include "support/test_registry.h"

#include "helpers/clock.h"
#include "widgets/keyboard_habits.h"

#include <QApplication>
#include <QTest>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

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
    int failures = 0;
    for (auto& [name, factory] : testsupport::registry()) {
        if (!only.isEmpty() && wanted.removeAll(QByteArray::fromStdString(name)) == 0)
            continue;
        Timings::reset();
        std::unique_ptr<QObject> test(factory());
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
