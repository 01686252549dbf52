#pragma once

// What a client test needs around each test function: a fresh home and a
// fake backend that the build settings point at. start() in init(), stop() in
// cleanup(): the backend and the home go, the settings and timings return.

#include "support/config_guard.h"
#include "support/fake_backend.h"
#include "support/temp_home.h"

#include "helpers/build_config.h"
#include "helpers/clock.h"

#include <memory>

namespace testsupport {

struct ClientSetup {
    std::unique_ptr<TempHome> home;
    std::unique_ptr<FakeBackend> backend;
    std::unique_ptr<ConfigGuard> config;

    void start()
    {
        home = std::make_unique<TempHome>();
        backend = std::make_unique<FakeBackend>();
        config = std::make_unique<ConfigGuard>();
        BuildConfig::current().apiBaseUrl = backend->baseUrl();
    }
    void stop()
    {
        config.reset();
        backend.reset();
        home.reset();
        Timings::reset();
    }
};

} // namespace testsupport
