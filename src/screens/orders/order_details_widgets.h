#pragma once

// The small pieces of the order details page and its dialog: texts, pills,
// the selection chip and the skeleton's placeholders.

#include "models/order_details.h"
#include "screens/orders/order_details_screen.h"
#include "theme/app_theme.h"
#include "widgets/plain_label.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QWidget>

namespace order_details_view {

PlainLabel* label(const QString& text, qreal px, int weight, const QColor& color = AppColors::text, bool wrap = false);
PlainLabel* pill(const QString& text, const QColor& bg, const QColor& fg = AppColors::text, qreal px = 12, int weight = 800);

// The pulsing placeholders of the skeleton.
QWidget* skelLine(qreal height, qreal fraction);
QWidget* skelBox(qreal w, qreal h, qreal radius = 10);
QWidget* skelCard(const SizeMetrics& m, int rows, bool withPill, bool itemsLike = false);

} // namespace order_details_view
