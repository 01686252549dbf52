/*
 * Hosts one dialog inside its parent window: the barrier covers the parent, takes the dialog in as
 * an embedded child and places it either centred within insets or as a full-width bottom sheet.
 * One 0-to-1 animation drives m_opacity, which sets the scrim's alpha, the centred card's opacity
 * and how far a sheet still sits below its place. The dialog's layout requests trigger a deferred
 * layoutDialog(). paintEvent draws the scrim, the shadow and the white card behind the dialog, and
 * a press outside the dialog rejects it when dismissible.
 */
#include "widgets/dialog_barrier.h"

#include "theme/app_paint.h"
#include "theme/app_theme.h"
#include "widgets/adaptive_admin_scaffold.h"
#include "widgets/adaptive_dialog.h"

#include <QDialog>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVariant>

#include <cmath>

#include <algorithm>

namespace app_navigator_detail {

DialogBarrier::DialogBarrier(QWidget* parent, QDialog* dialog, bool dismissible, DialogPlacement placement)
    : QWidget(parent)
    , m_dialog(dialog)
    , m_dismissible(dismissible)
    , m_placement(placement)
{
    // Covering the whole parent lets the scrim and the press handling span the window.
    setGeometry(parent->rect());
    // The Qt::Widget flag embeds the dialog as a child instead of a top-level window.
    dialog->setParent(this, Qt::Widget);
    dialog->installEventFilter(this);
    const bool sheet = placement == DialogPlacement::bottomSheet;
    m_fade.setDuration(sheet ? sheetSlideMs : fadeMs);
    m_fade.setStartValue(0.0);
    m_fade.setEndValue(1.0);
    m_fade.setEasingCurve(QEasingCurve::OutCubic);
    // A sheet's vertical position depends on m_opacity, so each animation step lays it out again.
    connect(&m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_opacity = v.toReal();
        if (m_placement == DialogPlacement::bottomSheet)
            layoutDialog();
        update();
    });
}

void DialogBarrier::fadeIn()
{
    // Starting at 0 makes a sheet begin fully below the bottom edge and the scrim transparent.
    m_opacity = 0;
    layoutDialog();
    m_fade.start();
}

QRect DialogBarrier::centredGeometry()
{
    const double ww = AdaptiveAdminScaffold::windowWidthOf(this);
    // Console dialogs take the adaptive metrics; other dialogs the theme's.
    const auto& theme = currentAppTheme();
    const QMarginsF inset = qobject_cast<AppDialog*>(m_dialog.data())
        ? AdaptiveDialog::insetPadding(ww)
        : QMarginsF(theme.dialogInsetHorizontal, theme.dialogInsetVertical, theme.dialogInsetHorizontal,
                    theme.dialogInsetVertical);
    const QRectF avail = QRectF(rect()).marginsRemoved(inset);
    // Capped first by the dialog's own maximum and by the area left inside the insets.
    qreal maxW = qMin<qreal>(m_dialog->maximumWidth(), avail.width());
    qreal maxH = qMin<qreal>(m_dialog->maximumHeight(), avail.height());
    bool fill = false;
    // An AppDialog is also capped by its own width and height limits and always takes the full
    // capped width.
    if (auto* ad = qobject_cast<AppDialog*>(m_dialog.data())) {
        maxW = qMin(maxW, ad->maxWidthFor(ww));
        maxH = qMin(maxH, ad->maxHeightFor(height()));
        fill = true;
    }
    const QSize hint = m_dialog->sizeHint().expandedTo(m_dialog->minimumSizeHint());
    // Other dialogs take their hint width clamped to at least 280: with maxW 600, a hint of 200
    // gives 280 and a hint of 700 gives 600; with maxW 250 it is 250.
    const qreal w = fill ? maxW : std::clamp<qreal>(hint.width(), qMin<qreal>(280, maxW), maxW);
    qreal h = hint.height();
    if (auto* ad = qobject_cast<AppDialog*>(m_dialog.data()))
        h = ad->preferredHeightForWidth(int(w));
    else if (m_dialog->layout() && m_dialog->layout()->hasHeightForWidth())
        h = m_dialog->layout()->totalHeightForWidth(int(w));
    h = qMin(h, maxH);
    // Centred on the inset area, not the whole barrier; toAlignedRect rounds outward to whole
    // pixels.
    return QRectF(avail.center().x() - w / 2, avail.center().y() - h / 2, w, h).toAlignedRect();
}

