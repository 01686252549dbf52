#include "services/restaurant_info.h"

#include "services/branch_service.h"

#include "platform/preference_store.h"
#include "services/admin_session.h"
#include "services/preference_write.h"
#include "client/branch_api_handler.h"

namespace {
RestaurantInfo*& restaurantInfoSlot()
{
    static RestaurantInfo* info = nullptr;
    return info;
}
} // namespace

RestaurantInfo& RestaurantInfo::instance()
{
    auto& slot = restaurantInfoSlot();
    if (!slot)
        slot = new RestaurantInfo();
    return *slot;
}

void RestaurantInfo::resetForTests()
{
    // The old instance may still be referred to by work in flight; it is left alone.
    restaurantInfoSlot() = new RestaurantInfo();
}

void RestaurantInfo::setName(const QString& name)
{
    if (name == m_name)
        return;
    m_name = name;
    emit nameChanged(m_name);
}

QCoro::Task<void> RestaurantInfo::saveRestaurantName(QString name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        co_return;
    requirePreferenceWritten(PreferenceStore::instance().setString(nameKey, trimmed));
    setName(trimmed);
}

void RestaurantInfo::reset() { setName(defaultName); }

QCoro::Task<void> RestaurantInfo::clear()
{
    requirePreferenceWritten(PreferenceStore::instance().remove(nameKey));
    reset();
    co_return;
}

QCoro::Task<void> RestaurantInfo::load()
{
    const QString saved = PreferenceStore::instance().getString(nameKey).value_or(QString()).trimmed();
    if (!saved.isEmpty()) {
        setName(saved);
        co_return;
    }
    const auto& profile = AdminSession::instance().profile();
    if (profile && !profile->restaurantName.trimmed().isEmpty()) {
        co_await saveRestaurantName(profile->restaurantName);
        co_return;
    }
    co_await loadNameFromBackend();
}

QCoro::Task<QString> RestaurantInfo::firstBranchName(QString accessToken)
{
    // The sign-in has just loaded the member's branches with this token.
    if (const auto known = BranchService::instance().firstBranchNameAnsweredFor(accessToken))
        co_return *known;
    const QList<Json> branches = co_await BranchApiHandler::instance().fetchAccessibleBranches(accessToken);
    if (branches.isEmpty())
        co_return QString();
    co_return json::stringAt(branches.first(), "name").value_or(QString()).trimmed();
}

QCoro::Task<void> RestaurantInfo::loadNameFromBackend()
{
    try {
        const auto token = co_await AdminSession::instance().getValidAccessToken();
        if (!token || token->trimmed().isEmpty())
            co_return;
        // The sign-in and the first screen after it both load the name: once
        // the branches gave a name for this token, and it is still the one
        // shown, they are not asked again. Callers that come while the
        // question runs share its answer.
        if (*token == m_nameFoundFor && !m_nameFound.isEmpty() && name() == m_nameFound)
            co_return;
        if (!m_branchQuery.isValid() || m_branchQuery.isDone() || m_branchQueryToken != *token) {
            m_branchQueryToken = *token;
            m_branchQuery = SharedTask<QString>(firstBranchName(*token));
        }
        const SharedTask<QString> query = m_branchQuery;
        const QString found = co_await query.get();
        if (found.isEmpty())
            co_return;
        m_nameFoundFor = *token;
        m_nameFound = found;
        setName(found);
    } catch (...) {
    }
}
