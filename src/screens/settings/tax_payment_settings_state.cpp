/*
 * Keeps the ONLINE and CARD drafts for one branch and moves them to and from
 * BillingSettingsService. configure() sets the branch and access and starts load() on a branch
 * change. load() reads the branch's records and the business-wide ones through readRecords(), then
 * rebuilds the drafts. Toggles and setText() mark the state dirty; saveAll() checks the online
 * account, plans writes from the loaded records and sends them one by one. After a failed save it
 * reads back to say which branches took the change, or keeps a pending outcome until
 * reloadRecords(). Each load bumps m_loadSeq, and async work applies its results only while that
 * counter is unchanged.
 */
#include "screens/settings/tax_payment_settings_state.h"

#include "helpers/async.h"
#include "services/billing_settings_service.h"
#include "services/branch_service.h"
#include "widgets/app_feedback.h"

#include <QPointer>

#include <algorithm>

namespace {

// Keeps "no branch" (nullopt) apart from a branch id that trims to empty.
std::optional<QString> trimmedBranch(const std::optional<QString>& id)
{
    if (!id)
        return std::nullopt;
    return id->trimmed();
}

// Treats a missing id and a whitespace-only id alike as no branch.
bool isBlank(const std::optional<QString>& id) { return !id || id->trimmed().isEmpty(); }

} // namespace

// ---- Draft -----------------------------------------------------------------------------------

QString TaxPaymentSettingsState::Draft::text(Field field) const
{
    // Maps each Field to its member; a value outside the enum gives an empty text.
    switch (field) {
    case Field::accountMethodName:
        return accountMethodName;
    case Field::accountTitle:
        return accountTitle;
    case Field::accountNumber:
        return accountNumber;
    case Field::bankName:
        return bankName;
    case Field::iban:
        return iban;
    }
    return QString();
}

void TaxPaymentSettingsState::Draft::setText(Field field, const QString& value)
{
    switch (field) {
    case Field::accountMethodName:
        accountMethodName = value;
        break;
    case Field::accountTitle:
        accountTitle = value;
        break;
    case Field::accountNumber:
        accountNumber = value;
        break;
    case Field::bankName:
        bankName = value;
        break;
    case Field::iban:
        iban = value;
        break;
    }
}

// Clears every value but keeps the method, so the draft still answers for ONLINE or CARD.
void TaxPaymentSettingsState::Draft::reset()
{
    const QString keep = method;
    *this = Draft();
    method = keep;
}

// Copies only the PaymentChoice part of the draft, which is what the save planner and notices
// take.
PaymentChoice TaxPaymentSettingsState::Draft::choice() const
{
    return *this;
}

// ---- state -----------------------------------------------------------------------------------

TaxPaymentSettingsState::TaxPaymentSettingsState(QObject* parent) : ScreenState(parent)
{
    // ONLINE goes in slot 0 and CARD in slot 1; draft(), savePayments() and draftsOf() all keep to
    // this order.
    for (const QString& method : {QStringLiteral("ONLINE"), QStringLiteral("CARD")}) {
        Draft draft;
        draft.method = method;
        m_drafts.append(draft);
    }
}

void TaxPaymentSettingsState::configure(const std::optional<QString>& branchId, bool canManage)
{
    // The first call always counts as a new branch. Ids are compared untrimmed here, while load()
    // trims them.
    const bool changedBranch = !m_configured || branchId != m_branchId;
    const bool changedAccess = canManage != m_canManage;
    m_branchId = branchId;
    m_canManage = canManage;
    m_configured = true;
    // Re-read on every call, so branch names in notices follow the branch service even when
    // nothing else changed.
    const bool changedNames = readListedBranches();
    if (changedBranch)
        spawnDetached(load());
    else if (changedAccess || changedNames)
        emit changed();
}

// Returns true only when the listed branches differ from the copy held.
bool TaxPaymentSettingsState::readListedBranches()
{
    const QList<Branch>& listed = BranchService::instance().branches();
    if (listed == m_branches)
        return false;
    m_branches = listed;
    return true;
}

QStringList TaxPaymentSettingsState::listedBranchIds() const
{
    QStringList ids;
    for (const Branch& b : m_branches)
        ids << b.id();
    return ids;
}

