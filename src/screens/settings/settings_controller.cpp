/*
 * Holds the settings screen's state for the selected branch: the branch record, its delivery
 * radius and fees, its weekly hours and the payment card's dirtiness. start follows the branch
 * list stream. onBranches keeps or picks the selected branch and schedules loadHoursForBranch,
 * which reads the hours group and then the delivery group. Each group load carries its own
 * sequence number, so an answer for an older request is dropped. Setters refuse edits to a group
 * until it has loaded, and they bump edit counters. saveAllSettings runs saveHours and then the
 * card's saveAll under one action guard; the counters captured before a write decide whether an
 * edit made during it stays unsaved.
 */
#include "screens/settings/settings_controller.h"

#include "helpers/async.h"
#include "helpers/number_helper.h"
#include "services/admin_access.h"
#include "services/branch_service.h"

#include <QTimer>

#include <algorithm>
#include <cmath>

using namespace settings_values;

SettingsController::SettingsController(QObject* parent)
    : ScreenState(parent)
{
}

SettingsController::~SettingsController()
{
    // Loads still running end while the whole controller is there.
    SettingsController::close();
}

// A second call after the stream is connected, or any call after close, does nothing. The cached
// list is applied at once with delivered=false, so an empty cache shows loading rather than the
// empty state.
void SettingsController::start()
{
    if (m_connection || isClosed())
        return;
    m_selectedBranchId = BranchService::instance().selectedBranchIdForApi();
    spawnDetached(loadRingingSettings());
    spawnDetached(loadWhatsAppReceiptSettings());
    spawnDetached(refreshBatteryOptimizationStatus());
    BranchListChannel* channel = BranchService::instance().branchesStream();
    m_connection = connect(channel, &BranchListChannel::published, this,
                           [this](const QList<Branch>& branches) { onBranches(branches, true); });
    onBranches(BranchService::instance().branches(), false);
}

void SettingsController::close()
{
    // Stops published lists before the base close, so onBranches sees no further list.
    disconnect(m_connection);
    ScreenState::close();
}

// ---- branch ----------------------------------------------------------------------------------

SettingsController::Body SettingsController::body() const
{
    // An empty list counts as empty only after the stream has delivered one; before that it shows
    // as loading.
    if (!m_branches.isEmpty())
        return Body::loaded;
    return m_delivered ? Body::empty : Body::loading;
}

QString SettingsController::branchTitle() const
{
    // Empty until a selected branch record is known, then its name.
    if (body() == Body::empty)
        return QStringLiteral("No Branch");
    return m_selectedBranch ? m_selectedBranch->name() : QString();
}

bool SettingsController::canManage() const { return AdminAccess::canSelectBranch(); }

// Switching needs at least two branches and permission to select one.
bool SettingsController::canSwitchBranch() const { return m_branches.size() >= 2 && canManage(); }

void SettingsController::onBranches(const QList<Branch>& branches, bool delivered)
{
    if (isClosed())
        return;
    // The periodic publish of an unchanged list changes nothing shown.
    if (delivered && m_delivered && branches == m_branches && m_selectedBranchId
        && m_selectedBranchId == m_loadedBranchId)
        return;
    m_branches = branches;
    // Once a list has been delivered, later cached ones never turn m_delivered back off.
    m_delivered = m_delivered || delivered;
    // An empty list keeps the selected id, so a later non-empty list can find it again.
    if (branches.isEmpty()) {
        emit changed();
        return;
    }
    BranchService& service = BranchService::instance();
    if (!m_selectedBranchId)
        m_selectedBranchId = service.selectedBranchIdForApi();
    // With no id here or in the service, the first branch is taken, with its radius and with
    // dirtiness cleared.
    if (!m_selectedBranchId) {
        adoptFirstBranch(true, true);
    } else if (!isBranchToggleBusy()) {
        const auto found = std::find_if(branches.begin(), branches.end(),
                                        [&](const Branch& b) { return b.id() == *m_selectedBranchId; });
        if (found == branches.end()) {
            // Edits never move to another branch: the first branch is adopted
            // as a switch adopts one, and unsaved edits are dropped with a word.
            const bool hadEdits = isDirty();
            const bool wasShown = m_selectedBranch.has_value();
            setSelectedBranch(branches.first());
            if (hadEdits && wasShown)
                reportInfo(branchGoneText);
            return;
        }
        // Refreshes the record from the list; the radius follows it only while the person has not
        // edited it.
        m_selectedBranch = *found;
        if (!m_radiusDirty)
            radiusFromRecord(*found);
    }
    // Starts one hours load per newly selected id. It runs on the next event-loop turn, after this
    // call's changed signal, and reads the id current at that moment.
    if (m_selectedBranchId && m_selectedBranchId != m_loadedBranchId) {
        m_loadedBranchId = m_selectedBranchId;
        QPointer self = this;
        QTimer::singleShot(0, this, [self] {
            if (self && !self->isClosed() && self->m_selectedBranchId)
                spawnDetached(self->loadHoursForBranch(*self->m_selectedBranchId));
        });
    }
    emit changed();
}

