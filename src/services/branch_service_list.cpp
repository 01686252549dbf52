// The branch list half of the branch service: the published list, its
// periodic refresh, the per-branch delivery settings, opening hours and
// activation.
#include "services/branch_service.h"

#include "client/admin_api_exception.h"
#include "services/admin_session.h"
#include "client/branch_api_handler.h"
#include "helpers/clock.h"
#include "helpers/number_helper.h"
#include "helpers/time_helper.h"

#include <QSet>
#include "helpers/clock_timer.h"

#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// Each index is the day number used by the opening-slot API, with Sunday as 0 through Saturday as
// 6. openingSlotsToActiveHours also reads 7 as Sunday, while activeHoursToOpeningSlots always
// sends 0 for Sunday.
const char* const kDayKeys[7] = {"sun", "mon", "tue", "wed", "thu", "fri", "sat"};

// A missing token and one that is empty after trimming both count as no session. Every request
// path below checks this before calling the API.
bool isBlank(const std::optional<QString>& token) { return !token || token->trimmed().isEmpty(); }

// The trimmed text form of a value ("" for null or missing).

} // namespace

// The first call starts one background refresh and the periodic timer; later calls only return the
// channel. The timer is parented to m_channel, so it lives as long as the channel does.
BranchListChannel* BranchService::branchesStream()
{
    if (!m_refreshTimer) {
        spawnDetached(refreshInBackground());
        m_refreshTimer = new ClockTimer(&m_channel);
        QObject::connect(m_refreshTimer, &ClockTimer::timeout, &m_channel, [this] { spawnDetached(refreshInBackground()); });
        m_refreshTimer->start(Timings::current().branchRefreshPeriodMs);
    }
    // A list already held is re-emitted from the event loop rather than here. The caller connects
    // to the returned channel only after this returns, so it would miss a direct emit. An empty
    // list is not re-emitted.
    if (!m_branches.isEmpty()) {
        QTimer::singleShot(0, &m_channel, [this] { emit m_channel.published(m_branches); });
    }
    return &m_channel;
}

// Callers for the same member share one refresh: m_refresh holds it while m_refreshing is set and
// its generation matches. A caller that joins returns normally even when the shared refresh fails.
QCoro::Task<void> BranchService::refreshBranches()
{
    // A refresh still running for the last member is not joined: its list is dropped.
    if (m_refreshing && m_refresh.isValid() && m_refreshGeneration == m_memberGeneration) {
        const SharedTask<void> running = m_refresh;
        try {
            co_await running.get();
        } catch (...) {
            // Reported to the caller that started it.
        }
        co_return;
    }
    // The flag and generation are set before runRefresh is created. A caller arriving while it is
    // suspended therefore finds it and joins it, instead of starting a second one.
    m_refreshing = true;
    m_refreshGeneration = m_memberGeneration;
    m_refresh = SharedTask<void>(runRefresh());
    // The local handle is awaited, so a later replacement of m_refresh (by forgetMember or a new
    // member's refresh) does not change what this call waits on. The caller that started the
    // refresh receives its exception.
    const SharedTask<void> mine = m_refresh;
    co_await mine.get();
}

// Used by the timer and by the first stream request. A failure is reported to
// m_backgroundRefreshFailures and swallowed; success is reported only when the backend actually
// answered.
QCoro::Task<void> BranchService::refreshInBackground()
{
    // m_answers grows on each branch-list answer and on each 401, so a changed count after the
    // refresh means the backend was reached. A blank token leaves it unchanged.
    const quint64 answers = m_answers;
    try {
        co_await refreshBranches();
    } catch (...) {
        m_backgroundRefreshFailures.failed(QStringLiteral("Branch list refresh failed"), std::current_exception());
        co_return;
    }
    // Signed out, the refresh publishes an empty list without asking: that
    // says nothing of the backend, and an outage it saw goes on.
    if (m_answers != answers)
        m_backgroundRefreshFailures.succeeded();
}

