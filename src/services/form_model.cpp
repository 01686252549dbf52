/*
 * Builds the form_rules validators as closures that hold their limits and message, and implements
 * the FormModel that keeps values, rules and the failures that validate() records. Each builder
 * except required() wraps its check through custom(); only required() sets marksRequired.
 * validate() walks m_rules in insertion order and passes each check the field's current value and
 * the whole form. It keeps only the first failure per field, and m_errorOrder keeps the order in
 * which failures were found, so errors() and firstError() read them back in rule order.
 */
#include "services/form_model.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>

#include <limits>

namespace form_rules {

int characterCount(const QString& text)
{
    // Counts grapheme clusters by stepping from boundary to boundary until toNextBoundary reports
    // -1; "e" plus a combining accent is two UTF-16 units but counts as 1.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int n = 0;
    while (finder.toNextBoundary() != -1)
        ++n;
    return n;
}

namespace {
QString trimmedText(const QVariant& value) { return value.toString().trimmed(); }

bool isBlank(const QVariant& value)
{
    // An invalid or null value is blank; a bool is blank when false, so an unchecked box fails
    // required(); any other value is blank when its trimmed text is empty, so "   " is blank and
    // the number 0 ("0") is not.
    if (!value.isValid() || value.isNull())
        return true;
    if (value.typeId() == QMetaType::Bool)
        return !value.toBool();
    return trimmedText(value).isEmpty();
}
} // namespace

FormValidator required(const QString& message)
{
    FormValidator v;
    v.check = [message](const QVariant& value, const FormModel&) -> std::optional<QString> {
        if (isBlank(value))
            return message;
        return std::nullopt;
    };
    // isRequired() reads this flag, so a field shows the required mark only when a required() rule
    // exists for it.
    v.marksRequired = true;
    return v;
}

FormValidator maxLength(int max, const QString& message)
{
    return custom([max, message](const QVariant& value, const FormModel&) -> std::optional<QString> {
        // Length is measured after trimming, so "  abc  " passes a maximum of 3.
        if (characterCount(trimmedText(value)) > max)
            return message;
        return std::nullopt;
    });
}

FormValidator minLength(int min, const QString& message)
{
    return custom([min, message](const QVariant& value, const FormModel&) -> std::optional<QString> {
        const QString t = trimmedText(value);
        // Blank text passes, so pair this rule with required(); "ab" fails a minimum of 3.
        if (!t.isEmpty() && characterCount(t) < min)
            return message;
        return std::nullopt;
    });
}

FormValidator integer(const QString& message)
{
    // The full qint64 range means only a failed parse can trigger the message.
    return integerRange(std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(), message);
}

FormValidator integerRange(qint64 min, qint64 max, const QString& message)
{
    return custom([min, max, message](const QVariant& value, const FormModel&) -> std::optional<QString> {
        const QString t = trimmedText(value);
        if (t.isEmpty())
            return std::nullopt;
        bool ok = false;
        // toLongLong clears ok for text such as "12a" or "1.5" and for values beyond qint64; "-4"
        // parses but fails the range [0, 10].
        const qint64 n = t.toLongLong(&ok);
        if (!ok || n < min || n > max)
            return message;
        return std::nullopt;
    });
}

FormValidator pattern(const QString& regularExpression, const QString& message)
{
    // The pattern is compiled once, when the rule is made, and anchored to the whole text, so
    // "\\d+" rejects "12a".
    const QRegularExpression re(QRegularExpression::anchoredPattern(regularExpression));
    return custom([re, message](const QVariant& value, const FormModel&) -> std::optional<QString> {
        const QString t = trimmedText(value);
        if (!t.isEmpty() && !re.match(t).hasMatch())
            return message;
        return std::nullopt;
    });
}

FormValidator custom(std::function<std::optional<QString>(const QVariant& value, const FormModel& form)> check)
{
    FormValidator v;
    v.check = std::move(check);
    return v;
}

} // namespace form_rules

FormModel::FormModel(QObject* parent)
    : QObject(parent)
{
}

void FormModel::setValue(const QString& field, const QVariant& value)
{
    // Setting an existing field to an equal value emits nothing; the first value of a field is
    // always stored and announced.
    if (m_values.contains(field) && m_values.value(field) == value)
        return;
    m_values.insert(field, value);
    emit valueChanged(field);
}

void FormModel::addRule(const QString& field, FormValidator validator)
{
    // Rules are not deduplicated; a second rule on a field that already failed is skipped by
    // validate().
    m_rules.append(FormRule{field, std::move(validator)});
}

void FormModel::addRules(const QList<FormRule>& rules)
{
    for (const FormRule& r : rules)
        m_rules.append(r);
}

void FormModel::setRules(const QList<FormRule>& rules)
{
    m_rules = rules;
    // Failures recorded under the old rules no longer apply, so they are cleared, which emits
    // errorsChanged if any existed.
    clearErrors();
}

bool FormModel::isRequired(const QString& field) const
{
    for (const FormRule& r : m_rules) {
        if (r.field == field && r.validator.marksRequired)
            return true;
    }
    return false;
}

bool FormModel::validate()
{
    // Failures set through setError are also dropped here and are only found again if a rule
    // reports them.
    m_errors.clear();
    m_errorOrder.clear();
    for (const FormRule& r : m_rules) {
        // Skipping a field that already failed keeps its first message: an empty name with
        // required() then maxLength() records only "Name is required.". Validators without a check
        // are ignored.
        if (m_errors.contains(r.field) || !r.validator.check)
            continue;
        // A field that was never set yields an invalid QVariant, which required() treats as blank.
        if (std::optional<QString> failure = r.validator.check(value(r.field), *this)) {
            m_errors.insert(r.field, *failure);
            m_errorOrder.append(r.field);
        }
    }
    // Emitted on every run, even when nothing failed before or after.
    emit errorsChanged();
    return m_errorOrder.isEmpty();
}

QList<FormError> FormModel::errors() const
{
    QList<FormError> out;
    for (const QString& f : m_errorOrder)
        out.append(FormError{f, m_errors.value(f)});
    return out;
}

std::optional<FormError> FormModel::firstError() const
{
    if (m_errorOrder.isEmpty())
        return std::nullopt;
    return FormError{m_errorOrder.first(), m_errors.value(m_errorOrder.first())};
}

void FormModel::setError(const QString& field, const QString& text)
{
    // Removing first moves a field that is recorded again to the end of the order; empty text only
    // clears the field's failure.
    m_errorOrder.removeAll(field);
    m_errors.remove(field);
    if (!text.isEmpty()) {
        m_errors.insert(field, text);
        m_errorOrder.append(field);
    }
    emit errorsChanged();
}

void FormModel::clearErrors()
{
    // No signal is emitted when there is nothing to clear.
    if (m_errorOrder.isEmpty())
        return;
    m_errors.clear();
    m_errorOrder.clear();
    emit errorsChanged();
}
