#include "services/menu_stock_warmup_service.h"

#include "client/admin_api_exception.h"
#include "client/menu_api_handler.h"
#include "helpers/app_logger.h"
#include "helpers/async.h"
#include "helpers/image_url_helper.h"
#include "platform/image_cache.h"
#include "platform/network_image_loader.h"
#include "services/admin_session.h"
#include "services/branch_service.h"

#include <QUrl>

#include <memory>

namespace {

std::unique_ptr<MenuStockWarmupService>& slot()
{
    static std::unique_ptr<MenuStockWarmupService> service;
    return service;
}

// Fetches one picture into the disk cache where the image views look for it
// (under the key they use). A failure is no concern of the warm-up.
QCoro::Task<void> prefetch(QString url, QString versionToken)
{
    const QString key = imageCacheKey(url, versionToken);
    if (ImageDiskCache::instance().read(key))
        co_return;
    const QUrl address(withImageVersionToken(url, versionToken));
    const QString scheme = address.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        co_return;
    try {
        QCoro::Task<QByteArray> fetching = NetworkImageLoader::current().fetch(address);
        const QByteArray bytes = co_await std::move(fetching);
        if (!bytes.isEmpty())
            ImageDiskCache::instance().write(key, bytes);
    } catch (...) {
    }
}

} // namespace

MenuStockWarmupService& MenuStockWarmupService::instance()
{
    if (!slot())
        slot().reset(new MenuStockWarmupService());
    return *slot();
}

void MenuStockWarmupService::resetForTests()
{
    // A run still going keeps the old instance's fields only through `this`;
    // it is left alive (released) so that it can finish.
    (void)slot().release();
}

QCoro::Task<void> MenuStockWarmupService::warmup(QPointer<QObject> context)
{
    const auto& profile = AdminSession::instance().profile();
    if (!profile || (profile->role != AdminRole::tenantOwner && profile->role != AdminRole::branchManager))
        co_return;
    std::optional<QString> token;
    try {
        token = co_await AdminSession::instance().getValidAccessToken();
    } catch (const AdminApiException&) {
        // The backend cannot be reached now: the pictures load when the menu opens.
        co_return;
    }
    if (!token || token->trimmed().isEmpty())
        co_return;
    BranchService& branches = BranchService::instance();
    co_await branches.ensureSelectedBranchLoaded();
    branches.clearSelectedBranchIfInvalidForApi();
    const QString branch = branches.selectedBranchIdForApi().value_or(QString()).trimmed();
    const auto& current = AdminSession::instance().profile();
    const QString scope = (current ? current->restaurantId : QString()) + QStringLiteral("::") + branch;
    // Marked before any request: a warm-up of this scope that runs, or that
    // failed, is not begun again.
    if (m_started && m_scopeKey == scope)
        co_return;
    m_started = true;
    m_scopeKey = scope;

    try {
        const QList<Json> items = co_await MenuApiHandler::instance().fetchMenuItems(*token, branch);
        if (items.isEmpty() || !context)
            co_return;
        for (const Json& item : items) {
            const QString url = json::trimmedText(json::present(item, "imageUrl"));
            if (url.isEmpty() || isSignedImageUrl(url))
                continue;
            if (!context)
                co_return;
            // One picture at a time.
            co_await prefetch(url, ImageVersionHelper::tokenFromMap(item));
        }
    } catch (const AdminApiException& e) {
        if (e.statusCode() == 401)
            co_return;
        AppLogger::e(failureLogText, describeException(std::current_exception()));
    } catch (...) {
        AppLogger::e(failureLogText, describeException(std::current_exception()));
    }
}
