#pragma once

// One gesture acts once. A list of records whose buttons act at once (the
// order cards) can change under the pointer before the second press of a
// double click lands: the card's next stage, or the next card sliding into
// the place of one that left. The list's buttons ask their lock first: once
// one of them has acted, no press on any of them acts until one double-click
// interval has passed, however fast the action ended. Meanwhile the list
// keeps its rows where they are (see isHeld and released), so nothing moves
// under the pointer mid-gesture.
//
// The interval runs on the product clock (Clock), and its end is checked
// against the time of the press that acted: a coarse timer may fire a few
// percent early, which would let the second press of a slow double click
// act, so an early timeout waits out the rest. The lock is never released
// before the interval has passed.

#include "widgets/app_event_filter.h"

#include <QObject>
#include <QPointer>
#include <QString>

class ClockTimer;
class QWidget;

class GestureLock final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GestureLock)
public:
    explicit GestureLock(QObject* parent = nullptr);

    // The interval one gesture lasts: the platform's double-click interval.
    static int intervalMs();

    // A press asks to act on `key` (a record): true when no action of the
    // list was taken within the interval, and the interval starts again;
    // false when the press belongs to the gesture that already acted.
    bool tryAct(const QString& key = QString());
    // An action was taken and its interval has not yet ended.
    bool isHeld() const { return m_held; }
    // The record whose action holds the list ("" when not held).
    QString heldKey() const { return isHeld() ? m_key : QString(); }

signals:
    // The interval has passed: the list may take its new rows.
    void released();

private:
    void announceWhenOver();

    ClockTimer* m_release = nullptr;
    QString m_key;
    qint64 m_actedAt = 0;
    bool m_held = false;
};

// A double click is one tap. Qt delivers a double click as press, release,
// double-click event, release: a control that acts on a click or on a
// release would act twice (a switch flipped on and back off, two requests).
// One filter for the whole application eats the double-click event and the
// release that follows it when they reach a button of any kind (push
// buttons, tick boxes, chips) or a widget marked as a tap control (the
// switch, panels that act on a tap). Two separate clicks stay two taps.
// The navigator and the console's dialogs install it, and so does every
// control marked here.
class DoubleClickAsOneTap final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DoubleClickAsOneTap)
public:
    // Installs the filter on the application once (later calls do nothing).
    static void install();
    // `widget` acts on a tap (on its release) though it is not a button.
    static void markTapControl(QWidget* widget);
    static bool isTapControl(const QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    template <typename Filter>
    friend void installAppEventFilterOnce();
    using QObject::QObject;

    QPointer<QWidget> m_swallowRelease; // took a double-click event; its release is eaten
};
