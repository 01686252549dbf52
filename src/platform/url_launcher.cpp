#include "platform/url_launcher.h"

#include <QDesktopServices>

bool UrlLauncher::openUrl(const QUrl& url) { return QDesktopServices::openUrl(url); }
