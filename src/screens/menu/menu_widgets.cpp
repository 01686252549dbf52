/*
 * Holds the small building blocks of the menu pages: icons painted from size fractions, a search
 * field with a floating clear button, elided text labels, price and category pills, and item
 * pictures with placeholders. A MenuPillRow makes one MenuPillView per MenuPill and, in
 * single-line mode, hides the pills that do not fit its width. makeMenuImage returns either a
 * placeholder, when there is no URL, or a cached signed image that shows a shimmering placeholder
 * while it loads and a still one if loading fails.
 */
#include "screens/menu/menu_widgets.h"

#include "theme/app_paint.h"
#include "theme/app_theme.h"
#include "theme/field_focus.h"
#include "widgets/app_buttons.h"
#include "widgets/app_shimmer.h"
#include "widgets/keyboard_habits.h"
#include "widgets/signed_cached_image.h"
#include "widgets/wrap_layout.h"
#include "theme/glyphs/actions_glyphs.h"
#include "theme/glyphs/stages_glyphs.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTextLayout>

#include <cmath>

// ---- icons --------------------------------------------------------------------------

namespace {

// Draws into the largest square centred in box with a line width of a tenth of its side; every
// shape is set in fractions of that side, so it looks the same at each size.
void paintMenuIcon(QPainter* p, MenuIcon icon, const QRectF& box, const QColor& color)
{
    p->setRenderHint(QPainter::Antialiasing);
    const qreal s = qMin(box.width(), box.height());
    const QRectF r(box.center().x() - s / 2, box.center().y() - s / 2, s, s);
    const qreal w = s * 0.1;
    QPen pen(color, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    switch (icon) {
    case MenuIcon::copy: {
        // Two overlapping sheets.
        p->setPen(pen);
        p->setBrush(Qt::NoBrush);
        const qreal side = s * 0.5;
        p->drawRoundedRect(QRectF(r.left() + s * 0.32, r.top() + s * 0.32, side, side), s * 0.08, s * 0.08);
        QPainterPath back;
        back.moveTo(r.left() + s * 0.18, r.top() + s * 0.68);
        back.lineTo(r.left() + s * 0.18, r.top() + s * 0.26);
        back.quadTo(r.left() + s * 0.18, r.top() + s * 0.18, r.left() + s * 0.26, r.top() + s * 0.18);
        back.lineTo(r.left() + s * 0.68, r.top() + s * 0.18);
        p->drawPath(back);
        break;
    }
    case MenuIcon::list: {
        // Three bullets with their lines.
        p->setPen(pen);
        for (int i = 0; i < 3; ++i) {
            const qreal y = r.top() + s * (0.28 + 0.22 * i);
            p->drawPoint(QPointF(r.left() + s * 0.2, y));
            p->drawLine(QPointF(r.left() + s * 0.36, y), QPointF(r.right() - s * 0.16, y));
        }
        break;
    }
    case MenuIcon::search: {
        p->setPen(pen);
        p->setBrush(Qt::NoBrush);
        const QRectF lens(r.left() + s * 0.14, r.top() + s * 0.14, s * 0.5, s * 0.5);
        p->drawEllipse(lens);
        p->drawLine(QPointF(lens.right() - s * 0.05, lens.bottom() - s * 0.05),
            QPointF(r.right() - s * 0.14, r.bottom() - s * 0.14));
        break;
    }
    case MenuIcon::dashboard: {
        p->setPen(Qt::NoPen);
        p->setBrush(color);
        // Margin a and gap g leave two columns of width half; the left column is tall above short
        // and the right short above tall. E.g. s = 20: a 2.8, g 1.6, half 6.4, and 8.32 + 1.6 +
        // 4.48 = 14.4 = s − 2a fills each column.
        const qreal g = s * 0.08;
        const qreal a = s * 0.14;
        const qreal half = (s - 2 * a - g) / 2;
        p->drawRoundedRect(QRectF(r.left() + a, r.top() + a, half, half * 1.3), 1.5, 1.5);
        p->drawRoundedRect(QRectF(r.left() + a + half + g, r.top() + a, half, half * 0.7), 1.5, 1.5);
        p->drawRoundedRect(QRectF(r.left() + a, r.top() + a + half * 1.3 + g, half, half * 0.7), 1.5, 1.5);
        p->drawRoundedRect(QRectF(r.left() + a + half + g, r.top() + a + half * 0.7 + g, half, half * 1.3), 1.5, 1.5);
        break;
    }
    case MenuIcon::columns:
    case MenuIcon::grid: {
        p->setPen(Qt::NoPen);
        p->setBrush(color);
        // columns is three cells in one row, grid two by two; e.g. grid at s = 24: a 3.84, g 1.92,
        // each cell (24 − 7.68 − 1.92) / 2 = 7.2 square.
        const int n = icon == MenuIcon::columns ? 3 : 2;
        const int rows = icon == MenuIcon::columns ? 1 : 2;
        const qreal a = s * 0.16;
        const qreal g = s * 0.08;
        const qreal cw = (s - 2 * a - (n - 1) * g) / n;
        const qreal ch = (s - 2 * a - (rows - 1) * g) / rows;
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < rows; ++j)
                p->drawRoundedRect(QRectF(r.left() + a + i * (cw + g), r.top() + a + j * (ch + g), cw, ch), 1.5, 1.5);
        }
        break;
    }
    case MenuIcon::rows: {
        p->setPen(Qt::NoPen);
        p->setBrush(color);
        const qreal a = s * 0.16;
        const qreal g = s * 0.1;
        // Three full-width bars sharing the height left after the margins and two gaps.
        const qreal h = (s - 2 * a - 2 * g) / 3;
        for (int i = 0; i < 3; ++i)
            p->drawRoundedRect(QRectF(r.left() + a, r.top() + a + i * (h + g), s - 2 * a, h), 1.5, 1.5);
        break;
    }
    case MenuIcon::boxes: {
        p->setPen(pen);
        p->setBrush(Qt::NoBrush);
        const qreal a = s * 0.16;
        // b is half the inner width: two squares side by side at the bottom and a third centred
        // above their join.
        const qreal b = (s - 2 * a) / 2;
        p->drawRect(QRectF(r.left() + a, r.top() + a + b, b, b));
        p->drawRect(QRectF(r.left() + a + b, r.top() + a + b, b, b));
        p->drawRect(QRectF(r.left() + a + b / 2, r.top() + a, b, b));
        break;
    }
    }
}

} // namespace

