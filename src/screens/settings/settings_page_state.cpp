/*
 * Holds the settings page's state. It follows BranchService's branch list, picks and remembers the
 * edited branch, reads that branch's opening hours and delivery settings, toggles its activation,
 * and saves pending edits. The card states are children; their changed and message signals are
 * forwarded as the page's own, and close() ends them together with the list subscription. The
 * page's writes run through actions() tickets named saveAction and branchToggleAction, so each
 * runs at most once at a time, and their busy flags drive canSave() and the toggle. Coroutines
 * hold a QPointer to this and check it and isClosed() again after each co_await.
 */
#include "screens/settings/settings_page_state.h"

#include "helpers/async.h"
#include "services/admin_access.h"
#include "services/branch_service.h"

#include <QTimer>

#include <algorithm>

SettingsPageState::SettingsPageState(QObject* parent)
    : ScreenState(parent)
    , m_hours(new OpeningHoursState(this))
    , m_delivery(new DeliveryFeeState(this))
    , m_ringing(new OrderRingingState(this))
    , m_whatsAppReceipt(new WhatsAppReceiptState(this))
    , m_broadcast(new BroadcastState(this))
{
    // The week takes no edits while the delivery settings read with it load.
    m_hours->readAlongside(m_delivery);
    // The hours state gets the stored week only while the id it asks for is still the selected
    // branch; any other id gets an empty JSON object.
    m_hours->recordHours = [this](const QString& branchId) {
        if (m_selectedBranch && m_selectedBranch->id() == branchId)
            return m_selectedBranch->activeHours();
        return Json(Json::object());
    };
    // cards() lists the same five states that close() ends, so everything connected here is also
    // closed there.
    for (ScreenState* card : cards()) {
        connect(card, &ScreenState::changed, this, &ScreenState::changed);
        connect(card, &ScreenState::message, this, &ScreenState::report);
    }
}

SettingsPageState::~SettingsPageState()
{
    // Loads still running end while the whole page state is there.
    SettingsPageState::close();
}

QList<ScreenState*> SettingsPageState::cards() const
{
    return {m_hours, m_delivery, m_ringing, m_whatsAppReceipt, m_broadcast};
}

void SettingsPageState::start()
{
    // A live connection or a closed state makes start() return, so a second call never subscribes
    // twice.
    if (m_connection || isClosed())
        return;
    m_selectedBranchId = BranchService::instance().selectedBranchIdForApi();
    spawnDetached(m_ringing->load());
    spawnDetached(m_whatsAppReceipt->load());
    spawnDetached(m_ringing->refreshBatteryOptimizationStatus());
    BranchListChannel* channel = BranchService::instance().branchesStream();
    m_connection = connect(channel, &BranchListChannel::published, this,
                           [this](const QList<Branch>& branches) { onBranches(branches, true); });
    // The cached list is applied at once with delivered=false, so known branches show immediately.
    // Only a publish from the channel marks the list as delivered, and that is what lets an empty
    // list read as Body::empty rather than loading.
    onBranches(BranchService::instance().branches(), false);
}

void SettingsPageState::close()
{
    disconnect(m_connection);
    for (ScreenState* card : cards())
        card->close();
    ScreenState::close();
}

// ---- branch ----------------------------------------------------------------------------------

SettingsPageState::Body SettingsPageState::body() const
{
    // For example, an empty list before any publish is loading, an empty list after a publish is
    // empty, and any branch makes it loaded.
    if (!m_branches.isEmpty())
        return Body::loaded;
    return m_delivered ? Body::empty : Body::loading;
}

QString SettingsPageState::branchTitle() const
{
    if (body() == Body::empty)
        return QStringLiteral("No Branch");
    return m_selectedBranch ? m_selectedBranch->name() : QString();
}

bool SettingsPageState::canManage() const { return AdminAccess::canSelectBranch(); }

bool SettingsPageState::canSwitchBranch() const { return m_branches.size() >= 2 && canManage(); }

