/*
 * Reads an update record from loosely shaped JSON. platformMap picks the platform's own object if
 * one is present and not empty. readText and readFlag then look up each field under a list of
 * keys, checking the platform object before the top level. merge combines two records, letting the
 * second win field by field.
 */
#include "models/admin_app_version_info.h"

#include <QStringList>

namespace {

// The platform name of this build, and the same with a capital first letter.
const QString kPlatform = QStringLiteral("windows");
const QString kPlatformCap = QStringLiteral("Windows");

// An empty object counts as absent, so the search goes on to the next place.
const Json* nonEmptyObject(const Json* value)
{
    return value && value->is_object() && !value->empty() ? value : nullptr;
}

// Search order: "windows", then "Windows", then the same two under "platforms"; an empty object
// means no platform object, so lookups fall back to the top level.
const Json& platformMap(const Json& map)
{
    static const Json empty = Json::object();
    if (!map.is_object())
        return empty;
    if (const Json* m = nonEmptyObject(json::find(map, kPlatform)))
        return *m;
    if (const Json* m = nonEmptyObject(json::find(map, kPlatformCap)))
        return *m;
    if (const Json* platforms = json::find(map, "platforms")) {
        if (const Json* m = nonEmptyObject(json::find(*platforms, kPlatform)))
            return *m;
        if (const Json* m = nonEmptyObject(json::find(*platforms, kPlatformCap)))
            return *m;
    }
    return empty;
}

// The key order comes first: for each key, the platform object and then the top level are checked.
// So a top-level "WindowsMinimumVersion" beats a platform "minimumVersion". Blank text counts as
// absent.
QString readText(const Json& platform, const Json& top, const QStringList& keys)
{
    for (const QString& key : keys) {
        for (const Json* source : {&platform, &top}) {
            const QString text = json::textOf(json::find(*source, key)).trimmed();
            if (!text.isEmpty())
                return text;
        }
    }
    return {};
}

// For each key, a value in the platform object hides the top-level one. A boolean decides at once,
// even false. Text "true", "1" or "yes" gives true; any other value moves on to the next key. No
// match gives false.
bool readFlag(const Json& platform, const Json& top, const QStringList& keys)
{
    for (const QString& key : keys) {
        const Json* value = json::find(platform, key);
        if (!value)
            value = json::find(top, key);
        if (!value)
            continue;
        if (value->is_boolean())
            return value->get<bool>();
        const QString t = json::textOf(value).trimmed().toLower();
        if (t == QLatin1String("true") || t == QLatin1String("1") || t == QLatin1String("yes"))
            return true;
    }
    return false;
}

// The preferred text wins unless it is blank; both come back trimmed.
QString pick(const QString& preferred, const QString& fallback)
{
    const QString p = preferred.trimmed();
    return p.isEmpty() ? fallback.trimmed() : p;
}

} // namespace

AdminAppVersionInfo::AdminAppVersionInfo(QString minimumVersion, QString latestVersion, QString downloadUrl,
                                         QString websiteUrl, QString releaseNotes, QString fileName, bool forceUpdate)
    : m_minimumVersion(minimumVersion.trimmed())
    , m_latestVersion(latestVersion.trimmed())
    , m_downloadUrl(downloadUrl.trimmed())
    , m_websiteUrl(websiteUrl.trimmed())
    , m_releaseNotes(releaseNotes.trimmed())
    , m_fileName(fileName.trimmed())
    , m_forceUpdate(forceUpdate)
{
}

bool AdminAppVersionInfo::hasVersionRule() const
{
    return !m_minimumVersion.trimmed().isEmpty() || !m_latestVersion.trimmed().isEmpty();
}

bool AdminAppVersionInfo::hasLaunchTarget() const
{
    return !m_downloadUrl.trimmed().isEmpty() || !m_websiteUrl.trimmed().isEmpty();
}

AdminAppVersionInfo AdminAppVersionInfo::fromMap(const Json& map)
{
    static const Json empty = Json::object();
    const Json& top = map.is_object() ? map : empty;
    const Json& platform = platformMap(top);
    // P is "Windows", so the first key of each list is "WindowsMinimumVersion" and so on, next to
    // the lowercase "windows…" spelling.
    const QString P = kPlatformCap;
    return AdminAppVersionInfo(
        readText(platform, top,
                 {P + "MinimumVersion", "windowsMinimumVersion", "minimum" + P + "Version", "minimumVersion",
                  "minVersion", "requiredVersion"}),
        readText(platform, top,
                 {P + "LatestVersion", "windowsLatestVersion", "latestVersion", "currentVersion", "version"}),
        readText(platform, top,
                 {P + "DownloadUrl", P + "InstallerUrl", "windowsDownloadUrl", "windowsInstallerUrl", "downloadUrl",
                  "installerUrl", "updateUrl", "url"}),
        readText(platform, top,
                 {P + "WebsiteUrl", P + "PageUrl", "windowsWebsiteUrl", "websiteUrl", "pageUrl", "landingUrl"}),
        readText(platform, top, {P + "ReleaseNotes", "windowsReleaseNotes", "releaseNotes", "notes", "changelog"}),
        readText(platform, top, {P + "FileName", "windowsFileName", "fileName", "installerName"}),
        readFlag(platform, top, {P + "ForceUpdate", "windowsForceUpdate", "forceUpdate", "required", "mandatory"}));
}

// Text fields come from other unless other's is blank; forced if either record is forced.
AdminAppVersionInfo AdminAppVersionInfo::merge(const AdminAppVersionInfo& other) const
{
    return AdminAppVersionInfo(pick(other.m_minimumVersion, m_minimumVersion),
                               pick(other.m_latestVersion, m_latestVersion),
                               pick(other.m_downloadUrl, m_downloadUrl), pick(other.m_websiteUrl, m_websiteUrl),
                               pick(other.m_releaseNotes, m_releaseNotes), pick(other.m_fileName, m_fileName),
                               m_forceUpdate || other.m_forceUpdate);
}
