/*
 * Checks the dashboard's pure conversions and width-based layout rules through table-driven Qt
 * Test cases: tile text and colours, revenue series by hour and day, chart geometry, category
 * shares and top sellers. Each _data slot adds columns and rows that the matching slot reads back
 * with QFETCH by name, so a column's name and type must match its QFETCH line exactly. One case
 * runs a DashboardState against the fake backend of DashWorld to see the same lenient reading on
 * real tiles. The helpers in the anonymous namespace build JSON rows and pull labels and y values
 * out of a RevenueResult, so a whole series compares in one QCOMPARE.
 */
#include "dashboard/dashboard_fixture.h"
#include "support/test_registry.h"

#include "screens/dashboard/dashboard_records.h"
#include "screens/dashboard/dashboard_values.h"

#include <QTest>

using namespace dashboard;

namespace {

// Parses literal JSON text so that rows can carry exact wire types, such as numbers sent as
// strings or a nested object; it relies on the text parsing.
Json parsedJson(const char* text) { return json::parse(QByteArray(text)).value(); }

QList<Json> heatRows(std::initializer_list<Json> rows) { return QList<Json>(rows); }

// Collects point labels in series order, so a whole axis compares against one QStringList.
QStringList labelsOf(const RevenueResult& r)
{
    QStringList labels;
    for (const RevenuePoint& p : r.points)
        labels << p.label;
    return labels;
}

// Same walk as labelsOf, but for y values.
QList<double> ysOf(const RevenueResult& r)
{
    QList<double> ys;
    for (const RevenuePoint& p : r.points)
        ys << p.y;
    return ys;
}

// A UTC moment on the given day of one fixed month. The default minute of 30 keeps "now" in the
// middle of its hour. The rows below use day 12 as a Monday and day 18 as a Sunday.
QDateTime at(int day, int hour, int minute = 30) { return QDateTime(QDate(2026, 1, day), QTime(hour, minute), Qt::UTC); }

// An order row with createdAt and total; total stays a Json so cases can send a number or text.
Json deliveredAt(const QString& iso, Json total) { return Json{{"createdAt", iso.toStdString()}, {"total", total}}; }

} // namespace

class TestDashboardValues : public QObject {
    Q_OBJECT

private slots:
    // ---- the tiles' conversions ---------------------------------------------------------