QRect DialogBarrier::sheetGeometry()
{
    // Full width, on the bottom edge; as tall as the content wants, within
    // its share of the window. While it slides in it sits lower by what is
    // still to come.
    const int w = width();
    int h = 0;
    const QVariant share = m_dialog->property(sheetHeightProperty);
    if (share.isValid()) {
        // The share is clamped to 0..1: a window 800 high with share 0.5 gives 400.
        h = std::min(int(std::round(height() * std::clamp(share.toReal(), 0.0, 1.0))), height());
    } else {
        h = m_dialog->sizeHint().expandedTo(m_dialog->minimumSizeHint()).height();
        if (auto* ad = qobject_cast<AppDialog*>(m_dialog.data()))
            h = ad->preferredHeightForWidth(w);
        else if (m_dialog->layout() && m_dialog->layout()->hasHeightForWidth())
            h = m_dialog->layout()->totalHeightForWidth(w);
        // Content height is capped by the dialog's maximum and by 90% of the window, e.g. 720 of
        // 800.
        h = std::min({h, m_dialog->maximumHeight(), int(height() * sheetMaxHeightFraction)});
    }
    // With h 400 in an 800 window at opacity 0.25, slide is 300 and the top sits at 700; at
    // opacity 1 it sits at 400.
    const int slide = int(std::round(h * (1.0 - m_opacity)));
    return QRect(0, height() - h + slide, w, h);
}

void DialogBarrier::layoutDialog()
{
    // The QPointer is null once the dialog has been deleted.
    if (!m_dialog)
        return;
    // The barrier is fitted to the parent's current rect before the dialog is placed.
    setGeometry(parentWidget()->rect());
    m_dialog->setGeometry(m_placement == DialogPlacement::bottomSheet ? sheetGeometry() : centredGeometry());
    update();
}

bool DialogBarrier::eventFilter(QObject* watched, QEvent* event)
{
    // The relayout is deferred to a later event-loop turn; returning false lets the dialog still
    // handle its own layout request.
    if (watched == m_dialog && event->type() == QEvent::LayoutRequest)
        QTimer::singleShot(0, this, [this] { layoutDialog(); });
    return false;
}

void DialogBarrier::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The scrim's alpha grows with the fade, from 0 up to 115.
    p.fillRect(rect(), QColor(17, 24, 39, int(115 * m_opacity)));
    // With the dialog hidden or gone, only the scrim is drawn.
    if (!m_dialog || !m_dialog->isVisible())
        return;
    auto* ad = qobject_cast<AppDialog*>(m_dialog.data());
    const QRectF card = QRectF(m_dialog->geometry());
    if (m_placement == DialogPlacement::bottomSheet) {
        // Rounded top corners; the bottom runs off the window's edge.
        const qreal r = sheetRadius;
        // The shadow is cast upward, since the sheet's bottom rests on the window's edge.
        paintBoxShadow(&p, card, r, QColor(0, 0, 0, 40), QPointF(0, -2), 18);
        QPainterPath path;
        // The path starts one unit below the card's bottom, so the fill runs past the window's
        // edge.
        path.moveTo(card.left(), card.bottom() + 1);
        path.lineTo(card.left(), card.top() + r);
        path.quadTo(card.left(), card.top(), card.left() + r, card.top());
        path.lineTo(card.right() - r, card.top());
        path.quadTo(card.right(), card.top(), card.right(), card.top() + r);
        path.lineTo(card.right(), card.bottom() + 1);
        path.closeSubpath();
        p.fillPath(path, Qt::white);
        return;
    }
    const qreal radius = ad ? AdaptiveDialog::radius(AdaptiveAdminScaffold::windowWidthOf(this))
                            : currentAppTheme().dialogRadius;
    // Only the centred card fades; a sheet is drawn opaque and slides in instead.
    p.setOpacity(m_opacity);
    if (ad && ad->elevation() > 0) {
        const qreal e = ad->elevation();
        // With elevation 8, the shadow is offset down by 4 with a blur of 12.
        paintBoxShadow(&p, card, radius, QColor(0, 0, 0, 46), QPointF(0, e * 0.5), e * 1.5);
    }
    QPainterPath path;
    path.addRoundedRect(card, radius, radius);
    p.fillPath(path, Qt::white);
}

// Placement is done by layoutDialog(), so a resize does nothing here.
void DialogBarrier::resizeEvent(QResizeEvent*) {}

void DialogBarrier::mousePressEvent(QMouseEvent* e)
{
    // Each press on the barrier is accepted, so it never reaches the page beneath.
    e->accept();
    // Dismissal goes through the dialog's reject(), so a dialog that overrides it can still refuse
    // to close.
    if (m_dismissible && m_dialog && !m_dialog->geometry().contains(e->position().toPoint()))
        m_dialog->reject();
}

} // namespace app_navigator_detail