// Empty whenever the fields are read-only. When other branches' records were not read, it gives
// one of two fixed texts depending on the scope; otherwise it names the branches whose own
// settings this choice would replace.
QString TaxPaymentSettingsState::replaceNotice(const QString& method) const
{
    if (!fieldsEditable())
        return QString();
    const Draft& d = draft(method);
    if (!m_othersRead)
        return d.applyToAllBranches ? othersUnreadWideningText : othersUnreadText;
    const QString branch = m_shownBranchId.value_or(QString());
    return payment_save::replaceNotice(payment_save::replacedBranches(m_records, branch, d.choice()), m_branches);
}

bool TaxPaymentSettingsState::isLocked() const { return !m_canManage || isBlank(m_branchId); }

// Editable only once the shown branch is the requested (trimmed) one, so while another branch
// loads, or after its load failed, the scope and fields stay read-only.
bool TaxPaymentSettingsState::fieldsEditable() const
{
    return !isLocked() && m_shownBranchId && m_shownBranchId == trimmedBranch(m_branchId);
}

// Any code other than "CARD" yields the ONLINE draft.
const TaxPaymentSettingsState::Draft& TaxPaymentSettingsState::draft(const QString& method) const
{
    return method == QLatin1String("CARD") ? m_drafts[1] : m_drafts[0];
}

// Exact match only; an unknown code gives nullptr, and the callers then ignore the request.
TaxPaymentSettingsState::Draft* TaxPaymentSettingsState::mutableDraft(const QString& method)
{
    for (Draft& d : m_drafts) {
        if (d.method == method)
            return &d;
    }
    return nullptr;
}

void TaxPaymentSettingsState::toggleEnabled(const QString& method)
{
    Draft* d = mutableDraft(method);
    if (!d || !switchesEditable())
        return;
    d->enabled = !d->enabled;
    markDirty();
    emit changed();
}

void TaxPaymentSettingsState::toggleScope(const QString& method)
{
    Draft* d = mutableDraft(method);
    if (!d || !fieldsEditable())
        return;
    d->applyToAllBranches = !d->applyToAllBranches;
    markDirty();
    emit changed();
}

void TaxPaymentSettingsState::setText(const QString& method, Field field, const QString& value)
{
    Draft* d = mutableDraft(method);
    // Typing the same text again does not make the state dirty.
    if (!d || d->text(field) == value)
        return;
    d->setText(field, value);
    markDirty();
}

// Edits made while a load applies its drafts (m_applying) are not counted. Otherwise every edit
// bumps m_edits, but changed is emitted only when the state first becomes dirty, because the edit
// already shows its own text.
void TaxPaymentSettingsState::markDirty()
{
    if (m_applying)
        return;
    ++m_edits;
    if (m_dirty)
        return;
    m_dirty = true;
    emit dirtyChanged(true);
    emit changed();
}

void TaxPaymentSettingsState::clearDirty()
{
    if (!m_dirty)
        return;
    m_dirty = false;
    emit dirtyChanged(false);
    emit changed();
}

QList<TaxPaymentSettingsState::Draft> TaxPaymentSettingsState::draftsOf(
    const QList<PaymentSettingRecord>& records, const QString& branchId)
{
    QList<Draft> out;
    for (const QString& method : {QStringLiteral("ONLINE"), QStringLiteral("CARD")}) {
        Draft draft;
        // Only the PaymentChoice part is filled from the loaded records.
        static_cast<PaymentChoice&>(draft) = payment_save::loadedChoice(records, branchId, method);
        out.append(draft);
    }
    return out;
}

// Both reads are started before either is awaited, so they run together. A failed branch read
// throws to the caller; a failed business read is swallowed and leaves othersRead false. Closing
// the state yields an empty Read.
QCoro::Task<TaxPaymentSettingsState::Read> TaxPaymentSettingsState::readRecords(QString branchId)
{
    QPointer self = this;
    // Without a branch the list holds every branch's own records: a widening
    // reaches them all, and the card names them before the save. Both are
    // read at once (a read left behind by a failure ends on its own). The
    // branch's records alone still show the card: when the business's read
    // fails or is refused, a widening reaches what they hold.
    const auto fetchBranch = [&] { return BillingSettingsService::instance().fetchPaymentSettings(branchId); };
    const auto fetchBusiness = [&] { return BillingSettingsService::instance().fetchPaymentSettings(QString()); };
    QCoro::Task<QList<Json>> branchRead = scoped(fetchBranch);
    QCoro::Task<QList<Json>> businessRead = scoped(fetchBusiness);
    const QList<Json> branchList = co_await std::move(branchRead);
    if (!self || isClosed())
        co_return Read{};
    Read read;
    QList<Json> businessList;
    try {
        businessList = co_await std::move(businessRead);
        read.othersRead = true;
    } catch (...) {
    }
    if (!self || isClosed())
        co_return Read{};
    read.records = payment_save::mergeLoads(branchId, branchList, businessList);
    co_return read;
}

