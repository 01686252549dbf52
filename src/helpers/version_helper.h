#pragma once

#include <QList>
#include <QString>

// Dotted version texts ("1.2.3", "2.0.0+17") compared part by part as numbers.
class VersionHelper {
public:
    // True when `current` is lower than `minimum`; build suffixes ("+17") are ignored.
    static bool isBelowMinimum(const QString& current, const QString& minimum);
    // The numeric parts: "1.2.3-beta" gives [1, 2, 3], "v2.0" [0, 0], "" [0].
    static QList<qint64> parse(const QString& version);
};
