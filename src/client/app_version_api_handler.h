#pragma once

#include "client/api_operation.h"

// The version record read by the update check (no sign-in needed).
// It forwards to the backend client operation fetchAdminAppVersionInfo
// and hands back its result or its error unchanged.
class AppVersionApiHandler {
public:
    static AppVersionApiHandler& instance();

    QCoro::Task<Json> fetchAdminVersionInfo(QString tenantId = {});

private:
    AppVersionApiHandler() = default;
};
