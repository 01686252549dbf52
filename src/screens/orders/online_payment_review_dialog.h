#pragma once

// The review of an online payment: the customer's payment screenshot with the
// order's number, payment label and total. Only Accept answers yes; it sends
// nothing itself.

#include "widgets/adaptive_dialog.h"

#include <QCoro/QCoroTask>
#include <QPointer>

#include <functional>

class AppButtonBase;
class PlainLabel;
class QStackedWidget;
class ZoomableImageView;

class OnlinePaymentReviewDialog : public AppDialog {
    Q_OBJECT
public:
    static inline const QString title = QStringLiteral("Review Payment");
    static inline const QString failedText = QStringLiteral("Unable to load payment screenshot.");
    static inline const QString missingText = QStringLiteral("Payment screenshot was not uploaded by the customer.");

    enum class ImageState { none, loading, shown, failed };

    OnlinePaymentReviewDialog(std::function<void()> callCustomer, const QString& orderNumber,
        const QString& paymentLabel, const QString& screenshot, qint64 total, double windowWidth, double windowHeight,
        QWidget* parent = nullptr);

    // "#1042 • Online Payment • PKR 850".
    static QString subtitleText(const QString& orderNumber, const QString& paymentLabel, qint64 total);

    bool accepted() const { return m_accepted; }
    ImageState imageState() const { return m_state; }
    QString subtitle() const;
    AppButtonBase* callButton() const { return m_call; }
    AppButtonBase* closeButton() const { return m_close; }
    AppButtonBase* backButton() const { return m_back; }
    AppButtonBase* acceptButton() const { return m_accept; }
    ZoomableImageView* imageView() const { return m_view; }
    // The message shown in place of the picture; "" while there is none.
    QString message() const;

    // Loads the screenshot (http and https only, the reference used as it is).
    QCoro::Task<void> load();

    // Shows the dialog over the navigator of `context` (tapping outside does
    // nothing), loads the screenshot and completes with true only on Accept.
    static QCoro::Task<bool> ask(QPointer<QWidget> context, std::function<void()> callCustomer, QString orderNumber,
        QString paymentLabel, QString screenshot, qint64 total);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitImageArea();
    void finish(bool accepted);
    void showMessage(const QString& text, ImageState state);

    QString m_screenshot;
    double m_windowHeight;
    bool m_accepted = false;
    ImageState m_state = ImageState::none;
    PlainLabel* m_subtitle = nullptr;
    AppButtonBase* m_call = nullptr;
    AppButtonBase* m_close = nullptr;
    AppButtonBase* m_back = nullptr;
    AppButtonBase* m_accept = nullptr;
    QStackedWidget* m_area = nullptr;
    QWidget* m_loading = nullptr;
    ZoomableImageView* m_view = nullptr;
    QWidget* m_messageBox = nullptr;
    PlainLabel* m_message = nullptr;
};
