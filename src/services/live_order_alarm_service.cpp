/*
 * Keeps the alarm switch and forwards switching and refreshing to the worker held in a file-level
 * pointer that every caller shares.
 */
#include "services/live_order_alarm_service.h"

namespace {
LiveOrderAlarmService::Worker* g_worker = nullptr;
}

LiveOrderAlarmService& LiveOrderAlarmService::instance()
{
    static LiveOrderAlarmService service;
    return service;
}

void LiveOrderAlarmService::installWorker(Worker* worker) { g_worker = worker; }

QCoro::Task<void> LiveOrderAlarmService::setEnabled(bool enabled)
{
    // The switch is recorded even when no worker is installed.
    m_enabled = enabled;
    if (g_worker)
        co_await g_worker->setEnabled(enabled);
}

QCoro::Task<void> LiveOrderAlarmService::refreshNow()
{
    // While switched off, a refresh never reaches the worker.
    if (m_enabled && g_worker)
        co_await g_worker->refreshNow();
}
