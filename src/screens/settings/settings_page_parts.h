#pragma once

// The parts of the settings page around its cards, thin views over
// SettingsPageState: the branch header (name, status, switch and activation
// toggle), the save bar under the cards, and the skeleton shown while the
// branch list loads.

#include "widgets/card_panel.h"

#include <QPointer>

class ActiveTogglePill;
class AppButtonBase;
class PlainLabel;
class SettingsPageState;
class StatusPill;

class SettingsBranchHeader : public CardPanel {
    Q_OBJECT
public:
    explicit SettingsBranchHeader(SettingsPageState* state, QWidget* parent = nullptr);

    void refresh();
    AppButtonBase* switchButton() const { return m_switchButton; }
    ActiveTogglePill* toggle() const { return m_toggle; }
    StatusPill* activePill() const { return m_activePill; }

private:
    QPointer<SettingsPageState> m_state;
    PlainLabel* m_name = nullptr;
    StatusPill* m_activePill = nullptr;
    AppButtonBase* m_switchButton = nullptr;
    ActiveTogglePill* m_toggle = nullptr;
};

class SettingsSaveBar : public QWidget {
    Q_OBJECT
public:
    explicit SettingsSaveBar(SettingsPageState* state, QWidget* parent = nullptr);

    void refresh();
    // Sizes follow the window: the button 132 x 42 on narrow windows,
    // 132 x 38 from 720, 118 x 36 from 1120.
    void arrange(double windowWidth);
    AppButtonBase* button() const { return m_button; }
    PlainLabel* status() const { return m_status; }

private:
    QPointer<SettingsPageState> m_state;
    PlainLabel* m_status = nullptr;
    AppButtonBase* m_button = nullptr;
};

// The page's outline while the branch list loads.
QWidget* buildSettingsSkeleton();
