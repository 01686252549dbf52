#pragma once

#include "platform/connectivity_monitor.h"

namespace testsupport {

// A connectivity monitor that reports what the test says (online by default).
// Installs itself while alive.
class FakeMonitor : public ConnectivityMonitor {
public:
    FakeMonitor() { ConnectivityMonitor::install(this); }
    ~FakeMonitor() override { ConnectivityMonitor::install(nullptr); }
    ConnectivityResults checkConnectivity() override
    {
        ++checks;
        return results;
    }
    void report(const ConnectivityResults& r)
    {
        results = r;
        emit connectivityChanged(r);
    }
    ConnectivityResults results{ConnectivityKind::wifi};
    int checks = 0;
};

} // namespace testsupport
