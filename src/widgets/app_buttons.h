#pragma once

// The console's loading-aware buttons and the page action lock.
//
// A button takes a tap handler. A handler that returns a task (QCoro::Task<T>)
// is a running action: while it runs, every loading-aware button of the same
// page (scope) is disabled, and when it is still running after a short delay
// the button shows its loading look (its content hidden, a shimmering dot on
// top, its size unchanged). A handler that returns anything else never locks.

#include "theme/app_paint.h"
#include "helpers/async.h"

#include <QAbstractButton>
#include <QHash>
#include <QMargins>
#include <QPointer>

#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

class QTimer;

// Per-page count of running actions. Process-wide, UI thread only.
class AppButtonActionLock : public QObject {
    Q_OBJECT
public:
    static AppButtonActionLock& instance();

    // The scope of a widget: the enclosing page of a navigator or the
    // enclosing dialog; else the nearest navigator; else one shared fallback.
    static QObject* scopeFor(const QWidget* widget);
    static QObject* fallbackScope();

    static bool isLocked(const QObject* scope);
    static int count(const QObject* scope);
    static void begin(QObject* scope);
    static void end(QObject* scope);
    static int changes();

signals:
    void changed(int changes);

private:
    AppButtonActionLock() = default;
    QHash<const QObject*, int> m_inFlightByScope;
    int m_changes = 0;
};

namespace app_buttons_detail {
template <typename T>
struct IsTask : std::false_type {};
template <typename T>
struct IsTask<QCoro::Task<T>> : std::true_type {};

template <typename T>
QCoro::Task<void> awaitAsVoid(QCoro::Task<T> task)
{
    co_await std::move(task);
}
} // namespace app_buttons_detail

// A tap handler: any callable. One that returns a QCoro::Task is asynchronous.
class AppButtonHandler {
public:
    using Fn = std::function<std::optional<QCoro::Task<void>>()>;

    AppButtonHandler() = default;
    AppButtonHandler(std::nullptr_t) {}
    template <typename F>
        requires(std::invocable<F&> && !std::is_same_v<std::decay_t<F>, AppButtonHandler>)
    AppButtonHandler(F f)
    {
        using R = std::invoke_result_t<F&>;
        if constexpr (app_buttons_detail::IsTask<R>::value) {
            m_fn = std::make_shared<Fn>([f]() mutable -> std::optional<QCoro::Task<void>> {
                if constexpr (std::is_same_v<R, QCoro::Task<void>>)
                    return f();
                else
                    return app_buttons_detail::awaitAsVoid(f());
            });
        } else {
            m_fn = std::make_shared<Fn>([f]() mutable -> std::optional<QCoro::Task<void>> {
                f();
                return std::nullopt;
            });
        }
    }

    explicit operator bool() const { return bool(m_fn); }
    std::shared_ptr<Fn> shared() const { return m_fn; }

private:
    std::shared_ptr<Fn> m_fn;
};

// Colours and shape of a button; unset values come from the kind's defaults.
struct AppButtonStyle {
    std::optional<QColor> background;
    std::optional<QColor> foreground;
    std::optional<QColor> disabledBackground;
    std::optional<QColor> disabledForeground;
    std::optional<QColor> borderColor;
    std::optional<qreal> radius;
    std::optional<QMargins> padding;
    std::optional<int> minimumHeight;
    std::optional<qreal> fontPx;
    std::optional<int> fontWeight;

    // This style where it sets a value, `fallback` elsewhere.
    AppButtonStyle merged(const AppButtonStyle& fallback) const;
};

class AppButtonBase : public QAbstractButton {
    Q_OBJECT
public:
    enum class Kind { Elevated, Outlined, Text, Icon };

    Kind kind() const { return m_kind; }

    void setOnPressed(AppButtonHandler handler);
    bool hasHandler() const { return bool(m_handler); }
    void setAppIcon(const AppIcon& icon);
    const AppIcon& appIcon() const { return m_icon; }
    // Shows a small round shimmering skeleton in the icon's place (a save
    // button while its save runs), or the icon again.
    void setIconSkeleton(bool on);
    bool hasIconSkeleton() const { return m_iconSkeleton; }
    void setLabel(const QString& label) { setText(label); }
    void setButtonStyle(const AppButtonStyle& style);
    const AppButtonStyle& buttonStyle() const { return m_style; }

    // Whether the loading look is shown.
    bool isLoading() const { return m_loading; }
    // The style the button paints with now (its own style over its kind's
    // defaults; over the loading style while loading).
    AppButtonStyle effectiveStyle() const;
    // The diameter of the loading dot.
    qreal loadingDotSize() const { return m_kind == Kind::Icon ? 10.8 : 18.0; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Runs a tap as the user's click does.
    void runHandler();

    // Held off, the button looks and acts disabled whatever its handler and
    // page lock say: a dialog that opened by itself holds its buttons so
    // while a click meant for the page could still land on them.
    void setHeldOff(bool held);
    bool isHeldOff() const { return m_heldOff; }

protected:
    AppButtonBase(Kind kind, QWidget* parent);
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

    AppButtonStyle defaultStyle() const;
    AppButtonStyle loadingStyle() const;
    void refreshEnabled();
    // Keeps the shimmer child while the button is loading or shows its icon skeleton.
    void syncShimmer();
    void setLoading(bool loading);
    qreal scale() const;

private:
    static QCoro::Task<void> track(QPointer<AppButtonBase> self, QObject* scope,
                                   std::shared_ptr<AppButtonHandler::Fn> keep, QCoro::Task<void> task);
    static QTimer* startBusyTimer(QPointer<AppButtonBase> self, std::shared_ptr<bool> shown);
    QSize contentSize() const;
    void paintContent(QPainter* p, const QRectF& box, const QColor& fg, const AppButtonStyle& st) const;

    Kind m_kind;
    AppButtonHandler m_handler;
    AppIcon m_icon;
    AppButtonStyle m_style;
    bool m_loading = false;
    bool m_iconSkeleton = false;
    bool m_hover = false;
    bool m_heldOff = false;
};

// Filled button (the theme's yellow).
class AppElevatedButton : public AppButtonBase {
    Q_OBJECT
public:
    explicit AppElevatedButton(const QString& label = {}, AppButtonHandler onPressed = {},
                               QWidget* parent = nullptr);
};

class AppOutlinedButton : public AppButtonBase {
    Q_OBJECT
public:
    explicit AppOutlinedButton(const QString& label = {}, AppButtonHandler onPressed = {},
                               QWidget* parent = nullptr);
};

// An outlined button that deletes or ends something: red text on white, a
// light red outline.
class AppDangerButton : public AppOutlinedButton {
    Q_OBJECT
public:
    explicit AppDangerButton(const QString& label = {}, AppButtonHandler onPressed = {}, QWidget* parent = nullptr);
};

// A text button always has a handler and is enabled unless its page is locked.
class AppTextButton : public AppButtonBase {
    Q_OBJECT
public:
    explicit AppTextButton(const QString& label, AppButtonHandler onPressed, QWidget* parent = nullptr);
};

class AppIconButton : public AppButtonBase {
    Q_OBJECT
public:
    explicit AppIconButton(const AppIcon& icon, AppButtonHandler onPressed = {}, QWidget* parent = nullptr);
    // Optional size limits (QWidget's own minimum and maximum sizes).
    void setConstraints(const QSize& minimum, const QSize& maximum);
};
