/*
 * Computes the dialog metrics of AdaptiveDialog from the window's logical width and builds the
 * pieces dialogs share: the round header badge, the title and message labels, and the AppDialog
 * base. Most metrics choose between two values through `wide`, which is true from 768 px upward,
 * desktop included; only constraints and insetPadding tell the tablet band (768 to below 1180)
 * from desktop (1180 and up). AppDialog places its content in a scroll area with an optional fixed
 * footer below it, reports the height it would like, and is opened through the window's
 * AppNavigator by ask.
 */
#include "widgets/adaptive_dialog.h"

#include "widgets/keyboard_habits.h"

#include "widgets/plain_label.h"

#include "widgets/adaptive_admin_scaffold.h"
#include "widgets/app_navigator.h"
#include "widgets/gesture_lock.h"
#include "widgets/wheel_guard.h"

#include <QCoreApplication>
#include <QPainter>
#include <QApplication>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
// True for every width from 768 up, because the scaffold's isTablet has no upper bound; 1500
// counts as wide here although AdaptiveDialog::isTablet(1500) is false.
bool wide(double w) { return AdaptiveAdminScaffold::isTablet(w); }

class HeaderIconBadge : public QWidget {
public:
    HeaderIconBadge(qreal diameter, qreal glyphSize, QColor fill, QColor border, AppIcon glyph, QColor glyphColor,
                    QWidget* parent)
        : QWidget(parent)
        , m_diameter(diameter)
        , m_glyphSize(glyphSize)
        , m_fill(fill)
        , m_border(border)
        , m_glyph(glyph)
        , m_glyphColor(glyphColor)
    {
        // The widget takes the diameter rounded up, so a 52.5 diameter gives a 53×53 widget and
        // the circle never clips.
        const int d = int(std::ceil(diameter));
        setFixedSize(d, d);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Inset by half a pixel so the 1-px border is drawn wholly inside the widget.
        const QRectF circle(0.5, 0.5, m_diameter - 1, m_diameter - 1);
        p.setPen(QPen(m_border, 1));
        p.setBrush(m_fill);
        p.drawEllipse(circle);
        // A square of glyphSize centred on the circle; at a width of 1000 this is a 24 glyph in a
        // 52 badge.
        const QRectF g(circle.center() - QPointF(m_glyphSize / 2, m_glyphSize / 2), QSizeF(m_glyphSize, m_glyphSize));
        m_glyph.paint(&p, g, m_glyphColor);
    }

private:
    qreal m_diameter, m_glyphSize;
    QColor m_fill, m_border;
    AppIcon m_glyph;
    QColor m_glyphColor;
};
} // namespace

// Unqualified isDesktop and isTablet resolve to AdaptiveDialog's, so the tablet band stops at
// 1180. With the defaults: w=1300 gives min(560, 460)=460, w=900 gives min(500, 420)=420, w=400
// gives 520. Other fields keep their defaults of zero and infinity.
DialogConstraints AdaptiveDialog::constraints(double w, qreal desktopMaxWidth, qreal maxWidth, qreal tabletMaxWidth)
{
    DialogConstraints c;
    if (isDesktop(w))
        c.maxWidth = qMin<qreal>(desktopMaxWidth, 460);
    else if (isTablet(w))
        c.maxWidth = qMin<qreal>(tabletMaxWidth, 420);
    else
        c.maxWidth = maxWidth;
    return c;
}

QMarginsF AdaptiveDialog::insetPadding(double w, qreal desktopHorizontal, qreal phoneHorizontal, qreal tabletHorizontal)
{
    // Example: w=900 with the defaults gives 18 left and right and 12 top and bottom; w=400 gives
    // 16 and 18.
    const qreal h = isDesktop(w) ? desktopHorizontal : isTablet(w) ? tabletHorizontal : phoneHorizontal;
    const qreal v = wide(w) ? 12 : 18;
    return QMarginsF(h, v, h, v);
}

qreal AdaptiveDialog::radius(double w) { return wide(w) ? 18 : 22; }
QMargins AdaptiveDialog::panelPadding(double w) { return wide(w) ? QMargins(14, 14, 14, 12) : QMargins(18, 18, 18, 16); }
qreal AdaptiveDialog::headerIconSize(double w) { return wide(w) ? 52 : 68; }
qreal AdaptiveDialog::smallHeaderIconSize(double w) { return wide(w) ? 46 : 64; }
qreal AdaptiveDialog::headerIconGlyphSize(double w) { return wide(w) ? 24 : 34; }
qreal AdaptiveDialog::smallHeaderIconGlyphSize(double w) { return wide(w) ? 20 : 26; }
qreal AdaptiveDialog::titleFontSize(double w) { return wide(w) ? 17 : 18; }
AppTextStyle AdaptiveDialog::titleStyle(double w) { return currentAppTheme().titleLarge.withSize(titleFontSize(w)); }
AppTextStyle AdaptiveDialog::alertTitleStyle(double w) { return currentAppTheme().titleMedium.withSize(titleFontSize(w)); }
qreal AdaptiveDialog::titleSpacing(double w) { return wide(w) ? 8 : 12; }
qreal AdaptiveDialog::messageSpacing(double w) { return wide(w) ? 5 : 6; }
qreal AdaptiveDialog::actionSpacing(double w) { return wide(w) ? 12 : 16; }
qreal AdaptiveDialog::actionButtonHeight(double w) { return wide(w) ? 40 : 46; }
QMargins AdaptiveDialog::alertTitlePadding(double w) { return wide(w) ? QMargins(14, 12, 14, 8) : QMargins(18, 16, 18, 10); }
QMargins AdaptiveDialog::alertContentPadding(double w) { return wide(w) ? QMargins(14, 0, 14, 10) : QMargins(18, 0, 18, 12); }
QMargins AdaptiveDialog::alertActionsPadding(double w) { return wide(w) ? QMargins(14, 0, 14, 12) : QMargins(18, 0, 18, 16); }

