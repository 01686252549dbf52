#pragma once

// OrderFixture: the orders of one test, served by a FakeBackend over the
// routes of installAdminRoutes(). Unlike the fixed seed it keeps rows per
// branch, answers lists by branch, stage (`bucket`), period (`time`), page and
// size, and keeps every status change.
//
//   FakeBackend backend;
//   backend.installAdminRoutes();
//   OrderFixture orders(backend);      // routes installed over the defaults
//   orders.seed();                     // both seed branches, every stage
//   orders.add(OrderFixture::order("o-9", admin_seed::branchId, "PLACED"));
//
// Rows keep the loose key spellings of the backend: an id under `id`,
// `orderId` or `order_id`, statuses in any case with blanks around them,
// totals as numbers, text or only in `bill`. Status changes (PUT .../status)
// follow the order table: the status's next action, or CANCEL while the
// order is open; anything else is answered 409 with a message.
//
// Periods: DAY keeps rows placed in the last 24 hours, WEEK in the last 7
// days (by Clock::current()); a row without a readable `createdAt` counts as
// placed now.

#include "helpers/json.h"
#include "support/fake_backend.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace testsupport {


class OrderFixture {
public:
    OrderFixture() = default;
    // Installs the order routes on `backend` at once.
    explicit OrderFixture(FakeBackend& backend) { installOn(backend); }
    OrderFixture(const OrderFixture&) = delete;
    OrderFixture& operator=(const OrderFixture&) = delete;

    // The routes answer from this fixture: it must outlive the backend's use.
    void installOn(FakeBackend& backend);
    // When set, status changes are answered only once it is released (the
    // change is made when it arrives): the action stays in flight as long as
    // the test needs.
    std::optional<FakeGate> statusGate;

    // A plain row: `id`, `orderNumber`, `status`, `createdAt` (`ageMinutes`
    // before now), `branchId`, `branchName`, `customerName`, `paymentMethod`,
    // `total` and one item.
    static Json order(const QString& id, const QString& branchId, const QString& status, qint64 ageMinutes = 5,
        qint64 total = 1200);

    // Rows for both seed branches in every stage and period, in the varied
    // key spellings above. The ids are listed by seedIds().
    void seed();
    static QStringList seedIds();

    void add(Json row);
    bool remove(const QString& id);
    void clear() { m_rows.clear(); }
    const QList<Json>& rows() const { return m_rows; }
    std::optional<Json> row(const QString& id) const;
    // The kept status of a row, normalised ("" when the row is unknown).
    QString statusOf(const QString& id) const;

    // The rows a list request selects, before paging.
    QList<Json> select(const QString& branchId, const QString& bucket, const QString& time) const;

    // The status an action leads to from `status`; none when the table
    // refuses it.
    static std::optional<QString> transition(const QString& status, const QString& action);

private:
    Json* find(const QString& id);
    static QString idOf(const Json& row);

    QList<Json> m_rows;
};

} // namespace testsupport