// Needs a non-empty m_branches. Both of the service's selected ids are set, so other screens
// follow.
void SettingsController::adoptFirstBranch(bool takeRadius, bool clearDirty)
{
    const Branch& first = m_branches.first();
    m_selectedBranchId = first.id();
    m_selectedBranch = first;
    if (takeRadius)
        radiusFromRecord(first);
    if (clearDirty) {
        m_radiusDirty = false;
        m_hoursDirty = false;
    }
    BranchService::instance().setSelectedBranchId(first.id());
    BranchService::instance().setSelectedBranchIdForApi(first.id());
}

// A stored radius of zero or less falls back to 3000 m; for example, 4500 m gives 4.5 before
// normalizeKm.
void SettingsController::radiusFromRecord(const Branch& branch)
{
    const qint64 meters = branch.activeRadiusMeters() > 0 ? branch.activeRadiusMeters() : 3000;
    m_radiusKm = normalizeKm(double(meters) / 1000.0);
}

// Switching is refused while anything is unsaved, so edits never carry over to another branch.
// Without a picker nothing happens.
QCoro::Task<void> SettingsController::openBranchSelect()
{
    QPointer self = this;
    if (isDirty()) {
        reportInfo(switchRefusedText);
        co_return;
    }
    if (!branchPicker)
        co_return;
    const std::optional<QString> current = m_selectedBranchId;
    const std::optional<Branch> chosen = co_await branchPicker(current);
    // No choice, such as a cancelled picker, keeps the current branch.
    if (!self || isClosed() || !chosen)
        co_return;
    setSelectedBranch(*chosen);
}

// Resets every editable value to the new branch's: its fixed fee, an initial distance of 3.0 km
// and a rate of 0, each as both current and saved, so nothing starts dirty. Bumping both edit
// counters keeps a save still running for the previous branch from clearing the new branch's
// dirtiness. m_loadedBranchId is set here, so onBranches does not start a second load.
void SettingsController::setSelectedBranch(const Branch& branch)
{
    const QString id = branch.id();
    m_selectedBranchId = id;
    m_selectedBranch = branch;
    radiusFromRecord(branch);
    m_deliveryFee = m_savedDeliveryFee = branch.fixedFee();
    m_initialKm = m_savedInitialKm = 3.0;
    m_ratePerKm = m_savedRatePerKm = 0;
    replaceFeeTexts();
    m_radiusDirty = false;
    m_hoursDirty = false;
    ++m_radiusEdits;
    ++m_hoursEdits;
    syncFeeDirty();
    BranchService::instance().setSelectedBranchId(id);
    BranchService::instance().setSelectedBranchIdForApi(id);
    spawnDetached(BranchService::instance().refreshBranches());
    m_loadedBranchId = id;
    m_hoursLoad = GroupLoad::loading;
    m_deliveryLoad = GroupLoad::loading;
    spawnDetached(loadHoursForBranch(id));
    emit feeTextsReplaced();
    emit changed();
}

