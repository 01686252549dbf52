#pragma once

// What network the machine has: the kinds of network currently available, or
// the single kind `none`. Reports changes as they happen.

#include "helpers/installable.h"

#include <QList>
#include <QObject>

enum class ConnectivityKind { none, wifi, ethernet, mobile, bluetooth, vpn, other };
using ConnectivityResults = QList<ConnectivityKind>;

// Online when at least one kind other than `none` is listed (an empty list is offline).
bool isOnline(const ConnectivityResults& results);

class QtConnectivityMonitor;

// current() answers the installed monitor, else a QtConnectivityMonitor.
class ConnectivityMonitor : public QObject, public Installable<ConnectivityMonitor, QtConnectivityMonitor> {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual ConnectivityResults checkConnectivity() = 0;

signals:
    void connectivityChanged(const ConnectivityResults& results);
};

// Over QNetworkInformation. Without a backend, or while the state is unknown,
// the machine counts as online, so the console never blocks falsely.
class QtConnectivityMonitor : public ConnectivityMonitor {
    Q_OBJECT
public:
    explicit QtConnectivityMonitor(QObject* parent = nullptr);
    ConnectivityResults checkConnectivity() override;
};