QIcon menuIcon(MenuIcon icon, const QColor& color)
{
    QIcon result;
    // Each size is drawn at a device pixel ratio of 2, so a 24 size is a 48 px pixmap painted in
    // 24-unit logical coordinates.
    for (const int size : {16, 20, 24, 32, 48}) {
        QPixmap pixmap(size * 2, size * 2);
        pixmap.fill(Qt::transparent);
        pixmap.setDevicePixelRatio(2);
        QPainter p(&pixmap);
        paintMenuIcon(&p, icon, QRectF(0, 0, size, size), color);
        p.end();
        result.addPixmap(pixmap);
    }
    return result;
}

// ---- MenuSearchField -----------------------------------------------------------------

MenuSearchField::MenuSearchField(QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_edit = new QLineEdit;
    m_edit->setObjectName(QStringLiteral("menuSearchField"));
    m_edit->setPlaceholderText(hintText);
    m_edit->addAction(menuIcon(MenuIcon::search, AppColors::textMuted), QLineEdit::LeadingPosition);
    // The 40 px right padding keeps typed text out from under the 32 px clear button placed 8 px
    // from the edge.
    m_edit->setStyleSheet(QStringLiteral(
        "QLineEdit { background: #FFFFFF; border: 1px solid #E5E7EB; border-radius: 14px;"
        " padding: 0 40px 0 8px; font-size: 14px; color: #111827; }"
        "QLineEdit:focus { %1 }")
        .arg(fieldFocusDeclarations(QStringLiteral("0 39px 0 7px"))));
    row->addWidget(m_edit);
    m_clear = new AppIconButton(glyph::Close, [this] {
        m_edit->clear();
        // Cleared to search again: typing goes to the field.
        keyboard_habits::enterField(m_edit);
    });
    m_clear->setObjectName(QStringLiteral("menuSearchClear"));
    m_clear->setToolTip(QStringLiteral("Clear search"));
    m_clear->setFixedSize(32, 32);
    // The clear button is a child of this widget but outside the layout, so it floats over the
    // edit; it stays hidden until there is text.
    m_clear->setParent(this);
    m_clear->hide();
    connect(m_edit, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Shown only for text that is not blank after trimming; its position is computed again on
        // each text change.
        m_clear->setVisible(!text.trimmed().isEmpty());
        m_clear->move(width() - m_clear->width() - 8, (height() - m_clear->height()) / 2);
        m_clear->raise();
        // The text is passed on untrimmed.
        emit textChanged(text);
    });
    setFieldHeight(50);
}

