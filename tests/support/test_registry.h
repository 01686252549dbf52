#pragma once

#include <QObject>

#include <functional>

// Every test class of an area registers itself; the shared main runs them all.
// Run some classes with the environment variable TESTCLASS=<name>[,<name>...]; other
// arguments go to QTest as usual.
class QApplication;

namespace testsupport {
using TestFactory = std::function<QObject*()>;
int registerTest(const char* name, TestFactory factory);

// An area whose tests need the product's own application object registers
// how to build it (at static initialisation); the default is QApplication.
using ApplicationFactory = std::function<QApplication*(int& argc, char** argv)>;
int setApplicationFactory(ApplicationFactory factory);
} // namespace testsupport

#define OVENLARK_TEST(Class) \
    static const int ovenlark_registered_##Class = ::testsupport::registerTest(#Class, [] { return new Class; });
