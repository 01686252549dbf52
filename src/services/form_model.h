#pragma once

// A form's values and its rules in one place, without widgets. The view binds
// its fields to keys (FormField); the rules run in the order they were added,
// and a field keeps the message of its first failing rule.
//
//     FormModel form;
//     form.addRule("name", form_rules::required("Name is required."));
//     form.addRule("name", form_rules::maxLength(19, "Name must be less than 20 characters."));
//     form.setValue("name", field->text());
//     if (!form.validate()) showError(form.firstError()->text);

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

class FormModel;

// One check of a field: the message when the value fails, none when it passes.
struct FormValidator {
    std::function<std::optional<QString>(const QVariant& value, const FormModel& form)> check;
    // The field must be filled (FormField shows the required mark).
    bool marksRequired = false;
};

struct FormRule {
    QString field;
    FormValidator validator;
};

struct FormError {
    QString field;
    QString text;
    bool operator==(const FormError&) const = default;
};

// The usual validators. Texts count whole characters, not UTF-16 units, and
// are trimmed first unless said otherwise.
namespace form_rules {
FormValidator required(const QString& message);
FormValidator maxLength(int max, const QString& message);
FormValidator minLength(int min, const QString& message);
// A whole number (blank passes: pair with required) within [min, max].
FormValidator integer(const QString& message);
FormValidator integerRange(qint64 min, qint64 max, const QString& message);
// The trimmed text matches the whole pattern (blank passes).
FormValidator pattern(const QString& regularExpression, const QString& message);
// Any other check on the value, with the rest of the form at hand.
FormValidator custom(std::function<std::optional<QString>(const QVariant& value, const FormModel& form)> check);
// The number of whole characters of `text` (a flag or a family emoji is one).
int characterCount(const QString& text);
} // namespace form_rules

class FormModel : public QObject {
    Q_OBJECT
public:
    explicit FormModel(QObject* parent = nullptr);

    void setValue(const QString& field, const QVariant& value);
    QVariant value(const QString& field) const { return m_values.value(field); }
    QString text(const QString& field) const { return m_values.value(field).toString(); }
    bool hasValue(const QString& field) const { return m_values.contains(field); }

    // Rules run in the order they are added, across fields.
    void addRule(const QString& field, FormValidator validator);
    void addRules(const QList<FormRule>& rules);
    // Replaces the rules (and forgets the recorded failures).
    void setRules(const QList<FormRule>& rules);
    const QList<FormRule>& rules() const { return m_rules; }
    bool isRequired(const QString& field) const;

    // Runs every rule and records each field's first failure; true when none failed.
    bool validate();

    // The recorded message of a field ("" when it passed).
    QString error(const QString& field) const { return m_errors.value(field); }
    bool hasErrors() const { return !m_errorOrder.isEmpty(); }
    // The failures in rule order.
    QList<FormError> errors() const;
    // The first failure in rule order.
    std::optional<FormError> firstError() const;
    // Records a failure found elsewhere (a duplicate the service refused).
    void setError(const QString& field, const QString& text);
    void clearErrors();

signals:
    void valueChanged(const QString& field);
    void errorsChanged();

private:
    QHash<QString, QVariant> m_values;
    QList<FormRule> m_rules;
    QHash<QString, QString> m_errors;
    QStringList m_errorOrder;
};
