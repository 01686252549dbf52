#pragma once

#include <QAbstractAnimation>

namespace testsupport {

// While alive, Qt's animations (QVariantAnimation and the rest) move only
// when step() is called, so that a check or a picture meets an exact point
// of a motion however slowly the machine paints. Animations still running
// when it goes go on in real time.
class SteppedAnimations : public QAnimationDriver {
public:
    SteppedAnimations() { install(); }
    ~SteppedAnimations() override { uninstall(); }

    void step(int ms)
    {
        m_elapsed += ms;
        advance();
    }
    qint64 elapsed() const override { return m_elapsed; }

private:
    qint64 m_elapsed = 0;
};

} // namespace testsupport
