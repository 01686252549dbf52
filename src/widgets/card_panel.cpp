/*
 * Implements a rounded card frame whose fill and border come from a Tone or from explicit colours.
 * Its layouts are made lazily: bodyLayout and every header setter call ensureLayout, and the
 * header setters also call ensureHeader, which inserts a header widget at the top of the outer
 * column. The header holds a row (leading widget, title texts, header widget) inside a column, and
 * placeHeaderWidget moves the header widget between that row and column by the card's inner width
 * whenever the width changes. Painting goes through paintWidgetCard, where a raised card draws its
 * shadow in the bottom room that contentMargins reserves.
 */
#include "widgets/card_panel.h"

#include "theme/app_paint.h"
#include "theme/app_theme.h"
#include "widgets/labels.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace {
// Room under a raised card for its shadow.
constexpr int kPanelShadowRoom = 4;
} // namespace

CardPanel::CardPanel(QWidget* parent)
    : CardPanel(Tone::surface, parent)
{
}

CardPanel::CardPanel(Tone tone, QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("CardPanel"));
    // setTone sets the fill and border from the tone; colours given later with setColors replace
    // them until the next setTone.
    setTone(tone);
}

CardPanel* CardPanel::box(const QColor& fill, qreal radius, const QColor& border, QWidget* parent)
{
    // Starts as a surface card, then overrides colours, radius and padding; no layout exists yet,
    // so setPadding only stores the padding.
    auto* card = new CardPanel(parent);
    card->setColors(fill, border);
    card->setRadius(radius);
    card->setPadding(0);
    return card;
}

void CardPanel::ensureLayout()
{
    // Runs once. Until then applyMargins has nothing to apply, and a caller may install its own
    // layout.
    if (m_outer)
        return;
    m_outer = new QVBoxLayout(this);
    m_outer->setSpacing(12);
    m_body = new QVBoxLayout;
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(12);
    m_outer->addLayout(m_body);
    // Applies padding that was stored before the layout existed.
    applyMargins();
}

QVBoxLayout* CardPanel::bodyLayout()
{
    ensureLayout();
    return m_body;
}

QColor CardPanel::fillOf(Tone tone)
{
    switch (tone) {
    case Tone::surface:
    case Tone::raised:
        return AppColors::surface;
    case Tone::muted:
        return QColor(0xF9, 0xFA, 0xFB);
    case Tone::accent:
        return QColor(0xFF, 0xF1, 0xEC);
    case Tone::success:
        return QColor(0xF0, 0xFD, 0xF4);
    case Tone::warning:
        return QColor(0xFF, 0xF8, 0xE1);
    case Tone::danger:
        return QColor(0xFE, 0xF2, 0xF2);
    }
    return AppColors::surface;
}

QColor CardPanel::borderOf(Tone tone)
{
    switch (tone) {
    case Tone::surface:
    case Tone::raised:
    case Tone::muted:
        return AppColors::border;
    case Tone::accent:
        return QColor(0xFF, 0xD4, 0xC7);
    case Tone::success:
        return QColor(0xBB, 0xF7, 0xD0);
    case Tone::warning:
        // The warning border is the warning colour at 0.32 alpha rather than a fixed tint.
        return AppColors::withAlpha(AppColors::warning, 0.32);
    case Tone::danger:
        return QColor(0xFE, 0xCA, 0xCA);
    }
    return AppColors::border;
}

void CardPanel::setTone(Tone tone)
{
    // Margins are applied again because a raised tone adds room at the bottom for the shadow.
    m_tone = tone;
    m_fill = fillOf(tone);
    m_border = borderOf(tone);
    applyMargins();
    update();
}

void CardPanel::setColors(const QColor& fill, const QColor& border)
{
    m_fill = fill;
    m_border = border;
    update();
}

void CardPanel::setRadius(qreal radius)
{
    m_radius = radius;
    update();
}

void CardPanel::setPadding(const QMargins& padding)
{
    m_padding = padding;
    applyMargins();
}

QMargins CardPanel::contentMargins(const QMargins& padding, Tone tone)
{
    QMargins m = padding;
    // Example: the default 16 px padding on a raised card gives a bottom margin of 20.
    if (tone == Tone::raised)
        m.setBottom(m.bottom() + kPanelShadowRoom);
    return m;
}

void CardPanel::applyMargins()
{
    if (!m_outer)
        return;
    m_outer->setContentsMargins(contentMargins(m_padding, m_tone));
}

