#pragma once

// One row per backend operation: how it is called, what must arrive at the
// backend, what the backend answers and what the caller gets back.

#include "helpers/json.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace wire {

inline const QString kToken = QStringLiteral("access-token-1");

struct ExpectedPart {
    QByteArray name;
    std::optional<QByteArray> fileName;
    QByteArray contentType; // compared up to the first ";"
    QByteArray bytes;
};

enum class Auth {
    Bearer, // Authorization, X-TenantID and Content-Type application/json
    None, // staff sign-in calls: Content-Type only
    AppVersion, // Accept and X-TenantID only
};

struct WireCase {
    QString name;
    std::function<QCoro::Task<Json>()> call; // the result as JSON: object, list, or null for none
    QByteArray method;
    QByteArray target; // raw path and query
    std::optional<QByteArray> body; // exact JSON text; none: no body at all
    QList<ExpectedPart> parts; // multipart calls
    int answerStatus = 200;
    QByteArray answerBody;
    Json result;
    QList<int> success = {200};
    Auth auth = Auth::Bearer;
    bool adminRoute = true; // served by FakeBackend::installAdminRoutes()
};

const QList<WireCase>& cases();

// The operation names covered by cases(), each once.
QStringList operationNames();

QCoro::Task<Json> asJson(QCoro::Task<Json> task);
QCoro::Task<Json> asJson(QCoro::Task<QList<Json>> task);
QCoro::Task<Json> asJson(QCoro::Task<void> task);

Json parsed(const char* text);

} // namespace wire
