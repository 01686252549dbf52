#include "support/test_registry.h"

#include "helpers/clock.h"
#include "widgets/keyboard_habits.h"

#include <QApplication>
#include <QTest>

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
    int failures = 0;
    for (auto& [name, factory] : testsupport::registry()) {
        if (!only.isEmpty() && !only.split(',').contains(QByteArray::fromStdString(name)))
            continue;
        Timings::reset();
        std::unique_ptr<QObject> test(factory());
        failures += QTest::qExec(test.get(), argc, argv);
    }
    return failures == 0 ? 0 : 1;
}
