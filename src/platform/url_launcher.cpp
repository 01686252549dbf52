/*
 * Opens links through QDesktopServices only once the scheme is known to have a handler: http,
 * https and file always pass, Windows looks up the registry class, other non-macOS Unix systems
 * search the XDG mimeapps.list files and then mimeinfo.cache, and other platforms leave it to the
 * system opener. launch is the one step that hands the link on, and it is virtual.
 */
#include "platform/url_launcher.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStringList>

namespace {

#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)

// Splits a colon-separated directory list from the environment, using `fallback` when the variable
// is unset or blank; empty parts, as in "a::b", are dropped.
QStringList pathList(const char* variable, const QString& fallback)
{
    QString value = qEnvironmentVariable(variable).trimmed();
    if (value.isEmpty())
        value = fallback;
    QStringList out;
    for (const QString& part : value.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        out << part;
    return out;
}

// The variable's value, else `underHome` below the home folder, e.g. XDG_CONFIG_HOME unset gives
// <home>/.config.
QString homeRelative(const char* variable, const QString& underHome)
{
    const QString value = qEnvironmentVariable(variable).trimmed();
    if (!value.isEmpty())
        return value;
    return QDir(QDir::homePath()).filePath(underHome);
}

// True when one of `sections` of the desktop-entry style file at `path` gives
// `key` a non-empty list of applications. Read by hand: QSettings treats the
// "/" in MIME types as a group separator.
bool fileNamesHandler(const QString& path, const QStringList& sections, const QString& key)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    // Keys count only after a header naming one of `sections`; a later header of any other section
    // stops matching until a listed one appears again.
    bool inSection = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            inSection = sections.contains(line.mid(1, line.size() - 2).trimmed());
            continue;
        }
        if (!inSection)
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // eq <= 0 skips lines with no "=" and lines whose key is empty.
        if (eq <= 0 || line.left(eq).trimmed() != key)
            continue;
        // "a.desktop;" counts, since one non-blank entry is enough, while a value of only ";;" or
        // spaces does not.
        const QStringList apps = line.mid(eq + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (const QString& app : apps) {
            if (!app.trimmed().isEmpty())
                return true;
        }
    }
    return false;
}

bool xdgHasSchemeHandler(const QString& scheme)
{
    const QString key = QStringLiteral("x-scheme-handler/") + scheme;
    const QString configHome = homeRelative("XDG_CONFIG_HOME", QStringLiteral(".config"));
    const QString dataHome = homeRelative("XDG_DATA_HOME", QStringLiteral(".local/share"));
    const QStringList configDirs = pathList("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg"));
    const QStringList dataDirs = pathList("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share"));

    // mimeapps.list, desktop-specific names first, in the order of the XDG
    // "Association between MIME types and applications" lookup.
    QStringList desktops;
    // XDG_CURRENT_DESKTOP such as "GNOME:ubuntu" gives gnome-mimeapps.list and
    // ubuntu-mimeapps.list, tried before plain mimeapps.list.
    for (const QString& d : qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        desktops << d.toLower();
    QStringList listNames;
    for (const QString& d : desktops)
        listNames << d + QStringLiteral("-mimeapps.list");
    listNames << QStringLiteral("mimeapps.list");

    QStringList listFiles;
    // Config directories come first, user before system, then the applications folders of the data
    // directories in the same order.
    QStringList listDirs = QStringList{configHome} + configDirs;
    listDirs << QDir(dataHome).filePath(QStringLiteral("applications"));
    for (const QString& dir : dataDirs)
        listDirs << QDir(dir).filePath(QStringLiteral("applications"));
    // Every name is tried in each directory, so a directory's desktop-specific files are read
    // before its plain mimeapps.list.
    for (const QString& dir : listDirs) {
        for (const QString& name : listNames)
            listFiles << QDir(dir).filePath(name);
    }
    const QStringList listSections{QStringLiteral("Default Applications"), QStringLiteral("Added Associations")};
    for (const QString& file : listFiles) {
        if (fileNamesHandler(file, listSections, key))
            return true;
    }

    // The desktop database caches are read only when no list file names a handler.
    QStringList cacheDirs{dataHome};
    cacheDirs << dataDirs;
    const QStringList cacheSections{QStringLiteral("MIME Cache")};
    for (const QString& dir : cacheDirs) {
        const QString cache = QDir(QDir(dir).filePath(QStringLiteral("applications"))).filePath(QStringLiteral("mimeinfo.cache"));
        if (fileNamesHandler(cache, cacheSections, key))
            return true;
    }
    return false;
}

#endif

} // namespace

bool UrlLauncher::hasSchemeHandler(const QString& rawScheme)
{
    // Schemes are trimmed and lowercased first, so " HTTPS" passes as https.
    const QString scheme = rawScheme.trimmed().toLower();
    if (scheme.isEmpty())
        return false;
    // Web links go to the browser; files are opened by their type, not their scheme.
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("file"))
        return true;
#if defined(Q_OS_WIN)
    // A URL protocol is registered under HKEY_CLASSES_ROOT\<scheme> with a
    // "URL Protocol" value.
    QSettings classes(QStringLiteral("HKEY_CLASSES_ROOT\\") + scheme, QSettings::NativeFormat);
    // QSettings in native format reads the registry key directly; the value only has to exist.
    return classes.contains(QStringLiteral("URL Protocol"));
#elif defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    return xdgHasSchemeHandler(scheme);
#else
    return true; // the system opener reports a missing handler itself
#endif
}

bool UrlLauncher::openUrl(const QUrl& url)
{
    // A URL with an empty scheme, such as a relative one, is refused here by hasSchemeHandler.
    if (!url.isValid() || !hasSchemeHandler(url.scheme()))
        return false;
    return launch(url);
}

bool UrlLauncher::launch(const QUrl& url) { return QDesktopServices::openUrl(url); }
