#pragma once

// The delivery desk's one gateway to the backend's delivery and rider calls.
// It keeps nothing: every operation takes a fresh access token ("Not signed
// in." without one, before anything is sent) and forwards one call to
// AdminApiService, returning what it returns. A call started under a screen's
// request scope stays in that scope across the token step.

#include "client/delivery_requests.h"
#include "helpers/json.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

class DeliveryManagementService {
public:
    static inline const QString notSignedInMessage = QStringLiteral("Not signed in.");

    static DeliveryManagementService& instance();

    // ---- loads of the delivery desk ----
    QCoro::Task<Json> summary(DeliveryPeriod period);
    QCoro::Task<QList<Json>> workload(QString branchId);
    QCoro::Task<QList<Json>> liveMap(QString branchId);
    QCoro::Task<QList<Json>> queue(DeliveryQueueQuery query);
    QCoro::Task<QList<Json>> listRiders(QString branchId);
    QCoro::Task<QList<Json>> performance(DeliveryPeriod period);
    QCoro::Task<QList<Json>> cashCollections(QString status);

    // ---- records and actions ----
    QCoro::Task<Json> getRider(QString riderId);
    QCoro::Task<void> deactivateRider(QString riderId);
    QCoro::Task<QList<Json>> history(QString orderId);
    QCoro::Task<QList<Json>> routeTrail(RiderRouteQuery query);
    QCoro::Task<Json> assignDeliveries(QStringList orderIds, QString riderId);
    QCoro::Task<Json> reassignOrder(DeliveryReassignment reassignment);
    QCoro::Task<Json> unassignOrder(DeliveryUnassignment unassignment);
    QCoro::Task<Json> createRider(Json payload);
    QCoro::Task<Json> updateRider(QString riderId, Json payload);
    QCoro::Task<Json> assignRiderBranches(QString riderId, QStringList branchIds);

private:
    DeliveryManagementService() = default;
    // The signed-in member's access token; raises "Not signed in." without one.
    static QCoro::Task<QString> token();
};