void SettingsPageState::onBranches(const QList<Branch>& branches, bool delivered)
{
    if (isClosed())
        return;
    // The periodic publish of an unchanged list changes nothing shown.
    if (delivered && m_delivered && branches == m_branches && m_selectedBranchId
        && m_selectedBranchId == m_loadedBranchId)
        return;
    m_branches = branches;
    m_ringing->setBranches(branches);
    // Once a list has been delivered the flag stays set, even when the cached list is applied
    // again.
    m_delivered = m_delivered || delivered;
    if (branches.isEmpty()) {
        emit changed();
        return;
    }
    if (!m_selectedBranchId)
        m_selectedBranchId = BranchService::instance().selectedBranchIdForApi();
    if (!m_selectedBranchId) {
        adoptFirstBranch();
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
        m_selectedBranch = *found;
        m_delivery->followBranch(*found);
    }
    // Each selected id is read once. The read is deferred with a zero-delay timer, so it starts
    // after changed() has been emitted and this call has returned. The timer callback checks again
    // that the state exists and is open, and it reads the id that is selected at that moment.
    if (m_selectedBranchId && m_selectedBranchId != m_loadedBranchId) {
        m_loadedBranchId = m_selectedBranchId;
        QPointer self = this;
        QTimer::singleShot(0, this, [self] {
            if (self && !self->isClosed() && self->m_selectedBranchId)
                spawnDetached(self->loadBranchSettings(*self->m_selectedBranchId));
        });
    }
    emit changed();
}

void SettingsPageState::adoptFirstBranch()
{
    // Requires a non-empty list; onBranches calls this only after its empty check. The id is
    // written back to BranchService as both the selection and the API selection.
    const Branch& first = m_branches.first();
    m_selectedBranchId = first.id();
    m_selectedBranch = first;
    m_delivery->adoptBranch(first);
    m_hours->forgetEdits();
    BranchService::instance().setSelectedBranchId(first.id());
    BranchService::instance().setSelectedBranchIdForApi(first.id());
}

QCoro::Task<void> SettingsPageState::openBranchSelect()
{
    QPointer self = this;
    // A switch is refused while any edit is unsaved, the payment card's included, and the picker
    // is not opened.
    if (isDirty()) {
        reportInfo(switchRefusedText);
        co_return;
    }
    if (!branchPicker)
        co_return;
    const std::optional<QString> current = m_selectedBranchId;
    const std::optional<Branch> chosen = co_await branchPicker(current);
    // Choosing Back, or the page closing or being destroyed while the picker is open, leaves the
    // selection unchanged.
    if (!self || isClosed() || !chosen)
        co_return;
    setSelectedBranch(*chosen);
}

void SettingsPageState::setSelectedBranch(const Branch& branch)
{
    // This call sets m_loadedBranchId and starts the read at once, so the next list publish with
    // the same id does not start a second read.
    const QString id = branch.id();
    m_selectedBranchId = id;
    m_selectedBranch = branch;
    m_delivery->resetToBranch(branch);
    m_hours->forgetEdits();
    BranchService::instance().setSelectedBranchId(id);
    BranchService::instance().setSelectedBranchIdForApi(id);
    spawnDetached(BranchService::instance().refreshBranches());
    m_loadedBranchId = id;
    spawnDetached(loadBranchSettings(id));
    emit changed();
}

Branch SettingsPageState::branchWithToggledState(const Branch& b, const QString& reason, bool active)
{
    // Every field is copied except the active flag and the reason, which is trimmed; for example "
    // repairs " becomes "repairs". Activation passes an empty reason.
    return Branch(b.id(), b.name(), b.phone(), b.latitude(), b.longitude(), b.tenantId(), b.address(), active,
                  b.activeRadiusMeters(), b.fixedFee(), Json(b.activeHours()), reason.trimmed());
}