QCoro::Task<void> BranchService::runRefresh()
{
    const quint64 generation = m_memberGeneration;
    // Only the refresh of the current member clears the flag: one started
    // since then runs under it.
    const auto done = [this, generation] {
        // Example: a refresh started at generation 3 finishes after forgetMember raised the
        // generation to 4 and a new refresh set the flag. Since 3 != 4, the flag stays set for the
        // newer refresh.
        if (generation == m_memberGeneration)
            m_refreshing = false;
    };
    // A 401 is an answer that the session is gone: it ends with an empty list published for the
    // current member and no error. Other failures propagate only for the current member; a
    // forgotten member's refresh ends quietly.
    try {
        co_await doRefresh(generation);
    } catch (const AdminApiException& e) {
        done();
        if (e.statusCode() == 401) {
            ++m_answers;
            if (generation == m_memberGeneration) {
                m_branches.clear();
                emit m_channel.published(m_branches);
            }
            co_return;
        }
        if (generation != m_memberGeneration)
            co_return;
        throw;
    } catch (...) {
        done();
        if (generation != m_memberGeneration)
            co_return;
        throw;
    }
    done();
}

// Raising the generation makes every task that captured the old value drop its result instead of
// writing into the new member's state.
void BranchService::forgetMember()
{
    ++m_memberGeneration;
    m_refreshing = false;
    // With the flag off and the handle empty, the next refreshBranches starts a fresh refresh
    // rather than joining the last member's.
    m_refresh = {};
    // Read before clearing, so an empty list is published only when subscribers were holding
    // branches.
    const bool hadBranches = !m_branches.isEmpty();
    m_branches.clear();
    m_deliverySettings.clear();
    m_activeHours.clear();
    m_inactiveReasons.clear();
    m_answerToken.clear();
    m_answerFirstName.clear();
    // Whoever still lists the last member's branches drops them.
    if (hadBranches)
        emit m_channel.published(m_branches);
}

// Answers only for the token whose branch-list answer doRefresh recorded; an empty token or any
// other token gives nullopt. A matching token whose list had no branches gives an empty string,
// not nullopt.
std::optional<QString> BranchService::firstBranchNameAnsweredFor(const QString& accessToken) const
{
    if (accessToken.isEmpty() || accessToken != m_answerToken)
        return std::nullopt;
    return m_answerFirstName;
}

// Order: forget the last member, refresh, then check the stored selection against the new list.
QCoro::Task<void> BranchService::settleSelectionForMember(std::optional<QString> trusted)
{
    // A new member: a refresh begun before (signed out, or for the last
    // member) is neither joined nor published.
    forgetMember();
    const quint64 generation = m_memberGeneration;
    bool loaded = false;
    try {
        co_await refreshBranches();
        // True only when the refresh returned without throwing and no other member took over
        // meanwhile. A 401 returns normally, so it yields true with an empty list.
        loaded = generation == m_memberGeneration;
    } catch (...) {
        // Checked below without a list.
    }
    if (generation != m_memberGeneration)
        co_return;
    // No selection leaves nothing to check. After a failed refresh, only a trusted or listed
    // selection is kept. A listed selection stays as it is; otherwise the first branch is chosen,
    // or none when the list is empty.
    const std::optional<QString> chosen = selectedBranchIdForApi();
    const auto inList = [this](const QString& id) {
        return std::any_of(m_branches.cbegin(), m_branches.cend(), [&](const Branch& b) { return b.id() == id; });
    };
    if (!chosen)
        co_return; // no choice: the pages adopt the list's first branch themselves
    if (!loaded) {
        dropUnverifiedSelection(trusted);
        co_return;
    }
    if (inList(*chosen))
        co_return;
    // Example: selection "b9" with the list [b2, b5] selects "b2" for both the API and the
    // display. With an empty list, both selections are cleared.
    const std::optional<QString> next
        = m_branches.isEmpty() ? std::nullopt : std::optional<QString>(m_branches.first().id());
    setSelectedBranchIdForApi(next);
    setSelectedBranchId(next);
}

