#pragma once

#include "helpers/build_config.h"

namespace testsupport {

// Restores the build settings when it goes.
struct ConfigGuard {
    BuildConfig saved = BuildConfig::current();
    ~ConfigGuard() { BuildConfig::current() = saved; }
};


struct UseBackend : ConfigGuard {
    explicit UseBackend(const QString& baseUrl) { BuildConfig::current().apiBaseUrl = baseUrl; }
};

} // namespace testsupport
