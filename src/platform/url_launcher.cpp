#include "platform/url_launcher.h"

#include <QDesktopServices>

namespace {
UrlLauncher* g_installed = nullptr;
}

bool UrlLauncher::openUrl(const QUrl& url) { return QDesktopServices::openUrl(url); }

UrlLauncher& UrlLauncher::current()
{
    static UrlLauncher real;
    return g_installed ? *g_installed : real;
}

void UrlLauncher::install(UrlLauncher* launcher) { g_installed = launcher; }
