#pragma once

// The console's wheel rule: a slider, spin box, combo box or time field
// changes with the wheel only while it has keyboard focus. Without focus the
// wheel passes to the page around it (which scrolls), so scrolling a page
// with the pointer over a control never changes a value. Such controls also
// never take focus from the wheel alone.
//
// One filter for the whole application; the kit's navigator, page frame and
// dialogs install it, so every page and dialog follows the rule.
//
//     WheelGuard::install();

#include "widgets/app_event_filter.h"

#include <QObject>

class QWidget;

class WheelGuard final : public QObject {
    Q_OBJECT
public:
    // Installs the filter on the application once (later calls do nothing).
    static void install();
    static bool isInstalled();

    // Whether `widget` is a control the rule covers (scroll bars are not).
    static bool isGuarded(const QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    template <typename Filter>
    friend void installAppEventFilterOnce();
    using QObject::QObject;
};
