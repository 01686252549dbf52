#pragma once

#include <QString>

// The one way the console writes an amount of money: "PKR 1,234,567" (the
// currency, thousands separated by commas, no decimals).
namespace money {

QString format(qint64 amount);
// Rounded to a whole amount, halves away from zero; a NaN, infinite or
// out-of-range amount is written as 0.
QString format(double amount);

} // namespace money