QCoro::Task<void> SettingsPageState::toggleSelectedBranchActive()
{
    QPointer self = this;
    if (!m_selectedBranch)
        co_return;
    // When a toggle is already running, begin() gives an empty ticket and the tap ends here.
    ActionGuard::Ticket ticket = actions().begin(branchToggleAction);
    if (!ticket)
        co_return;
    emit changed();
    const Branch before = *m_selectedBranch;
    const bool next = !before.isActive();
    try {
        std::optional<QString> reason;
        if (!next) {
            // Only deactivation asks for a reason. If no prompt is set, the reason stays empty and
            // the toggle is cancelled, just as when the user cancels.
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
        // The new state is shown before the write is sent; the catch puts back `before` if the
        // write fails.
        m_selectedBranch = branchWithToggledState(before, next ? QString() : *reason, next);
        emit changed();
        const QString id = before.id();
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
        reportFailure(UserMessage::genericFailureText, std::current_exception());
    }
    ticket.release();
    emit changed();
}

QCoro::Task<void> SettingsPageState::loadBranchSettings(QString branchId)
{
    QPointer self = this;
    // Each load takes a number. For example, switching quickly from A to B gives A read 1 and B
    // read 2; when A's hours answer, m_reads is 2, so A stops before it reads delivery.
    const int read = ++m_reads;
    // Both groups are read again: neither takes edits until its answer came.
    m_hours->forgetEdits();
    m_hours->markLoading(branchId);
    m_delivery->markLoading(branchId);
    const bool hoursRead = co_await m_hours->read(true);
    if (!self || isClosed() || read != m_reads)
        co_return;
    // One failure is reported once.
    co_await m_delivery->read(hoursRead);
}

// ---- payment card ----------------------------------------------------------------------------

void SettingsPageState::setPaymentCard(PaymentCard* card)
{
    // The old card's connection is dropped first, so a replaced card no longer drives the page;
    // passing null detaches the card.
    disconnect(m_paymentConnection);
    m_paymentCard = card;
    if (card)
        m_paymentConnection = connect(card, &SettingsPaymentCard::changed, this, &ScreenState::changed);
    emit changed();
}

void SettingsPageState::setPaymentDirty(bool dirty)
{
    // A repeated value, or a closed page, emits nothing.
    if (dirty == m_paymentDirty || isClosed())
        return;
    m_paymentDirty = dirty;
    emit changed();
}

// ---- save bar --------------------------------------------------------------------------------

bool SettingsPageState::canSave() const
{
    // A save is blocked while one is running, while either group is loading, without a selected
    // branch, when nothing is dirty, or while the payment card is loading or saving.
    if (isSaving() || isLoadingBranchSettings() || !m_selectedBranchId || !isDirty())
        return false;
    if (m_paymentCard && (m_paymentCard->isLoading() || m_paymentCard->isSaving()))
        return false;
    return true;
}

QCoro::Task<bool> SettingsPageState::saveBranchSettings()
{
    QPointer self = this;
    if (!m_selectedBranchId)
        co_return false;
    const QString id = *m_selectedBranchId;
    // Only groups whose stored values were read are sent.
    BranchService::SettingsUpdate update;
    // Each group reports what it put into the update, and markSaved later uses that. When neither
    // group has anything to send, the call counts as a success without a request.
    const std::optional<int> hoursSent = m_hours->putInto(update);
    const DeliveryFeeState::Sent deliverySent = m_delivery->putInto(update);
    if (!hoursSent && !deliverySent.any())
        co_return true;
    try {
        const auto call = [&] { return BranchService::instance().updateBranchSettings(id, update); };
        // On failure nothing is marked saved, so the edits stay dirty and can be sent again.
        co_await write(call);
    } catch (...) {
        if (self && !isClosed())
            reportFailure(UserMessage::genericFailureText, std::current_exception());
        co_return false;
    }
    if (!self || isClosed())
        co_return false;
    // Only what was sent is saved: an edit made meanwhile stays unsaved.
    if (hoursSent)
        m_hours->markSaved(*hoursSent);
    m_delivery->markSaved(deliverySent);
    co_return true;
}

QCoro::Task<void> SettingsPageState::saveAllSettings()
{
    QPointer self = this;
    // The pending flags are taken before any await, so edits made during the save do not enter
    // this run.
    const bool branchPending = isBranchSettingsDirty();
    const bool paymentPending = m_paymentDirty;
    if (isSaving() || (!branchPending && !paymentPending))
        co_return;
    ActionGuard::Ticket ticket = actions().begin(saveAction);
    emit changed();
    bool ok = true;
    // Branch settings are saved first; the payment card is saved only when they succeeded.
    if (branchPending) {
        ok = co_await saveBranchSettings();
        if (!self)
            co_return;
    }
    if (ok && paymentPending && !isClosed()) {
        // If the card is gone by now, the page's payment flag is cleared.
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
    // A page that closed during the save emits no message and no changed().
    if (isClosed())
        co_return;
    ticket.release();
    if (ok)
        reportSuccess(savedText);
    emit changed();
}
