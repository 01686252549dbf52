/*
 * Builds one form field as a column: a label row (text plus a required mark), the input, a hint
 * and an error line. bind() ties it to a FormModel key: the input's change signal pushes
 * inputValue() into the model, and when errors are shown each errorsChanged refreshes the error
 * line. inputValue() reads the value by the input's type, for both the live and the first push.
 * m_model is a QPointer, so the callbacks stop writing once the model is gone.
 */
#include "widgets/form_field.h"

#include "services/form_model.h"
#include "widgets/labels.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

FormField::FormField(const QString& label, QWidget* input, QWidget* parent)
    : QWidget(parent)
    , m_labelText(label)
    , m_input(input)
{
    setObjectName(QStringLiteral("FormField"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    auto* head = new QHBoxLayout;
    head->setContentsMargins(0, 0, 0, 0);
    head->setSpacing(3);
    m_label = ui::label(label, ui::fieldLabelStyle());
    m_label->setObjectName(QStringLiteral("formFieldLabel"));
    head->addWidget(m_label);
    m_mark = ui::label(QStringLiteral("*"), ui::fieldLabelStyle().withColor(AppColors::error));
    m_mark->setObjectName(QStringLiteral("formFieldRequiredMark"));
    head->addWidget(m_mark);
    // The stretch keeps the mark right beside the label instead of at the row's end.
    head->addStretch(1);
    col->addLayout(head);
    if (input) {
        // Line edits and combo boxes get at least 40 pixels of height; other inputs and taller
        // ones keep theirs.
        if (input->minimumHeight() < 40 && (qobject_cast<QLineEdit*>(input) || qobject_cast<QComboBox*>(input)))
            input->setMinimumHeight(40);
        col->addWidget(input);
    }
    // Hint and error start empty and hidden; setHint and setError show them only for non-empty
    // text.
    m_hint = ui::wrappedLabel(QString(), ui::captionStyle());
    m_hint->setObjectName(QStringLiteral("formFieldHint"));
    m_hint->hide();
    col->addWidget(m_hint);
    m_error = ui::wrappedLabel(QString(), ui::errorStyle().withSize(12.5));
    m_error->setObjectName(QStringLiteral("formFieldError"));
    m_error->hide();
    col->addWidget(m_error);
    // Syncs the mark with m_required, which is false at first, so the mark starts hidden.
    updateLabel();
}

void FormField::updateLabel()
{
    m_mark->setVisible(m_required);
}

void FormField::setRequired(bool required)
{
    m_required = required;
    updateLabel();
}

void FormField::setHint(const QString& hint)
{
    m_hint->setText(hint);
    m_hint->setVisible(!hint.isEmpty());
}

void FormField::setError(const QString& text)
{
    m_error->setText(text);
    m_error->setVisible(!text.isEmpty());
}

// A hidden error counts as none, whatever text the label still holds.
QString FormField::error() const { return m_error->isHidden() ? QString() : m_error->text(); }

QVariant FormField::inputValue() const
{
    if (auto* line = qobject_cast<QLineEdit*>(m_input))
        return line->text();
    if (auto* text = qobject_cast<QPlainTextEdit*>(m_input))
        return text->toPlainText();
    if (auto* combo = qobject_cast<QComboBox*>(m_input)) {
        const QVariant data = combo->currentData();
        // An item without data falls back to its text.
        return data.isValid() ? data : QVariant(combo->currentText());
    }
    // A non-checkable button, like any other widget, gives an invalid QVariant.
    if (auto* button = qobject_cast<QAbstractButton*>(m_input); button && button->isCheckable())
        return button->isChecked();
    return {};
}

void FormField::bind(FormModel* model, const QString& key, bool showErrors)
{
    m_model = model;
    m_key = key;
    // The mark follows the model's rule for key as it stands at bind time.
    setRequired(model->isRequired(key));
    const auto push = [this] {
        if (m_model)
            m_model->setValue(m_key, inputValue());
    };
    // Only the first matching input type is connected; other widgets get no signal and the caller
    // writes their value.
    if (auto* line = qobject_cast<QLineEdit*>(m_input))
        connect(line, &QLineEdit::textChanged, this, push);
    else if (auto* text = qobject_cast<QPlainTextEdit*>(m_input))
        connect(text, &QPlainTextEdit::textChanged, this, push);
    else if (auto* combo = qobject_cast<QComboBox*>(m_input))
        connect(combo, &QComboBox::currentIndexChanged, this, push);
    else if (auto* button = qobject_cast<QAbstractButton*>(m_input))
        connect(button, &QAbstractButton::toggled, this, push);
    // The first push makes the model hold the current value before any edit; an invalid value from
    // an unknown widget is not written.
    if (inputValue().isValid())
        push();
    if (!showErrors)
        return;
    // The connection's context is this field, so it ends when the field is destroyed.
    connect(model, &FormModel::errorsChanged, this, [this] {
        if (m_model)
            setError(m_model->error(m_key));
    });
    // Shows the current error at once instead of waiting for the next errorsChanged.
    setError(model->error(key));
}
