/*
 * Builds the "PKR " money texts the header lists. The qint64 overloads do the work; the double
 * overloads either round into them (format) or go through number's decimal text (plain). Sign and
 * magnitude are handled apart, so the minus comes after the currency, and even the smallest qint64
 * prints its digits.
 */
#include "helpers/money_format.h"

#include <cmath>

namespace money {

namespace {

const QString currency = QStringLiteral("PKR ");

// The magnitude as unsigned, so the smallest qint64 has one too.
quint64 magnitudeOf(qint64 amount) { return amount < 0 ? quint64(0) - quint64(amount) : quint64(amount); }

QString signOf(qint64 amount) { return amount < 0 ? QStringLiteral("-") : QString(); }

} // namespace

// The minus sign goes between the currency and the digits, so -1500 gives "PKR -1,500".
QString format(qint64 amount)
{
    // Grouped by hand: QLocale's grouping follows the machine's language.
    QString digits = QString::number(magnitudeOf(amount));
    // Commas go in from the right, and each insert leaves earlier positions unchanged: "1234567"
    // gets a comma at 4, then at 1, giving "1,234,567". Three digits or fewer get none.
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char(','));
    return currency + signOf(amount) + digits;
}

QString format(double amount)
{
    // The bound is 2^63, so any amount that passes fits a qint64 after rounding.
    if (!std::isfinite(amount) || amount >= 9223372036854775807.0 || amount <= -9223372036854775807.0)
        return format(qint64(0));
    return format(qint64(std::llround(amount)));
}

// No grouping here, and the sign comes straight from QString::number: -5 gives "PKR -5".
QString plain(qint64 amount) { return currency + QString::number(amount); }

QString plain(double amount)
{
    // The rules for negative, non-finite and fractional amounts all come from number; an empty
    // result is passed on as empty rather than a bare currency.
    const QString digits = number(amount);
    return digits.isEmpty() ? QString() : currency + digits;
}

QString minor(qint64 minorUnits)
{
    const quint64 magnitude = magnitudeOf(minorUnits);
    const quint64 whole = magnitude / 100;
    const quint64 cents = magnitude % 100;
    if (cents == 0)
        return currency + signOf(minorUnits) + QString::number(whole);
    // Cents are padded to two digits, so 1205 gives "12.05" and not "12.5".
    return currency + QStringLiteral("%1%2.%3").arg(signOf(minorUnits)).arg(whole).arg(cents, 2, 10, QLatin1Char('0'));
}

QString number(double amount)
{
    if (!std::isfinite(amount) || amount < 0)
        return QString();
    const double remainder = std::fmod(amount, 1.0);
    // A fraction under 0.0001 counts as whole: 12.00005 gives "12". A value just below a whole,
    // such as 12.99999, falls through; 'f' with two decimals gives "13.00", which is cut to "13."
    // and then "13".
    if (remainder == 0 || remainder < 0.0001)
        return QString::number(std::llround(amount));
    QString text = QString::number(amount, 'f', 2);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

} // namespace money
