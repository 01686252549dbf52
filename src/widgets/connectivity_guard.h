#pragma once

// The connectivity guard around the application's pages, and the navigator
// observer that checks the connection whenever a page is pushed.

#include "platform/connectivity_monitor.h"
#include "widgets/app_navigator.h"

#include <QMetaObject>
#include <QPointer>
#include <QWidget>

// Shows `child` unchanged. After its first frame it checks once, and from then
// on, while it lives, passes every connectivity report of the platform to
// ConnectivityService.
class ConnectivityGuard : public QWidget {
    Q_OBJECT
public:
    explicit ConnectivityGuard(QWidget* child, QWidget* parent = nullptr);
    ~ConnectivityGuard() override;

    QWidget* child() const { return m_child; }
    // Whether the platform's reports reach ConnectivityService (from the
    // first frame on).
    bool isWatching() const { return bool(m_subscription); }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_child;
    QMetaObject::Connection m_subscription;
    bool m_checked = false;
};

// Checks the connection on every page pushed on the navigator it observes.
class ConnectivityNavObserver : public AppNavigatorObserver {
public:
    void didPush(QWidget* page, const RouteSettings& settings, QWidget* previousPage) override;
    QCoro::Task<void> check();
};