QWidget* AdaptiveDialog::headerIcon(double w, const QColor& fill, const QColor& border, const AppIcon& glyph,
                                    const QColor& glyphColor, bool small, QWidget* parent)
{
    // The small flag picks both the smaller diameter and the smaller glyph, so the pair always
    // matches.
    const qreal d = small ? smallHeaderIconSize(w) : headerIconSize(w);
    const qreal g = small ? smallHeaderIconGlyphSize(w) : headerIconGlyphSize(w);
    return new HeaderIconBadge(d, g, fill, border, glyph, glyphColor, parent);
}

// The guards installed here take effect when the first dialog is made.
AppDialog::AppDialog(QWidget* parent)
    : QDialog(parent)
{
    // Controls on the pages and dialogs shown here change only when aimed at.
    WheelGuard::install();
    DoubleClickAsOneTap::install();
    // Tab and Backtab go round the dialog's own controls in reading order.
    keyboard_habits::setFocusRoot(this);
}

void AppDialog::setWidthLimits(qreal desktopMaxWidth, qreal maxWidth, qreal tabletMaxWidth)
{
    // The phone limit is the middle parameter, the same order constraints takes its arguments in.
    m_desktopMax = desktopMaxWidth;
    m_phoneMax = maxWidth;
    m_tabletMax = tabletMaxWidth;
}

qreal AppDialog::maxWidthFor(double windowWidth) const
{
    return AdaptiveDialog::constraints(windowWidth, m_desktopMax, m_phoneMax, m_tabletMax).maxWidth;
}

bool AppDialog::focusNextPrevChild(bool next)
{
    return keyboard_habits::focusNextPrevChild(this, next);
}

// Example: a window 800 high with a fraction of 0.9 allows 720; the default fraction of 1 allows
// the whole height.
qreal AppDialog::maxHeightFor(double windowHeight) const { return windowHeight * m_maxHeightFraction; }

void AppDialog::setContent(QWidget* content, QWidget* footer)
{
    m_content = content;
    m_footer = footer;
    // The scroll area holds the content; the footer goes under it in the outer layout so it never
    // scrolls away.
    auto* area = new QScrollArea(this);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The area itself is no tab stop: it would take the focus and show none.
    // The wheel still scrolls it, and a focused control inside is scrolled into view.
    area->setFocusPolicy(Qt::NoFocus);
    area->setWidget(content);
    // The viewport, content and footer stay unfilled so the dialog's own card background shows
    // through them.
    area->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    // This layout is set on the dialog itself, so setContent is meant to run once per dialog.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(area, 1);
    if (footer) {
        footer->setAutoFillBackground(false);
        layout->addWidget(footer, 0);
    }
}

void AppDialog::contentChanged()
{
    // Resizes the content to its new hint before the dialog is sized again.
    if (m_content)
        m_content->adjustSize();
    // Posted, not sent: the new size is applied from the event loop after the current changes are
    // done, so several changes in a row lead to one relayout pass.
    QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
}

// Sums the content's height at this width and the footer's, without the scroll area's limit.
// Example: content 300 at width 400 plus a footer hint of 52 gives 352.
int AppDialog::preferredHeightForWidth(int width) const
{
    if (m_content) {
        int footer = 0;
        if (m_footer) {
            QLayout* f = m_footer->layout();
            // A footer whose layout wraps with width is measured at this width; otherwise its size
            // hint is used.
            footer = f && f->hasHeightForWidth() ? f->totalHeightForWidth(width) : m_footer->sizeHint().height();
        }
        QLayout* l = m_content->layout();
        if (l && l->hasHeightForWidth())
            return l->totalHeightForWidth(width) + footer;
        return m_content->sizeHint().height() + footer;
    }
    // Without setContent the dialog's own layout or size hint answers.
    if (layout() && layout()->hasHeightForWidth())
        return layout()->totalHeightForWidth(width);
    return sizeHint().height();
}

QCoro::Task<int> AppDialog::ask(QWidget* context, QDialog* dialog, bool barrierDismissible)
{
    // With no context the root navigator is used.
    AppNavigator* nav = context ? AppNavigator::of(context) : AppNavigator::root();
    if (!nav) {
        // The dialog is owned here once passed in, so it is deleted when no navigator can show it.
        delete dialog;
        co_return QDialog::Rejected;
    }
    const int code = co_await nav->showDialog(dialog, barrierDismissible);
    co_return code;
}

QLabel* AdaptiveDialog::titleLabel(double w, const QString& text)
{
    // The label has no parent; the caller places it in a layout.
    auto* title = new PlainLabel(text);
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    const AppTextStyle ts = titleStyle(w);
    title->setFont(ts.font());
    setTextColor(title, ts.color);
    return title;
}

QLabel* AdaptiveDialog::messageLabel(double w, const QString& text)
{
    auto* message = new PlainLabel(text);
    message->setAlignment(Qt::AlignCenter);
    message->setWordWrap(true);
    // The scaffold's isTablet is used, so the smaller 12.5 size applies from 768 upward, desktop
    // included.
    message->setFont(appFont(AdaptiveAdminScaffold::isTablet(w) ? 12.5 : 13, 600));
    setTextColor(message, AppColors::textMuted);
    return message;
}