void MenuSearchField::setFieldHeight(int height)
{
    // Both heights are fixed so the wrapper and the edit match; the clear button is centred on the
    // wrapper's height.
    m_edit->setFixedHeight(height);
    setFixedHeight(height);
}

QString MenuSearchField::text() const { return m_edit->text(); }

// ---- texts ---------------------------------------------------------------------------

ui::ElidedLabel* menuText(const QFont& font, const QColor& color, int maxLines)
{
    auto* label = new ui::ElidedLabel(font, color, maxLines);
    // Names and descriptions of dishes break between words; a word too long
    // for a narrow tile is cut with an ellipsis rather than split.
    label->setLineBreaks(LineBreaks::betweenWordsOnly);
    // Ignored horizontally, so the length of the text never sets the width: the label takes what
    // the layout gives and elides.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->setFullTextTip(true);
    return label;
}

// ---- pills -----------------------------------------------------------------------------

MenuPillView::MenuPillView(const MenuPill& pill, bool compact, QWidget* parent)
    : QWidget(parent)
    , m_pill(pill)
    , m_compact(compact)
{
    setToolTip(pill.text);
}

QFont MenuPillView::font() const
{
    // Accent pills use the heavier weight, and struck prices are drawn struck through.
    QFont f = appFont(m_compact ? 11 : 12, m_pill.accent ? 800 : 700);
    f.setStrikeOut(m_pill.kind == MenuPill::Kind::struckPrice);
    return f;
}

QSize MenuPillView::sizeHint() const
{
    const QFontMetricsF metrics(font(), this);
    const int h = m_compact ? 22 : 24;
    // Width is the text's rounded-up advance plus padding, capped at 260; e.g. compact text 40.3
    // px wide gives 41 + 18 = 59. The padding covers the 8 or 10 px text inset on each side plus
    // 2.
    return QSize(qMin(int(std::ceil(metrics.horizontalAdvance(m_pill.text))) + (m_compact ? 18 : 22), 260), h);
}

void MenuPillView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Light grey by default; price, struck price, discount and category pills change the fill or
    // text colour below.
    QColor fill(0xF3, 0xF4, 0xF6);
    QColor text = AppColors::textSubtle;
    switch (m_pill.kind) {
    case MenuPill::Kind::price:
        if (m_pill.accent) {
            fill = AppColors::secondary;
            fill.setAlphaF(0.25);
            text = AppColors::text;
        } else {
            text = AppColors::text;
        }
        break;
    case MenuPill::Kind::struckPrice:
        text = AppColors::textMuted;
        break;
    case MenuPill::Kind::discount:
        fill = QColor(0xFE, 0xF2, 0xF2);
        text = AppColors::error;
        break;
    case MenuPill::Kind::category:
        text = AppColors::textMuted;
        break;
    }
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    // A corner radius of half the height makes a capsule.
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    p.setFont(font());
    p.setPen(text);
    const QRect textBox = rect().adjusted(m_compact ? 8 : 10, 0, -(m_compact ? 8 : 10), 0);
    p.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft,
        p.fontMetrics().elidedText(m_pill.text, Qt::ElideRight, textBox.width() + 1));
}

