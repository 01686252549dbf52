/*
 * Splits a version text into numeric parts and compares two versions part by part, with missing
 * parts counted as zero.
 */
#include "helpers/version_helper.h"

#include <QStringList>

QList<qint64> VersionHelper::parse(const QString& version)
{
    // Everything from the first "+" on is dropped: "2.0.0+17" gives "2.0.0".
    const QString core = version.section(QLatin1Char('+'), 0, 0);
    QList<qint64> out;
    for (const QString& raw : core.split(QLatin1Char('.'))) {
        const QString piece = raw.trimmed();
        qsizetype digits = 0;
        while (digits < piece.size() && piece[digits] >= QLatin1Char('0') && piece[digits] <= QLatin1Char('9'))
            ++digits;
        bool ok = false;
        const qint64 v = digits > 0 ? piece.left(digits).toLongLong(&ok, 10) : 0;
        // Only the leading digits of each piece count; a piece with none, or too long for qint64,
        // gives 0, so "3-beta" gives 3 and "v2" gives 0.
        out << (ok ? v : 0);
    }
    return out;
}

bool VersionHelper::isBelowMinimum(const QString& current, const QString& minimum)
{
    QList<qint64> a = parse(current);
    QList<qint64> b = parse(minimum);
    const qsizetype n = qMax(a.size(), b.size());
    // The shorter list is padded with zeros, so "1.2" equals "1.2.0" and is not below it.
    a.resize(n, 0);
    b.resize(n, 0);
    for (qsizetype i = 0; i < n; ++i) {
        if (a[i] < b[i])
            return true;
        if (a[i] > b[i])
            return false;
    }
    return false;
}
