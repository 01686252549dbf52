#pragma once

// The read-only page of one order: it loads the order once, normalises it
// (models/order_details.h) and shows a summary strip, the order information,
// delivery address, items and bill cards, and the receipt preview button.
// It also carries the customer contact actions and the payment-screenshot
// dialog.

#include "models/order_details.h"
#include "screens/orders/order_details_state.h"
#include "widgets/app_buttons.h"

#include <QCoro/QCoroTask>
#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <exception>
#include <optional>

class AppTopBar;
class QScrollArea;


namespace order_details_view {

// Sizes that follow the window's width: below 720, 720 to 1319, from 1320.
struct SizeMetrics {
    qreal cardRadius;
    int cardPadding;
    qreal sectionTitleSize;
    int badgeSize;
    int infoIconTile;
    int infoRowGap;
    int labelMinWidth;
    int labelMaxWidth;
    qreal itemRadius;
    int itemPadding;
    int itemGap;
    int chipMaxWidth;
    int miniActionTile;
    int previewButtonHeight;
    qreal previewButtonRadius;
};
bool isTabletLayout(double windowWidth);
bool isDenseLayout(double windowWidth);
SizeMetrics metricsFor(double windowWidth);

// How the blocks stand for one body width.
struct Arrangement {
    int contentWidth = 0;
    int gap = 12;
    QMargins padding;
    bool upperSideBySide = false; // order information | delivery address
    bool lowerSideBySide = false; // items (7) | bill (5)
    int previewButtonWidth = 0;   // 0: the full width
    bool operator==(const Arrangement&) const = default;
};
// From the width the page frame gives the body.
Arrangement arrangementFor(int bodyWidth);
// The skeleton's: from the window width.
Arrangement skeletonArrangementFor(int windowWidth);

// The click-to-chat link (empty when the phone cleans to nothing).
QUrl whatsAppUrl(const QString& phone);
// "tel:" and the cleaned phone (empty when it cleans to nothing).
QUrl phoneCallUrl(const QString& phone);

} // namespace order_details_view

class OrderDetailsScreen : public QWidget {
    Q_OBJECT
public:
    static inline const QString notFoundText = QStringLiteral("Order not found.");
    static inline const QString noScreenshotText =
        QStringLiteral("Payment screenshot was not uploaded by the customer.");
    static inline const QString mapsMissingText =
        QStringLiteral("Google Maps app not found. Please install Google Maps.");
    static inline const QString pdfFailurePrefix = QStringLiteral("Failed to generate PDF: ");

    explicit OrderDetailsScreen(QString orderId, QWidget* parent = nullptr);
    ~OrderDetailsScreen() override;

    OrderDetailsState* state() const { return m_state; }
    AppTopBar* topBar() const { return m_topBar; }
    // The "Receipt" action of the app bar; nullptr while there is no order.
    AppButtonBase* receiptAction() const { return m_receiptAction; }
    QScrollArea* scrollArea() const { return m_scroll; }
    QWidget* content() const { return m_content; }
    // The arrangement in use (the skeleton's while loading).
    const order_details_view::Arrangement& arrangement() const { return m_arrangement; }

    // Contact actions.
    void launchWhatsApp(const QString& phone);
    void launchPhoneCall(const QString& phone);
    void openGoogleMapsApp();
    // Completes when the dialog is closed (at once when there is no reference).
    QCoro::Task<void> showPaymentScreenshotDialog(QString reference);
    // Builds the receipt document and shows its preview; completes when the
    // preview is closed or a failure has been reported.
    QCoro::Task<void> showReceiptPdf(Json order);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    void updateAppBar();
    void arrange();
    QWidget* buildDetails(const Json& order);
    QWidget* buildSummaryStrip(const order_details::DetailsValues& v, const order_details_view::SizeMetrics& m);
    QWidget* buildInfoCard(const order_details::DetailsValues& v, const order_details_view::SizeMetrics& m);
    QWidget* buildAddressCard(const order_details::DetailsValues& v, const order_details_view::SizeMetrics& m);
    QWidget* buildItemsCard(const order_details::DetailsValues& v, const order_details_view::SizeMetrics& m);
    QWidget* buildBillCard(const order_details::DetailsValues& v, const order_details_view::SizeMetrics& m);
    QWidget* buildPreviewButton(const order_details_view::SizeMetrics& m);
    QWidget* buildSkeleton();
    QWidget* buildMessage(const QString& text, bool strong);

    OrderDetailsState* m_state;
    AppTopBar* m_topBar = nullptr;
    QPointer<AppButtonBase> m_receiptAction;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_content = nullptr;
    QWidget* m_sizer = nullptr; // holds the list at its width
    // The blocks of the current build, in order (none for messages).
    struct Blocks {
        QWidget* header = nullptr;
        QWidget* info = nullptr;
        QWidget* address = nullptr;
        QWidget* items = nullptr;
        QWidget* bill = nullptr;
        QWidget* button = nullptr;
        QWidget* message = nullptr;
    } m_blocks;
    bool m_skeleton = false;
    order_details_view::Arrangement m_arrangement;
    std::optional<bool> m_builtTablet, m_builtDense;
    bool m_started = false;
};
