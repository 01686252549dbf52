#pragma once

// The dialog that offers a waiting order to be accepted or rejected at once,
// and the small pieces it shares with the payment review dialog.

#include "screens/orders/incoming_order_content.h"
#include "widgets/adaptive_dialog.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

class AppButtonBase;
class PlainLabel;

// A rounded box with a fill and an optional border.
class IncomingDialogBox : public QWidget {
    Q_OBJECT
public:
    IncomingDialogBox(const QColor& fill, qreal radius, const QColor& border = QColor(), QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_fill, m_border;
    qreal m_radius;
};

// Whether the customer's payment proof is there: a green check with
// "Payment screenshot is ready for review.", else an orange warning with
// "Online payment proof is missing.".
class IncomingPaymentNotice : public IncomingDialogBox {
    Q_OBJECT
public:
    static inline const QString readyText = QStringLiteral("Payment screenshot is ready for review.");
    static inline const QString missingText = QStringLiteral("Online payment proof is missing.");

    IncomingPaymentNotice(bool hasScreenshot, bool compact, QWidget* parent = nullptr);
    bool hasScreenshot() const { return m_hasScreenshot; }
    QString text() const;

private:
    bool m_hasScreenshot;
    PlainLabel* m_text = nullptr;
};

class IncomingOrderDialog : public AppDialog {
    Q_OBJECT
public:
    static inline const QString title = QStringLiteral("New Order");

    // The dialog of `content` for a window of `windowWidth` (its width class
    // sets the type and spacing).
    explicit IncomingOrderDialog(const IncomingOrderContent& content, double windowWidth, QWidget* parent = nullptr);

    IncomingOrderAnswer answer() const { return m_answer; }
    AppButtonBase* closeButton() const { return m_close; }
    AppButtonBase* rejectButton() const { return m_reject; }
    // "Accept", or "Review Payment" for an online payment.
    AppButtonBase* primaryButton() const { return m_primary; }
    IncomingPaymentNotice* paymentNotice() const { return m_notice; }

    // Shows the dialog over the navigator of `context` (tapping outside does
    // nothing) and completes with its answer; none when it cannot be shown.
    static QCoro::Task<IncomingOrderAnswer> ask(QPointer<QWidget> context, IncomingOrderContent content);

public slots:
    // Escape does nothing: only the dialog's buttons close it.
    void reject() override {}

private:
    void answerWith(IncomingOrderAnswer answer);

    IncomingOrderAnswer m_answer = IncomingOrderAnswer::none;
    AppButtonBase* m_close = nullptr;
    AppButtonBase* m_reject = nullptr;
    AppButtonBase* m_primary = nullptr;
    IncomingPaymentNotice* m_notice = nullptr;
};

namespace incoming_order {
// A label for backend text shown in the dialogs: `px` and `weight` of the
// console font, `color`, wrapping when `wrap`.
PlainLabel* dialogLabel(const QString& text, qreal px, int weight, const QColor& color, bool wrap = true);

// Backend text in the dialog. An ordinary text is a dialogLabel named
// `objectName`. A long one (more than longTextLimit characters, or a run of
// more than unbrokenRunLimit without a space) would push the buttons out of
// the dialog: it shows its beginning, cut and breakable anywhere, in a label
// of that name, and a click on it shows the whole text in a box of at most
// expandedLines lines that scrolls.
inline constexpr qsizetype longTextLimit = 240;
inline constexpr qsizetype unbrokenRunLimit = 32;
inline constexpr int expandedLines = 6;
bool isLongText(const QString& text);
QWidget* dialogText(const QString& text, qreal px, int weight, const QColor& color,
                    const QString& objectName = QString());
} // namespace incoming_order
