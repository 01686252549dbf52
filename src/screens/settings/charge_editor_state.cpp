/*
 * Holds the charge editor's form: name, kind, value type, one amount text per payment method, the
 * active flag and the branch choice, seeded from an existing rule or from defaults for a new one.
 * Setters ignore unchanged or unknown values and emit changed only on a real change. The toggles
 * are refused while an action is busy. save() parses the amounts, plans the branch scope through
 * charge_scope, validates with m_form and sends, while deleteRule() sends a delete. Both pass
 * through writeThenFinish(), which takes an action ticket and either emits finished(true) or logs,
 * releases the ticket and reports the failure.
 */
#include "screens/settings/charge_editor_state.h"

#include "client/admin_api_exception.h"
#include "helpers/app_logger.h"
#include "services/admin_access.h"
#include "services/admin_session.h"
#include "services/billing_settings_service.h"
#include "widgets/app_feedback.h"
#include "helpers/money_format.h"

#include <QPointer>
#include <QRegularExpression>

#include <cmath>

ChargeEditorState::ChargeEditorState(std::optional<ChargeRuleAdmin> rule, QList<Branch> branches,
                                     std::optional<QString> branchId, QObject* parent)
    : ScreenState(parent), m_rule(std::move(rule)), m_branches(std::move(branches)), m_branchId(std::move(branchId))
{
    if (m_rule) {
        m_name = m_rule->name;
        const Json kind(m_rule->chargeKind.toStdString());
        // TAX is passed as the fallback token for the stored kind.
        m_chargeKind = charge_rule::normalizeToken(&kind, charge_rule::chargeKinds, QStringLiteral("TAX"));
        m_deductionType = m_rule->deductionType;
        m_active = m_rule->isActive;
        // A rule also counts as covering all branches when its stored ids include every listed
        // branch, even if it is not marked that way.
        m_allBranches = m_rule->applyToAllBranches || coversAllBranches(m_rule->branchIds, m_branches);
        // Stored ids are trimmed, and blanks and duplicates are dropped.
        for (const QString& id : m_rule->branchIds) {
            const QString t = id.trimmed();
            if (!t.isEmpty() && !m_branchIds.contains(t))
                m_branchIds.append(t);
        }
    } else {
        // A new rule starts as an active percentage tax, with the page's own branch preselected
        // when one was given.
        m_chargeKind = QStringLiteral("TAX");
        m_deductionType = QStringLiteral("PERCENTAGE");
        m_active = true;
        const QString own = m_branchId.value_or(QString()).trimmed();
        if (!own.isEmpty())
            m_branchIds.append(own);
    }
    // Every offered method gets an entry, which lets setMethodText() reject an unknown method by
    // its missing key.
    for (const QString& method : charge_rule::methods)
        m_methodTexts.insert(method, initialMethodValue(method, m_rule));
    setUpForm();
}

void ChargeEditorState::setUpForm()
{
    // A percentage above 100 is named per method first, then the name, then
    // the branches.
    for (const QString& method : charge_rule::methods) {
        const QString text = charge_rule::methodLabel(method) + QStringLiteral(" percentage cannot be above 100.");
        // The check reads m_deductionType when validation runs, so 150 fails under PERCENTAGE but
        // passes once the type is switched to a fixed amount.
        m_form.addRule(method, form_rules::custom([this, text](const QVariant& value, const FormModel&) {
            const bool over = m_deductionType == QLatin1String("PERCENTAGE") && value.toDouble() > 100;
            return over ? std::optional<QString>(text) : std::nullopt;
        }));
    }
    m_form.addRule(QStringLiteral("name"), form_rules::required(nameRequiredText));
    // This validates the planned target ids that save() stores, not the raw chip selection.
    m_form.addRule(QStringLiteral("branches"), form_rules::custom([](const QVariant& value, const FormModel&) {
        return value.toStringList().isEmpty() ? std::optional<QString>(selectBranchText) : std::nullopt;
    }));
}

void ChargeEditorState::setName(const QString& name)
{
    if (name == m_name)
        return;
    m_name = name;
    emit changed();
}

QString ChargeEditorState::displayName() const
{
    const QString t = m_name.trimmed();
    return t.isEmpty() ? charge_rule::nameHint(m_chargeKind) : t;
}

void ChargeEditorState::setMethodText(const QString& method, const QString& text)
{
    if (!m_methodTexts.contains(method) || m_methodTexts.value(method) == text)
        return;
    m_methodTexts.insert(method, text);
    emit changed();
}

void ChargeEditorState::setChargeKind(const QString& kind)
{
    // Tokens outside chargeKinds are ignored, as are value types outside valueTypes below.
    if (!charge_rule::chargeKinds.contains(kind) || kind == m_chargeKind)
        return;
    m_chargeKind = kind;
    emit changed();
}

void ChargeEditorState::setDeductionType(const QString& type)
{
    if (!charge_rule::valueTypes.contains(type) || type == m_deductionType)
        return;
    m_deductionType = type;
    emit changed();
}

