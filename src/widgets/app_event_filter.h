#pragma once

// One event filter of a kind on the whole application, installed the first
// time any page or dialog asks for it; a second install does nothing.

#include <QCoreApplication>
#include <QPointer>

// The filter of that kind installed on the application, or null.
template <typename Filter>
QPointer<Filter>& appEventFilter()
{
    static QPointer<Filter> installed;
    return installed;
}

template <typename Filter>
void installAppEventFilterOnce()
{
    auto* app = QCoreApplication::instance();
    if (!app || appEventFilter<Filter>())
        return;
    auto* filter = new Filter(app);
    app->installEventFilter(filter);
    appEventFilter<Filter>() = filter;
}
