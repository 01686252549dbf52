#include "screens/settings/tax_payment_settings_state.h"

#include "helpers/async.h"
#include "services/billing_settings_service.h"
#include "widgets/app_feedback.h"

#include <QPointer>

#include <algorithm>

namespace {

std::optional<QString> trimmedBranch(const std::optional<QString>& id)
{
    if (!id)
        return std::nullopt;
    return id->trimmed();
}

bool isBlank(const std::optional<QString>& id) { return !id || id->trimmed().isEmpty(); }

QString upperMethod(const Json& record) { return json::trimmedText(json::find(record, "paymentMethod")).toUpper(); }

const Json* eitherKey(const Json& record, const char* first, const char* second)
{
    const Json* value = json::find(record, first);
    return value ? value : json::find(record, second);
}

} // namespace

// ---- Draft -----------------------------------------------------------------------------------

QString TaxPaymentSettingsState::Draft::text(Field field) const
{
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

void TaxPaymentSettingsState::Draft::reset()
{
    const QString keep = method;
    *this = Draft();
    method = keep;
}

// ---- state -----------------------------------------------------------------------------------

TaxPaymentSettingsState::TaxPaymentSettingsState(QObject* parent) : ScreenState(parent)
{
    for (const QString& method : {QStringLiteral("ONLINE"), QStringLiteral("CARD")}) {
        Draft draft;
        draft.method = method;
        m_drafts.append(draft);
    }
}

void TaxPaymentSettingsState::configure(const std::optional<QString>& branchId, bool canManage)
{
    const bool changedBranch = !m_configured || branchId != m_branchId;
    const bool changedAccess = canManage != m_canManage;
    m_branchId = branchId;
    m_canManage = canManage;
    m_configured = true;
    if (changedBranch)
        spawnDetached(load());
    else if (changedAccess)
        emit changed();
}

bool TaxPaymentSettingsState::isLocked() const { return !m_canManage || isBlank(m_branchId); }

bool TaxPaymentSettingsState::fieldsEditable() const
{
    return !isLocked() && m_shownBranchId && m_shownBranchId == trimmedBranch(m_branchId);
}

const TaxPaymentSettingsState::Draft& TaxPaymentSettingsState::draft(const QString& method) const
{
    return method == QLatin1String("CARD") ? m_drafts[1] : m_drafts[0];
}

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
    if (!d || d->text(field) == value)
        return;
    d->setText(field, value);
    markDirty();
}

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

bool TaxPaymentSettingsState::boolValue(const Json* value)
{
    if (!value || value->is_null())
        return false;
    if (value->is_boolean())
        return value->get<bool>();
    const QString t = json::trimmedText(value).toLower();
    return t == QLatin1String("true") || t == QLatin1String("1") || t == QLatin1String("yes");
}

QList<TaxPaymentSettingsState::Draft> TaxPaymentSettingsState::draftsFrom(const QList<Json>& settings)
{
    QList<Draft> out;
    for (const QString& method : {QStringLiteral("ONLINE"), QStringLiteral("CARD")}) {
        Draft draft;
        draft.method = method;
        QList<const Json*> candidates;
        for (const Json& record : settings) {
            if (upperMethod(record) == method)
                candidates.append(&record);
        }
        if (!candidates.isEmpty()) {
            auto rank = [](const Json* r) {
                const bool all = boolValue(json::find(*r, "applyToAllBranches"));
                const bool enabled = boolValue(eitherKey(*r, "isActive", "active"))
                    || boolValue(eitherKey(*r, "isEnabled", "enabled"));
                return std::pair<int, int>(all ? 1 : 0, enabled ? 0 : 1);
            };
            std::stable_sort(candidates.begin(), candidates.end(),
                [&](const Json* a, const Json* b) { return rank(a) < rank(b); });
            const auto idOf = [](const Json* record) {
                const QString id = json::trimmedText(json::find(*record, "id"));
                return id.isEmpty() ? std::nullopt : std::optional<QString>(id);
            };
            for (const Json* record : candidates) {
                std::optional<QString>& slot = boolValue(json::find(*record, "applyToAllBranches"))
                    ? draft.allBranchesRecordId
                    : draft.branchRecordId;
                if (!slot)
                    slot = idOf(record);
            }
            const Json& best = *candidates.first();
            draft.id = idOf(&best);
            draft.enabled = boolValue(eitherKey(best, "isEnabled", "enabled"));
            draft.applyToAllBranches = boolValue(json::find(best, "applyToAllBranches"));
            draft.accountMethodName = json::textOf(json::find(best, "accountMethodName"));
            draft.accountTitle = json::textOf(json::find(best, "accountTitle"));
            draft.accountNumber = json::textOf(json::find(best, "accountNumber"));
            draft.bankName = json::textOf(json::find(best, "bankName"));
            draft.iban = json::textOf(json::find(best, "iban"));
        }
        out.append(draft);
    }
    return out;
}