// Copies every field but the active state and the reason, which is trimmed.
Branch SettingsController::branchWithToggledState(const Branch& b, const QString& reason, bool active)
{
    return Branch(b.id(), b.name(), b.phone(), b.latitude(), b.longitude(), b.tenantId(), b.address(), active,
                  b.activeRadiusMeters(), b.fixedFee(), Json(b.activeHours()), reason.trimmed());
}

// The action ticket lets only one toggle run at a time; a second one returns when no ticket is
// given.
QCoro::Task<void> SettingsController::toggleSelectedBranchActive()
{
    QPointer self = this;
    if (!m_selectedBranch)
        co_return;
    ActionGuard::Ticket ticket = actions().begin(branchToggleAction);
    if (!ticket)
        co_return;
    emit changed();
    const Branch before = *m_selectedBranch;
    const bool next = !before.isActive();
    try {
        std::optional<QString> reason;
        // Deactivation needs a reason. With no prompt set, the reason stays empty and the toggle
        // is abandoned the same way as a cancelled prompt.
        if (!next) {
            if (deactivateReasonPrompt)
                reason = co_await deactivateReasonPrompt(before.name());
            if (!self || isClosed())
                co_return;
            if (!reason) {
                ticket.release();
                emit changed();
                co_return;
            }
        }
        // Shows the new state before the write; activating clears the reason. The catch restores
        // `before` if the write throws.
        m_selectedBranch = branchWithToggledState(before, next ? QString() : *reason, next);
        emit changed();
        const QString id = before.id();
        // When activating, `reason` is nullopt.
        const auto call = [&] { return BranchService::instance().setBranchActive(id, next, reason); };
        co_await write(call);
        if (!self || isClosed())
            co_return;
        reportSuccess(before.name() + QStringLiteral(" is now ")
                      + (next ? QStringLiteral("Active") : QStringLiteral("Inactive")));
    } catch (...) {
        if (!self || isClosed())
            co_return;
        m_selectedBranch = before;
        failed(std::current_exception());
    }
    // Reached after success and after a handled failure alike.
    ticket.release();
    emit changed();
}

// ---- radius and fees -------------------------------------------------------------------------

void SettingsController::setRadiusKm(double km)
{
    // Ignored while the delivery group is not editable. Bumping m_radiusEdits keeps an ongoing
    // save from clearing this edit's dirtiness.
    const double normalized = normalizeKm(km);
    if (!isDeliveryEditable())
        return;
    m_radiusKm = normalized;
    m_radiusDirty = true;
    ++m_radiusEdits;
    emit changed();
}

QString SettingsController::feeText(FeeField field) const
{
    switch (field) {
    case FeeField::initialKm: return m_initialKmText;
    case FeeField::initialRate: return m_deliveryFeeText;
    case FeeField::ratePerKm: return m_ratePerKmText;
    }
    return {};
}

// Keeps the text exactly as typed while parsing a value from it, then recomputes dirtiness against
// the saved values.
void SettingsController::setFeeText(FeeField field, const QString& text)
{
    if (!isDeliveryEditable())
        return;
    switch (field) {
    case FeeField::initialKm:
        m_initialKmText = text;
        m_initialKm = parseKmValue(text);
        break;
    case FeeField::initialRate:
        m_deliveryFeeText = text;
        m_deliveryFee = parseDeliveryFee(text);
        break;
    case FeeField::ratePerKm:
        m_ratePerKmText = text;
        m_ratePerKm = parseDeliveryFee(text);
        break;
    }
    syncFeeDirty();
    emit changed();
}

// When editing ends, the text is replaced by the canonical form of its parsed value, and
// feeTextsReplaced tells the fields to show it.
void SettingsController::finishFeeEditing(FeeField field)
{
    if (!isDeliveryEditable())
        return;
    switch (field) {
    case FeeField::initialKm:
        m_initialKm = parseKmValue(m_initialKmText);
        m_initialKmText = formatDecimal(m_initialKm);
        break;
    case FeeField::initialRate:
        m_deliveryFee = parseDeliveryFee(m_deliveryFeeText);
        m_deliveryFeeText = QString::number(m_deliveryFee);
        break;
    case FeeField::ratePerKm:
        m_ratePerKm = parseDeliveryFee(m_ratePerKmText);
        m_ratePerKmText = QString::number(m_ratePerKm);
        break;
    }
    syncFeeDirty();
    emit feeTextsReplaced();
    emit changed();
}

