/*
 * Builds Branch values from backend maps. fromApi reads one accessible-branches object plus
 * optional delivery settings, an opening-hours map and a remembered reason. It picks each field
 * from several fallback keys, converts units, and hands the result to the constructor. The
 * constructor then normalizes the hours and the deactivation reason.
 */
#include "models/branch.h"

#include "helpers/number_helper.h"

#include <cmath>

Branch::Branch(QString id, QString name, QString phone, double latitude, double longitude, QString tenantId,
               QString address, bool isActive, qint64 activeRadiusMeters, qint64 fixedFee, Json activeHours,
               const std::optional<QString>& inactiveReason)
    : m_id(std::move(id))
    , m_name(std::move(name))
    , m_phone(std::move(phone))
    , m_latitude(latitude)
    , m_longitude(longitude)
    , m_tenantId(std::move(tenantId))
    , m_address(std::move(address))
    , m_isActive(isActive)
    , m_activeRadiusMeters(activeRadiusMeters)
    , m_fixedFee(fixedFee)
    , m_activeHours(activeHours.is_object() ? std::move(activeHours) : Json::object())
    , m_inactiveReason(inactiveReason ? inactiveReason->trimmed() : QString())
{
}

namespace {

// Lenient integer of a fee: integers as they are, other numbers truncated,
// else the text parsed as an integer, else 0.
qint64 lenientInt(const Json* v) { return v ? NumberHelper::toInt(*v, 0) : 0; }

double lenientDouble(const Json* v) { return v ? NumberHelper::toDouble(*v, 0.0) : 0.0; }

} // namespace

Branch Branch::fromApi(const Json& json, const Json* deliverySettings, const Json* activeHours,
                       const std::optional<QString>& inactiveReason)
{
    const QString id = json::textOf(json::find(json, "id"));
    const QString name = json::textOf(json::find(json, "name"));
    const QString phone = json::textAt(json, {"phone", "helpline"});

    // Settings count only when they are an object; otherwise the active flag, radius and fee
    // ignore them.
    const Json* settings = (deliverySettings && deliverySettings->is_object()) ? deliverySettings : nullptr;

    const Json* activeValue = json::firstPresent(json, {"active", "isActive"});
    if (!activeValue && settings)
        activeValue = json::present(*settings, "active");
    // With no flag anywhere the branch is active; a flag that is present but is not a JSON boolean
    // (the text "true", say) reads as inactive.
    const bool isActive = activeValue ? (activeValue->is_boolean() && activeValue->get<bool>()) : true;

    double radiusKm = 0;
    // The settings' activeRadiusKm wins whenever that key is found, even if it reads as 0; only
    // otherwise is the branch's own deliveryRadiusKm used.
    if (settings && json::find(*settings, "activeRadiusKm"))
        radiusKm = lenientDouble(json::find(*settings, "activeRadiusKm"));
    else
        radiusKm = lenientDouble(json::find(json, "deliveryRadiusKm"));
    // Kilometres become rounded metres: 2.5 gives 2500.
    const qint64 radiusMeters = std::llround(radiusKm * 1000.0);

    qint64 fixedFee = 0;
    if (settings) {
        const qint64 minor = lenientInt(json::find(*settings, "fixedFeeMinor"));
        // The fee arrives in minor units and is kept in whole units, rounded half away from zero:
        // 1250 gives 13, 1249 gives 12. Without settings the fee is 0.
        fixedFee = std::llround(double(minor) / 100.0);
    }

    return Branch(id, name, phone, lenientDouble(json::find(json, "latitude")),
                  lenientDouble(json::find(json, "longitude")), json::textOf(json::find(json, "tenantId")),
                  json::textOf(json::find(json, "address")), isActive, radiusMeters, fixedFee,
                  activeHours ? *activeHours : Json::object(), inactiveReason);
}
