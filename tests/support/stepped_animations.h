#pragma once

#include <QAbstractAnimation>
#include <QCoreApplication>
#include <QEvent>

namespace testsupport {

// While alive, Qt's animations (QVariantAnimation and the rest) move only
// when step() is called, so that a check or a picture meets an exact point
// of a motion however slowly the machine paints. Animations still running
// when it goes go on in real time.
class SteppedAnimations : public QAnimationDriver {
public:
    SteppedAnimations() { install(); }
    ~SteppedAnimations() override { uninstall(); }

    // Moves the animations on by `ms`. Qt starts an animation on its timer
    // through a queued call: the events already posted run first, so one
    // started just before is moved too.
    void step(int ms)
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        m_elapsed += ms;
        advance();
    }
    qint64 elapsed() const override { return m_elapsed; }

private:
    qint64 m_elapsed = 0;
};

} // namespace testsupport