// Keeps the selection when it matches `trusted` after trimming, or when it is in whatever list is
// held. Otherwise it clears both the API selection and the displayed one.
void BranchService::dropUnverifiedSelection(const std::optional<QString>& trusted)
{
    const std::optional<QString> chosen = selectedBranchIdForApi();
    if (!chosen || (trusted && trusted->trimmed() == *chosen))
        return;
    for (const Branch& b : m_branches)
        if (b.id() == *chosen)
            return;
    setSelectedBranchIdForApi(std::nullopt);
    setSelectedBranchId(std::nullopt);
}

// Each await is followed by a generation check, so a member change during any of them leaves the
// state and the channel untouched.
QCoro::Task<void> BranchService::doRefresh(quint64 generation)
{
    co_await ensureSelectedBranchLoaded();
    const std::optional<QString> token = co_await AdminSession::instance().getValidAccessToken();
    if (generation != m_memberGeneration)
        co_return;
    // No session publishes an empty list without asking the backend, and it does not count as an
    // answer.
    if (isBlank(token)) {
        m_branches.clear();
        emit m_channel.published(m_branches);
        co_return;
    }
    const QList<Json> objects = co_await BranchApiHandler::instance().fetchAccessibleBranches(*token);
    // Counted before the generation check, so even an answer for a forgotten member marks the
    // backend as reached.
    ++m_answers;
    if (generation != m_memberGeneration)
        co_return;
    m_answerToken = *token;
    // Stores the trimmed name of the first branch. An empty list or a missing name stores an empty
    // string.
    m_answerFirstName = objects.isEmpty() ? QString() : json::stringAt(objects.first(), "name").value_or(QString()).trimmed();

    // Settings for every branch whose cache entry is missing or empty, in parallel.
    QStringList toFetch;
    // An id repeated in the answer triggers only one fetch; blank ids are skipped.
    QSet<QString> seen;
    for (const Json& object : objects) {
        const QString id = json::trimmedText(json::find(object, "id"));
        if (id.isEmpty() || seen.contains(id))
            continue;
        seen.insert(id);
        const Json* cached = cachedDeliverySettings(id);
        // An entry that is present but empty is fetched again.
        if (!cached || cached->empty())
            toFetch << id;
    }
    if (!toFetch.isEmpty()) {
        // All fetch tasks are created before the first is awaited. safeDeliverySettings handles
        // its own fetch failures, so one branch's failed request falls back to cached or default
        // values instead of failing the refresh.
        std::vector<SharedTask<Json>> fetches;
        for (const QString& id : toFetch)
            fetches.emplace_back(safeDeliverySettings(*token, id));
        for (const auto& fetch : fetches)
            co_await fetch.get();
        if (generation != m_memberGeneration)
            co_return;
    }

    // Hours come only from the cache here, never from the network, so a branch whose hours were
    // never read gets a null hours pointer. Reasons exist only for branches changed through
    // setBranchActive. Duplicate ids each yield their own Branch.
    QList<Branch> list;
    for (const Json& object : objects) {
        const QString id = json::trimmedText(json::find(object, "id"));
        if (id.isEmpty())
            continue;
        const Json* settings = cachedDeliverySettings(id);
        const Json* hours = cachedActiveHours(id);
        std::optional<QString> reason;
        if (m_inactiveReasons.contains(id))
            reason = m_inactiveReasons.value(id);
        list.append(Branch::fromApi(object, settings, hours, reason));
    }
    // The list is replaced whole and then published.
    m_branches = list;
    emit m_channel.published(m_branches);
}

// 8 km radius, no fixed fee for the first 3 km, no per-km fee, and active. updateBranchSettings
// falls back to the same 8.0 and 3.0 for missing keys.
Json BranchService::defaultDeliverySettings()
{
    return Json{{"activeRadiusKm", 8.0},
                {"fixedFeeMinor", 0},
                {"fixedFeeUptoKm", 3.0},
                {"extraFeePerKmMinor", 0},
                {"active", true}};
}

// Returns a pointer into the hash, or nullptr. Read it before the hash is changed again, because
// an insert can move entries.
const Json* BranchService::cachedDeliverySettings(const QString& branchId) const
{
    auto it = m_deliverySettings.constFind(branchId);
    return it == m_deliverySettings.constEnd() ? nullptr : &*it;
}