void SettingsController::replaceFeeTexts()
{
    m_deliveryFeeText = QString::number(m_deliveryFee);
    m_initialKmText = formatDecimal(m_initialKm);
    m_ratePerKmText = QString::number(m_ratePerKm);
}

void SettingsController::applyDeliverySettings(const Json& settings)
{
    const Json* feeValue = json::find(settings, "fixedFeeMinor");
    const Json* kmValue = json::find(settings, "fixedFeeUptoKm");
    const Json* rateValue = json::find(settings, "extraFeePerKmMinor");
    const Json* radiusValue = json::find(settings, "activeRadiusKm");
    const qint64 fee = std::llround(double(NumberHelper::toInt(feeValue, 0)) / 100.0);
    const double km = std::clamp(toDouble(kmValue, 3.0), 0.1, 1000.0);
    const qint64 rate = std::llround(double(NumberHelper::toInt(rateValue, 0)) / 100.0);
    const double radius = std::clamp(toDouble(radiusValue, m_radiusKm), 3.0, 15.0);
    m_savedDeliveryFee = fee;
    m_savedInitialKm = km;
    m_savedRatePerKm = rate;
    if (!m_feeDirty) {
        m_deliveryFee = fee;
        m_initialKm = km;
        m_ratePerKm = rate;
        replaceFeeTexts();
    }
    if (!m_radiusDirty)
        m_radiusKm = normalizeKm(radius);
    syncFeeDirty();
    emit feeTextsReplaced();
}

void SettingsController::syncFeeDirty()
{
    // The distance is a double, so it counts as unchanged within 0.0001 km.
    m_feeDirty = !(m_deliveryFee == m_savedDeliveryFee && m_ratePerKm == m_savedRatePerKm
                   && std::abs(m_initialKm - m_savedInitialKm) <= 0.0001);
}

// ---- hours -----------------------------------------------------------------------------------

void SettingsController::setShowAllDays(bool on)
{
    if (m_showAllDays == on)
        return;
    m_showAllDays = on;
    emit changed();
}

// Every day edit marks the hours dirty and bumps the counter; the callers check editability first.
void SettingsController::setDay(const QString& key, const DayHours& day)
{
    m_hours.insert(key, day);
    m_hoursDirty = true;
    ++m_hoursEdits;
    emit changed();
}

void SettingsController::reportTimeRule(const QString& text) { reportInfo(text); }

// Off days and days already at maxSlotsPerDay are left as they are without a message; the
// suggested slot is still checked for overlap before it is added.
void SettingsController::addSlot(const QString& dayKey)
{
    if (!isHoursEditable() || !m_hours.contains(dayKey))
        return;
    DayHours day = m_hours.value(dayKey);
    if (day.off || day.timeSlots.size() >= maxSlotsPerDay)
        return;
    const std::optional<TimeSlot> candidate = suggestNextSlot(day.timeSlots);
    if (!candidate) {
        reportTimeRule(QStringLiteral("Unable to add a non-overlapping slot. Adjust current slots first."));
        return;
    }
    QList<TimeSlot> with = day.timeSlots;
    with.append(*candidate);
    if (hasOverlap(with)) {
        reportTimeRule(QStringLiteral("New slot overlaps existing slots. Adjust current slots first."));
        return;
    }
    day.timeSlots = normalizeSlots(with);
    setDay(dayKey, day);
}

void SettingsController::removeSlot(const QString& dayKey, int index)
{
    if (!isHoursEditable() || !m_hours.contains(dayKey))
        return;
    DayHours day = m_hours.value(dayKey);
    if (index < 0 || index >= day.timeSlots.size())
        return;
    day.timeSlots.removeAt(index);
    setDay(dayKey, day);
}