    void money_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("text");
        // 12345.67 rounds to 12346, is grouped with a comma and is prefixed with the currency
        // code.
        QTest::newRow("rounded and grouped") << 12345.67 << "PKR 12,346";
        QTest::newRow("zero") << 0.0 << "PKR 0";
        // 0.5 gives 1, so halves round away from zero rather than to even.
        QTest::newRow("half away from zero") << 0.5 << "PKR 1";
    }
    void money()
    {
        QFETCH(double, amount);
        QFETCH(QString, text);
        // Qualified because, inside this class, a bare money would name the test slot.
        QCOMPARE(dashboard::money(amount), text);
    }

    void compactNumbers_data()
    {
        QTest::addColumn<qint64>("n");
        QTest::addColumn<QString>("text");
        QTest::newRow("small") << qint64(999) << "999";
        QTest::newRow("zero") << qint64(0) << "0";
        QTest::newRow("1000") << qint64(1000) << "1K";
        // About three significant digits with trailing zeros dropped: 1000 gives "1K", 1500000
        // gives "1.5M", 12345 gives "12.3K".
        QTest::newRow("1234") << qint64(1234) << "1.23K";
        QTest::newRow("12345") << qint64(12345) << "12.3K";
        QTest::newRow("123456") << qint64(123456) << "123K";
        QTest::newRow("1500000") << qint64(1500000) << "1.5M";
        // 999999 would round to "1000K", so it moves up a unit to "1M".
        QTest::newRow("999999 rounds up a unit") << qint64(999999) << "1M";
        QTest::newRow("billions") << qint64(2340000000) << "2.34B";
        QTest::newRow("trillions") << qint64(7000000000000) << "7T";
        // The sign stays in front and the magnitude is shortened the same way as a positive
        // number.
        QTest::newRow("negative") << qint64(-1234) << "-1.23K";
    }
    void compactNumbers()
    {
        QFETCH(qint64, n);
        QFETCH(QString, text);
        QCOMPARE(compactNum(n), text);
    }

    void deltas_data()
    {
        QTest::addColumn<Json>("value");
        QTest::addColumn<bool>("inverse");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("color");
        QTest::newRow("12.4") << Json(12.4) << false << "+12%" << green;
        // Halves round away from zero on both sides: 12.5 gives 13 and -2.5 gives -3.
        QTest::newRow("12.5 rounds away") << Json(12.5) << false << "+13%" << green;
        QTest::newRow("-2.5 rounds away") << Json(-2.5) << false << "-3%" << red;
        QTest::newRow("-3") << Json(-3) << false << "-3%" << red;
        // Zero reads "+0%" and grey, and so does any value that cannot be read as a number.
        QTest::newRow("0") << Json(0) << false << "+0%" << grey;
        // Numeric text is parsed: "7.6" rounds to 8.
        QTest::newRow("text 7.6") << Json("7.6") << false << "+8%" << green;
        QTest::newRow("missing") << Json() << false << "+0%" << grey;
        QTest::newRow("unreadable text") << Json("soon") << false << "+0%" << grey;
        // An object is no number and reads as 0.
        QTest::newRow("an object") << parsedJson(R"({"v":3})") << false << "+0%" << grey;
        // With inverse set, the colours swap: a rise is red and a fall is green, while flat stays
        // grey.
        QTest::newRow("cancelled up is red") << Json(12.4) << true << "+12%" << red;
        QTest::newRow("cancelled down is green") << Json(-3) << true << "-3%" << green;
        QTest::newRow("cancelled flat is grey") << Json(0) << true << "+0%" << grey;
    }
    void deltas()
    {
        QFETCH(Json, value);
        QFETCH(bool, inverse);
        QFETCH(QString, text);
        QFETCH(QColor, color);
        QCOMPARE(pctText(value), text);
        QCOMPARE(pctColor(value, inverse), color);
    }

    void satisfaction_data()
    {
        QTest::addColumn<Json>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("4.5") << Json(4.5) << "4.5";
        // One decimal is always shown, so 4 gives "4.0".
        QTest::newRow("whole") << Json(4) << "4.0";
        QTest::newRow("text") << Json("4.25") << "4.3";
        // Zero, negative, missing and unreadable ratings all show "--" instead of a number.
        QTest::newRow("zero") << Json(0) << "--";
        QTest::newRow("negative") << Json(-1.5) << "--";
        QTest::newRow("missing") << Json() << "--";
        QTest::newRow("unreadable") << Json("good") << "--";
    }
    void satisfaction()
    {
        QFETCH(Json, value);
        QFETCH(QString, text);
        QCOMPARE(satisfactionText(value), text);
    }

    // The summary tiles read every key leniently: orders sent as text "12"
    // count, "12.5" is no integer and counts as 0.
    void summaryTilesReadLeniently()
    {
        DashWorld w;
        DashboardState state;
        // Before any load, the tiles hold the unread placeholder.
        QCOMPARE(state.metrics().at(0).value, ScreenState::unreadFigure); // nothing read yet
        // Registered after the state is built but before start, so the first load gets this body.
        w.fx.backend.on("GET", "/api/v1/admin/dashboard/summary",
            FakeResponse::json(200, parsedJson(R"({"revenueTodayMinor":1234567,"ordersToday":"12",
                "cancelledToday":"12.5","satisfactionAvg":"x","revenueDeltaPct":"7.6"})")));
        QSignalSpy done(&state, &DashboardState::loadFinished);
        state.start();
        QVERIFY(waitCount(done, 1));
        const auto m = state.metrics();
        QCOMPARE(m.size(), 4);
        QCOMPARE((QStringList{m[0].title, m[1].title, m[2].title, m[3].title}),
            (QStringList{"Total Revenue", "Orders Today", "Satisfaction", "Cancelled"}));
        // "12" counts as 12 orders, the unreadable rating "x" gives "--", and "12.5" is no
        // integer, so the cancelled tile reads "0".
        QCOMPARE((QStringList{m[0].value, m[1].value, m[2].value, m[3].value}),
            (QStringList{"PKR 12,346", "12", "--", "0"}));
        // The revenue delta "7.6" gives "+8%", and the orders delta, which is absent from the
        // body, gives "+0%".
        QCOMPARE(m[0].badge, "+8%");
        QCOMPARE(m[1].badge, "+0%");
        QCOMPARE(m[2].badgeColor, grey);
    }

    void layoutByWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("rowHeight");
        QTest::addColumn<int>("gap");
        QTest::addColumn<bool>("sideBySide");
        QTest::addColumn<qreal>("padding"); // of a card asking for its own padding
        // Two columns below 1180 and four from 1180. Rows are 135 tall below 768 and 126 from 768,
        // and side-by-side insights start at 768.
        QTest::newRow("700") << 700 << 2 << 135 << 12 << false << 16.0;
        QTest::newRow("767") << 767 << 2 << 135 << 12 << false << 16.0;
        QTest::newRow("768") << 768 << 2 << 126 << 12 << true << 16.0;
        QTest::newRow("1179") << 1179 << 2 << 126 << 12 << true << 16.0;
        // From 1180 the card padding is 12 scaled down as the window widens: 0.95 at 1180, 0.93 at
        // 1450 and 0.90 at 1700. Below 1180 it stays 16.
        QTest::newRow("1180") << 1180 << 4 << 112 << 9 << true << 12 * 0.95;
        QTest::newRow("1450") << 1450 << 4 << 112 << 9 << true << 12 * 0.93;
        QTest::newRow("1700") << 1700 << 4 << 112 << 9 << true << 12 * 0.90;
    }
    void layoutByWidth()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        QFETCH(int, rowHeight);
        QFETCH(int, gap);
        QFETCH(bool, sideBySide);
        QFETCH(qreal, padding);
        const MetricGridLayout grid = metricGridLayout(width);
        QCOMPARE(grid.columns, columns);
        QCOMPARE(grid.rowHeight, rowHeight);
        QCOMPARE(grid.gap, gap);
        QCOMPARE(insightsSideBySide(width), sideBySide);
        // QCOMPARE compares qreal values fuzzily, so 12 * 0.95 need not match bit for bit.
        QCOMPARE(cardShellPadding(cardPadding(width), width), padding);
    }

    // A small padding on a wide window is kept at 8 at least.
    void shellPaddingFloor()
    {
        // On a 1700 window, 8 scaled by 0.90 would be 7.2; the result is held at 8.
        QCOMPARE(cardShellPadding(8, 1700), 8.0);
        // Below 1180 no scaling applies, so even a padding under 8 passes through unchanged.
        QCOMPARE(cardShellPadding(6, 1000), 6.0);
    }

    // ---- revenue: today by the hour ---------------------------------------------------------

    void hourlySeries()
    {
        // 14:xx with sales at 9 and 11 only: 9AM to 2PM, the gaps at 0.
        const RevenueResult r = hourlyResult(heatRows({Json{{"hour", 9}, {"revenueMinor", 50000}},
                                                 Json{{"hour", 11}, {"revenueMinor", 25050}}}),
            at(15, 14));
        // The series starts at the first hour with sales (9) and ends at the hour of now (14): six
        // points with x from 0 to 5.
        QCOMPARE(labelsOf(r), (QStringList{"9AM", "10AM", "11AM", "12PM", "1PM", "2PM"}));
        // Minor units become whole units: 50000 gives 500 and 25050 (250.5) gives 251. Hours
        // without a row read 0.
        QCOMPARE(ysOf(r), (QList<double>{500, 0, 251, 0, 0, 0}));
        QCOMPARE(r.points.first().x, 0.0);
        QCOMPARE(r.points.last().x, 5.0);
        QCOMPARE(r.total, 751);
        QCOMPARE(r.label, "Today's total");
    }

    void hourlyRows_data()
    {
        QTest::addColumn<Json>("rows");
        QTest::addColumn<int>("hour");    // of now
        QTest::addColumn<QString>("firstLabel");
        QTest::addColumn<qint64>("total");
        // With no rows, the series is a single point at the current hour, with a total of 0.
        QTest::newRow("before any sale: one point at now") << parsedJson("[]") << 14 << "2PM" << qint64(0);
        // Rows after the current hour are ignored, so the series still starts at now.
        QTest::newRow("a later hour is ignored") << parsedJson(R"([{"hour":15,"revenueMinor":9900}])") << 14 << "2PM"
                                                  << qint64(0);
        // Hour 30 is counted as 11PM, so it adds nothing while now is 10PM and adds 10 once now is
        // 11PM.
        QTest::newRow("hour 30 counts at 11PM only") << parsedJson(R"([{"hour":30,"revenueMinor":1000}])") << 22
                                                     << "10PM" << qint64(0);
        QTest::newRow("hour 30 at 11PM") << parsedJson(R"([{"hour":30,"revenueMinor":1000}])") << 23 << "11PM"
                                         << qint64(10);
        // Rows without an hour take their position, 0 and 1, so the series starts at 12AM; (100 +
        // 200) / 100 gives 3.
        QTest::newRow("no hour: its position") << parsedJson(R"([{"revenueMinor":100},{"revenueMinor":200}])") << 14
                                               << "12AM" << qint64(3);
        // Text hour "3" and amount "400" are parsed: the series starts at 3AM and the total is 4.
        QTest::newRow("hour as text") << parsedJson(R"([{"hour":"3","revenueMinor":"400"}])") << 14 << "3AM"
                                      << qint64(4);
        // 150 minor is 1.5 and rounds to 2.
        QTest::newRow("150 adds 2") << parsedJson(R"([{"hour":1,"revenueMinor":150}])") << 14 << "1AM" << qint64(2);
        // Each row is rounded before adding: 1 + 1 = 2, not 298 / 100 rounded to 3.
        QTest::newRow("two of 149 add 1 each")
            << parsedJson(R"([{"hour":12,"revenueMinor":149},{"hour":12,"revenueMinor":149}])") << 14 << "12PM"
            << qint64(2);
        // An unreadable amount counts as 0, and a zero-revenue row does not start the series
        // early, so the first label is the current hour.
        QTest::newRow("unreadable amount counts 0") << parsedJson(R"([{"hour":2,"revenueMinor":"lots"}])") << 14
                                                    << "2PM" << qint64(0);
    }
    void hourlyRows()
    {
        QFETCH(Json, rows);
        QFETCH(int, hour);
        QFETCH(QString, firstLabel);
        QFETCH(qint64, total);
        QList<Json> list;
        for (const Json& row : rows)
            list << row;
        const RevenueResult r = hourlyResult(list, at(15, hour));
        QCOMPARE(r.points.first().label, firstLabel);
        // The last point is always the hour of now.
        QCOMPARE(r.points.last().label, hourLabel(hour));
        QCOMPARE(r.total, total);
    }

    void hourLabels()
    {
        // Hours use a 12-hour clock, so 0 is 12AM and 12 is 12PM.
        QCOMPARE(hourLabel(0), "12AM");
        QCOMPARE(hourLabel(1), "1AM");
        QCOMPARE(hourLabel(11), "11AM");
        QCOMPARE(hourLabel(12), "12PM");
        QCOMPARE(hourLabel(23), "11PM");
    }

    // ---- revenue: the week and the month by the day ------------------------------------------------

    void dailySeries_data()
    {
        QTest::addColumn<int>("range");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QStringList>("labels");
        // A week runs from Monday through today, so on a Monday it has a single point.
        QTest::newRow("week on a Monday") << int(RevenueRange::week) << at(12, 9) << QStringList{"Mon"};
        QTest::newRow("week on a Sunday") << int(RevenueRange::week) << at(18, 9)
                                          << QStringList{"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
        // A month runs from the 1st through today, with day numbers as labels.
        QTest::newRow("month on the 10th") << int(RevenueRange::month) << at(10, 9)
                                           << QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
    }
    void dailySeries()
    {
        QFETCH(int, range);
        QFETCH(QDateTime, now);
        QFETCH(QStringList, labels);
        const RevenueResult r = buildDailyResultFromOrders(RevenueRange(range), {}, now);
        QCOMPARE(labelsOf(r), labels);
        // For these ranges every point keeps its bottom label.
        for (qsizetype i = 0; i < r.points.size(); ++i)
            QVERIFY(showsBottomLabel(RevenueRange(range), int(r.points.size()), int(i)));
    }

    // Month on the 20th: 20 points, odd positions unlabelled; orders of the
    // range add up per day, those of tomorrow or before the 1st do not.
    void monthBinsOrders()
    {
        // Day 1 adds 100 and "50" to give 150. Day 20 adds 12.9. The 21st is after now, and the
        // previous month's 31st is before the 1st, so both are left out, as are the unreadable
        // time and the row without createdAt. The "lots" total counts as 0.
        const QList<Json> orders = {deliveredAt("2026-01-01T00:00:00Z", 100), deliveredAt("2026-01-01T23:59:00Z", "50"),
            deliveredAt("2026-01-20T10:00:00Z", 12.9), deliveredAt("2026-01-21T00:00:00Z", 999),
            deliveredAt("2025-12-31T23:59:00Z", 999), deliveredAt("not a time", 999),
            Json{{"total", 999}}, deliveredAt("2026-01-05T10:00:00Z", "lots")};
        const RevenueResult r = buildDailyResultFromOrders(RevenueRange::month, orders, at(20, 18));
        QCOMPARE(r.points.size(), 20);
        QCOMPARE(r.points.at(0).y, 150.0);
        // 12.9 lands as 12: its fraction is dropped, not rounded.
        QCOMPARE(r.points.at(19).y, 12.0);
        // 150 + 12 = 162; the excluded rows add nothing.
        QCOMPARE(r.total, 162);
        QCOMPARE(r.label, "This month");
        // With 20 month points only even positions are labelled, so the last day, at position 19,
        // shows no label.
        QVERIFY(showsBottomLabel(RevenueRange::month, 20, 0));
        QVERIFY(!showsBottomLabel(RevenueRange::month, 20, 1));
        QVERIFY(showsBottomLabel(RevenueRange::month, 20, 18));
        QVERIFY(!showsBottomLabel(RevenueRange::month, 20, 19));
    }

    // ---- revenue: the chart's geometry ---------------------------------------------------------

    void axes_data()
    {
        QTest::addColumn<double>("maximum");
        QTest::addColumn<double>("axisMax");
        QTest::addColumn<double>("step");
        // The y axis reaches 1.55 times the largest y: 2000 gives 3100 and 100 gives 155. The -50
        // point does not lower the maximum.
        QTest::newRow("2000") << 2000.0 << 3100.0 << 620.0;
        QTest::newRow("100") << 100.0 << 155.0 << 39.0;
        // With nothing sold, the axis and grid step fall back to 1, so the chart still has a
        // non-zero span.
        QTest::newRow("nothing sold") << 0.0 << 1.0 << 1.0;
    }
    void axes()
    {
        QFETCH(double, maximum);
        QFETCH(double, axisMax);
        QFETCH(double, step);
        const QList<RevenuePoint> points = {{0, -50, "a"}, {1, maximum, "b"}, {2, maximum / 2, "c"}};
        QCOMPARE(axisMaxY(points), axisMax);
        QCOMPARE(gridStepY(points), step);
        // The x axis runs 0.7 past the last x of 2.
        QCOMPARE(axisMaxX(points), 2.7);
    }

    void chartWidths_data()
    {
        QTest::addColumn<int>("range");
        QTest::addColumn<int>("points");
        QTest::addColumn<double>("available");
        QTest::addColumn<double>("width");
        // Each point takes a fixed width by range: 44 for today, 78 for a week, 34 for a month.
        // The chart fills the card when that sum is smaller: 3 × 44 = 132 < 700.
        QTest::newRow("few points fill the card") << int(RevenueRange::today) << 3 << 700.0 << 700.0;
        // 24 × 44 = 1056, which is wider than the card, so the chart scrolls.
        QTest::newRow("24 hours scroll") << int(RevenueRange::today) << 24 << 700.0 << 1056.0;
        // 7 × 78 = 546; 611: 31 × 34 = 1054.
        QTest::newRow("a week") << int(RevenueRange::week) << 7 << 500.0 << 546.0;
        QTest::newRow("a month") << int(RevenueRange::month) << 31 << 900.0 << 1054.0;
        // The width is clamped between 320 and 1200 whatever the points or the card allow.
        QTest::newRow("narrow card: 320 at least") << int(RevenueRange::today) << 1 << 200.0 << 320.0;
        QTest::newRow("wide card: 1200 at most") << int(RevenueRange::week) << 2 << 1500.0 << 1200.0;
    }
    void chartWidths()
    {
        QFETCH(int, range);
        QFETCH(int, points);
        QFETCH(double, available);
        QFETCH(double, width);
        QCOMPARE(chartWidthFor(RevenueRange(range), points, available), width);
    }

    void nearestPointWithinTenPixels()
    {
        const QList<RevenuePoint> points = {{0, 1, "a"}, {1, 2, "b"}, {2, 3, "c"}};
        // The third argument is pixels per x unit: 0.2 × 44 = 8.8 px is within 10, so point 1 is
        // hit.
        QCOMPARE(nearestPoint(points, 1.2, 44), std::optional<int>(1));  // 8.8 px
        // 0.3 × 44 = 13.2 px is over 10, so no point is hit.
        QCOMPARE(nearestPoint(points, 1.3, 44), std::nullopt);           // 13.2 px
        // Past the last point by 0.6 × 44 = 26.4 px, so no point is hit.
        QCOMPARE(nearestPoint(points, 2.6, 44), std::nullopt);
    }

    // ---- sales by category ---------------------------------------------------------------------

    void categoryRows()
    {
        // Amounts are divided by 100 and rounded half up: 149 gives 1 and 150 gives 2. Rows that
        // are zero, negative, unreadable or under one unit after rounding (49) do not appear.
        const SalesByCategoryResult r = salesResultFromRows(QList<Json>{
            Json{{"categoryName", "Drinks"}, {"revenueMinor", 3000}, {"units", "7"}},
            Json{{"categoryName", "Pizzas"}, {"revenueMinor", 5000}, {"units", 12}},
            Json{{"categoryName", "Zero"}, {"revenueMinor", 0}},
            Json{{"categoryName", "Refunds"}, {"revenueMinor", -900}},
            Json{{"categoryName", "Text"}, {"revenueMinor", "n/a"}},
            Json{{"categoryName", "Tiny"}, {"revenueMinor", 49}},
            Json{{"categoryName", "   "}, {"revenueMinor", 2000}, {"units", 1.9}},
            Json{{"categoryName", 42}, {"revenueMinor", 149}},
            Json{{"revenueMinor", 150}},
        });
        QStringList names;
        QList<qint64> revenue;
        for (const CategoryRow& c : r.rows) {
            names << c.name;
            revenue << c.revenue;
        }
        // Rows are sorted by revenue, largest first. A blank or missing name reads "Unknown", and
        // a numeric name becomes its text.
        QCOMPARE(names, (QStringList{"Pizzas", "Drinks", "Unknown", "Unknown", "42"}));
        QCOMPARE(revenue, (QList<qint64>{50, 30, 20, 2, 1}));
        // Units "7" parse to 7, and 1.9 becomes 1, with the fraction dropped.
        QCOMPARE(r.rows.at(1).units, 7);
        QCOMPARE(r.rows.at(2).units, 1);
        // 50 + 30 + 20 + 2 + 1 = 103.
        QCOMPARE(r.total, 103);
    }

    void sharesAndColours()
    {
        const SalesByCategoryResult r = salesResultFromRows(QList<Json>{
            Json{{"categoryName", "A"}, {"revenueMinor", 5000}}, Json{{"categoryName", "B"}, {"revenueMinor", 3000}},
            Json{{"categoryName", "C"}, {"revenueMinor", 2000}}});
        // Each share is the row's revenue over the total as a whole percent: 50 / 100 gives "50%".
        QCOMPARE(shareText(r.rows[0].revenue, r.total), "50%");
        QCOMPARE(shareText(r.rows[1].revenue, r.total), "30%");
        QCOMPARE(shareText(r.rows[2].revenue, r.total), "20%");
        QCOMPARE(paletteColor(0), QColor(0xF6, 0xD6, 0x4A));
        QCOMPARE(paletteColor(1), QColor(0xFF, 0x57, 0x22));
        QCOMPARE(paletteColor(2), QColor(0x4C, 0xAF, 0x50));
        // The palette has eight colours and wraps, so index 8 repeats index 0.
        QCOMPARE(paletteColor(8), paletteColor(0)); // the ninth takes the first colour again
    }

    // ---- top sellers --------------------------------------------------------------------------------

    void topSellersKeepTheFirstTen()
    {
        QList<Json> rows;
        for (int i = 0; i < 25; ++i)
            rows << Json{{"itemName", QStringLiteral("Item %1").arg(i).toStdString()}, {"units", 100 - i}};
        const TopSellerList list = topSellersFromRows(rows);
        QCOMPARE(list.size(), 10);
        QCOMPARE(list.first().itemName, "Item 0");
        QCOMPARE(list.last().itemName, "Item 9");
    }

    void sellerFields_data()
    {
        QTest::addColumn<Json>("row");
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("units");
        QTest::addColumn<qint64>("revenue");
        QTest::addColumn<qint64>("delta");
        // Revenue in minor units is rounded half up: 12345 gives 123 and 12350 gives 124. A
        // numeric delta rounds away from zero: 12.5 gives 13 and -2.5 gives -3.
        QTest::newRow("12.5 up") << parsedJson(R"({"itemName":"Tea","units":3,"revenueMinor":12345,"unitsDeltaPct":12.5})")
                                 << "Tea" << qint64(3) << qint64(123) << qint64(13);
        QTest::newRow("-2.5 down") << parsedJson(R"({"itemName":"Tea","revenueMinor":12350,"unitsDeltaPct":-2.5})")
                                   << "Tea" << qint64(0) << qint64(124) << qint64(-3);
        QTest::newRow("delta as text") << parsedJson(R"({"itemName":"Tea","unitsDeltaPct":"7"})") << "Tea" << qint64(0)
                                       << qint64(0) << qint64(7);
        // A delta as text must be an integer; "7.5" reads 0, unlike the number 12.5.
        QTest::newRow("delta as decimal text") << parsedJson(R"({"itemName":"Tea","unitsDeltaPct":"7.5"})") << "Tea"
                                               << qint64(0) << qint64(0) << qint64(0);
        QTest::newRow("missing delta") << parsedJson(R"({"itemName":"Tea"})") << "Tea" << qint64(0) << qint64(0)
                                       << qint64(0);
        // A blank name reads "Unknown", and units "4" parse to 4.
        QTest::newRow("blank name") << parsedJson(R"({"itemName":"  ","units":"4"})") << "Unknown" << qint64(4)
                                    << qint64(0) << qint64(0);
        // 2.9 units become 2: the fraction is dropped, not rounded.
        QTest::newRow("no name") << parsedJson(R"({"units":2.9})") << "Unknown" << qint64(2) << qint64(0) << qint64(0);
        QTest::newRow("line break kept for the view") << parsedJson(R"({"itemName":"Chicken\nKarahi"})")
                                                      << "Chicken\nKarahi" << qint64(0) << qint64(0) << qint64(0);
    }
    void sellerFields()
    {
        QFETCH(Json, row);
        QFETCH(QString, name);
        QFETCH(qint64, units);
        QFETCH(qint64, revenue);
        QFETCH(qint64, delta);
        // QList::value gives a default row when the list is empty, so a dropped row fails the
        // comparisons instead of crashing.
        const TopSellerRow r = topSellersFromRows({row}).value(0);
        QCOMPARE(r.itemName, name);
        QCOMPARE(r.units, units);
        QCOMPARE(r.revenue, revenue);
        QCOMPARE(r.unitsDeltaPct, delta);
    }

    void sellerColumns_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("rank");
        QTest::addColumn<int>("amount");
        // Below 420 the rank and amount columns are 34 and 90; from 420 to 1179 they are 42 and
        // 120; from 1180 they are 38 and 108.
        QTest::newRow("419") << 419 << 34 << 90;
        QTest::newRow("420") << 420 << 42 << 120;
        QTest::newRow("1179") << 1179 << 42 << 120;
        QTest::newRow("1180") << 1180 << 38 << 108;
    }
    void sellerColumns()
    {
        QFETCH(int, width);
        QFETCH(int, rank);
        QFETCH(int, amount);
        QCOMPARE(dashboard::sellerColumns(width).rank, rank);
        QCOMPARE(dashboard::sellerColumns(width).amount, amount);
    }
};

OVENLARK_TEST(TestDashboardValues)
#include "tst_dashboard_values.moc"
