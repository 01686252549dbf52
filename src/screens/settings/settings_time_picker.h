#pragma once

// The time-of-day picker of the opening hours: a 12-hour time field in the
// brand's yellow with OK and Cancel, shown inside the window.

#include "screens/settings/settings_values.h"
#include "widgets/adaptive_dialog.h"

#include <QCoro/QCoroTask>
#include <QPointer>

#include <optional>

class AppButtonBase;
class QTimeEdit;

class SettingsTimePicker : public AppDialog {
    Q_OBJECT
public:
    SettingsTimePicker(settings_values::TimeOfDay initial, double windowWidth, QWidget* parent = nullptr);

    // Completes with the chosen time, or none when cancelled.
    static QCoro::Task<std::optional<settings_values::TimeOfDay>> ask(QPointer<QWidget> context,
                                                                      settings_values::TimeOfDay initial);

    QTimeEdit* timeField() const { return m_time; }
    AppButtonBase* okButton() const { return m_ok; }
    AppButtonBase* cancelButton() const { return m_cancel; }
    // The time the field shows (what was typed is taken in first).
    settings_values::TimeOfDay chosen() const;

    // Takes in what was typed before the dialog answers.
    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTimeEdit* m_time = nullptr;
    AppButtonBase* m_ok = nullptr;
    AppButtonBase* m_cancel = nullptr;
};
