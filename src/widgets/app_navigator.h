#pragma once

// The console's page stack. Pages are widgets; covered pages stay alive (and
// their timers keep running) under the page on top. A push can hand a result
// back to the pusher when the page is popped. The navigator also hosts the
// dialogs shown inside the window and the toast overlay.

#include <QCoro/QCoroTask>
#include <QEasingCurve>
#include <QPixmap>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <coroutine>
#include <functional>
#include <memory>
#include <vector>

class QDialog;
class QVariantAnimation;

struct RouteSettings {
    QString name;
    QVariant arguments;
};

// Told of every change of a navigator's stack.
class AppNavigatorObserver {
public:
    virtual ~AppNavigatorObserver() = default;
    virtual void didPush(QWidget* page, const RouteSettings& settings, QWidget* previousPage) {}
    virtual void didPop(QWidget* page, QWidget* revealedPage) {}
    virtual void didRemove(QWidget* page) {}
};

// A page that may refuse to be closed by maybePop (the back button).
class AppPopGuard {
public:
    virtual ~AppPopGuard() = default;
    virtual QCoro::Task<bool> willPop() = 0;
};

// The console's page transition for a window width.
struct PageTransition {
    bool wide = true;           // 768 px or wider
    QEasingCurve curve;
    qreal slideX = 0;           // start offset, as a fraction of the page width
    qreal slideY = 0;           // start offset, as a fraction of the page height
    qreal scaleFrom = 1.0;
    int forwardMs = 300;
    int reverseMs = 260;

    static PageTransition forWidth(double windowWidth);

    struct Frame {
        qreal opacity;
        QPointF offset;
        qreal scale;
    };
    // The incoming page's look at linear animation value `t` (0 start, 1 settled).
    Frame frameAt(qreal t, const QSizeF& pageSize) const;
};

// Where a dialog shown by the navigator sits: centred within its insets, or
// as a bottom sheet (full width on the bottom edge, rounded top corners,
// sliding up over the scrim).
enum class DialogPlacement { centred, bottomSheet };

// How a dialog came to open: from the person's own click, or by itself (an
// order that arrived, an update on offer, the network gone). One that opens
// by itself takes no press and no key until it has been fully shown for a
// grace, so a click meant for the page does not answer it (dialog_grace.h).
enum class DialogOpening { byPerson, byItself };

namespace app_navigator_detail {
// The value a route hands back; completes once.
struct RouteResult {
    bool done = false;
    QVariant value;
    std::coroutine_handle<> waiter;
    void complete(const QVariant& v);
};
struct RouteResultAwaiter {
    std::shared_ptr<RouteResult> state;
    bool await_ready() const noexcept { return state->done; }
    void await_suspend(std::coroutine_handle<> h) { state->waiter = h; }
    QVariant await_resume() const { return state->value; }
};
class TransitionLayer;
class DialogBarrier;
} // namespace app_navigator_detail

class AppNavigator : public QWidget {
    Q_OBJECT
public:
    using RouteFactory = std::function<QWidget*(const RouteSettings&)>;

    explicit AppNavigator(QWidget* parent = nullptr);
    ~AppNavigator() override;

    // The application's root navigator (the process-wide root navigator key).
    static AppNavigator* root();
    static void setRoot(AppNavigator* navigator);
    // The nearest navigator above `widget`, and the outermost one.
    static AppNavigator* of(const QWidget* widget);
    static AppNavigator* rootOf(const QWidget* widget);

    // Builds the page of a route name (the application's route table).
    void setRouteFactory(RouteFactory factory) { m_routeFactory = std::move(factory); }

    // Pushes `page` (the navigator takes it) and completes with what it is
    // popped with (an invalid QVariant when removed or popped without result).
    QCoro::Task<QVariant> push(QWidget* page, RouteSettings settings = {});
    QCoro::Task<QVariant> pushNamed(const QString& name, const QVariant& arguments = {});
    // Pushes `page` and removes every route under it.
    void replaceAll(QWidget* page, RouteSettings settings = {});
    // Pushes `page` and removes every route under it except the first.
    void pushAndRemoveUntilFirst(QWidget* page, RouteSettings settings = {});
    void pushNamedAndRemoveUntilFirst(const QString& name, const QVariant& arguments = {});

    bool canPop() const { return m_routes.size() > 1; }
    // Closes the page on top with `result`; false when it is the only page.
    bool pop(const QVariant& result = {});
    // Asks the page on top first (AppPopGuard); false when it stays.
    QCoro::Task<bool> maybePop(const QVariant& result = {});

    int depth() const { return int(m_routes.size()); }
    QWidget* currentPage() const;
    QWidget* pageAt(int index) const;
    RouteSettings settingsOf(const QWidget* page) const;

    void addObserver(AppNavigatorObserver* observer);
    void removeObserver(AppNavigatorObserver* observer);

    // Shows `dialog` inside the window over a dimmed page and completes with
    // its result code when it finishes. The navigator takes the dialog and
    // deletes it later (after the awaiting code has resumed). A tap on the
    // dimmed page rejects it when `barrierDismissible`.
    QCoro::Task<int> showDialog(QDialog* dialog, bool barrierDismissible = true,
                                DialogPlacement placement = DialogPlacement::centred,
                                DialogOpening opening = DialogOpening::byPerson);
    // Completes once no dialog is open in this navigator (at once when none
    // is): a dialog that opens by itself waits so, never opening over a
    // dialog the person is using.
    QCoro::Task<void> untilNoDialogOpen();
    int openDialogCount() const;
    QDialog* topDialog() const;
    // Closes every dialog shown by showDialog as if dismissed (each completes
    // with Rejected), topmost first: the pages they were asked for are gone.
    void closeAllDialogs();
    // `widget` is one of the pages, or inside one.
    bool holds(const QWidget* widget) const;

    // The transition of the last push or pop and whether one is running.
    bool isTransitionRunning() const;
    const PageTransition& lastTransition() const { return m_lastTransition; }
    // Ends a running transition at once.
    void finishTransition();

    // Puts `overlay` (a toast) above pages and dialogs.
    void addOverlay(QWidget* overlay);

signals:
    // A dialog shown by showDialog has closed.
    void dialogClosed();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    struct Route {
        QPointer<QWidget> page;
        RouteSettings settings;
        std::shared_ptr<app_navigator_detail::RouteResult> result;
    };

    std::shared_ptr<app_navigator_detail::RouteResult> pushRoute(QWidget* page, RouteSettings settings);
    void removeRoutesBelowTop(int keep);
    void startTransition(const QPixmap& below, const QPixmap& above, bool reverse, const QRect& hero);
    void restack();
    void onFocusChanged(QWidget* old, QWidget* now);
    QWidget* buildNamed(const RouteSettings& settings);
    static void deliver(const std::shared_ptr<app_navigator_detail::RouteResult>& result, const QVariant& value);

    std::vector<Route> m_routes;
    RouteFactory m_routeFactory;
    QList<AppNavigatorObserver*> m_observers;
    app_navigator_detail::TransitionLayer* m_transition = nullptr;
    QList<QPointer<app_navigator_detail::DialogBarrier>> m_barriers;
    QList<QPointer<QWidget>> m_overlays;
    PageTransition m_lastTransition;
    QMetaObject::Connection m_focusWatch;
};
