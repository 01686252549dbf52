/*
 * Tests whether a text is a valid address using the http or https scheme.
 */
#include "helpers/url_helper.h"

#include <QUrl>

bool UrlHelper::isHttpUrl(const QString& text)
{
    // Strict mode turns away text that loose parsing would repair.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}
