/*
 * Builds the visible parts of the feedback page. FeedbackCard lays one review out inside a
 * TapTile: a RatingPill and the order line across the top, then the customer row, the food and
 * rider note rows and an optional date. It takes all its text from FeedbackState's static helpers
 * and emits orderChosen when a card that has an order id is clicked. RatingPill measures and
 * paints itself with the same scaled font. The skeletons repeat the card's shape with AppSkeleton
 * blocks, and the compact flag shrinks padding and icon sizes the same way it does on the card.
 */
#include "screens/feedback/feedback_widgets.h"

#include "screens/feedback/feedback_state.h"
#include "theme/app_paint.h"
#include "theme/app_theme.h"
#include "widgets/app_skeleton.h"
#include "widgets/elided_label.h"
#include "widgets/glyph_tile.h"
#include "widgets/labels.h"
#include "theme/glyphs/actions_glyphs.h"
#include "theme/glyphs/details_glyphs.h"
#include "theme/glyphs/kit_glyphs.h"
#include "theme/glyphs/nav_glyphs.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Used for the pill's star glyph and, faded, for its border.
const QColor kStar{0xF5, 0x9E, 0x0B};
const QColor kIconFill{0xFF, 0xF7, 0xD1};

constexpr qreal kPillPx = 13;

GlyphTile* iconTile(AppGlyph glyph, int side)
{
    // Corner radius is a third of the side and the glyph 55% of it. Example: side 40 gives radius
    // about 13.3 and glyph 22.
    auto* tile = new GlyphTile(glyph, side, kIconFill, AppColors::text, side / 3.0);
    tile->setGlyphSize(side * 0.55);
    return tile;
}

// A note may hold a long run without spaces (a link, a row of letters): a
// zero-width space every 24 characters of such a run lets it wrap there
// instead of widening the card. Only the shown text changes.
QString wrappable(const QString& text)
{
    QString out;
    // Reserves room for the most breaks possible, one for every 24 characters.
    out.reserve(text.size() + text.size() / 24);
    int run = 0;
    for (const QChar ch : text) {
        // Example: 30 letters with no space. Characters 1 to 24 count runs 1 to 24; the 25th makes
        // run 25, so a break goes in before it and run restarts at 1. The result is 24 letters, a
        // zero-width space, then 6 letters.
        run = ch.isSpace() ? 0 : run + 1;
        if (run > 24) {
            out.append(QChar(0x200B));
            run = 1;
        }
        out.append(ch);
    }
    return out;
}

// A wrapping label that never asks for more width than its cell gives.
PlainLabel* wrappedText(const QString& text, const AppTextStyle& style)
{
    PlainLabel* label = ui::wrappedLabel(wrappable(text), style);
    QSizePolicy policy = label->sizePolicy(); // keeps the height-for-width of word wrap
    // Ignored means the text's own width never widens the layout, while its height still follows
    // the width it gets.
    policy.setHorizontalPolicy(QSizePolicy::Ignored);
    label->setSizePolicy(policy);
    return label;
}

} // namespace

// ---- RatingPill -----------------------------------------------------------------