const Json* BranchService::cachedActiveHours(const QString& branchId) const
{
    auto it = m_activeHours.constFind(branchId);
    return it == m_activeHours.constEnd() ? nullptr : &*it;
}

// Fallback order: an object answer from the backend, then the cached entry, then the defaults. A
// non-object answer or a failed fetch falls through to the fallbacks.
QCoro::Task<Json> BranchService::safeDeliverySettings(QString token, QString branchId)
{
    const quint64 generation = m_memberGeneration;
    try {
        Json answer = co_await BranchApiHandler::instance().fetchDeliverySettings(token, branchId);
        if (answer.is_object()) {
            // An answer for the last member is handed back, never kept.
            if (generation == m_memberGeneration)
                m_deliverySettings.insert(branchId, answer);
            co_return answer;
        }
    } catch (...) {
        // Falls back below.
    }
    if (const Json* cached = cachedDeliverySettings(branchId))
        co_return Json(*cached);
    co_return defaultDeliverySettings();
}

namespace {

// The branch's stored delivery settings: fetched, else those read before.
// Fails when neither is there (defaults shown or filled in would be saved
// back as the branch's own).
QCoro::Task<Json> readDeliverySettings(QString token, QString branchId)
{
    // The cache is the signal here: a successful fetch for the current member, or an earlier read,
    // leaves an entry, while defaults leave none.
    BranchService& service = BranchService::instance();
    Json settings = co_await service.safeDeliverySettings(token, branchId);
    // A fetch that succeeded is cached; no entry means nothing was read.
    if (!service.cachedDeliverySettings(branchId))
        throw AdminApiException(QStringLiteral("Could not read the branch's delivery settings."),
                                AdminApiException::Kind::network);
    co_return settings;
}

// What was saved is stored: a list that cannot be refreshed now is refreshed
// by the periodic refresh, and the save stays a success.
QCoro::Task<void> refreshAfterSave()
{
    // The refresh rebuilds the list from the caches just written, so subscribers receive the saved
    // values.
    try {
        co_await BranchService::instance().refreshBranches();
    } catch (...) {
    }
}

} // namespace

// A non-empty cached entry is served with no request. With a session, the stored settings are read
// or an error is thrown. Without a session, only a cached entry (even an empty one) is returned.
QCoro::Task<Json> BranchService::getBranchDeliverySettings(QString branchId)
{
    if (const Json* cached = cachedDeliverySettings(branchId); cached && !cached->empty())
        co_return Json(*cached);
    const std::optional<QString> token = co_await AdminSession::instance().getValidAccessToken();
    if (!isBlank(token))
        co_return co_await readDeliverySettings(*token, branchId);
    if (const Json* cached = cachedDeliverySettings(branchId))
        co_return Json(*cached);
    // Defaults shown as a branch's settings would be saved back as its own.
    throw AdminApiException(AdminApiException::sessionExpiredMessage,
                            AdminApiException::Kind::sessionExpired);
}

// No session gives an empty object, which is neither thrown nor cached. A missing or null "slots"
// gives every day off, and a "slots" value that is not an array is an invalid response. Entries
// that are not objects are skipped.
QCoro::Task<Json> BranchService::getBranchActiveHours(QString branchId)
{
    if (const Json* cached = cachedActiveHours(branchId); cached && !cached->empty())
        co_return Json(*cached);
    const quint64 generation = m_memberGeneration;
    const std::optional<QString> token = co_await AdminSession::instance().getValidAccessToken();
    if (isBlank(token))
        co_return Json::object();
    const Json answer = co_await BranchApiHandler::instance().fetchOpeningSlots(*token, branchId);
    const Json* slotList = json::find(answer, "slots");
    Json list = Json::array();
    if (slotList && !slotList->is_null()) {
        if (!slotList->is_array())
            throw AdminApiException(AdminApiException::unexpectedFormatMessage, AdminApiException::Kind::invalidResponse);
        for (const Json& slot : *slotList)
            if (slot.is_object())
                list.push_back(slot);
    }
    Json hours = openingSlotsToActiveHours(list);
    // Cached only for the member who asked, like the delivery settings.
    if (generation == m_memberGeneration)
        m_activeHours.insert(branchId, hours);
    co_return hours;
}

