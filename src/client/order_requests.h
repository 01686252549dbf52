#pragma once

// Parameters of the order operations.

#include "client/api_operation.h"

struct AdminOrdersQuery {
    QString branchId;
    QString bucket; // the stage's wire name ("NEW", ...)
    QString time;   // the period's wire name ("DAY", ...)
    int page = 0;
    int size = 20;
};

struct AdminOrderStatusUpdate {
    QString orderId;
    QString action;                      // the wire name of the step ("ACCEPT", "CANCEL", ...)
    std::optional<QString> cancelReason; // trimmed; not sent when blank
};
