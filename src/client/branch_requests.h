#pragma once

// Parameters of the branch operations.

#include "client/api_operation.h"

struct DeliverySettingsUpdate {
    QString branchId;
    bool isActive = false;
    double activeRadiusKm = 0;     // always sent as a decimal
    qint64 fixedFeeMinor = 0;      // minor units
    double fixedFeeUptoKm = 0;     // always sent as a decimal
    qint64 extraFeePerKmMinor = 0; // minor units
};