QCoro::Task<void> TaxPaymentSettingsState::load()
{
    if (isClosed())
        co_return;
    const std::optional<QString> id = trimmedBranch(m_branchId);
    // A second request for the branch already being loaded is dropped, except on the very first
    // load.
    if (!m_firstLoad && id == m_requestedBranchId && m_loading)
        co_return;
    m_firstLoad = false;
    const int seq = ++m_loadSeq;
    m_requestedBranchId = id;
    // The skeleton shows only when moving to a different branch; re-reading the shown branch keeps
    // the content on screen.
    if (id != m_shownBranchId) {
        m_loading = true;
        emit changed();
    }
    if (id && !id->isEmpty()) {
        LoadRules rules;
        // Reports whether this load is still the newest one.
        rules.current = [this, seq] { return seq == m_loadSeq; };
        // A failed reload of the branch already shown keeps its drafts; only a failed switch to
        // another branch clears them.
        rules.failed = [this, id](std::exception_ptr failure) -> std::optional<UserMessage> {
            m_applying = false;
            m_loading = false;
            if (id != m_shownBranchId) {
                // Another branch's drafts must never be saved for this one.
                for (Draft& d : m_drafts)
                    d.reset();
                m_records.clear();
                m_saveOutcome.clear();
                m_pendingOutcome.reset();
                m_shownBranchId.reset();
                setLoadFailure(LoadFailure{loadFailedText});
                clearDirty();
            }
            emit changed();
            return UserMessage::failure(AppFeedback::genericErrorText, failure);
        };
        const auto steps = [this, id, seq]() -> QCoro::Task<void> {
            QPointer self = this;
            const QString branchId = *id;
            Read read = co_await readRecords(branchId);
            // A newer load or a closed state discards this read.
            if (!self || isClosed() || seq != m_loadSeq)
                co_return;
            m_applying = true;
            m_records = std::move(read.records);
            m_othersRead = read.othersRead;
            m_drafts = draftsOf(m_records, branchId);
            readListedBranches();
            m_saveOutcome.clear();
            m_pendingOutcome.reset();
            m_applying = false;
            clearDirty();
            m_loading = false;
            clearLoadFailure();
            // The shown id is set last; only then does fieldsEditable() allow edits for this
            // branch.
            m_shownBranchId = id;
            emit changed();
        };
        co_await runLoad(steps, std::move(rules));
        co_return;
    }
    // With no branch there is nothing to read: clear the records and the shown id, which leaves
    // the card locked.
    if (isClosed() || seq != m_loadSeq)
        co_return;
    m_loading = false;
    clearLoadFailure();
    m_records.clear();
    m_saveOutcome.clear();
    m_pendingOutcome.reset();
    m_shownBranchId.reset();
    emit changed();
    clearDirty();
}

QCoro::Task<void> TaxPaymentSettingsState::retryLoad()
{
    // Only a failed load can be retried, and never while another load runs.
    if (!loadFailed() || m_loading || isClosed())
        co_return;
    co_await load();
}

// Returns true when there is nothing to save or the fields are not editable, so the page's save is
// not blocked; false means this card's save failed.
QCoro::Task<bool> TaxPaymentSettingsState::saveAll()
{
    if (m_loading || m_saving || !m_dirty)
        co_return true;
    if (!fieldsEditable())
        co_return true;
    QPointer self = this;
    // If the user edits during the save, for example m_edits goes from 3 to 4, the state stays
    // dirty after the save succeeds.
    const int edits = m_edits;
    const bool ok = co_await savePayments();
    if (!self || !ok)
        co_return false;
    if (m_edits == edits)
        clearDirty();
    co_return true;
}

