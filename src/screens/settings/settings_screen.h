#pragma once

// The settings page of a branch: its header with the branch switch and the
// activation toggle, the delivery radius and fee cards, the opening hours,
// the payment methods, the feature and link cards, and the one save bar
// below them. A thin view over SettingsPageState; each card is a view over
// its own state.

#include "screens/settings/settings_page_state.h"

#include <QWidget>

class ActiveTogglePill;
class AppButtonBase;
class AppTopBar;
class CardPanel;
class MessageState;
class PlainLabel;
class QGridLayout;
class QLineEdit;
class QSlider;
class QStackedWidget;
class QVBoxLayout;
class SettingsBranchHeader;
class SettingsFeeCard;
class SettingsHoursCard;
class SettingsRadiusCard;
class SettingsRingingCard;
class SettingsSaveBar;
class SettingsWhatsAppCard;
class StatusPill;
class TaxPaymentSettingsCard;

class SettingsScreen : public QWidget {
    Q_OBJECT
public:
    explicit SettingsScreen(QWidget* parent = nullptr);
    ~SettingsScreen() override;

    SettingsPageState* state() const { return m_state; }

    // Parts tests click and read.
    AppTopBar* topBar() const { return m_bar; }
    QWidget* headerCard() const;
    CardPanel* radiusCard() const;
    CardPanel* feeCard() const;
    SettingsHoursCard* hoursCard() const { return m_hoursCard; }
    TaxPaymentSettingsCard* paymentCard() const { return m_paymentCard; }
    QWidget* saveBar() const;
    AppButtonBase* saveButton() const;
    PlainLabel* saveStatus() const;
    AppButtonBase* switchButton() const;
    ActiveTogglePill* activeToggle() const;
    StatusPill* activePill() const;
    QSlider* radiusSlider() const;
    QLineEdit* feeField(DeliveryFeeState::FeeField field) const;
    PlainLabel* emptyText() const { return m_emptyText; }
    // What the radius and fee cards show when the delivery settings could not be read.
    MessageState* radiusLoadError() const;
    MessageState* feeLoadError() const;
    // Whether the radius and fee cards share one row.
    bool primaryInRow() const { return m_primaryInRow; }
    int bodyWidth() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildEmpty();
    QWidget* buildLoaded();
    void addCards(QVBoxLayout* cards);
    void addLinkCards(QVBoxLayout* cards);
    void refresh();
    void arrange();
    void arrangePrimary(int gap, bool wide);

    SettingsPageState* m_state;
    AppTopBar* m_bar = nullptr;
    QStackedWidget* m_stack = nullptr;
    QWidget* m_loadingPage = nullptr;
    QWidget* m_emptyPage = nullptr;
    QWidget* m_loadedPage = nullptr;
    PlainLabel* m_emptyText = nullptr;
    QWidget* m_cards = nullptr;

    SettingsBranchHeader* m_header = nullptr;
    QGridLayout* m_primary = nullptr;
    bool m_primaryInRow = false;
    SettingsRadiusCard* m_radiusCard = nullptr;
    SettingsFeeCard* m_feeCard = nullptr;
    SettingsHoursCard* m_hoursCard = nullptr;
    TaxPaymentSettingsCard* m_paymentCard = nullptr;
    QWidget* m_promotionsCard = nullptr;
    QWidget* m_notificationsCard = nullptr;
    SettingsRingingCard* m_ringingCard = nullptr;
    SettingsWhatsAppCard* m_whatsAppCard = nullptr;
    SettingsSaveBar* m_saveBar = nullptr;
};
