#pragma once

// What every operation of the backend client and its per-area handlers is
// declared with: the task type, the JSON record, the client's error. The
// request structs of each area live in their own header (`*_requests.h`), so
// that a change to one area's request rebuilds that area only.
//
// Request structs gather the parameters of operations that would otherwise
// take several values of one type in a row: filled with designated
// initialisers at the call site, so a swap cannot compile unnoticed:
//   api.createVariationTemplate(token, {.name = name, .selectionTitle = title, .description = text});

#include "client/admin_api_exception.h"
#include "helpers/async.h"
#include "helpers/json.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <optional>

// One page of a paged list: its rows and, when the answer gives it, how many
// rows all pages hold together ("totalElements").
struct ListPage {
    QList<Json> rows;
    std::optional<qint64> total;
};
