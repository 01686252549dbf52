#pragma once

// Small value conversions shared by the endpoint operations of AdminApiService.

#include "client/api_handler.h"
#include "helpers/json.h"
#include "helpers/uuid_helper.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace endpoint_values {

// The trimmed UUID text of `value`, none when it is not a UUID.
inline std::optional<QString> uuidForm(const QString& value)
{
    return UuidHelper::uuidOrNull(Json(value.toStdString()));
}

// The ids trimmed, blanks dropped, in the given order.
inline Json trimmedIdList(const QStringList& ids)
{
    Json list = Json::array();
    for (const QString& id : ids) {
        const QString trimmed = id.trimmed();
        if (!trimmed.isEmpty())
            list.push_back(trimmed.toStdString());
    }
    return list;
}

inline Json stringList(const QStringList& values)
{
    Json list = Json::array();
    for (const QString& value : values)
        list.push_back(value.toStdString());
    return list;
}

inline Json objectList(const QList<Json>& values)
{
    Json list = Json::array();
    for (const Json& value : values)
        list.push_back(value);
    return list;
}

// A time in a query: UTC, milliseconds, suffix Z ("2025-01-31T18:30:00.000Z").
inline QString queryTime(const QDateTime& time)
{
    return time.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"));
}

// Adds branchId, trimmed, when the branch id is not blank.
inline void addOptionalBranch(QueryParams& query, const QString& branchId)
{
    const QString trimmed = branchId.trimmed();
    if (!trimmed.isEmpty())
        query.append({QStringLiteral("branchId"), trimmed});
}

} // namespace endpoint_values
