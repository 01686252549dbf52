#pragma once

#include "support/config_guard.h"

#include "support/fake_backend.h"
#include "support/run_task.h"

#include "helpers/build_config.h"
#include "client/admin_api_service.h"
#include "helpers/app_logger.h"
#include "helpers/clock.h"

#include <QByteArray>
#include <QFile>

namespace clienttest {

// The client with its frame helpers opened for the tests.
class ApiProbe : public AdminApiService {
public:
    using AdminApiService::backgroundDecodeBytes;
    using AdminApiService::fetchList;
    using AdminApiService::fetchObject;
    using AdminApiService::fetchWrapperList;
    using AdminApiService::sendJson;
    using AdminApiService::sendMultipartForObject;
    using AdminApiService::sendNoResult;
};

using testsupport::ConfigGuard;

// A JWT-shaped token with `payload` (unpadded base64url), no real signature.
inline QString makeJwt(const QByteArray& payload)
{
    const auto enc = [](const QByteArray& b) {
        return b.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    };
    return QString::fromLatin1(enc(R"({"alg":"none"})") + '.' + enc(payload) + '.' + enc("sig"));
}

inline const QByteArray loginPath = "/api/v1/auth/staff/login";

// The whole log file, "" when there is none.
inline QString readLog()
{
    QFile file(LogFileWriter::logFilePath().value_or(QString()));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

} // namespace clienttest
