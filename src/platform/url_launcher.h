#pragma once

#include "utils/helper/installable.h"

#include <QUrl>

// Opens an address with the system's link handler (the default browser).
class UrlLauncher : public Installable<UrlLauncher> {
public:
    virtual ~UrlLauncher() = default;
    virtual bool openUrl(const QUrl& url);
};
