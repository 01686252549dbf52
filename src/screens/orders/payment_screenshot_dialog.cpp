#include "screens/orders/payment_screenshot_dialog.h"

#include "screens/orders/order_details_widgets.h"
#include "screens/orders/payment_screenshot_state.h"
#include "theme/app_theme.h"
#include "widgets/app_buttons.h"
#include "widgets/app_skeleton.h"
#include "widgets/card_panel.h"
#include "widgets/plain_label.h"
#include "widgets/zoomable_image_view.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace odv = order_details_view;

// Shows a payment screenshot in a dialog over a stacked area with three pages: a skeleton
// placeholder, a zoomable image view and a centred message card. The dialog owns a
// PaymentScreenshotState. Each changed signal from the state runs showState, which picks the page
// that matches the state's phase. load hands the reference to the state. The destructor closes the
// state, which then drops any results that arrive later.
PaymentScreenshotDialog::PaymentScreenshotDialog(double windowWidth, double windowHeight)
    : m_state(new PaymentScreenshotState(this))
{
    setObjectName(QStringLiteral("PaymentScreenshotDialog"));
    setWidthLimits(700, 540, 560);
    // Windows at least 768 wide get the tighter margins and the smaller title font.
    const bool wide = windowWidth >= 768;
    auto* content = new QWidget;
    auto* v = new QVBoxLayout(content);
    v->setContentsMargins(wide ? QMargins(12, 12, 12, 10) : QMargins(14, 14, 14, 12));
    v->setSpacing(10);
    v->addWidget(odv::label(QStringLiteral("Payment Screenshot"), wide ? 16 : 17, 900));
    m_area = new QStackedWidget;
    // The area takes a share of the window height: 60% on wide windows, 65% otherwise.
    const int maxHeight = int(windowHeight * (wide ? 0.60 : 0.65));
    m_area->setMinimumHeight(std::min(180, std::max(maxHeight, 180)));
    m_area->setMaximumHeight(std::max(180, maxHeight));
    // The fixed height wins over the minimum and maximum set just above, and it never goes below
    // 180. For example, a wide 800-high window gives 480. A 200-high window gives 120, which is
    // raised to 180.
    m_area->setFixedHeight(std::max(180, maxHeight));
    // Loading placeholder.
    m_loading = CardPanel::box(QColor(0xF9, 0xFA, 0xFB), 16);
    auto* lv = new QVBoxLayout(m_loading);
    lv->setContentsMargins(12, 12, 12, 12);
    lv->setSpacing(10);
    lv->addWidget(odv::skelBox(120, 12, 6));
    lv->addWidget(AppSkeleton::block(220));
    lv->addStretch();
    m_view = new ZoomableImageView;
    m_view->setObjectName(QStringLiteral("screenshotView"));
    m_messageBox = CardPanel::box(QColor(0xF9, 0xFA, 0xFB), 16);
    auto* mv = new QVBoxLayout(m_messageBox);
    m_message = odv::label(QString(), 14, 800, AppColors::textMuted, true);
    m_message->setAlignment(Qt::AlignCenter);
    mv->addWidget(m_message);
    // The loading page is added first, so it is the current page until the state's first change.
    m_area->addWidget(m_loading);
    m_area->addWidget(m_view);
    m_area->addWidget(m_messageBox);
    v->addWidget(m_area);
    auto* actions = new QHBoxLayout;
    actions->addStretch();
    // The close handler holds only a QPointer, so a click that arrives after the dialog is gone
    // does nothing.
    QPointer<PaymentScreenshotDialog> self = this;
    m_close = new AppTextButton(QStringLiteral("Close"), [self] {
        if (self)
            self->reject();
    });
    actions->addWidget(m_close);
    v->addLayout(actions);
    setContent(content);
    // The view does nothing until the state emits changed, and every change re-selects the page
    // from the phase.
    connect(m_state, &ScreenState::changed, this, [this] { showState(); });
}

PaymentScreenshotDialog::~PaymentScreenshotDialog()
{
    // Closing the state makes a load still in flight stop at its next isClosed check, instead of
    // setting the image or message after the dialog is gone.
    m_state->close();
}

QCoro::Task<void> PaymentScreenshotDialog::load(QString reference)
{
    return m_state->load(std::move(reference));
}

void PaymentScreenshotDialog::showState()
{
    switch (m_state->phase()) {
    case PaymentScreenshotState::Phase::loading:
        m_area->setCurrentWidget(m_loading);
        break;
    case PaymentScreenshotState::Phase::shown:
        // The image is handed to the view only in the shown phase, so the view keeps no stale
        // picture from a load that later failed.
        m_view->setImage(m_state->image());
        m_area->setCurrentWidget(m_view);
        break;
    case PaymentScreenshotState::Phase::message:
        m_message->setText(m_state->messageText());
        m_area->setCurrentWidget(m_messageBox);
        break;
    }
}

QString PaymentScreenshotDialog::message() const
{
    // Returns the message text only while the message page is showing. During loading or while the
    // image is shown it returns an empty string.
    return m_area->currentWidget() == m_messageBox ? m_message->text() : QString();
}
