#pragma once

#include <QString>

// The build settings of this binary. Code reads them only through
// BuildConfig::current(); a test may replace the values.
struct BuildConfig {
    QString apiBaseUrl;
    QString defaultTenantId;
    QString tenantOverride;
    QString companyName;
    QString updateManifestUrl;
    QString staticMapKey;
    QString staticMapBaseUrl; // origin of the static map service (https, or loopback for the demo)
    QString whatsAppWebHost; // host (and optional port) of the WhatsApp web link
    QString updatePublisher; // the signer a downloaded installer must carry
    bool release = true;
    QString versionName;
    QString buildNumber;

    static BuildConfig compiledIn();
    static BuildConfig& current();
};
