#pragma once

#include "support/fake_backend.h"
#include "support/run_task.h"

#include "helpers/build_config.h"
#include "client/admin_api_exception.h"
#include "helpers/json.h"

#include <QByteArray>
#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace endpointtest {

inline const QString kToken = QStringLiteral("access-token-1");

// A fake backend per test with the client pointed at it; the build settings
// come back when the fixture goes.
struct BackendFixture {
    BuildConfig saved = BuildConfig::current();
    std::unique_ptr<testsupport::FakeBackend> backend = std::make_unique<testsupport::FakeBackend>();

    BackendFixture()
    {
        BuildConfig::current().apiBaseUrl = backend->baseUrl();
        BuildConfig::current().tenantOverride.clear();
    }
    ~BackendFixture() { BuildConfig::current() = saved; }

    // The same answer for every method and path.
    void serveAll(const testsupport::FakeResponse& response)
    {
        for (const char* method : {"GET", "POST", "PUT", "PATCH", "DELETE"})
            backend->on(method, "/**", response);
    }
};

// The AdminApiException the task ends with; none when it succeeds or fails otherwise.
template <typename T> std::optional<AdminApiException> apiErrorOf(QCoro::Task<T> task)
{
    try {
        testsupport::runTask(std::move(task));
    } catch (const AdminApiException& error) {
        return error;
    } catch (...) {
    }
    return std::nullopt;
}

inline Json parsedJson(const char* text)
{
    return json::parse(QByteArray(text)).value();
}

} // namespace endpointtest
