#pragma once

#include <QString>

class UrlHelper {
public:
    // The text parses as an address whose scheme is "http" or "https" (any letter case).
    static bool isHttpUrl(const QString& text);
};
