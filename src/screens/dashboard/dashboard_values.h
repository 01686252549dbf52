#pragma once

// How the dashboard writes its figures, and the sizes that follow the
// window's width. Plain functions, so tests read them without painting.

#include "helpers/json.h"

#include <QColor>
#include <QString>

namespace dashboard {

inline const QColor grey{0x6B, 0x72, 0x80};
inline const QColor green{0x16, 0xA3, 0x4A};
inline const QColor red{0xDC, 0x26, 0x26};
inline const QColor yellow{0xF6, 0xD6, 0x4A};

// The revenue tile's amount: the console's money format ("PKR 12,346").
QString money(double amount);
// Counts: below 1000 the integer; from 1000 three significant digits with
// trailing zeros dropped and K, M, B or T (1234 -> "1.23K", 1000 -> "1K").
QString compactNum(qint64 n);
// A change in percent: "+12%", "-3%"; none or unreadable text "+0%".
QString pctText(const Json& value);
// Grey for 0, green above 0 and red below (swapped when `inverse`).
QColor pctColor(const Json& value, bool inverse = false);
// "--" for 0 or less (or unreadable), else one decimal ("4.5").
QString satisfactionText(const Json& value);
// Minor units (hundredths) to whole units, halves away from zero.
qint64 minorToWhole(qint64 minor);

// One side of a card's inner padding: on desktop windows scaled by the page
// frame's compact scale and kept at least 8; unchanged below 1180 px.
qreal cardShellPadding(qreal side, double windowWidth);
// The inner padding the three analytics cards ask for.
inline qreal cardPadding(double windowWidth) { return windowWidth >= 1180 ? 12 : 16; }

// The summary tiles' grid.
struct MetricGridLayout {
    int columns;
    int rowHeight;
    int gap;
};
MetricGridLayout metricGridLayout(double windowWidth);
// Sales by category and top sellers side by side (else stacked).
inline bool insightsSideBySide(double windowWidth) { return windowWidth >= 768; }

// The top sellers' rank and amount columns.
struct SellerColumns {
    int rank;
    int amount;
};
SellerColumns sellerColumns(double windowWidth);

} // namespace dashboard
