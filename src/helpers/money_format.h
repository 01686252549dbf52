#pragma once

#include <QString>

// The one family of money texts. Every amount staff read goes through one of
// these; the variants differ only in the style a place asks for:
//  - format:  "PKR 1,234,567" (thousands separated by commas, no decimals)
//  - plain:   "PKR 1234567" (no separators), or "PKR 12.5" for a fraction
//  - minor:   an amount in minor units (paisa) written in rupees, "PKR 12.05"
//  - number:  the amount alone, "12.5" (up to two decimals, trailing zeros
//             dropped), for fields and for percentages
namespace money {

QString format(qint64 amount);
// Rounded to a whole amount, halves away from zero; a NaN, infinite or
// out-of-range amount is written as 0.
QString format(double amount);

QString plain(qint64 amount);
// Up to two decimals; a NaN, infinite or negative amount gives an empty text.
QString plain(double amount);

// "PKR 150" for 15000, "PKR 12.05" for 1205, "PKR -0.50" for -50.
QString minor(qint64 minorUnits);

// Up to two decimals, trailing zeros dropped; a NaN, infinite or negative
// amount gives an empty text.
QString number(double amount);

} // namespace money
