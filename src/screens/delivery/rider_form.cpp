/*
 * Keeps the rider form's state and its save, with no widgets. The constructor copies one rider
 * row, or an empty object when adding, into text values in a FormModel, with "Bike" and
 * "FIXED_PER_ORDER" as defaults. The view edits those values and toggles branch ids. body() turns
 * the values back into JSON, and save() checks the required fields, then sends that body through
 * write() while the saveAction ticket is held.
 */
#include "screens/delivery/rider_form.h"

#include "models/delivery_readers.h"
#include "services/delivery_management_service.h"
#include "helpers/async.h"
#include "helpers/number_helper.h"

#include <QPointer>

const QList<std::pair<QString, QString>>& RiderForm::commissionTypes()
{
    // A function-local static, built once on first use and kept for the rest of the program, so
    // the returned reference stays valid. The dialog lists the entries in this order.
    static const QList<std::pair<QString, QString>> types{
        {QStringLiteral("FIXED_PER_ORDER"), QStringLiteral("Fixed per order")},
        {QStringLiteral("DISTANCE_BASED"), QStringLiteral("Distance based")},
        {QStringLiteral("DAILY_SALARY"), QStringLiteral("Daily salary")}};
    return types;
}

RiderForm::RiderForm(std::optional<Json> rider, QList<Branch> branches, QObject* parent)
    : ScreenState(parent)
    , m_rider(std::move(rider))
    , m_branches(std::move(branches))
{
    // When adding, the row is an empty object, so every reader falls back to its default: empty
    // text, the given default, or 0 for amounts.
    const Json row = m_rider.value_or(Json::object());
    // The value comes from fullName or, failing that, name in the row.
    m_values.setValue(QStringLiteral("fullName"), delivery::text(row, {"fullName", "name"}));
    m_values.setValue(QStringLiteral("phone"), delivery::text(row, {"phone"}));
    m_values.setValue(QStringLiteral("email"), delivery::text(row, {"email"}));
    // The password always starts empty, even when editing, because a rider row is never read for
    // it.
    m_values.setValue(QStringLiteral("password"), QString());
    m_values.setValue(QStringLiteral("vehicleType"), delivery::text(row, {"vehicleType"}, QStringLiteral("Bike")));
    m_values.setValue(QStringLiteral("vehicleNumber"), delivery::text(row, {"vehicleNumber"}));
    // Amounts are held as text so line edits can show and change them; a missing amount reads as
    // "0".
    m_values.setValue(QStringLiteral("fixedCommissionMinor"),
        QString::number(delivery::integer(row, {"fixedCommissionMinor"})));
    m_values.setValue(QStringLiteral("distanceCommissionMinorPerKm"),
        QString::number(delivery::integer(row, {"distanceCommissionMinorPerKm"})));
    m_values.setValue(QStringLiteral("dailySalaryMinor"), QString::number(delivery::integer(row, {"dailySalaryMinor"})));
    m_values.setValue(QStringLiteral("commissionType"),
        delivery::text(row, {"commissionType"}, QStringLiteral("FIXED_PER_ORDER")));
    m_branchIds = delivery::branchIdsFrom(row);
    // Duplicates are removed so that one toggle fully deselects a branch: with ["b1", "b1"],
    // removeOne would drop one copy and leave "b1" chosen.
    m_branchIds.removeDuplicates();
}

void RiderForm::toggleBranch(const QString& id)
{
    // removeOne reports whether it removed anything. For example, ["a", "b"] toggled on "a" gives
    // ["b"]; toggling "a" again gives ["b", "a"].
    if (!m_branchIds.removeOne(id))
        m_branchIds.append(id);
    // The dialog listens for this and re-marks its branch chips from the list.
    emit branchesChanged();
}

// The text is trimmed first, so " 250 " reads as 250; anything parseInt refuses becomes 0.
qint64 RiderForm::amountOf(const QString& text) { return NumberHelper::parseInt(text.trimmed()).value_or(0); }

Json RiderForm::body() const
{
    Json body = Json::object();
    // Identity fields go only into a create body, so an update sends just the vehicle, commission
    // and branch values.
    if (!isEdit()) {
        body["fullName"] = json::toStd(text(QStringLiteral("fullName")).trimmed());
        body["phone"] = json::toStd(text(QStringLiteral("phone")).trimmed());
        body["email"] = json::toStd(text(QStringLiteral("email")).trimmed());
        // The password is not trimmed: spaces around it count as part of it, which matches the
        // emptiness check in save().
        body["password"] = json::toStd(text(QStringLiteral("password")));
    }
    body["vehicleType"] = json::toStd(text(QStringLiteral("vehicleType")).trimmed());
    body["vehicleNumber"] = json::toStd(text(QStringLiteral("vehicleNumber")).trimmed());
    // Not trimmed, since the value comes from the combo's item data or from the row.
    body["commissionType"] = json::toStd(text(QStringLiteral("commissionType")));
    body["fixedCommissionMinor"] = amountOf(text(QStringLiteral("fixedCommissionMinor")));
    body["distanceCommissionMinorPerKm"] = amountOf(text(QStringLiteral("distanceCommissionMinorPerKm")));
    body["dailySalaryMinor"] = amountOf(text(QStringLiteral("dailySalaryMinor")));
    // Branches travel in the body both ways; an update also sends them separately through
    // assignRiderBranches.
    body["branchIds"] = json::fromStringList(m_branchIds);
    return body;
}

QCoro::Task<bool> RiderForm::save()
{
    // A second Save while one is running is refused silently, with no message.
    if (isSaving())
        co_return false;
    // Only adding checks required fields, because an edit form has no name, phone or password. For
    // example, an empty phone when adding reports requiredMessage and returns false.
    if (!isEdit()
        && (text(QStringLiteral("fullName")).trimmed().isEmpty() || text(QStringLiteral("phone")).trimmed().isEmpty()
            || text(QStringLiteral("password")).isEmpty())) {
        report(UserMessage::failure(requiredMessage));
        co_return false;
    }
    // While the ticket is held for the rest of this coroutine, isSaving() is true and busyChanged
    // lets the view lock its inputs.
    const ActionGuard::Ticket ticket = actions().begin(saveAction);
    // The QPointer lets the catch block tell whether the form still exists after the await.
    QPointer self = this;
    // The body, branch list, mode and id are taken now as copies, so the send lambda never reads
    // the form after it may have gone.
    const Json payload = body();
    const QStringList branchIds = m_branchIds;
    const bool editing = isEdit();
    // An edit takes the id from riderId, or from id when riderId is missing.
    const QString riderId = editing ? delivery::text(*m_rider, {"riderId", "id"}) : QString();
    bool saved = false;
    try {
        // Writes: they run to their end even when the form closes meanwhile.
        const auto send = [payload, branchIds, editing, riderId]() -> QCoro::Task<void> {
            DeliveryManagementService& service = DeliveryManagementService::instance();
            // A create needs only one call, because the branch ids are already inside the payload.
            if (!editing) {
                co_await service.createRider(payload);
                co_return;
            }
            // The update runs before the branch assignment; if the update throws, the branches are
            // not sent.
            co_await service.updateRider(riderId, payload);
            co_await service.assignRiderBranches(riderId, branchIds);
        };
        // Any exception from either call comes out here and is handled by the catch below.
        co_await write(send);
        saved = true;
    } catch (...) {
        // The error is captured before the self check; when the form is gone, nothing is reported
        // and false is returned.
        const std::exception_ptr error = std::current_exception();
        if (self)
            reportFailure(delivery::failureText(error), error);
    }
    co_return saved;
}