void ChargeEditorState::toggleActive()
{
    if (isBusy())
        return;
    m_active = !m_active;
    emit changed();
}

void ChargeEditorState::toggleAllBranches()
{
    if (isBusy() || scopeLocked())
        return;
    m_allBranches = !m_allBranches;
    emit changed();
}

void ChargeEditorState::toggleBranch(const QString& id)
{
    // Blank ids are refused. The id is matched exactly as given, without trimming.
    if (isBusy() || scopeLocked() || id.trimmed().isEmpty())
        return;
    if (m_branchIds.contains(id))
        m_branchIds.removeAll(id);
    else
        m_branchIds.append(id);
    emit changed();
}

// Combines the listed branches, the rule's stored ids and mark, the member's access and the
// current choice into the input that charge_scope uses for both the plan and the lock.
ChargeScopeInput ChargeEditorState::scopeInput() const
{
    ChargeScopeInput input;
    for (const Branch& b : m_branches)
        input.listedIds.append(b.id());
    if (m_rule) {
        input.ruleIds = m_rule->branchIds;
        input.ruleMarked = m_rule->applyToAllBranches;
    }
    input.seesEveryBranch = seesEveryBranch();
    input.allBranches = m_allBranches;
    input.chosenIds = m_branchIds;
    input.pageBranchId = m_branchId.value_or(QString());
    return input;
}

ChargeScope ChargeEditorState::scopePlan() const { return charge_scope::plan(scopeInput()); }

// A new rule returns no ids. Otherwise this is charge_scope::outsideIds for the listed ids against
// the rule's stored ids.
QStringList ChargeEditorState::hiddenBranchIds() const
{
    if (!m_rule)
        return {};
    QStringList listed;
    for (const Branch& b : m_branches)
        listed.append(b.id());
    return charge_scope::outsideIds(listed, m_rule->branchIds);
}

bool ChargeEditorState::seesEveryBranch() { return AdminAccess::seesEveryBranch(); }

bool ChargeEditorState::scopeLocked() const { return charge_scope::scopeLocked(scopeInput()); }

// One gives the singular sentence, and 3 gives "Also applies to 3 branches outside your list."
QString ChargeEditorState::outsideText(int count)
{
    return count == 1 ? QStringLiteral("Also applies to 1 branch outside your list.")
                      : QStringLiteral("Also applies to %1 branches outside your list.").arg(count);
}

QString ChargeEditorState::scopeText() const
{
    // A rule marked for every branch, seen by a member who sees part of
    // them: it reaches every branch, and its branches are not theirs to change.
    if (scopeLocked())
        return lockedScopeText;
    // "Everywhere" only where it is true: a member who sees part of the
    // rule's branches is told it reaches further than their list.
    const auto outside = int(hiddenBranchIds().size());
    if (m_allBranches) {
        if (outside > 0)
            return outsideText(outside);
        // A manager's switch covers their own list.
        return seesEveryBranch() ? QStringLiteral("This rule will apply everywhere.")
                                 : QStringLiteral("This rule will apply to every branch in your list.");
    }
    const QString choose = QStringLiteral("Select one or more branches below.");
    return outside > 0 ? choose + QLatin1Char(' ') + outsideText(outside) : choose;
}

// Nothing is sent while busy or closed. The amounts are parsed into both the request and the form,
// the form is validated, and only the first error is shown. On a validation failure nothing is
// sent.
QCoro::Task<void> ChargeEditorState::save()
{
    if (isBusy() || isClosed())
        co_return;
    const QString name = m_name.trimmed();
    const ChargeScope scope = scopePlan();
    const QStringList& targets = scope.branchIds;
    QMap<QString, std::optional<double>> amounts;
    for (const QString& method : charge_rule::methods) {
        // parseValue() returns 0 rather than failing, so every offered method always has a value
        // in the request.
        const double amount = parseValue(m_methodTexts.value(method));
        amounts.insert(method, amount);
        m_form.setValue(method, amount);
    }
    m_form.setValue(QStringLiteral("name"), name);
    m_form.setValue(QStringLiteral("branches"), targets);
    if (!m_form.validate()) {
        reportInfo(m_form.firstError()->text);
        co_return;
    }
    BillingSettingsService::ChargeRuleInput input;
    input.branchIds = targets;
    input.keepAllBranchesMark = scope.keepsMark;
    input.chargeKind = m_chargeKind;
    input.deductionType = m_deductionType;
    input.isActive = m_active;
    input.name = name;
    input.paymentMethodValues = amounts;
    // An update carries the rule id and the stored values for methods this editor does not offer,
    // so those values go back unchanged.
    if (m_rule) {
        input.ruleId = m_rule->id;
        input.keptMethodValues = m_rule->otherMethodValues;
    }
    const auto send = [input]() -> QCoro::Task<void> { co_await BillingSettingsService::instance().saveChargeRule(input); };
    // Remembered so that writeThenFinish() can emit savedWithMark after a successful save.
    m_saveSendsMark = scope.keepsMark;
    co_await writeThenFinish(saveAction, send);
}