RatingPill::RatingPill(double value, QWidget* parent)
    : QWidget(parent)
    , m_text(value > 0 ? QString::number(value, 'f', 1) : QStringLiteral("--"))
{
    setObjectName(QStringLiteral("ratingPill"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize RatingPill::sizeHint() const
{
    // Built with the same size and weight as in paintEvent, so the measured width matches the
    // drawn text.
    const QFontMetricsF fm(appFont(kPillPx * appTextScaleOf(this), 900));
    // The 44 extra pixels hold what paintEvent lays out: the star from 9 to 25, text starting at
    // 31 and 10 pixels on the right. The height is fixed at 28.
    return QSize(int(std::ceil(fm.horizontalAdvance(m_text))) + 10 + 16 + 6 + 12, 28);
}

void RatingPill::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the 1-pixel border inside the widget and sharp.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    // A radius of half the height gives fully round ends.
    path.addRoundedRect(r, r.height() / 2, r.height() / 2);
    p.fillPath(path, AppColors::withAlpha(AppColors::secondary, 0.28));
    p.setPen(QPen(AppColors::withAlpha(kStar, 0.35), 1));
    p.drawPath(path);
    paintGlyph(&p, glyph::Star, QRectF(r.left() + 9, r.center().y() - 8, 16, 16), kStar);
    p.setFont(appFont(kPillPx * appTextScaleOf(this), 900));
    p.setPen(AppColors::text);
    p.drawText(QRectF(r.left() + 31, r.top(), r.width() - 31 - 10, r.height()), Qt::AlignVCenter | Qt::AlignLeft,
        m_text);
}

// ---- FeedbackCard ---------------------------------------------------------------

FeedbackCard::FeedbackCard(const CustomerReview& review, bool compact, QWidget* parent)
    : TapTile(CardPanel::Tone::raised, parent)
    , m_review(review)
    , m_compact(compact)
{
    setObjectName(QStringLiteral("feedbackCard"));
    setPadding(compact ? 14 : 16);
    // Only a review with an order id is tappable, gets the tooltip and the chevron, and is
    // connected to orderChosen.
    setTappable(canOpen());
    if (canOpen()) {
        setToolTip(QStringLiteral("Open order"));
        // Emits the order id stored in the card's copy of the review.
        connect(this, &QAbstractButton::clicked, this, [this] { emit orderChosen(m_review.orderId); });
    }
    QVBoxLayout* col = bodyLayout();
    col->setSpacing(compact ? 10 : 12);

    auto* top = new QHBoxLayout;
    top->setSpacing(10);
    top->addWidget(new RatingPill(review.overall()));
    auto* order = new ui::ElidedLabel(FeedbackState::orderLine(review), ui::strongStyle().withColor(AppColors::textSubtle));
    order->setObjectName(QStringLiteral("orderLine"));
    order->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Stretch 1 lets the order line take the spare width, so the fixed pill keeps its size.
    top->addWidget(order, 1);
    if (canOpen()) {
        auto* chevron = new GlyphTile(glyph::ChevronRight, 22, Qt::transparent, AppColors::iconGrey, 0);
        chevron->setObjectName(QStringLiteral("openChevron"));
        top->addWidget(chevron);
    }
    col->addLayout(top);

    auto* who = new QHBoxLayout;
    who->setSpacing(12);
    // AlignTop keeps the icon beside the first line when the name wraps onto several lines.
    who->addWidget(iconTile(glyph::User, compact ? 36 : 40), 0, Qt::AlignTop);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    // The name may wrap; the phone below it stays on one line.
    auto* name = wrappedText(FeedbackState::customerLine(review), ui::strongStyle());
    name->setObjectName(QStringLiteral("customerName"));
    names->addWidget(name);
    auto* phone = new ui::ElidedLabel(FeedbackState::phoneLine(review), ui::mutedStyle());
    phone->setObjectName(QStringLiteral("customerPhone"));
    names->addWidget(phone);
    who->addLayout(names, 1);
    col->addLayout(who);

    col->addWidget(notesRow(glyph::Restaurant, FeedbackState::foodLine(review), QStringLiteral("foodNote")));
    col->addWidget(notesRow(glyph::Truck, FeedbackState::riderLine(review), QStringLiteral("riderNote")));

    if (const std::optional<QString> date = FeedbackState::dateLine(review)) {
        auto* line = ui::label(*date, ui::captionStyle());
        line->setObjectName(QStringLiteral("reviewDate"));
        line->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        col->addWidget(line);
    }
    // Beside a taller card in its row, the room left stays at the bottom.
    col->addStretch(1);
}

QWidget* FeedbackCard::notesRow(AppGlyph glyph, const QString& text, const QString& name)
{
    // A rounded box of radius 12 with a border, on the page background colour.
    auto* box = CardPanel::box(AppColors::background, 12, AppColors::border);
    box->setObjectName(name);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(10, 8, 12, 8);
    row->setSpacing(10);
    // Icon sides 28 or 30 match the ones FeedbackNoteSkeleton uses.
    row->addWidget(iconTile(glyph, m_compact ? 28 : 30), 0, Qt::AlignTop);
    auto* label = wrappedText(text, ui::bodyStyle());
    label->setObjectName(QStringLiteral("noteText"));
    row->addWidget(label, 1);
    return box;
}

// ---- placeholders ---------------------------------------------------------------

FeedbackNoteSkeleton::FeedbackNoteSkeleton(bool compact, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("feedbackNoteSkeleton"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    // The same icon sides as the card's note rows.
    const int side = compact ? 28 : 30;
    row->addWidget(new AppSkeleton(side, side, AppSkeleton::Shape::Rectangle, 10), 0, Qt::AlignTop);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(8);
    lines->addWidget(new AppSkeleton(std::nullopt, 12, AppSkeleton::Shape::Rectangle, 6));
    auto* shorter = new QHBoxLayout;
    // Stretch 3 against 2 makes the second line about three fifths of the width.
    shorter->addWidget(new AppSkeleton(std::nullopt, 12, AppSkeleton::Shape::Rectangle, 6), 3);
    shorter->addStretch(2);
    lines->addLayout(shorter);
    row->addLayout(lines, 1);
}

FeedbackCardSkeleton::FeedbackCardSkeleton(bool compact, QWidget* parent)
    : CardPanel(Tone::surface, parent)
{
    setObjectName(QStringLiteral("feedbackCardSkeleton"));
    setPadding(compact ? 14 : 16);
    QVBoxLayout* col = bodyLayout();
    col->setSpacing(compact ? 10 : 12);
    auto* top = new QHBoxLayout;
    // Stands in for the rating pill and, at the right, the order line.
    top->addWidget(new AppSkeleton(64.0, 26, AppSkeleton::Shape::Rectangle, 13));
    top->addStretch(1);
    top->addWidget(new AppSkeleton(96.0, 14, AppSkeleton::Shape::Rectangle, 7));
    col->addLayout(top);
    auto* who = new QHBoxLayout;
    who->setSpacing(12);
    // The same avatar sides as the card's customer icon.
    const int side = compact ? 36 : 40;
    who->addWidget(new AppSkeleton(side, side, AppSkeleton::Shape::Circle));
    auto* names = new QVBoxLayout;
    names->setSpacing(8);
    names->addWidget(new AppSkeleton(140.0, 13, AppSkeleton::Shape::Rectangle, 6));
    names->addWidget(new AppSkeleton(100.0, 11, AppSkeleton::Shape::Rectangle, 6));
    who->addLayout(names);
    who->addStretch(1);
    col->addLayout(who);
    // One placeholder for each of the card's two note rows, food and rider.
    col->addWidget(new FeedbackNoteSkeleton(compact));
    col->addWidget(new FeedbackNoteSkeleton(compact));
}
