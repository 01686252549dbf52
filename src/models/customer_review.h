#pragma once

#include "helpers/json.h"

#include <QDateTime>
#include <QString>

#include <optional>

// One customer review of an order, as the feedback page reads it: texts
// trimmed, ratings as whole numbers (not clamped to 1..5).
struct CustomerReview {
    QString orderId;       // "" when the review names no order
    QString orderNumber;   // "" when missing
    QString customerName;  // "" when missing
    QString customerPhone; // "" when missing
    std::optional<QDateTime> createdAt;
    qint64 foodRating = 0;
    QString foodText;      // "" when missing
    qint64 riderRating = 0;
    QString riderText;     // "" when missing

    static CustomerReview fromApi(const Json& map);

    // The food and rider ratings averaged; 0 when their sum is not above 0
    // (a missing rating counts 0).
    double overall() const;
    // The overall rounded with halves away from zero (2.5 gives 3).
    qint64 stars() const;
};