// Every day starts off, from 00:00 to 00:00, with no slots. Each valid slot is appended to its day
// in the answer's order, and the day's start and end mirror its first slot.
Json BranchService::openingSlotsToActiveHours(const Json& slotList)
{
    Json hours = Json::object();
    for (const char* key : kDayKeys)
        hours[key] = Json{{"off", true}, {"start", "00:00"}, {"end", "00:00"}, {"slots", Json::array()}};
    if (!slotList.is_array())
        return hours;
    for (const Json& slot : slotList) {
        if (!slot.is_object())
            continue;
        const Json* dayValue = json::find(slot, "dayOfWeek");
        // A missing or non-numeric day becomes -1 and is skipped; 7 is read as Sunday, like 0.
        qint64 day = dayValue ? NumberHelper::toInt(*dayValue, -1) : -1;
        if (day == 7)
            day = 0;
        if (day < 0 || day > 6)
            continue;
        const QString opens = json::trimmedText(json::find(slot, "opensAt"));
        const QString closes = json::trimmedText(json::find(slot, "closesAt"));
        if (opens.isEmpty() || closes.isEmpty())
            continue;
        const auto openMinute = TimeHelper::minuteOfDay(opens);
        const auto closeMinute = TimeHelper::minuteOfDay(closes);
        // A slot must open strictly before it closes, so one crossing midnight (such as 22:00 to
        // 02:00) or one of zero length is dropped.
        if (!openMinute || !closeMinute || *openMinute >= *closeMinute)
            continue;
        Json& entry = hours[kDayKeys[day]];
        entry["slots"].push_back(Json{{"start", opens.toStdString()}, {"end", closes.toStdString()}});
        entry["off"] = false;
        // Example: on day 1, slots 12:00–15:00 then 18:00–22:00 give "mon" with off false, start
        // "12:00", end "15:00", and both slots listed.
        const Json& first = entry["slots"][0];
        entry["start"] = first.value("start", std::string("00:00"));
        entry["end"] = first.value("end", std::string("00:00"));
    }
    return hours;
}

// Only each day's "slots" array is sent; the day's own start and end are ignored. A day counts as
// open unless "off" is the boolean true.
Json BranchService::activeHoursToOpeningSlots(const Json& hours)
{
    Json out = Json::array();
    for (int day = 0; day < 7; ++day) {
        const Json* entry = json::find(hours, kDayKeys[day]);
        if (!entry || !entry->is_object())
            continue;
        const Json* off = json::find(*entry, "off");
        if (off && off->is_boolean() && off->get<bool>())
            continue;
        const Json* daySlots = json::find(*entry, "slots");
        if (!daySlots || !daySlots->is_array() || daySlots->empty())
            continue;
        for (const Json& slot : *daySlots) {
            if (!slot.is_object())
                continue;
            const QString start = json::trimmedText(json::find(slot, "start"));
            const QString end = json::trimmedText(json::find(slot, "end"));
            if (start.isEmpty() || end.isEmpty())
                continue;
            const auto startMinute = TimeHelper::minuteOfDay(start);
            const auto endMinute = TimeHelper::minuteOfDay(end);
            if (!startMinute || !endMinute || *startMinute >= *endMinute)
                continue;
            // Sunday goes out as 0, never 7. Each slot is sent as active with its trimmed times,
            // and slots that are invalid or inverted are left out.
            out.push_back(Json{{"dayOfWeek", day},
                               {"opensAt", start.toStdString()},
                               {"closesAt", end.toStdString()},
                               {"isActive", true}});
        }
    }
    return out;
}

