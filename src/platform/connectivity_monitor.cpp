/*
 * Reports network connectivity through QNetworkInformation. The constructor loads the platform
 * backend if none is loaded yet, then re-emits connectivityChanged with a fresh
 * checkConnectivity() result whenever reachability or the transport medium changes.
 * checkConnectivity() maps Qt's state to a one-element list, so isOnline() is false only for an
 * explicit `none`.
 */
#include "platform/connectivity_monitor.h"

#include <QNetworkInformation>
#include <QPointer>

bool isOnline(const ConnectivityResults& results)
{
    // Any single entry other than `none` makes the list online; an empty list falls through to
    // false.
    for (ConnectivityKind kind : results) {
        if (kind != ConnectivityKind::none)
            return true;
    }
    return false;
}

QtConnectivityMonitor::QtConnectivityMonitor(QObject* parent)
    : ConnectivityMonitor(parent)
{
    if (!QNetworkInformation::instance())
        QNetworkInformation::loadDefaultBackend();
    // loadDefaultBackend can fail; then instance() stays null, no change signals are connected and
    // checks answer `other`.
    if (QNetworkInformation* info = QNetworkInformation::instance()) {
        connect(info, &QNetworkInformation::reachabilityChanged, this,
                [this] { emit connectivityChanged(checkConnectivity()); });
        connect(info, &QNetworkInformation::transportMediumChanged, this,
                [this] { emit connectivityChanged(checkConnectivity()); });
    }
}

ConnectivityResults QtConnectivityMonitor::checkConnectivity()
{
    QNetworkInformation* info = QNetworkInformation::instance();
    if (!info)
        return {ConnectivityKind::other};
    // Only Disconnected counts as offline; Unknown, Local, Site and Online all fall through to the
    // medium switch.
    if (info->reachability() == QNetworkInformation::Reachability::Disconnected)
        return {ConnectivityKind::none};
    switch (info->transportMedium()) {
    case QNetworkInformation::TransportMedium::Ethernet:
        return {ConnectivityKind::ethernet};
    case QNetworkInformation::TransportMedium::WiFi:
        return {ConnectivityKind::wifi};
    case QNetworkInformation::TransportMedium::Cellular:
        return {ConnectivityKind::mobile};
    case QNetworkInformation::TransportMedium::Bluetooth:
        return {ConnectivityKind::bluetooth};
    // Unknown or unlisted media map to `other`, which still counts as online; `vpn` is never
    // produced here.
    default:
        return {ConnectivityKind::other};
    }
}
