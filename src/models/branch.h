#pragma once

#include "helpers/json.h"

#include <QMetaType>
#include <QString>

#include <optional>

// One branch of the business, as every screen sees it.
class Branch {
public:
    Branch() = default;
    Branch(QString id, QString name, QString phone, double latitude, double longitude, QString tenantId,
           QString address, bool isActive, qint64 activeRadiusMeters, qint64 fixedFee, Json activeHours,
           const std::optional<QString>& inactiveReason);

    // Builds a branch from one object of the accessible-branches answer, its
    // delivery settings, its opening-hours day map and its remembered
    // deactivation reason.
    static Branch fromApi(const Json& json, const Json* deliverySettings = nullptr, const Json* activeHours = nullptr,
                          const std::optional<QString>& inactiveReason = std::nullopt);

    const QString& id() const { return m_id; }
    const QString& name() const { return m_name; }
    const QString& phone() const { return m_phone; }
    double latitude() const { return m_latitude; }
    double longitude() const { return m_longitude; }
    const QString& tenantId() const { return m_tenantId; }
    const QString& address() const { return m_address; }
    bool isActive() const { return m_isActive; }
    qint64 activeRadiusMeters() const { return m_activeRadiusMeters; }
    qint64 fixedFee() const { return m_fixedFee; }
    const Json& activeHours() const { return m_activeHours; }
    const QString& inactiveReason() const { return m_inactiveReason; }

    bool operator==(const Branch& other) const = default;

private:
    QString m_id;
    QString m_name;
    QString m_phone;
    double m_latitude = 0;
    double m_longitude = 0;
    QString m_tenantId;
    QString m_address;
    bool m_isActive = true;
    qint64 m_activeRadiusMeters = 0;
    qint64 m_fixedFee = 0;
    Json m_activeHours = Json::object();
    QString m_inactiveReason;
};

// A page returns the chosen branch in a QVariant.
Q_DECLARE_METATYPE(Branch)