// Hours are saved before delivery settings, and each is cached once its request succeeds. If the
// second step throws, the first stays saved and no refresh runs.
QCoro::Task<void> BranchService::updateBranchSettings(QString branchId, SettingsUpdate update)
{
    const std::optional<QString> token = co_await AdminSession::instance().getValidAccessToken();
    // A save without a session must not look like a save that happened.
    if (isBlank(token))
        throw AdminApiException(AdminApiException::sessionExpiredMessage,
                                AdminApiException::Kind::sessionExpired);

    if (update.activeHours) {
        const Json slotList = activeHoursToOpeningSlots(*update.activeHours);
        QList<Json> list;
        for (const Json& slot : slotList)
            list.append(slot);
        co_await BranchApiHandler::instance().updateOpeningSlots(*token, branchId, list);
        // The hours are cached in the shape given, so getBranchActiveHours returns them without a
        // fetch.
        m_activeHours.insert(branchId, *update.activeHours);
    }

    if (update.activeRadiusMeters || update.fixedFee || update.extraFeePerKm || update.fixedFeeUptoKm) {
        // The values not given are the branch's stored ones; when they cannot
        // be read nothing is sent (defaults would overwrite them).
        const Json current = co_await readDeliverySettings(*token, branchId);
        const Json* activeValue = json::find(current, "active");
        // The stored active flag is kept. A missing key counts as active, and a value that is not
        // a boolean counts as inactive.
        const bool active = !activeValue || (activeValue->is_boolean() && activeValue->get<bool>());

        auto currentDouble = [&](const char* key, double fallback) {
            const Json* v = json::find(current, key);
            return v ? NumberHelper::toDouble(*v, fallback) : fallback;
        };
        auto currentInt = [&](const char* key) {
            const Json* v = json::find(current, key);
            return v ? NumberHelper::toInt(*v, 0) : qint64(0);
        };
        // The radius is given in metres and stored in kilometres: 2500 m becomes 2.5 km. 50 m
        // becomes 0.05, which the clamp raises to 0.1.
        double radiusKm = update.activeRadiusMeters ? double(*update.activeRadiusMeters) / 1000.0
                                                    : currentDouble("activeRadiusKm", 8.0);
        radiusKm = std::clamp(radiusKm, 0.1, 1000.0);
        // Fees are given in major units and sent in minor units through saturatingMul by 100, so a
        // fee of 5 becomes 500.
        const qint64 fixedFeeMinor = update.fixedFee ? NumberHelper::saturatingMul(*update.fixedFee, 100)
                                                     : currentInt("fixedFeeMinor");
        double uptoKm = update.fixedFeeUptoKm ? *update.fixedFeeUptoKm : currentDouble("fixedFeeUptoKm", 3.0);
        uptoKm = std::clamp(uptoKm, 0.1, 1000.0);
        const qint64 extraMinor = update.extraFeePerKm ? NumberHelper::saturatingMul(*update.extraFeePerKm, 100)
                                                      : currentInt("extraFeePerKmMinor");

        DeliverySettingsUpdate settings{.branchId = branchId,
            .isActive = active,
            .activeRadiusKm = radiusKm,
            .fixedFeeMinor = fixedFeeMinor,
            .fixedFeeUptoKm = uptoKm,
            .extraFeePerKmMinor = extraMinor};
        const Json saved = co_await BranchApiHandler::instance().updateDeliverySettings(*token, std::move(settings));
        // The cache holds the server's answer to the save, not the values sent.
        m_deliverySettings.insert(branchId, saved);
    }

    co_await refreshAfterSave();
}

// The reason is kept only when deactivating with one; otherwise an empty string is stored, so the
// refreshed branch gets a present but empty reason. It is stored only after the backend has
// accepted the change.
QCoro::Task<void> BranchService::setBranchActive(QString branchId, bool active, std::optional<QString> reason)
{
    const std::optional<QString> token = co_await AdminSession::instance().getValidAccessToken();
    if (isBlank(token))
        throw AdminApiException(AdminApiException::sessionExpiredMessage,
                                AdminApiException::Kind::sessionExpired);
    co_await BranchApiHandler::instance().updateBranchActive(*token, branchId, active);
    m_inactiveReasons.insert(branchId, (active || !reason) ? QString() : *reason);
    co_await refreshAfterSave();
}