QCoro::Task<bool> TaxPaymentSettingsState::savePayments()
{
    const std::optional<QString> id = trimmedBranch(m_branchId);
    if (!id || id->isEmpty() || m_saving || isClosed())
        co_return false;
    // Slot 0 is ONLINE. IBAN is not among the required fields.
    const Draft& online = m_drafts[0];
    if (online.enabled) {
        const std::pair<QString, QString> required[] = {
            {online.accountMethodName, QStringLiteral("account method")},
            {online.accountTitle, QStringLiteral("account title")},
            {online.accountNumber, QStringLiteral("account number")},
            {online.bankName, QStringLiteral("bank name")},
        };
        for (const auto& [value, name] : required) {
            if (value.trimmed().isEmpty()) {
                reportInfo(QStringLiteral("Online payment ") + name + QStringLiteral(" is required."));
                co_return false;
            }
        }
    }
    // After a save that failed with no read-back, nothing is sent until reloadRecords() has read
    // the backend.
    if (m_pendingOutcome) {
        // What the backend holds is unknown: a plan from the records before
        // the failed save could undo what another member saved meanwhile.
        reportInfo(reloadFirstText);
        co_return false;
    }
    QPointer self = this;
    const QString branch = *id;
    const int seq = m_loadSeq;
    // What is sent is planned now: the writes run to their end even when the
    // card goes meanwhile, and edits made while they run stay unsaved.
    QList<PaymentChoice> choices;
    for (const Draft& d : m_drafts)
        choices << d.choice();
    // The plan is computed from the records as loaded; `after` copies them and is updated per
    // write with the id each answer returns.
    const QList<payment_save::Write> writes = payment_save::plan(m_records, branch, choices);
    QList<PaymentSettingRecord> after = m_records;
    m_saving = true;
    emit changed();
    std::exception_ptr failure;
    try {
        for (const payment_save::Write& input : writes) {
            const auto send = [&] { return BillingSettingsService::instance().savePaymentSetting(input); };
            // Writes go one at a time; the first failure skips the rest and lands in the catch.
            const Json answer = co_await write(send);
            payment_save::apply(after, input, json::trimmedText(json::find(answer, "id")));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || isClosed())
        co_return false;
    // The records and drafts still belong to the branch the save planned for
    // unless another load began meanwhile.
    if (!failure) {
        // Records are replaced only if no other load began during the save.
        if (seq == m_loadSeq) {
            m_records = std::move(after);
            m_saveOutcome.clear();
        }
        m_saving = false;
        emit changed();
        co_return true;
    }
    if (seq == m_loadSeq) {
        // What the backend holds now says which branches took the change.
        // The answers alone cannot (one without an id names no record): when
        // the records cannot be read, the card says so and waits for a reload.
        const PendingOutcome pending{branch, m_records, choices};
        std::optional<Read> held;
        try {
            held = co_await readRecords(branch);
        } catch (...) {
        }
        if (!self || isClosed())
            co_return false;
        if (seq == m_loadSeq) {
            readListedBranches();
            if (held) {
                takeReadBack(std::move(*held), pending);
            } else {
                m_pendingOutcome = pending;
                m_saveOutcome = readBackFailedText;
            }
        }
    }
    m_saving = false;
    emit changed();
    report(UserMessage::failure(
        seq == m_loadSeq ? m_saveOutcome : QString(AppFeedback::genericErrorText), failure));
    co_return false;
}

// Replaces the records with the read-back and words which branches took the planned choices, using
// the listed branch ids and whether other branches were read.
void TaxPaymentSettingsState::takeReadBack(Read read, const PendingOutcome& pending)
{
    m_records = std::move(read.records);
    m_othersRead = read.othersRead;
    m_pendingOutcome.reset();
    m_saveOutcome = payment_save::outcomeText(payment_save::outcome(pending.planned, m_records, pending.branchId,
                                                  pending.choices, listedBranchIds(), m_othersRead),
        m_branches);
}

QCoro::Task<void> TaxPaymentSettingsState::reloadRecords()
{
    // Only a save whose outcome is still unknown needs this read, and never while a save or
    // another reload runs.
    if (!m_pendingOutcome || m_reloading || m_saving || isClosed())
        co_return;
    QPointer self = this;
    const int seq = m_loadSeq;
    const PendingOutcome pending = *m_pendingOutcome;
    m_reloading = true;
    emit changed();
    std::optional<Read> held;
    std::exception_ptr failure;
    try {
        held = co_await readRecords(pending.branchId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || isClosed())
        co_return;
    m_reloading = false;
    // A load begun meanwhile has read the branch (or another) itself.
    if (seq == m_loadSeq && m_pendingOutcome) {
        if (held) {
            readListedBranches();
            takeReadBack(std::move(*held), pending);
        } else {
            report(UserMessage::failure(AppFeedback::genericErrorText, failure));
        }
    }
    emit changed();
}
