#pragma once

// The "Active Radius" and "Delivery Fee" cards, thin views over
// DeliveryFeeState. While the branch's delivery settings could not be read,
// each shows the failure with "Retry" instead of its controls and its figure.

#include "screens/settings/delivery_fee_state.h"
#include "widgets/card_panel.h"

#include <QPointer>

class LoadFailureView;
class PlainLabel;
class QLineEdit;
class QSlider;
class StatusPill;

class SettingsRadiusCard : public CardPanel {
    Q_OBJECT
public:
    explicit SettingsRadiusCard(DeliveryFeeState* state, QWidget* parent = nullptr);

    void refresh();
    QSlider* slider() const { return m_slider; }
    LoadFailureView* loadError() const { return m_error; }

private:
    QPointer<DeliveryFeeState> m_state;
    StatusPill* m_pill = nullptr;
    PlainLabel* m_reach = nullptr;
    QSlider* m_slider = nullptr;
    QWidget* m_panel = nullptr;
    LoadFailureView* m_error = nullptr;
};

class SettingsFeeCard : public CardPanel {
    Q_OBJECT
public:
    using FeeField = DeliveryFeeState::FeeField;

    explicit SettingsFeeCard(DeliveryFeeState* state, QWidget* parent = nullptr);

    // `canManage`: the signed-in role may edit the fees.
    void refresh(bool canManage);
    // The fields show the state's texts (kept as typed while they match).
    void refreshTexts();
    QLineEdit* field(FeeField field) const;
    LoadFailureView* loadError() const { return m_error; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildFields();
    // The fields side by side from a card of 420, the summary on two lines from 620.
    void arrange();

    QPointer<DeliveryFeeState> m_state;
    StatusPill* m_pill = nullptr;
    QWidget* m_fields = nullptr;
    bool m_fieldsInRow = true;
    QLineEdit* m_initialKm = nullptr;
    QLineEdit* m_initialRate = nullptr;
    QLineEdit* m_ratePerKm = nullptr;
    PlainLabel* m_summary = nullptr;
    QWidget* m_panel = nullptr;
    LoadFailureView* m_error = nullptr;
};
