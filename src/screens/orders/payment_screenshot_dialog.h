#pragma once

// The payment screenshot of an order in a dialog: a view over
// PaymentScreenshotState (the picture, its loading placeholder, or the
// sentence that says why there is none).

#include "widgets/adaptive_dialog.h"

#include <QCoro/QCoroTask>
#include <QString>

class AppTextButton;
class PaymentScreenshotState;
class PlainLabel;
class QStackedWidget;
class ZoomableImageView;

class PaymentScreenshotDialog : public AppDialog {
    Q_OBJECT
public:
    PaymentScreenshotDialog(double windowWidth, double windowHeight);
    ~PaymentScreenshotDialog() override;

    PaymentScreenshotState* state() const { return m_state; }
    // Reads the picture of `reference` (see PaymentScreenshotState::load).
    QCoro::Task<void> load(QString reference);
    QString message() const;

private:
    void showState();

    PaymentScreenshotState* m_state;
    QStackedWidget* m_area = nullptr;
    QWidget* m_loading = nullptr;
    ZoomableImageView* m_view = nullptr;
    QWidget* m_messageBox = nullptr;
    PlainLabel* m_message = nullptr;
    AppTextButton* m_close = nullptr;
};
