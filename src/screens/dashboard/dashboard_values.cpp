/*
 * Turns summary figures into tile text and colours, and maps the window's width to the dashboard's
 * paddings, grid and column sizes. Percent changes go through one parser, so a change's text and
 * its colour read the same number. Every function depends only on its arguments.
 */
#include "screens/dashboard/dashboard_values.h"

#include "helpers/money_format.h"
#include "helpers/number_helper.h"
#include "widgets/adaptive_admin_scaffold.h"

#include <cmath>

namespace dashboard {

namespace {

// The number a change is read as: a number, or text parsed as a decimal.
std::optional<double> pctNumber(const Json& value)
{
    // Numbers are taken as they are. Null gives no number, so pctText shows "+0%" and pctColor
    // grey. Any other value is read as trimmed text.
    if (value.is_number())
        return value.get<double>();
    if (value.is_null())
        return std::nullopt;
    return NumberHelper::parseDouble(json::textOf(value).trimmed());
}

} // namespace

QString money(double amount) { return money::format(amount); }

QString compactNum(qint64 n)
{
    const bool negative = n < 0;
    // Works on the magnitude and adds the sign back once at the end. Below 1000 the integer is
    // printed as it is, sign included.
    const double magnitude = std::fabs(double(n));
    if (magnitude < 1000)
        return QString::number(n);
    static const char* const suffixes[] = {"", "K", "M", "B", "T"};
    int unit = 0;
    double v = magnitude;
    // Divides by 1000 until the value is below 1000, stopping at T. For example, 1234567 leaves v
    // = 1.234567 and unit 2 (M).
    while (v >= 1000 && unit < 4) {
        v /= 1000;
        ++unit;
    }
    auto roundTo = [](double x, int decimals) {
        const double f = std::pow(10.0, decimals);
        return std::round(x * f) / f; // std::round: halves away from zero
    };
    // Three significant digits: two decimals below 10, one below 100, none above. For example,
    // 1.234567 rounds to 1.23.
    int decimals = v < 10 ? 2 : (v < 100 ? 1 : 0);
    double r = roundTo(v, decimals);
    if (r >= 1000 && unit < 4) { // 999.5K is 1M
        r /= 1000;
        ++unit;
        // The carried value is about 1, so it gets two decimals like any value below 10.
        decimals = 2;
    }
    QString text = QString::number(r, 'f', decimals);
    // Zeros are dropped only after a decimal point, so "100" keeps its zeros. "1.50" becomes "1.5"
    // and "1.00" becomes "1".
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return (negative ? QStringLiteral("-") : QString()) + text + QLatin1String(suffixes[unit]);
}

QString pctText(const Json& value)
{
    const auto n = pctNumber(value);
    // std::llround rounds halves away from zero, so 2.5 gives "+3%". A negative number brings its
    // own minus sign.
    if (!n || !std::isfinite(*n))
        return QStringLiteral("+0%");
    const QString sign = *n >= 0 ? QStringLiteral("+") : QString();
    return sign + QString::number(std::llround(*n)) + QLatin1Char('%');
}

QColor pctColor(const Json& value, bool inverse)
{
    const double v = pctNumber(value).value_or(0.0);
    // Unreadable values count as 0 and give grey.
    if (v == 0 || !std::isfinite(v))
        return grey;
    if (v > 0)
        return inverse ? red : green;
    return inverse ? green : red;
}

QString satisfactionText(const Json& value)
{
    const double v = NumberHelper::toDouble(value);
    // The negated test also turns NaN into "--".
    if (!(v > 0))
        return QStringLiteral("--");
    return QString::number(v, 'f', 1);
}

qint64 minorToWhole(qint64 minor)
{
    // Integer arithmetic: exact for every amount (division truncates toward zero).
    if (minor >= 0)
        return minor / 100 + (minor % 100 >= 50 ? 1 : 0);
    return minor / 100 - (-(minor % 100) >= 50 ? 1 : 0);
}

qreal cardShellPadding(qreal side, double windowWidth)
{
    if (!AdaptiveAdminScaffold::isDesktop(windowWidth))
        return side;
    return qMax<qreal>(8, side * AdaptiveAdminScaffold::compactScale(windowWidth));
}

MetricGridLayout metricGridLayout(double windowWidth)
{
    // Columns, row height and gap: four narrow rows on desktop, two columns below it.
    if (AdaptiveAdminScaffold::isDesktop(windowWidth))
        return {4, 112, 9};
    if (AdaptiveAdminScaffold::isTablet(windowWidth))
        return {2, 126, 12};
    return {2, 135, 12};
}

SellerColumns sellerColumns(double windowWidth)
{
    if (windowWidth < 420)
        return {34, 90};
    if (AdaptiveAdminScaffold::isDesktop(windowWidth))
        return {38, 108};
    return {42, 120};
}

} // namespace dashboard
