#pragma once

// The layer that plays a page transition of the navigator: it paints the
// covered page and the moving page while the transition runs; the real pages
// sit underneath and take over when it ends.

#include "widgets/app_navigator.h"

#include <QPixmap>
#include <QVariantAnimation>
#include <QWidget>

namespace app_navigator_detail {

class TransitionLayer : public QWidget {
public:
    explicit TransitionLayer(QWidget* parent);

    // Plays `spec` from `below` to `above` (backwards when `reverse`); `hero`
    // is a region that stays in place (the persistent side panel).
    void start(const PageTransition& spec, const QPixmap& below, const QPixmap& above, bool reverse, const QRect& hero);
    bool running() const { return isVisible(); }
    void stop();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QVariantAnimation m_anim;
    PageTransition m_spec;
    QPixmap m_below, m_above;
    QRect m_hero;
    bool m_reverse = false;
    qreal m_t = 0;
};

} // namespace app_navigator_detail
