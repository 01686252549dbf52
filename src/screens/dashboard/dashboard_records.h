#pragma once

// The analytics cards' records and the arithmetic that builds them from the
// backend's rows: hourly and daily revenue, the categories' split and the
// best sellers, and the revenue chart's axes.

#include "helpers/json.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// The span a card shows; its name is part of the cards' cache keys.
enum class RevenueRange { today, week, month };
using SalesRange = RevenueRange;
using TopSellerRange = RevenueRange;

namespace dashboard {
// "today", "week", "month".
QString rangeName(RevenueRange range);
// "TODAY", "WEEK", "MONTH": the period the backend receives.
QString rangePeriod(RevenueRange range);
inline const QList<RevenueRange> allRanges = {RevenueRange::today, RevenueRange::week, RevenueRange::month};
} // namespace dashboard

// One point of the revenue chart.
struct RevenuePoint {
    double x = 0;      // position on the horizontal axis, 0 for the first point
    double y = 0;      // revenue in whole currency units
    QString label;     // for the axis and the tooltip
    bool operator==(const RevenuePoint&) const = default;
};

struct RevenueResult {
    QList<RevenuePoint> points;
    qint64 total = 0;  // whole currency units
    QString label;     // "Today's total", "This week", "This month"
    bool operator==(const RevenueResult&) const = default;
};

struct CategoryRow {
    QString name;       // never blank
    qint64 revenue = 0; // whole currency units
    qint64 units = 0;
    bool operator==(const CategoryRow&) const = default;
};

struct SalesByCategoryResult {
    qint64 total = 0;
    QList<CategoryRow> rows; // highest revenue first
    bool operator==(const SalesByCategoryResult&) const = default;
};

struct TopSellerRow {
    QString itemName;   // never blank
    qint64 units = 0;
    qint64 revenue = 0; // whole currency units
    qint64 unitsDeltaPct = 0;
    bool operator==(const TopSellerRow&) const = default;
};
using TopSellerList = QList<TopSellerRow>;

namespace dashboard {

// ---- Revenue ----------------------------------------------------------------------

// Today's hourly series from the heat map rows, up to the hour of `now`.
RevenueResult hourlyResult(const QList<Json>& rows, const QDateTime& now);
// "12AM", "1AM" ... "11AM", "12PM" ... "11PM".
QString hourLabel(int hour);
// The week (from Monday) or the month (from the 1st) up to the day of `now`,
// from delivered orders (`createdAt`, `total`).
RevenueResult buildDailyResultFromOrders(RevenueRange range, const QList<Json>& orders, const QDateTime& now);
QDateTime startOfDay(const QDateTime& time);

// Delivered orders are fetched 200 at a time, at most 50 pages.
inline constexpr int orderPageSize = 200;
inline constexpr int orderPageLimit = 50;

// Axes of the revenue chart.
double maxYRaw(const QList<RevenuePoint>& points);
double axisMaxY(const QList<RevenuePoint>& points);
double gridStepY(const QList<RevenuePoint>& points);
double axisMaxX(const QList<RevenuePoint>& points);
// Width per point: 44 px today, 78 the week, 34 the month.
int widthPerPoint(RevenueRange range);
// The chart's width: the points' width or the available width (kept within
// 320..1200), whichever is larger.
double chartWidthFor(RevenueRange range, int pointCount, double available);
// The bottom label at point `index` is shown (the month's odd positions are
// hidden from 15 points).
bool showsBottomLabel(RevenueRange range, int pointCount, int index);
// The point nearest `x` (axis units) by horizontal distance within
// `maxDistancePx`, given the pixels per axis unit; none otherwise.
std::optional<int> nearestPoint(const QList<RevenuePoint>& points, double x, double pxPerUnit, double maxDistancePx = 10);

// ---- Sales by category --------------------------------------------------------------

inline const QList<QColor>& palette()
{
    static const QList<QColor> colors = {QColor(0xF6, 0xD6, 0x4A), QColor(0xFF, 0x57, 0x22), QColor(0x4C, 0xAF, 0x50),
        QColor(0x21, 0x96, 0xF3), QColor(0x9C, 0x27, 0xB0), QColor(0x00, 0xBC, 0xD4), QColor(0xFF, 0xC1, 0x07),
        QColor(0x79, 0x55, 0x48)};
    return colors;
}
inline QColor paletteColor(int index) { return palette().at(index % palette().size()); }

SalesByCategoryResult salesResultFromRows(const QList<Json>& rows);
// A row's share of the total: "50%".
QString shareText(qint64 revenue, qint64 total);

// ---- Top sellers ---------------------------------------------------------------------

inline constexpr int topSellerLimit = 10;
TopSellerList topSellersFromRows(const QList<Json>& rows);

} // namespace dashboard
