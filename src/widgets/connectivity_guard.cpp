#include "widgets/connectivity_guard.h"

#include "services/connectivity_service.h"
#include "helpers/async.h"

#include <QTimer>
#include <QVBoxLayout>

ConnectivityGuard::ConnectivityGuard(QWidget* child, QWidget* parent)
    : QWidget(parent)
    , m_child(child)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (child)
        layout->addWidget(child);
}

ConnectivityGuard::~ConnectivityGuard() { disconnect(m_subscription); }

void ConnectivityGuard::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_checked)
        return;
    m_checked = true;
    // The window's first frame is painted while it handles its expose (or
    // update) event; the watch starts right after that.
    window()->installEventFilter(this);
}

bool ConnectivityGuard::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == window() && (type == QEvent::Expose || type == QEvent::UpdateRequest || type == QEvent::Paint)) {
        watched->removeEventFilter(this);
        // After the first frame: the platform's connectivity backend starts
        // (it loads a plugin and opens a system bus connection), then one
        // check of the current state and the reports of its changes.
        QPointer<ConnectivityGuard> self(this);
        QTimer::singleShot(0, this, [self] {
            if (!self)
                return;
            ConnectivityMonitor& monitor = ConnectivityMonitor::current();
            self->m_subscription = connect(&monitor, &ConnectivityMonitor::connectivityChanged, self,
                                           [](const ConnectivityResults& results) {
                                               ConnectivityService::handleConnectivityResults(results);
                                           });
            ConnectivityService::handleConnectivityResults(monitor.checkConnectivity());
        });
    }
    return false;
}

void ConnectivityNavObserver::didPush(QWidget*, const RouteSettings&, QWidget* previousPage)
{
    // The first page is pushed before the window is shown: the guard checks
    // once after its first frame, so the platform's connectivity backend (a
    // plugin and a system bus connection) never delays that frame.
    if (!previousPage)
        return;
    spawnDetached(check());
}

QCoro::Task<void> ConnectivityNavObserver::check() { co_await ConnectivityService::ensureConnected(); }
