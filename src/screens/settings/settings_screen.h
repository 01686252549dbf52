#pragma once

// The settings page of a branch: its header with the branch switch and the
// activation toggle, the delivery radius and fee cards, the opening hours,
// and the one save bar below the cards. A thin view over SettingsController.

#include "screens/settings/settings_controller.h"
#include "theme/app_paint.h"
#include "widgets/app_buttons.h"

#include <QWidget>

class ActiveTogglePill;
class AppButtonBase;
class AppTopBar;
class CardPanel;
class MessageState;
class PlainLabel;
class QGridLayout;
class QLineEdit;
class QScrollArea;
class QSlider;
class QStackedWidget;
class SettingsHoursCard;
class TaxPaymentSettingsCard;
class SettingsRingingCard;
class SettingsWhatsAppCard;
class StatusPill;

class SettingsScreen : public QWidget {
    Q_OBJECT
public:
    explicit SettingsScreen(QWidget* parent = nullptr);
    ~SettingsScreen() override;

    SettingsController* state() const { return m_state; }

    // Parts tests click and read.
    AppTopBar* topBar() const { return m_bar; }
    QWidget* headerCard() const;
    CardPanel* radiusCard() const { return m_radiusCard; }
    CardPanel* feeCard() const { return m_feeCard; }
    SettingsHoursCard* hoursCard() const { return m_hoursCard; }
    TaxPaymentSettingsCard* paymentCard() const { return m_paymentCard; }
    QWidget* saveBar() const { return m_saveBar; }
    AppButtonBase* saveButton() const { return m_saveButton; }
    PlainLabel* saveStatus() const { return m_saveStatus; }
    AppButtonBase* switchButton() const { return m_switchButton; }
    ActiveTogglePill* activeToggle() const { return m_toggle; }
    StatusPill* activePill() const { return m_activePill; }
    QSlider* radiusSlider() const { return m_slider; }
    QLineEdit* feeField(SettingsController::FeeField field) const;
    PlainLabel* emptyText() const { return m_emptyText; }
    // What the radius and fee cards show when the delivery settings could not be read.
    MessageState* radiusLoadError() const { return m_radiusError; }
    MessageState* feeLoadError() const { return m_feeError; }
    // Whether the radius and fee cards share one row.
    bool primaryInRow() const { return m_primaryInRow; }
    int bodyWidth() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildLoaded();
    QWidget* buildLoading();
    QWidget* buildHeaderCard();
    QWidget* linkCard(const QString& name, const QString& title, const QString& subtitle, AppGlyph glyph,
                      AppGlyph buttonGlyph, const QString& buttonText, int buttonMinWidth, const QString& buttonName,
                      AppButtonHandler action);
    CardPanel* buildRadiusCard();
    CardPanel* buildFeeCard();
    QWidget* buildSaveBar();
    void refresh();
    void refreshFeeTexts();
    void arrange();

    SettingsController* m_state;
    AppTopBar* m_bar = nullptr;
    QStackedWidget* m_stack = nullptr;
    QWidget* m_loadingPage = nullptr;
    QWidget* m_emptyPage = nullptr;
    QWidget* m_loadedPage = nullptr;
    PlainLabel* m_emptyText = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_cards = nullptr;

    CardPanel* m_header = nullptr;
    PlainLabel* m_headerName = nullptr;
    StatusPill* m_activePill = nullptr;
    AppButtonBase* m_switchButton = nullptr;
    ActiveTogglePill* m_toggle = nullptr;

    QGridLayout* m_primary = nullptr;
    bool m_primaryInRow = false;
    CardPanel* m_radiusCard = nullptr;
    StatusPill* m_radiusPill = nullptr;
    PlainLabel* m_reach = nullptr;
    QSlider* m_slider = nullptr;
    QWidget* m_radiusPanel = nullptr;
    MessageState* m_radiusError = nullptr;

    CardPanel* m_feeCard = nullptr;
    StatusPill* m_feePill = nullptr;
    QWidget* m_feeFields = nullptr;
    bool m_feeFieldsInRow = true;
    QLineEdit* m_initialKm = nullptr;
    QLineEdit* m_initialRate = nullptr;
    QLineEdit* m_ratePerKm = nullptr;
    PlainLabel* m_feeSummary = nullptr;
    QWidget* m_feePanel = nullptr;
    MessageState* m_feeError = nullptr;

    SettingsHoursCard* m_hoursCard = nullptr;
    TaxPaymentSettingsCard* m_paymentCard = nullptr;
    QWidget* m_promotionsCard = nullptr;
    QWidget* m_notificationsCard = nullptr;
    SettingsRingingCard* m_ringingCard = nullptr;
    SettingsWhatsAppCard* m_whatsAppCard = nullptr;

    QWidget* m_saveBar = nullptr;
    PlainLabel* m_saveStatus = nullptr;
    AppButtonBase* m_saveButton = nullptr;
};
