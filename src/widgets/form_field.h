#pragma once

// One field of a form: its label (with a red mark when required), the input
// widget, an optional hint and the error line under it. Bound to a key of a
// FormModel, it writes what the user types into the model and shows the
// model's error for that key.
//
//     auto* name = new FormField(QStringLiteral("Short name"), new QLineEdit);
//     name->bind(form, QStringLiteral("shortName"));

#include <QPointer>
#include <QWidget>

class FormModel;
class PlainLabel;

class FormField : public QWidget {
    Q_OBJECT
public:
    // The field takes `input` (a QLineEdit, QPlainTextEdit, QComboBox, a
    // checkable button or any widget whose value the caller writes).
    FormField(const QString& label, QWidget* input, QWidget* parent = nullptr);

    QWidget* input() const { return m_input; }
    PlainLabel* labelWidget() const { return m_label; }
    PlainLabel* requiredMark() const { return m_mark; }
    PlainLabel* errorLabel() const { return m_error; }
    PlainLabel* hintLabel() const { return m_hint; }

    void setRequired(bool required);
    bool isRequired() const { return m_required; }
    void setHint(const QString& hint);

    void setError(const QString& text);
    QString error() const;

    // Takes the input's value into `model` under `key` now and on every
    // edit, shows the model's error for `key`, and marks the field required
    // when a rule of the key does. A form that shows its failures in one
    // place of its own passes showErrors = false.
    void bind(FormModel* model, const QString& key, bool showErrors = true);
    QString key() const { return m_key; }

    // The input's value: text of a line or text edit, the current data (or
    // text) of a combo box, the checked state of a checkable button.
    QVariant inputValue() const;

private:
    void updateLabel();

    QString m_labelText;
    QWidget* m_input = nullptr;
    PlainLabel* m_label = nullptr;
    PlainLabel* m_mark = nullptr;
    PlainLabel* m_hint = nullptr;
    PlainLabel* m_error = nullptr;
    bool m_required = false;
    QPointer<FormModel> m_model;
    QString m_key;
};
