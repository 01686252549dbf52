#pragma once

// How screens tell the user that something happened: a toast card at the
// bottom of the window (a status-bar message when no toast can be shown), and
// the shared "Service unavailable" dialog that stands in for every error while
// the backend answers with a bad gateway.

#include "services/user_feedback.h"
#include "services/user_message.h"
#include "widgets/adaptive_dialog.h"

#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <optional>

class QTimer;
class ScreenState;

class AppFeedback {
public:
    static inline const QString genericErrorText = UserMessage::genericFailureText;

    // The general entry point. `sensitive` messages are never shown as they are.
    static void showSnackBar(QWidget* context, const QString& message, bool sensitive = false,
                             AppToastType type = AppToastType::info);
    // The same for a caught failure: when `error` is a bad gateway the shared
    // dialog opens instead of any message; otherwise `message` is shown as above.
    static void showSnackBar(QWidget* context, std::exception_ptr error, const QString& message,
                             bool sensitive = true, AppToastType type = AppToastType::info);
    static void showToast(QWidget* context, const QString& message, AppToastType type = AppToastType::info);
    // Shows what a screen's state reported: the shared dialog when its error
    // is a bad gateway (decided by the error's kind and status), else its text
    // in its tone. A message without an error is never taken for a bad gateway.
    static void show(QWidget* context, const UserMessage& message);
    // Shows every message `state` reports through show(), in the window of
    // `view`, for as long as both live.
    static void follow(QWidget* view, ScreenState* state);

    static bool isServiceUnavailableError(const QString& text);
    static bool isServiceUnavailableError(std::exception_ptr error);

    // Shows the dialog unless one is open or one was opened within the
    // throttle period; with an error, only when it is a bad gateway.
    // Completes when the dialog is closed, or at once when it is not shown.
    static QCoro::Task<void> maybeShowServiceUnavailableDialog(QWidget* context);
    static QCoro::Task<void> maybeShowServiceUnavailableDialog(QWidget* context, const QString& errorText);
    static QCoro::Task<void> maybeShowServiceUnavailableDialog(QWidget* context, std::exception_ptr error);

    static bool isServiceUnavailableDialogOpen();

    // Installs the UserFeedback of the services layer (reaches the root navigator).
    static void installAsUserFeedback();

    // Forgets the process-wide state (tests only).
    static void resetState();

private:
    // The message (or the generic sentence when `sensitive`) as a toast; no bad gateway test.
    static void showText(QWidget* context, const QString& message, bool sensitive, AppToastType type);
    static QCoro::Task<void> showServiceUnavailable(QPointer<QWidget> context);
};

class AppToastView;

class AppToast {
public:
    // Puts a toast on the root overlay of `context`; false when the trimmed
    // message is empty or there is no overlay. A newer toast replaces the
    // current one at once.
    static bool show(QWidget* context, const QString& message, AppToastType type);
    static AppToastView* current();
};

// The toast card. Fades and slides in, holds, then fades out; a tap dismisses it.
class AppToastView : public QWidget {
    Q_OBJECT
public:
    AppToastView(const QString& message, AppToastType type, int displayMs, std::function<void()> onRemoved,
                 QWidget* parent);

    QString message() const { return m_message; }
    AppToastType type() const { return m_type; }
    // The message as shown: at most three lines, the last cut with an ellipsis.
    QStringList displayedLines() const;
    QRectF cardRect() const;
    bool isDismissing() const { return m_dismissing; }

    void dismiss();

    static constexpr int maxWidth = 520;
    static constexpr int fadeInMs = 230;
    static constexpr int fadeOutMs = 170;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
    qreal textWidth() const;
    void layoutText();

    QString m_message;
    AppToastType m_type;
    int m_displayMs;
    std::function<void()> m_onRemoved;
    QVariantAnimation m_anim;
    qreal m_value = 0;
    bool m_dismissing = false;
    QTimer* m_hold = nullptr;
    QStringList m_lines;
    qreal m_cardHeight = 60;
};

class ServiceUnavailableDialog : public AppDialog {
    Q_OBJECT
public:
    explicit ServiceUnavailableDialog(double windowWidth, QWidget* parent = nullptr);

    static inline const QString titleText = QStringLiteral("Service unavailable");
    static inline const QString messageText = QStringLiteral(
        "Sorry for the inconvenience. Our service is temporarily unavailable. Please try again shortly.");
};
