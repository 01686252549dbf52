#pragma once

// The version rules the console updates itself by: read from the backend's
// app-version record and from the Windows update manifest, the manifest
// winning field by field.

#include "helpers/json.h"

#include <QString>

class AdminAppVersionInfo {
public:
    AdminAppVersionInfo() = default;
    AdminAppVersionInfo(QString minimumVersion, QString latestVersion, QString downloadUrl, QString websiteUrl,
                        QString releaseNotes, QString fileName, bool forceUpdate);

    const QString& minimumVersion() const { return m_minimumVersion; }
    const QString& latestVersion() const { return m_latestVersion; }
    const QString& downloadUrl() const { return m_downloadUrl; }
    const QString& websiteUrl() const { return m_websiteUrl; }
    const QString& releaseNotes() const { return m_releaseNotes; }
    const QString& fileName() const { return m_fileName; }
    bool forceUpdate() const { return m_forceUpdate; }

    bool hasVersionRule() const;
    bool hasLaunchTarget() const;

    // Reads a record leniently: the platform's own object ("windows",
    // "Windows", "platforms"."windows", "platforms"."Windows") first, then the
    // top level, each field under its list of accepted keys.
    static AdminAppVersionInfo fromMap(const Json& map);

    // `other` wins every text field it sets; forced when either is.
    AdminAppVersionInfo merge(const AdminAppVersionInfo& other) const;

    bool operator==(const AdminAppVersionInfo& other) const = default;

private:
    QString m_minimumVersion;
    QString m_latestVersion;
    QString m_downloadUrl;
    QString m_websiteUrl;
    QString m_releaseNotes;
    QString m_fileName;
    bool m_forceUpdate = false;
};
