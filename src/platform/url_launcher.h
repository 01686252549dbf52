#pragma once

#include "helpers/installable.h"

#include <QString>
#include <QUrl>

// Opens an address with the system's link handler (the default browser, or
// the application registered for the link's scheme).
class UrlLauncher : public Installable<UrlLauncher> {
public:
    virtual ~UrlLauncher() = default;

    // True when the link was handed to its handler. A link whose scheme is not
    // http(s) and has no handler on this system answers false and starts
    // nothing: the system opener would start (and so answer true) even though
    // nothing can show the link.
    virtual bool openUrl(const QUrl& url);

    // Whether the system has an application for links of `scheme`. On Linux:
    // a default or an association for "x-scheme-handler/<scheme>" in the XDG
    // "mimeapps.list" files or in the desktop database's "mimeinfo.cache".
    static bool hasSchemeHandler(const QString& scheme);

protected:
    // Hands the link to the system's opener.
    virtual bool launch(const QUrl& url);
};