MenuPillRow::MenuPillRow(bool compact, QWidget* parent)
    : QWidget(parent)
    , m_compact(compact)
{
    // Pills wrap onto more lines with 6 px spacing, so the row's height depends on its width.
    new WrapLayout(this, 6);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void MenuPillRow::setPills(const QList<MenuPill>& pills)
{
    // An equal list returns at once, so a reload that leaves the pills unchanged keeps the
    // existing widgets.
    if (pills == m_pills)
        return;
    m_pills = pills;
    // Each old pill widget is deleted along with its layout item.
    while (QLayoutItem* item = layout()->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const MenuPill& pill : pills)
        layout()->addWidget(new MenuPillView(pill, m_compact, this));
    fitLine();
    // The pill count changes the row's height, so layouts are told to ask again.
    updateGeometry();
}

void MenuPillRow::setSingleLine(bool singleLine)
{
    m_singleLine = singleLine;
    fitLine();
}

void MenuPillRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitLine();
}

void MenuPillRow::fitLine()
{
    if (!m_singleLine)
        return;
    // The first pill always shows; each later one shows only if it fits after the pills shown so
    // far, and a hidden pill does not advance x. E.g. width 150, pills 60, 70, 40: 60 at 0, 70
    // ends at 136, then 142 + 40 = 182 hides the third.
    int x = 0;
    for (int i = 0; i < layout()->count(); ++i) {
        QWidget* pill = layout()->itemAt(i)->widget();
        const int w = pill->sizeHint().width();
        const bool fits = i == 0 || x + w <= width();
        pill->setVisible(fits);
        if (fits)
            x += w + 6;
    }
}

QStringList MenuPillRow::texts() const
{
    // Taken from the stored list, so hidden pills are included.
    QStringList out;
    for (const MenuPill& p : m_pills)
        out << p.text;
    return out;
}

// ---- pictures --------------------------------------------------------------------------

MenuImagePlaceholder::MenuImagePlaceholder(bool shimmer, qreal radius, QWidget* parent)
    : QWidget(parent)
    , m_shimmer(shimmer)
    , m_radius(radius)
{
    if (shimmer)
        new AppShimmer(this);
}

void MenuImagePlaceholder::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(Qt::NoPen);
    p.setBrush(AppColors::skeleton);
    p.drawRoundedRect(box, m_radius, m_radius);
    // The shimmer brush is painted over the plain skeleton fill.
    if (m_shimmer) {
        p.setBrush(AppShimmer::brush(box));
        p.drawRoundedRect(box, m_radius, m_radius);
    }
    // The picture glyph is 32% of the shorter side, kept between 16 and 40; in a 74 px slot that
    // is about 23.7.
    const qreal icon = qBound<qreal>(16, qMin(box.width(), box.height()) * 0.32, 40);
    paintGlyph(&p, glyph::Picture, QRectF(box.center().x() - icon / 2, box.center().y() - icon / 2, icon, icon),
        AppColors::iconGrey);
}

QWidget* makeMenuImage(const QString& url, const QString& versionToken, int decodeMax, qreal radius, QWidget* parent)
{
    // A blank URL gives a still placeholder and fetches nothing.
    if (url.trimmed().isEmpty())
        return new MenuImagePlaceholder(false, radius, parent);
    SignedCachedImage::Options options;
    options.imageUrl = url.trimmed();
    options.versionToken = versionToken;
    options.fit = SignedCachedImage::BoxFit::contain;
    options.borderRadius = radius;
    // The placeholder shimmers while the picture loads; the error view is still.
    options.placeholder = new MenuImagePlaceholder(true, radius);
    options.errorView = new MenuImagePlaceholder(false, radius);
    // decodeMax bounds the cached decode size in memory and on disk alike: 1024 for tiles, 512 for
    // list rows.
    options.memoryCacheWidth = decodeMax;
    options.memoryCacheHeight = decodeMax;
    options.diskCacheMaxWidth = decodeMax;
    options.diskCacheMaxHeight = decodeMax;
    auto* image = new SignedCachedImage(options, parent);
    image->setObjectName(QStringLiteral("menuItemImage"));
    return image;
}