// Rejects a start equal to the end (09:00–09:00) and an end before the start (22:00–02:00, as
// overnight slots are not supported), as well as any overlap with the day's other slots.
QCoro::Task<void> SettingsController::pickSlotTime(QString dayKey, int index, bool start)
{
    QPointer self = this;
    if (!isHoursEditable() || !m_hours.contains(dayKey) || !timePicker)
        co_return;
    const DayHours before = m_hours.value(dayKey);
    if (before.off || index < 0 || index >= before.timeSlots.size())
        co_return;
    const TimeOfDay initial = start ? before.timeSlots.at(index).start : before.timeSlots.at(index).end;
    // Captured so that a reload started while the picker is open voids the pick.
    const int loadSeq = m_hoursLoadSeq;
    const std::optional<TimeOfDay> chosen = co_await timePicker(initial);
    // A time picked for hours that were reloaded meanwhile is not applied.
    if (!self || isClosed() || !chosen || loadSeq != m_hoursLoadSeq || !isHoursEditable())
        co_return;
    // Checked against the day as it is now.
    DayHours day = m_hours.value(dayKey);
    if (day.off || index >= day.timeSlots.size())
        co_return;
    QList<TimeSlot> copy = day.timeSlots;
    if (start)
        copy[index].start = *chosen;
    else
        copy[index].end = *chosen;
    const TimeSlot& edited = copy.at(index);
    if (edited.start.minutes() == edited.end.minutes()) {
        reportTimeRule(QStringLiteral("Start and end time cannot be the same."));
        co_return;
    }
    if (edited.end.minutes() < edited.start.minutes()) {
        reportTimeRule(QStringLiteral("End time must be later than start time. Overnight slots are not supported."));
        co_return;
    }
    if (hasOverlap(copy)) {
        reportTimeRule(QStringLiteral("Time slots cannot overlap for the same day."));
        co_return;
    }
    day.timeSlots = normalizeSlots(copy);
    setDay(dayKey, day);
}

void SettingsController::toggleOff(const QString& dayKey, bool off)
{
    if (!isHoursEditable() || !m_hours.contains(dayKey))
        return;
    DayHours day = m_hours.value(dayKey);
    day.off = off;
    // Switching a day on with no slots gives it the default slot.
    if (!off && day.timeSlots.isEmpty())
        day.timeSlots.append(defaultSlot());
    setDay(dayKey, day);
}

QCoro::Task<void> SettingsController::loadHoursForBranch(QString branchId)
{
    QPointer self = this;
    // Bumping m_hoursLoadSeq voids time picks begun before this load and any earlier call of this
    // function. The hours edits are dropped, since the week is read again.
    const int seq = ++m_hoursLoadSeq;
    m_hoursDirty = false;
    ++m_hoursEdits;
    // Both groups are read again: neither takes edits until its answer came.
    m_hoursLoad = GroupLoad::loading;
    m_deliveryLoad = GroupLoad::loading;
    syncLoading();
    emit changed();
    // The delivery group reports its failure only if the hours group was read.
    const bool hoursRead = co_await loadHoursGroup(branchId, true);
    if (!self || isClosed() || seq != m_hoursLoadSeq)
        co_return;
    // One failure is reported once.
    co_await loadDeliveryGroup(branchId, hoursRead);
}

QCoro::Task<void> SettingsController::retryHours()
{
    // A retry is ignored while that group is still loading.
    if (!m_selectedBranchId || m_hoursLoad == GroupLoad::loading)
        co_return;
    co_await loadHoursGroup(*m_selectedBranchId, true);
}

QCoro::Task<void> SettingsController::retryDeliverySettings()
{
    if (!m_selectedBranchId || m_deliveryLoad == GroupLoad::loading)
        co_return;
    co_await loadDeliveryGroup(*m_selectedBranchId, true);
}

void SettingsController::syncLoading()
{
    // True while either group loads; canSave stays false meanwhile.
    m_loadingHours = m_hoursLoad == GroupLoad::loading || m_deliveryLoad == GroupLoad::loading;
}

