/*
 * Shows a modal time-of-day dialog through the window's AppNavigator: a 12-hour QTimeEdit with
 * Cancel and OK. An event filter on the field lets Return and Enter answer as OK does, lets "a"
 * and "p" set the half of the day from any section, and swallows "m". Both accept and chosen call
 * interpretText first, so text typed but not yet committed to the field still counts. ask builds
 * the dialog sized from the window width, awaits showDialog, and returns a time only when the
 * dialog was accepted and still exists.
 */
#include "screens/settings/settings_time_picker.h"

#include "theme/app_theme.h"
#include "widgets/adaptive_admin_scaffold.h"
#include "widgets/app_buttons.h"
#include "widgets/app_navigator.h"
#include "widgets/dialog_header.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QTimeEdit>
#include <QVBoxLayout>

SettingsTimePicker::SettingsTimePicker(settings_values::TimeOfDay initial, double w, QWidget* parent)
    : AppDialog(parent)
{
    setObjectName(QStringLiteral("SettingsTimePicker"));
    setWindowTitle(QStringLiteral("Select time"));
    setWidthLimits(360, 340, 340);
    auto* content = new QWidget;
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(AdaptiveDialog::panelPadding(w));
    col->setSpacing(12);
    col->addWidget(new DialogHeader(w, QStringLiteral("Select time")));

    m_time = new QTimeEdit(QTime(initial.hour, initial.minute));
    m_time->setObjectName(QStringLiteral("timePickerField"));
    m_time->setDisplayFormat(QStringLiteral("h:mm AP"));
    m_time->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_time->setAlignment(Qt::AlignCenter);
    m_time->setFont(appFont(30, 800));
    m_time->setMinimumHeight(64);
    // Starting on the hour section means the first digits typed replace the hour.
    m_time->setCurrentSection(QDateTimeEdit::HourSection);
    m_time->setStyleSheet(QStringLiteral("QTimeEdit { background: %1; border: 2px solid %2; border-radius: 14px;"
                                         " color: %3; selection-background-color: %2; selection-color: %3; }")
                              .arg(AppColors::withAlpha(AppColors::secondary, 0.18).name(QColor::HexArgb),
                                   AppColors::secondary.name(), AppColors::text.name()));
    col->addWidget(m_time);
    auto* hint = new QLabel(QStringLiteral("Type the time or use the arrow keys."));
    hint->setTextFormat(Qt::PlainText);
    hint->setAlignment(Qt::AlignCenter);
    hint->setFont(appFont(12, 600));
    setTextColor(hint, AppColors::textMuted);
    col->addWidget(hint);

    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    m_cancel = new AppOutlinedButton(QStringLiteral("Cancel"), [this] { QDialog::reject(); });
    m_cancel->setObjectName(QStringLiteral("timePickerCancel"));
    m_ok = new AppElevatedButton(QStringLiteral("OK"), [this] { accept(); });
    m_ok->setObjectName(QStringLiteral("timePickerOk"));
    for (AppButtonBase* b : {m_cancel, m_ok}) {
        b->setFixedHeight(int(AdaptiveDialog::actionButtonHeight(w)));
        b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        row->addWidget(b, 1);
    }
    col->addLayout(row);
    setContent(content);
    // The field is the dialog's first to type in: it takes the keys as the
    // dialog opens, its hour selected, so "930a" types 9:30 AM.
    m_time->installEventFilter(this);
}

bool SettingsTimePicker::eventFilter(QObject* watched, QEvent* event)
{
    // Other watched objects and other event types go to the base dialog's filter.
    if (watched != m_time || event->type() != QEvent::KeyPress)
        return AppDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // Keys held with Ctrl, Alt or Meta pass to the field untouched, so its shortcuts keep working.
    if (key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier))
        return false;
    // Return and Enter answer with the time typed, as OK does: the field
    // would only take the text in and let the key go to no one.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        // An auto-repeated Enter is consumed but does not accept again, so a held key answers only
        // once.
        if (!key->isAutoRepeat())
            accept();
        return true;
    }
    // "a" and "p" set the half of the day at once, from any section, so a
    // typed "930p" is 9:30 PM; the "m" that may follow changes nothing.
    if (key->key() == Qt::Key_A || key->key() == Qt::Key_P) {
        m_time->interpretText();
        const QTime t = m_time->time();
        // Keeps the hour within its half and then picks the half: 21:30 with "a" gives 21 % 12 =
        // 9, so 9:30; 9:30 with "p" gives 21:30; 12:05 with "a" gives 0:05.
        m_time->setTime(QTime(t.hour() % 12 + (key->key() == Qt::Key_P ? 12 : 0), t.minute()));
        m_time->setCurrentSection(QDateTimeEdit::AmPmSection);
        m_time->setSelectedSection(QDateTimeEdit::AmPmSection);
        return true;
    }
    // "m" is eaten; every other key returns false and reaches the field as usual.
    return key->key() == Qt::Key_M;
}

void SettingsTimePicker::accept()
{
    m_time->interpretText();
    AppDialog::accept();
}

settings_values::TimeOfDay SettingsTimePicker::chosen() const
{
    m_time->interpretText();
    const QTime t = m_time->time();
    return {t.hour(), t.minute()};
}

QCoro::Task<std::optional<settings_values::TimeOfDay>> SettingsTimePicker::ask(QPointer<QWidget> context,
                                                                              settings_values::TimeOfDay initial)
{
    // Without a living context or a navigator, ask returns no time and shows nothing.
    AppNavigator* nav = context ? AppNavigator::of(context) : nullptr;
    if (!nav)
        co_return std::nullopt;
    QPointer<SettingsTimePicker> dialog =
        new SettingsTimePicker(initial, AdaptiveAdminScaffold::windowWidthOf(context));
    const int code = co_await nav->showDialog(dialog, true);
    if (!dialog || code != QDialog::Accepted)
        co_return std::nullopt;
    co_return dialog->chosen();
}
