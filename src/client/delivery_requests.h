#pragma once

// Parameters of the delivery operations.

#include "client/api_operation.h"

struct DeliveryQueueQuery {
    QString branchId; // trimmed; blank: every branch
    QString view;
};

struct DeliveryPeriod {
    QString branchId; // trimmed; blank: every branch
    QDateTime from;   // sent in UTC
    QDateTime to;
};

struct RiderRouteQuery {
    QString riderId;
    QDateTime from; // sent in UTC
    QDateTime to;
};

struct DeliveryReassignment {
    QString orderId;
    QString riderId; // the new rider
    QString reason;
};

struct DeliveryUnassignment {
    QString orderId;
    QString reason;
};