QCoro::Task<bool> SettingsController::loadHoursGroup(QString branchId, bool reportFailure)
{
    // m_hoursGroupSeq gives each request of this group its own number, so a retry or a newer load
    // supersedes an older answer. rules.current passes that check to runLoad.
    const int seq = ++m_hoursGroupSeq;
    m_hoursLoad = GroupLoad::loading;
    syncLoading();
    emit changed();
    LoadRules rules;
    rules.current = [this, seq] { return seq == m_hoursGroupSeq; };
    rules.failed = [this, reportFailure](std::exception_ptr error) -> std::optional<UserMessage> {
        // The week shown is not this branch's stored one: it can be neither
        // edited nor saved until a load succeeds.
        m_hoursLoad = GroupLoad::failed;
        m_hoursDirty = false;
        ++m_hoursEdits;
        syncLoading();
        emit changed();
        if (!reportFailure)
            return std::nullopt;
        return UserMessage::failure(genericFailureText, error);
    };
    const auto steps = [this, branchId, seq]() -> QCoro::Task<void> {
        QPointer self = this;
        const auto fetchHours = [&] { return BranchService::instance().getBranchActiveHours(branchId); };
        const Json activeHours = co_await scoped(fetchHours);
        if (!self || isClosed() || seq != m_hoursGroupSeq)
            co_return;
        // An empty or non-object answer falls back to the selected branch record's hours when that
        // record is this branch's; otherwise an empty object is parsed.
        Json source = Json::object();
        if (activeHours.is_object() && !activeHours.empty())
            source = activeHours;
        else if (m_selectedBranch && m_selectedBranch->id() == branchId)
            source = m_selectedBranch->activeHours();
        m_hours = parseActiveHours(source);
        m_hoursLoad = GroupLoad::loaded;
        m_hoursDirty = false;
        ++m_hoursEdits;
        syncLoading();
        emit changed();
    };
    co_return co_await runLoad(steps, std::move(rules));
}

QCoro::Task<bool> SettingsController::loadDeliveryGroup(QString branchId, bool reportFailure)
{
    const int seq = ++m_deliveryGroupSeq;
    m_deliveryLoad = GroupLoad::loading;
    syncLoading();
    emit changed();
    LoadRules rules;
    rules.current = [this, seq] { return seq == m_deliveryGroupSeq; };
    // Unlike the hours group, a failure here keeps the radius and fee edits.
    rules.failed = [this, reportFailure](std::exception_ptr error) -> std::optional<UserMessage> {
        // The radius and fees shown are not the stored ones: nothing of them
        // is edited or sent until a load succeeds (earlier edits wait).
        m_deliveryLoad = GroupLoad::failed;
        syncLoading();
        emit changed();
        if (!reportFailure)
            return std::nullopt;
        return UserMessage::failure(genericFailureText, error);
    };
    const auto steps = [this, branchId, seq]() -> QCoro::Task<void> {
        QPointer self = this;
        const auto fetchSettings = [&] { return BranchService::instance().getBranchDeliverySettings(branchId); };
        const Json settings = co_await scoped(fetchSettings);
        if (!self || isClosed() || seq != m_deliveryGroupSeq)
            co_return;
        applyDeliverySettings(settings);
        m_deliveryLoad = GroupLoad::loaded;
        syncLoading();
        emit changed();
    };
    co_return co_await runLoad(steps, std::move(rules));
}

