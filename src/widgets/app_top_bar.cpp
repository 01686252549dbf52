/*
 * Builds a flat app bar: a hidden leading slot, a title column with an optional subtitle line, and
 * a row of actions, all painted on the theme's app bar colour. setSubtitle shows or hides the
 * subtitle depending on whether its trimmed text is empty. When a visible subtitle is replaced by
 * non-empty text, it runs a 0 to 1 animation whose value drives showSubtitleProgress, which slides
 * the label in from the right and fades its colour in. sizeHint takes its height from the adaptive
 * density for the window width and grows it to fit two lines. resizeEvent rescales the title font
 * and picks the start margin.
 */
#include "widgets/app_top_bar.h"

#include "theme/app_theme.h"
#include "widgets/adaptive_admin_scaffold.h"
#include "widgets/plain_label.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QPainter>
#include <QVariantAnimation>

namespace {
// How far right a new subtitle starts, and how long it takes to arrive.
constexpr int appTopBarSubtitleSlidePx = 14;
constexpr int appTopBarSubtitleMs = 220;
} // namespace

AppTopBar::AppTopBar(const QString& title, QWidget* parent)
    : QWidget(parent)
{
    // Start margin 8 suits a leading control; resizeEvent switches it to 12 while the slot is
    // hidden.
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(8, 0, 12, 0);
    m_layout->setSpacing(6);
    m_leadingSlot = new QWidget(this);
    auto* leadingLayout = new QHBoxLayout(m_leadingSlot);
    leadingLayout->setContentsMargins(0, 0, 0, 0);
    // Stays empty until setLeading fills it; hidden, it takes no room in the row.
    m_leadingSlot->hide();
    m_title = new PlainLabel(title, this);
    m_title->setTextInteractionFlags(Qt::NoTextInteraction);
    // An Ignored horizontal policy lets the title shrink below its text width instead of widening
    // the bar.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto pal = m_title->palette();
    pal.setColor(QPalette::WindowText, currentAppTheme().titleLarge.color);
    m_title->setPalette(pal);
    m_subtitle = new PlainLabel(QString(), this);
    m_subtitle->setObjectName(QStringLiteral("appTopBarSubtitle"));
    m_subtitle->setTextInteractionFlags(Qt::NoTextInteraction);
    m_subtitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_subtitle->setFont(appFont(13, 700));
    auto subPal = m_subtitle->palette();
    subPal.setColor(QPalette::WindowText, AppColors::textMuted);
    m_subtitle->setPalette(subPal);
    m_subtitle->hide();
    // The stretches above and below keep the one or two lines vertically centred in the bar.
    auto* titles = new QVBoxLayout;
    titles->setContentsMargins(0, 0, 0, 0);
    titles->setSpacing(1);
    titles->addStretch(1);
    titles->addWidget(m_title);
    titles->addWidget(m_subtitle);
    titles->addStretch(1);
    m_actions = new QHBoxLayout;
    m_actions->setSpacing(4);
    m_layout->addWidget(m_leadingSlot);
    m_layout->addSpacing(8);
    m_layout->addLayout(titles, 1);
    m_layout->addLayout(m_actions);

    m_subtitleAnim = new QVariantAnimation(this);
    m_subtitleAnim->setDuration(appTopBarSubtitleMs);
    m_subtitleAnim->setStartValue(0.0);
    m_subtitleAnim->setEndValue(1.0);
    m_subtitleAnim->setEasingCurve(QEasingCurve::OutCubic);
    // Each tick repaints the subtitle at the animation's progress t.
    connect(m_subtitleAnim, &QVariantAnimation::valueChanged, this,
        [this](const QVariant& v) { showSubtitleProgress(v.toDouble()); });
    // Sets the resting state at t = 1 when a run ends.
    connect(m_subtitleAnim, &QVariantAnimation::finished, this, [this] { showSubtitleProgress(1.0); });
}

void AppTopBar::showSubtitleProgress(double t)
{
    // At t = 0 the label is indented 14 px with alpha 0; at t = 0.5 it is 7 px in at alpha 0.5; at
    // t = 1 it sits flush in the full muted colour.
    m_subtitle->setContentsMargins(qRound((1.0 - t) * appTopBarSubtitleSlidePx), 0, 0, 0);
    auto pal = m_subtitle->palette();
    pal.setColor(QPalette::WindowText, AppColors::withAlpha(AppColors::textMuted, t));
    m_subtitle->setPalette(pal);
}

void AppTopBar::setTitle(const QString& title) { m_title->setText(title); }

QString AppTopBar::title() const { return m_title->text(); }

void AppTopBar::setSubtitle(const QString& subtitle)
{
    // The same text is a no-op, so repeated calls do not restart the slide.
    if (subtitle == m_subtitle->text())
        return;
    // The first subtitle of a shown bar simply appears; a new one comes in.
    const bool comesIn = m_subtitle->isVisible() && !subtitle.trimmed().isEmpty();
    // comesIn was read before the visibility changes below, so a subtitle going from hidden to
    // shown appears without motion.
    m_subtitle->setText(subtitle);
    m_subtitle->setVisible(!subtitle.trimmed().isEmpty());
    // Showing or hiding the second line changes the height that sizeHint reports.
    updateGeometry();
    if (comesIn) {
        // Stopping and resetting to 0 first makes a subtitle that arrives mid-slide start again
        // from the right instead of jumping.
        m_subtitleAnim->stop();
        showSubtitleProgress(0.0);
        m_subtitleAnim->start();
    }
}

QString AppTopBar::subtitle() const { return m_subtitle->text(); }

void AppTopBar::setLeading(QWidget* leading)
{
    // A null widget is ignored. Each call adds to the slot's layout, so a second call places
    // another widget beside the first rather than replacing it.
    if (!leading)
        return;
    m_leadingSlot->layout()->addWidget(leading);
    m_leadingSlot->show();
}

void AppTopBar::addAction(QWidget* action) { m_actions->addWidget(action); }

QSize AppTopBar::sizeHint() const
{
    // The height comes from the adaptive density for the window width, or 64 when none applies.
    const auto dense = AdaptiveAdminScaffold::adaptiveDensity(AdaptiveAdminScaffold::windowWidthOf(this));
    int height = dense ? dense->toolbarHeight : 64;
    if (m_subtitle->isVisibleTo(this)) {
        // Room for both lines and a little air above and below.
        const int lines = m_title->fontMetrics().height() + 1 + m_subtitle->fontMetrics().height();
        height = qMax(height, lines + 16);
    }
    return QSize(QWidget::sizeHint().width(), height);
}

void AppTopBar::resizeEvent(QResizeEvent* event)
{
    const double w = AdaptiveAdminScaffold::windowWidthOf(this);
    m_title->setFont(currentAppTheme().titleLarge.font(AdaptiveAdminScaffold::compactScale(w)));
    // The margin follows whether the leading slot is shown at the time of the resize.
    m_layout->setContentsMargins(m_leadingSlot->isVisible() ? 8 : 12, 0, 12, 0);
    QWidget::resizeEvent(event);
}

void AppTopBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), currentAppTheme().appBarBackground);
}
