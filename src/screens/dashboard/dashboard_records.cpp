/*
 * Turns the backend's JSON rows into the dashboard cards' records and works out the revenue
 * chart's geometry. The hourly builder bins heat-map rows by hour of the day. The daily builder
 * bins orders by calendar day from Monday or from the 1st. Both keep only the span up to `now` and
 * add up each bin and the total with NumberHelper::saturatingAdd. The axis helpers derive the
 * chart's extents and grid from those points, and nearestPoint maps a pointer position back to a
 * point index. The category and top-seller builders read their rows the same way, turning a blank
 * name into "Unknown".
 */
#include "screens/dashboard/dashboard_records.h"

#include "helpers/local_time.h"
#include "helpers/number_helper.h"
#include "screens/dashboard/dashboard_values.h"

#include <algorithm>
#include <cmath>

namespace dashboard {

QString rangeName(RevenueRange range)
{
    // Every enumerator returns here. The fallback below is reached only for a value outside the
    // three, which is named like today.
    switch (range) {
    case RevenueRange::today:
        return QStringLiteral("today");
    case RevenueRange::week:
        return QStringLiteral("week");
    case RevenueRange::month:
        return QStringLiteral("month");
    }
    return QStringLiteral("today");
}

// Upper-cases rangeName, so the backend's period always follows the cache key's name.
QString rangePeriod(RevenueRange range) { return rangeName(range).toUpper(); }

// ---- Revenue ----------------------------------------------------------------------

QString hourLabel(int hour)
{
    // Hour 0 gives 12 and AM, hour 12 gives 12 and PM, and hour 13 gives 1 and PM.
    const int h12 = hour % 12 == 0 ? 12 : hour % 12;
    return QString::number(h12) + (hour < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

RevenueResult hourlyResult(const QList<Json>& rows, const QDateTime& now)
{
    const int currentHour = now.time().hour();
    // One bin per hour, zeroed. A clamped hour always lands inside it.
    qint64 bins[24] = {};
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const Json& row = rows.at(i);
        // A row without a usable hour counts at its position in the list.
        const qint64 hour = std::clamp<qint64>(NumberHelper::toInt(json::find(row, "hour"), i), 0, 23);
        // Hours later than now are dropped, so the series never runs past the current hour.
        if (hour > currentHour)
            continue;
        const qint64 minor = NumberHelper::toInt(json::find(row, "revenueMinor"), 0);
        bins[hour] = NumberHelper::saturatingAdd(bins[hour], minorToWhole(minor));
    }
    // Leading hours without revenue are trimmed. If no hour up to now has any, first stays at the
    // current hour and the series has that single point, at 0.
    int first = currentHour;
    for (int h = 0; h <= currentHour; ++h) {
        if (bins[h] > 0) {
            first = h;
            break;
        }
    }
    RevenueResult result;
    result.label = QStringLiteral("Today's total");
    // With revenue from 9 and now at 14:xx, the points are hours 9 to 14 at x 0 to 5, each
    // labelled with its own hour.
    for (int h = first; h <= currentHour; ++h) {
        result.points.append(RevenuePoint{double(h - first), double(bins[h]), hourLabel(h)});
        result.total = NumberHelper::saturatingAdd(result.total, bins[h]);
    }
    return result;
}

QDateTime startOfDay(const QDateTime& time) { return QDateTime(time.date(), QTime(0, 0), time.timeSpec()); }

RevenueResult buildDailyResultFromOrders(RevenueRange range, const QList<Json>& orders, const QDateTime& now)
{
    // QDate::dayOfWeek is 1 for Monday through 7 for Sunday, hence the index dayOfWeek() - 1
    // below.
    static const char* const dayNames[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    const QDate today = now.date();
    // A month starts on its 1st. A week starts on the Monday of today's week: on a Wednesday (day
    // 3) that is today minus 2 days.
    const QDate start = range == RevenueRange::month ? QDate(today.year(), today.month(), 1)
                                                     : today.addDays(-(today.dayOfWeek() - 1));
    const QDate end = today.addDays(1); // exclusive
    // Today is included: a Wednesday gives 3 bins, and the 10th of a month gives 10.
    const int days = int(start.daysTo(today)) + 1;
    QList<qint64> bins(days, 0);
    for (const Json& order : orders) {
        const auto created = LocalTime::parse(json::find(order, "createdAt"));
        // Orders whose createdAt cannot be parsed are skipped.
        if (!created)
            continue;
        const QDate date = created->date();
        // Dates before the start or after today are dropped, which keeps index within 0..days-1.
        if (date < start || date >= end)
            continue;
        const qint64 index = start.daysTo(date);
        bins[index] = NumberHelper::saturatingAdd(bins[index], NumberHelper::toInt(json::find(order, "total"), 0));
    }
    RevenueResult result;
    result.label = range == RevenueRange::month ? QStringLiteral("This month") : QStringLiteral("This week");
    for (int i = 0; i < days; ++i) {
        const QDate day = start.addDays(i);
        // The month is labelled by day of month ("1", "2", ...), the week by weekday name.
        const QString label = range == RevenueRange::month ? QString::number(day.day())
                                                           : QString::fromLatin1(dayNames[day.dayOfWeek() - 1]);
        result.points.append(RevenuePoint{double(i), double(bins[i]), label});
        result.total = NumberHelper::saturatingAdd(result.total, bins[i]);
    }
    return result;
}

double maxYRaw(const QList<RevenuePoint>& points)
{
    // Starts at 0, so an empty list or one without positive values gives 0.
    double m = 0;
    for (const RevenuePoint& p : points)
        m = std::max(m, p.y);
    return m;
}

// Leaves 55% headroom above the highest point: a peak of 2000 gives an axis of 3100. The floor of
// 1 keeps an empty chart's axis above zero.
double axisMaxY(const QList<RevenuePoint>& points) { return std::max(1.0, maxYRaw(points) * 1.55); }

double gridStepY(const QList<RevenuePoint>& points)
{
    const double top = axisMaxY(points);
    // The tolerance keeps 3100 / 5 at 620 whatever the last bit of the product.
    return std::ceil(top / (top > 1000 ? 5 : 4) - 1e-9);
}

// The last point's x plus a 0.7 margin: 24 hourly points give 23.7. An empty list is treated like
// one point, giving 0.7.
double axisMaxX(const QList<RevenuePoint>& points) { return double(std::max<qsizetype>(points.size(), 1) - 1) + 0.7; }

int widthPerPoint(RevenueRange range)
{
    switch (range) {
    case RevenueRange::today:
        return 44;
    case RevenueRange::week:
        return 78;
    case RevenueRange::month:
        return 34;
    }
    return 44;
}

double chartWidthFor(RevenueRange range, int pointCount, double available)
{
    // Only the available width is clamped. A week's 7 × 78 = 546 beats an available 400, a month's
    // 31 × 34 = 1054 loses to an available 1500 clamped to 1200, and an available 200 counts as
    // 320.
    return std::max(double(pointCount) * widthPerPoint(range), std::clamp(available, 320.0, 1200.0));
}

bool showsBottomLabel(RevenueRange range, int pointCount, int index)
{
    if (index < 0 || index >= pointCount)
        return false;
    // Index 0 is the 1st, so a month of 15 or more days labels the 1st, 3rd, 5th and so on.
    if (range == RevenueRange::month && pointCount >= 15)
        return index % 2 == 0;
    return true;
}

std::optional<int> nearestPoint(const QList<RevenuePoint>& points, double x, double pxPerUnit, double maxDistancePx)
{
    std::optional<int> best;
    double bestDistance = 0;
    for (qsizetype i = 0; i < points.size(); ++i) {
        // Distance is measured in pixels: with 40 px per unit, x = 2.2 is 8 px from a point at 2
        // and is within the default 10.
        const double d = std::fabs(points.at(i).x - x) * pxPerUnit;
        // Only a strictly smaller distance replaces the best, so on a tie the earlier point wins.
        // An empty list or no point in range gives nullopt.
        if (d <= maxDistancePx && (!best || d < bestDistance)) {
            best = int(i);
            bestDistance = d;
        }
    }
    return best;
}

// ---- Sales by category --------------------------------------------------------------

namespace {

QString nameOrUnknown(const Json& row, const char* key)
{
    // A missing key, or text that is blank after trimming, both become "Unknown".
    const Json* value = json::present(row, key);
    const QString text = value ? json::textOf(*value).trimmed() : QString();
    return text.isEmpty() ? QStringLiteral("Unknown") : text;
}

} // namespace

SalesByCategoryResult salesResultFromRows(const QList<Json>& rows)
{
    SalesByCategoryResult result;
    for (const Json& row : rows) {
        CategoryRow c;
        c.name = nameOrUnknown(row, "categoryName");
        c.revenue = minorToWhole(NumberHelper::toInt(json::find(row, "revenueMinor"), 0));
        c.units = NumberHelper::toInt(json::find(row, "units"), 0);
        // Rows with zero or negative revenue are dropped, so they count neither in the list nor in
        // the total.
        if (c.revenue > 0)
            result.rows.append(c);
    }
    // Stable: rows of equal revenue keep the backend's order.
    std::stable_sort(result.rows.begin(), result.rows.end(),
        [](const CategoryRow& a, const CategoryRow& b) { return a.revenue > b.revenue; });
    // The total sums only the kept rows.
    for (const CategoryRow& c : result.rows)
        result.total = NumberHelper::saturatingAdd(result.total, c.revenue);
    return result;
}

QString shareText(qint64 revenue, qint64 total)
{
    // A zero or negative total gives "0%" rather than dividing by it.
    if (total <= 0)
        return QStringLiteral("0%");
    // Each share is rounded on its own: 1 of 3 gives 33%, so three equal rows read 99% together.
    return QString::number(std::llround(double(revenue) * 100.0 / double(total))) + QLatin1Char('%');
}

// ---- Top sellers ---------------------------------------------------------------------

TopSellerList topSellersFromRows(const QList<Json>& rows)
{
    TopSellerList list;
    for (const Json& row : rows) {
        // Rows past topSellerLimit are ignored in the backend's order; nothing is sorted here.
        if (list.size() >= topSellerLimit)
            break;
        TopSellerRow r;
        r.itemName = nameOrUnknown(row, "itemName");
        r.units = NumberHelper::toInt(json::find(row, "units"), 0);
        r.revenue = minorToWhole(NumberHelper::toInt(json::find(row, "revenueMinor"), 0));
        const Json* delta = json::find(row, "unitsDeltaPct");
        if (delta && delta->is_number()) {
            const double d = delta->get<double>();
            // Rounded to the nearest integer. NaN, infinities and magnitudes from 9e18 up give 0,
            // which keeps llround within qint64.
            r.unitsDeltaPct = std::isfinite(d) && std::fabs(d) < 9e18 ? std::llround(d) : 0;
        } else if (delta && !delta->is_null()) {
            // A non-number, non-null delta is parsed as text, and unparsable text gives 0. A
            // missing or null delta leaves 0.
            r.unitsDeltaPct = NumberHelper::parseInt(json::textOf(*delta)).value_or(0);
        }
        list.append(r);
    }
    return list;
}

} // namespace dashboard