// Returns true when there is nothing to send. The edit counters and fee values are captured before
// the await, so the result applies only to what was sent.
QCoro::Task<bool> SettingsController::saveHours()
{
    QPointer self = this;
    if (!m_selectedBranchId)
        co_return false;
    const QString id = *m_selectedBranchId;
    BranchService::SettingsUpdate update;
    // Only groups whose stored values were read are sent.
    const bool hoursSent = m_hoursDirty && m_hoursLoad == GroupLoad::loaded;
    const bool deliveryRead = m_deliveryLoad == GroupLoad::loaded;
    const bool radiusSent = m_radiusDirty && deliveryRead;
    const bool feeSent = m_feeDirty && deliveryRead;
    if (!hoursSent && !radiusSent && !feeSent)
        co_return true;
    const int hoursEdits = m_hoursEdits;
    const int radiusEdits = m_radiusEdits;
    const qint64 sentFee = m_deliveryFee;
    const double sentKm = m_initialKm;
    const qint64 sentRate = m_ratePerKm;
    // Only the groups being sent are filled in; the rest of the update is left unset.
    if (hoursSent)
        update.activeHours = hoursToJson(m_hours);
    if (radiusSent)
        update.activeRadiusMeters = kmToMeters(m_radiusKm);
    if (feeSent) {
        update.fixedFee = sentFee;
        update.extraFeePerKm = sentRate;
        update.fixedFeeUptoKm = sentKm;
    }
    try {
        const auto call = [&] { return BranchService::instance().updateBranchSettings(id, update); };
        co_await write(call);
    } catch (...) {
        if (!self || isClosed())
            co_return false;
        failed(std::current_exception());
        co_return false;
    }
    if (!self || isClosed())
        co_return false;
    // Only what was sent is saved: an edit made meanwhile stays unsaved.
    if (hoursSent && m_hoursEdits == hoursEdits)
        m_hoursDirty = false;
    if (radiusSent && m_radiusEdits == radiusEdits)
        m_radiusDirty = false;
    // The sent fees become the saved ones. For example, if 200 was sent and 250 typed meanwhile,
    // the fees stay dirty after syncFeeDirty.
    if (feeSent) {
        m_savedDeliveryFee = sentFee;
        m_savedInitialKm = sentKm;
        m_savedRatePerKm = sentRate;
    }
    syncFeeDirty();
    emit changed();
    co_return true;
}

// ---- payment card ----------------------------------------------------------------------------

void SettingsController::setPaymentCard(PaymentCard* card)
{
    // Drops the previous card's connection; the new card's changed signal is forwarded as this
    // controller's.
    disconnect(m_paymentConnection);
    m_paymentCard = card;
    if (card)
        m_paymentConnection = connect(card, &SettingsPaymentCard::changed, this, &SettingsController::changed);
    emit changed();
}

void SettingsController::setPaymentDirty(bool dirty)
{
    if (dirty == m_paymentDirty || isClosed())
        return;
    m_paymentDirty = dirty;
    emit changed();
}

// ---- save ------------------------------------------------------------------------------------

bool SettingsController::isBranchSettingsDirty() const
{
    // Applies the same rules saveHours uses to decide which groups it sends.
    const bool deliveryRead = m_deliveryLoad == GroupLoad::loaded;
    return (m_hoursDirty && m_hoursLoad == GroupLoad::loaded) || (deliveryRead && (m_radiusDirty || m_feeDirty));
}

bool SettingsController::canSave() const
{
    if (isSaving() || m_loadingHours || !m_selectedBranchId || !isDirty())
        return false;
    // Saving waits while the payment card is loading or saving.
    if (m_paymentCard && (m_paymentCard->isLoading() || m_paymentCard->isSaving()))
        return false;
    return true;
}

QCoro::Task<void> SettingsController::saveAllSettings()
{
    QPointer self = this;
    // Both pending flags are taken before anything awaits, so edits made during the save are left
    // for the next one.
    const bool branchPending = isBranchSettingsDirty();
    const bool paymentPending = m_paymentDirty;
    if (isSaving() || (!branchPending && !paymentPending))
        co_return;
    ActionGuard::Ticket ticket = actions().begin(saveAction);
    emit changed();
    bool ok = true;
    if (branchPending) {
        ok = co_await saveHours();
        if (!self)
            co_return;
    }
    // The payment part runs only if the branch settings saved. If the card is gone, ok stays as it
    // was and the page is no longer marked dirty for payments.
    if (ok && paymentPending && !isClosed()) {
        QPointer<PaymentCard> card = m_paymentCard;
        if (card) {
            ok = co_await card->saveAll();
            if (!self)
                co_return;
        }
        // The card saved only what it sent: an edit made meanwhile keeps it,
        // and the page, dirty.
        if (ok && !isClosed())
            m_paymentDirty = card ? card->isDirty() : false;
    }
    if (isClosed())
        co_return;
    ticket.release();
    // One success message, given only when every part that ran succeeded.
    if (ok)
        reportSuccess(savedText);
    emit changed();
}

void SettingsController::failed(std::exception_ptr error)
{
    report(UserMessage::failure(genericFailureText, std::move(error)));
}