namespace {

// One log line for a write the backend refused or that failed: what was
// written and the answer's status ("no answer" when none came).
void logFailedWrite(const QString& what, std::exception_ptr failure)
{
    // The status stays "no answer" for any exception other than an AdminApiException that carries
    // a status code.
    QString status = QStringLiteral("no answer");
    try {
        std::rethrow_exception(failure);
    } catch (const AdminApiException& e) {
        if (e.statusCode())
            status = QStringLiteral("status %1").arg(*e.statusCode());
    } catch (...) {
    }
    AppLogger::i(what + QStringLiteral(" failed: ") + status);
}

} // namespace

// An empty ticket means the action could not begin, and nothing is sent. The changed signal lets
// the view show the busy state. After the await, a deleted or closed state stops without emitting.
// On success the ticket moves into m_finished, so the state stays busy while the page closes. On
// failure the ticket is released so the user can try again.
QCoro::Task<void> ChargeEditorState::writeThenFinish(QString action, std::function<QCoro::Task<void>()> send)
{
    QPointer self = this;
    const QString what = action == deleteAction ? QStringLiteral("Deleting the charge rule")
                                                : (m_rule ? QStringLiteral("Updating the charge rule")
                                                          : QStringLiteral("Adding a charge rule"));
    ActionGuard::Ticket ticket = actions().begin(action);
    if (!ticket)
        co_return;
    emit changed();
    std::exception_ptr failure;
    try {
        co_await write(send);
        if (!self || isClosed())
            co_return;
        // The page closes with the action still busy.
        m_finished = std::move(ticket);
        if (action == saveAction && m_saveSendsMark && m_rule)
            emit savedWithMark(m_rule->id);
        emit finished(true);
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || isClosed())
        co_return;
    logFailedWrite(what, failure);
    ticket.release();
    emit changed();
    report(UserMessage::failure(AppFeedback::genericErrorText, failure));
}

QCoro::Task<void> ChargeEditorState::deleteRule()
{
    // Only an existing rule with a non-blank id can be deleted.
    const QString id = m_rule ? m_rule->id.trimmed() : QString();
    if (id.isEmpty() || isBusy() || isClosed())
        co_return;
    const auto send = [id] { return BillingSettingsService::instance().deleteTaxRule(id); };
    co_await writeThenFinish(deleteAction, send);
}

// Everything except digits and dots is removed, so "1,250.5" becomes 1250.5, "-5" becomes 5, and
// "1.2.3" fails to convert and gives 0. An empty or non-finite result also gives 0.
double ChargeEditorState::parseValue(const QString& text)
{
    static const QRegularExpression other(QStringLiteral("[^0-9.]"));
    QString cleaned = text;
    cleaned.remove(other);
    if (cleaned.isEmpty())
        return 0;
    bool ok = false;
    const double v = cleaned.toDouble(&ok);
    if (!ok || !std::isfinite(v) || v < 0)
        return 0;
    return v;
}

// For a new rule, every method starts at "0". For an existing rule, the cases are checked in
// order: the method's own stored amount; "0" when only values for methods not offered here exist;
// the rule's single value when its one method is this method; "0" once any per-method values
// exist; and the single value for every method when the rule's method is ALL.
QString ChargeEditorState::initialMethodValue(const QString& method, const std::optional<ChargeRuleAdmin>& rule)
{
    if (!rule)
        return QStringLiteral("0");
    if (const std::optional<double> amount = rule->paymentMethodValues.value(method))
        return money::number(*amount);
    // Amounts only for methods the editor does not offer: the rule's method
    // is no cash amount, and those amounts are kept as they are.
    if (rule->paymentMethodValues.isEmpty() && !rule->otherMethodValues.empty())
        return QStringLiteral("0");
    if (rule->paymentMethodValues.isEmpty() && rule->paymentMethod == method)
        return money::number(rule->value);
    if (!rule->paymentMethodValues.isEmpty())
        return QStringLiteral("0");
    if (rule->paymentMethod == QLatin1String("ALL"))
        return money::number(rule->value);
    return QStringLiteral("0");
}

// Returns false when there are no listed ids or no rule ids. With listed A and B and rule ids A, B
// and C, it returns true, because extra rule ids do not matter.
bool ChargeEditorState::coversAllBranches(const QStringList& ids, const QList<Branch>& branches)
{
    QStringList listed;
    for (const Branch& b : branches) {
        const QString t = b.id().trimmed();
        if (!t.isEmpty())
            listed.append(t);
    }
    if (listed.isEmpty() || ids.isEmpty())
        return false;
    return std::all_of(listed.cbegin(), listed.cend(), [&](const QString& id) { return ids.contains(id); });
}
