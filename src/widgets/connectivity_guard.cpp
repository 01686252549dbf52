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
    m_subscription = connect(&ConnectivityMonitor::current(), &ConnectivityMonitor::connectivityChanged, this,
                             [](const ConnectivityResults& results) {
                                 ConnectivityService::handleConnectivityResults(results);
                             });
}

ConnectivityGuard::~ConnectivityGuard() { disconnect(m_subscription); }

void ConnectivityGuard::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_checked)
        return;
    m_checked = true;
    // After the first frame: one check of the current state.
    QPointer<ConnectivityGuard> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        ConnectivityService::handleConnectivityResults(ConnectivityMonitor::current().checkConnectivity());
    });
}

void ConnectivityNavObserver::didPush(QWidget*, const RouteSettings&, QWidget*) { spawnDetached(check()); }

QCoro::Task<void> ConnectivityNavObserver::check() { co_await ConnectivityService::ensureConnected(); }
