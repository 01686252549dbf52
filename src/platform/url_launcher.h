#pragma once

#include <QUrl>

// Opens an address with the system's link handler (the default browser).
class UrlLauncher {
public:
    virtual ~UrlLauncher() = default;
    virtual bool openUrl(const QUrl& url);

    static UrlLauncher& current();
    static void install(UrlLauncher* launcher); // not owned; nullptr restores the real one
};