QCoro::Task<void> TaxPaymentSettingsState::load()
{
    if (isClosed())
        co_return;
    const std::optional<QString> id = trimmedBranch(m_branchId);
    if (!m_firstLoad && id == m_requestedBranchId && m_loading)
        co_return;
    m_firstLoad = false;
    const int seq = ++m_loadSeq;
    m_requestedBranchId = id;
    if (id != m_shownBranchId) {
        m_loading = true;
        emit changed();
    }
    if (id && !id->isEmpty()) {
        LoadRules rules;
        rules.current = [this, seq] { return seq == m_loadSeq; };
        rules.failed = [this, id](std::exception_ptr failure) -> std::optional<UserMessage> {
            m_applying = false;
            m_loading = false;
            if (id != m_shownBranchId) {
                // Another branch's drafts must never be saved for this one.
                for (Draft& d : m_drafts)
                    d.reset();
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
            const auto fetch = [&] { return BillingSettingsService::instance().fetchPaymentSettings(branchId); };
            const QList<Json> settings = co_await scoped(fetch);
            if (!self || isClosed() || seq != m_loadSeq)
                co_return;
            m_applying = true;
            m_drafts = draftsFrom(settings);
            m_applying = false;
            clearDirty();
            m_loading = false;
            clearLoadFailure();
            m_shownBranchId = id;
            emit changed();
        };
        co_await runLoad(steps, std::move(rules));
        co_return;
    }
    if (isClosed() || seq != m_loadSeq)
        co_return;
    m_loading = false;
    clearLoadFailure();
    m_shownBranchId.reset();
    emit changed();
    clearDirty();
}

QCoro::Task<void> TaxPaymentSettingsState::retryLoad()
{
    if (!loadFailed() || m_loading || isClosed())
        co_return;
    co_await load();
}

QCoro::Task<bool> TaxPaymentSettingsState::saveAll()
{
    if (m_loading || m_saving || !m_dirty)
        co_return true;
    if (!fieldsEditable())
        co_return true;
    QPointer self = this;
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
    QPointer self = this;
    m_saving = true;
    emit changed();
    // What is sent is taken now: the saves run to their end even when the
    // card goes meanwhile, and edits made while they run stay unsaved.
    QList<BillingSettingsService::PaymentSettingInput> inputs;
    QStringList methods;
    for (const Draft& d : m_drafts) {
        if (isBlank(d.branchRecordId) && isBlank(d.allBranchesRecordId) && !d.enabled)
            continue;
        BillingSettingsService::PaymentSettingInput input;
        input.paymentMethod = d.method;
        input.isEnabled = d.enabled;
        input.branchId = id;
        input.accountMethodName = d.accountMethodName;
        input.accountTitle = d.accountTitle;
        input.accountNumber = d.accountNumber;
        input.bankName = d.bankName;
        input.iban = d.iban;
        if (d.applyToAllBranches) {
            // The record of all branches first, then the branch's own record
            // (which would otherwise keep overriding it) to the same value.
            input.applyToAllBranches = true;
            input.settingId = d.allBranchesRecordId;
            inputs.append(input);
            methods.append(d.method);
            if (isBlank(d.branchRecordId))
                continue;
        }
        // Narrowed or kept to this branch: only the branch's own record.
        input.applyToAllBranches = false;
        input.settingId = d.branchRecordId;
        inputs.append(input);
        methods.append(d.method);
    }
    std::exception_ptr failure;
    try {
        for (qsizetype i = 0; i < inputs.size(); ++i) {
            const BillingSettingsService::PaymentSettingInput& input = inputs[i];
            const auto send = [&] { return BillingSettingsService::instance().savePaymentSetting(input); };
            const Json answer = co_await write(send);
            if (!self)
                continue;
            const QString newId = json::trimmedText(json::find(answer, "id"));
            if (Draft* d = mutableDraft(methods[i]); d && !newId.isEmpty()) {
                (input.applyToAllBranches ? d->allBranchesRecordId : d->branchRecordId) = newId;
                d->id = d->branchRecordId ? d->branchRecordId : d->allBranchesRecordId;
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || isClosed())
        co_return false;
    m_saving = false;
    emit changed();
    if (failure) {
        report(UserMessage::failure(AppFeedback::genericErrorText, failure));
        co_return false;
    }
    co_return true;
}
