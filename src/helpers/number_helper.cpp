#include "helpers/number_helper.h"

#include <QRegularExpression>
#include <QtNumeric>

#include <cmath>
#include <limits>

namespace {

// Truncates toward zero, or gives none when the result has no qint64 value: -2^63 is accepted,
// 2^63 is not.
std::optional<qint64> truncated(double d)
{
    if (!std::isfinite(d))
        return std::nullopt;
    const double t = std::trunc(d);
    // 2^63 is exactly representable; everything below it fits.
    if (t >= 9223372036854775808.0 || t < -9223372036854775808.0)
        return std::nullopt;
    return static_cast<qint64>(t);
}

} // namespace

std::optional<qint64> NumberHelper::parseInt(const QString& text)
{
    // Only optional sign and ASCII digits pass, so "1,200", "12.0" and "0x10" are rejected before
    // conversion.
    static const QRegularExpression pattern(QStringLiteral("^[+-]?[0-9]+$"));
    const QString t = text.trimmed();
    if (!pattern.match(t).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 v = (t.startsWith(QLatin1Char('+')) ? t.mid(1) : t).toLongLong(&ok, 10);
    // The pattern does not bound the length, so "9223372036854775808" fails here and gives none.
    if (!ok)
        return std::nullopt;
    return v;
}

std::optional<double> NumberHelper::parseDouble(const QString& text)
{
    // Accepts "5.", ".5" and "-1e3"; rejects "inf", "nan", hexadecimal and grouped digits.
    static const QRegularExpression pattern(
        QStringLiteral("^[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    const QString t = text.trimmed();
    if (!pattern.match(t).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double v = (t.startsWith(QLatin1Char('+')) ? t.mid(1) : t).toDouble(&ok);
    // An exponent too large for a double, such as "1e400", is turned away here.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

qint64 NumberHelper::toInt(const Json& value, qint64 fallback)
{
    // An unsigned value is left to the next branch, where values above the qint64 maximum, such as
    // 2^63, give the fallback.
    if (value.is_number_integer() && !value.is_number_unsigned())
        return value.get<std::int64_t>();
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        if (u > std::uint64_t(std::numeric_limits<qint64>::max()))
            return fallback;
        return qint64(u);
    }
    if (value.is_number_float())
        return truncated(value.get<double>()).value_or(fallback);
    // Text takes the strict integer path, so " 42 " gives 42 but "12.5" gives the fallback.
    return parseInt(json::textOf(value)).value_or(fallback);
}

qint64 NumberHelper::toInt(const Json* value, qint64 fallback)
{
    return value ? toInt(*value, fallback) : fallback;
}

qint64 NumberHelper::toTruncatedInt(const Json& value, qint64 fallback)
{
    if (value.is_number())
        return toInt(value, fallback);
    const QString text = json::textOf(value);
    // Integer text is tried before the double path so large whole numbers stay exact;
    // "9007199254740993" would lose its last digit as a double.
    if (const auto whole = parseInt(text))
        return *whole;
    if (const auto d = parseDouble(text))
        return truncated(*d).value_or(fallback);
    return fallback;
}

qint64 NumberHelper::toTruncatedInt(const Json* value, qint64 fallback)
{
    return value ? toTruncatedInt(*value, fallback) : fallback;
}

double NumberHelper::toDouble(const Json& value, double fallback)
{
    if (value.is_number_float()) {
        const double d = value.get<double>();
        return std::isfinite(d) ? d : fallback;
    }
    // Unsigned is tested before signed integer; large integers may lose precision when converted
    // to double.
    if (value.is_number_unsigned())
        return double(value.get<std::uint64_t>());
    if (value.is_number_integer())
        return double(value.get<std::int64_t>());
    return parseDouble(json::textOf(value)).value_or(fallback);
}

double NumberHelper::toDouble(const Json* value, double fallback)
{
    return value ? toDouble(*value, fallback) : fallback;
}

qint64 NumberHelper::saturatingMul(qint64 a, qint64 b)
{
    qint64 out = 0;
    if (!qMulOverflow(a, b, &out))
        return out;
    // On overflow the true product is negative exactly when the signs differ: max * 2 gives max,
    // and -max * 2 gives min.
    return (a < 0) != (b < 0) ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
}

qint64 NumberHelper::saturatingAdd(qint64 a, qint64 b)
{
    qint64 out = 0;
    if (!qAddOverflow(a, b, &out))
        return out;
    // Addition overflows only when both terms share a sign, so b's sign tells which end was
    // passed.
    return b < 0 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
}