void CardPanel::ensureHeader()
{
    if (m_header)
        return;
    ensureLayout();
    m_header = new QWidget(this);
    m_header->setObjectName(QStringLiteral("cardHeader"));
    m_headerColumn = new QVBoxLayout(m_header);
    m_headerColumn->setContentsMargins(0, 0, 0, 0);
    m_headerColumn->setSpacing(12);
    m_headerRow = new QHBoxLayout;
    m_headerRow->setSpacing(12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    m_title = ui::wrappedLabel(QString(), ui::cardTitleStyle());
    m_title->setObjectName(QStringLiteral("cardTitle"));
    m_title->hide();
    m_subtitle = ui::wrappedLabel(QString(), ui::mutedStyle());
    m_subtitle->setObjectName(QStringLiteral("cardSubtitle"));
    m_subtitle->hide();
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    m_headerRow->addLayout(texts, 1);
    m_headerColumn->addLayout(m_headerRow);
    m_outer->insertWidget(0, m_header);
}

void CardPanel::setTitle(const QString& title)
{
    ensureHeader();
    m_title->setText(title);
    // An empty title hides the label so it takes no height.
    m_title->setVisible(!title.isEmpty());
}

QString CardPanel::title() const { return m_title ? m_title->text() : QString(); }

void CardPanel::setSubtitle(const QString& subtitle)
{
    ensureHeader();
    m_subtitle->setText(subtitle);
    m_subtitle->setVisible(!subtitle.isEmpty());
}

QString CardPanel::subtitle() const { return m_subtitle ? m_subtitle->text() : QString(); }

void CardPanel::setLeadingWidget(QWidget* widget)
{
    ensureHeader();
    if (m_leading) {
        m_leading->hide();
        // The old widget is hidden at once and deleted on return to the event loop.
        m_leading->deleteLater();
    }
    m_leading = widget;
    if (widget)
        m_headerRow->insertWidget(0, widget, 0, Qt::AlignTop);
}

void CardPanel::setHeaderWidget(QWidget* widget)
{
    ensureHeader();
    if (m_headerWidget) {
        m_headerWidget->hide();
        m_headerWidget->deleteLater();
    }
    m_headerWidget = widget;
    if (widget)
        widget->setParent(m_header);
    placeHeaderWidget();
}

void CardPanel::setHeaderWrapWidth(int wrapWidth)
{
    m_wrapWidth = wrapWidth;
    placeHeaderWidget();
}

void CardPanel::placeHeaderWidget()
{
    if (!m_headerWidget)
        return;
    // Example: width 400 with 16 px padding on each side gives 368.
    const int inner = width() - m_padding.left() - m_padding.right();
    // A wrap width of 0 or less keeps the widget beside the title; with a wrap width of 400, an
    // inner width of 368 moves it below.
    const bool beside = m_wrapWidth <= 0 || inner >= m_wrapWidth;
    // Skips the move only when the side is unchanged and the widget already sits in one of the
    // header layouts; a newly set widget is in neither, so it is always placed.
    if (beside == m_beside && (m_headerRow->indexOf(m_headerWidget) >= 0 || m_headerColumn->indexOf(m_headerWidget) >= 0))
        return;
    m_beside = beside;
    m_headerRow->removeWidget(m_headerWidget);
    m_headerColumn->removeWidget(m_headerWidget);
    if (beside)
        m_headerRow->addWidget(m_headerWidget, 0, Qt::AlignVCenter);
    else
        m_headerColumn->addWidget(m_headerWidget, 0, Qt::AlignLeft);
    m_headerWidget->show();
}

void CardPanel::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // Only the width affects placement, so resizes that change only the height skip it.
    if (event->size().width() != event->oldSize().width())
        placeHeaderWidget();
}

void CardPanel::paint(QPainter* p, const QRectF& box, Tone tone, qreal radius)
{
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // Unlike paintWidgetCard, takes box as it is, with no half-pixel inset and no shadow room, and
    // uses the tone's own colours.
    if (tone == Tone::raised)
        paintBoxShadow(p, box, radius, QColor(0, 0, 0, 12), QPointF(0, 3), 10);
    QPainterPath path;
    path.addRoundedRect(box, radius, radius);
    p->fillPath(path, fillOf(tone));
    p->setPen(QPen(borderOf(tone), 1));
    p->drawPath(path);
    p->restore();
}

void CardPanel::paintWidgetCard(QPainter* p, const QRect& rect, Tone tone, const QColor& fill, const QColor& border,
                                qreal radius, bool focused)
{
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset centres the 1 px border on whole pixels inside rect.
    QRectF r = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
    if (tone == Tone::raised) {
        // A raised card lifts its box 4 px off the bottom, then draws a shadow offset 3 px down
        // with blur 10 under it.
        r.adjust(0.5, 0.5, -0.5, -kPanelShadowRoom);
        paintBoxShadow(p, r, radius, QColor(0, 0, 0, 12), QPointF(0, 3), 10);
    }
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    p->fillPath(path, fill);
    // An invalid border colour draws no outline; box() passes one by default.
    if (border.isValid()) {
        p->setPen(QPen(border, 1));
        p->drawPath(path);
    }
    if (focused)
        paintFocusFrame(p, r, radius);
    p->restore();
}

void CardPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // A card that opens something is a tab stop: its focus shows as every control's.
    paintWidgetCard(&p, rect(), m_tone, m_fill, m_border, m_radius, hasFocus());
}
