/*
 * Fills a BuildConfig from the macros of the generated values header. current() keeps one mutable
 * copy made on first use and hands it out by reference, so a test can overwrite its fields.
 */
#include "helpers/build_config.h"

#include "build_config_values.h"

BuildConfig BuildConfig::compiledIn()
{
    BuildConfig c;
    c.apiBaseUrl = QStringLiteral(OVENLARK_CFG_API_BASE_URL);
    c.defaultTenantId = QStringLiteral(OVENLARK_CFG_DEFAULT_TENANT_ID);
    c.tenantOverride = QStringLiteral(OVENLARK_CFG_TENANT_OVERRIDE);
    c.companyName = QStringLiteral(OVENLARK_CFG_COMPANY_NAME);
    c.updateManifestUrl = QStringLiteral(OVENLARK_CFG_UPDATE_MANIFEST_URL);
    c.staticMapKey = QStringLiteral(OVENLARK_CFG_STATIC_MAP_KEY);
    c.staticMapBaseUrl = QStringLiteral(OVENLARK_CFG_STATIC_MAP_BASE_URL);
    c.whatsAppWebHost = QStringLiteral(OVENLARK_CFG_WHATSAPP_WEB_HOST);
    c.updatePublisher = QStringLiteral(OVENLARK_CFG_UPDATE_PUBLISHER);
    // Any nonzero release macro counts as a release build.
    c.release = OVENLARK_RELEASE != 0;
    c.versionName = QStringLiteral(OVENLARK_CFG_VERSION);
    c.buildNumber = QStringLiteral(OVENLARK_CFG_BUILD_NUMBER);
    return c;
}

BuildConfig& BuildConfig::current()
{
    // Built once from the compiled-in values; any later change to it lasts for the rest of the
    // process.
    static BuildConfig config = compiledIn();
    return config;
}
