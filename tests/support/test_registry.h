#pragma once

#include <QObject>

#include <functional>

// Every test class of an area registers itself; the shared main runs them all.
// Run one class with the environment variable TESTCLASS=<name>; other
// arguments go to QTest as usual.
namespace testsupport {
using TestFactory = std::function<QObject*()>;
int registerTest(const char* name, TestFactory factory);
} // namespace testsupport

#define OVENLARK_TEST(Class) \
    static const int ovenlark_registered_##Class = ::testsupport::registerTest(#Class, [] { return new Class; });
