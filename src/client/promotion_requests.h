#pragma once

// Parameters of the branch banner operations.

#include "client/api_operation.h"

struct BranchBannerRef {
    QString branchId;
    QString bannerId;
};

struct BranchBannerUpdate {
    QString branchId;
    QString bannerId;
    Json payload; // sent as given
    std::optional<QByteArray> pngBytes;
};
