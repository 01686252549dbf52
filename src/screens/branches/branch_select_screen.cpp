/*
 * Builds the branch chooser: a scrolling body inside the admin scaffold whose content is replaced
 * each time the state object signals a change. It shows shimmering placeholders while loading, a
 * header card and one BranchCard per branch once loaded, or an empty message. Clicking a card pops
 * the screen from the navigator with that branch as its result. The state is started in the
 * constructor and closed in the destructor, and side margins are reapplied on every rebuild and
 * resize because each rebuild creates a new content widget.
 */
#include "screens/branches/branch_select_screen.h"

#include "theme/app_paint.h"
#include "theme/app_theme.h"
#include "widgets/adaptive_admin_scaffold.h"
#include "widgets/app_back_button.h"
#include "widgets/app_navigator.h"
#include "widgets/app_skeleton.h"
#include "widgets/app_top_bar.h"
#include "widgets/card_panel.h"
#include "widgets/glyph_tile.h"
#include "widgets/message_state.h"
#include "widgets/plain_label.h"
#include "widgets/status_pill.h"
#include "theme/glyphs/kit_glyphs.h"
#include "theme/glyphs/messages_glyphs.h"
#include "theme/glyphs/stages_glyphs.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Shared by the panels, the placeholders and BranchCard's painted outline, so real cards and
// placeholders have the same corners.
constexpr int kCardRadius = 16;
// The same vertical gap is used in the real list and the placeholder list, so the cards do not
// jump when loading ends.
constexpr int kCardGap = 10;

PlainLabel* branchText(const QString& text, qreal px, int weight, const QColor& color)
{
    auto* label = new PlainLabel(text);
    label->setFont(appFont(px, weight));
    setTextColor(label, color);
    // Mouse events pass through the text, so a press on it still reaches the card below.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// A white rounded card holding one row.
QHBoxLayout* branchPanelRow(CardPanel* card)
{
    card->setPadding(14);
    card->setRadius(kCardRadius);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    card->bodyLayout()->addLayout(row);
    return row;
}

// A placeholder line taking `fraction` of the row's width.
QWidget* skeletonLine(qreal fraction, qreal height)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new AppSkeleton(std::nullopt, height, AppSkeleton::Shape::Rectangle, 6),
                      int(std::lround(fraction * 100)));
    layout->addStretch(int(std::lround((1 - fraction) * 100)));
    return row;
}

QWidget* skeletonBox(std::optional<qreal> width, qreal height, qreal radius)
{
    return new AppSkeleton(width, height, AppSkeleton::Shape::Rectangle, radius);
}

// The placeholder of the header card: a 42 px square and two lines.
QWidget* headerSkeletonCard()
{
    auto* card = new CardPanel;
    QHBoxLayout* row = branchPanelRow(card);
    row->addWidget(skeletonBox(42, 42, 12));
    auto* lines = new QVBoxLayout;
    lines->setSpacing(8);
    lines->addWidget(skeletonLine(0.6, 14));
    lines->addWidget(skeletonLine(0.4, 12));
    row->addLayout(lines, 1);
    return card;
}

// The placeholder of one branch card: a 44 px square, two lines, a pill
// with a short line, and the circle at the end.
QWidget* branchCardSkeleton()
{
    auto* card = new CardPanel;
    QHBoxLayout* row = branchPanelRow(card);
    row->addWidget(skeletonBox(44, 44, 12), 0, Qt::AlignTop);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(8);
    lines->addWidget(skeletonLine(0.45, 14));
    lines->addWidget(skeletonLine(0.7, 12));
    auto* pillRow = new QHBoxLayout;
    pillRow->setSpacing(10);
    pillRow->addWidget(skeletonBox(64, 20, 10));
    auto* shortLine = skeletonLine(0.3, 12);
    pillRow->addWidget(shortLine, 1, Qt::AlignVCenter);
    lines->addLayout(pillRow);
    row->addLayout(lines, 1);
    row->addWidget(new AppSkeleton(18, 18, AppSkeleton::Shape::Circle), 0, Qt::AlignVCenter);
    return card;
}

// The list placeholder: the header card and three branch cards.
QWidget* branchListSkeleton()
{
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("branchListSkeleton"));
    auto* col = new QVBoxLayout(list);
    // The same 14 px top and bottom as buildList's list; applyMargins later sets the sides for the
    // window width.
    col->setContentsMargins(0, 14, 0, 14);
    col->setSpacing(kCardGap);
    col->addWidget(headerSkeletonCard());
    for (int i = 0; i < 3; ++i)
        col->addWidget(branchCardSkeleton()); // the last has no gap below
    col->addStretch(1);
    return list;
}

} // namespace

// ---- BranchCard ------------------------------------------------------------------------------

BranchCard::BranchCard(const Branch& branch, bool current, QWidget* parent)
    : QAbstractButton(parent)
    , m_branch(branch)
    , m_current(current)
{
    setObjectName(QStringLiteral("branchCard"));
    setCursor(Qt::PointingHandCursor);
    // StrongFocus lets the card take focus by tab and by click, and paintEvent shows that focus
    // with the focus frame.
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(branch.name());
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(12);
    auto* tile = new GlyphTile(glyph::Storefront, 44, AppColors::withAlpha(AppColors::secondary, 0.18),
                               AppColors::text, 12);
    tile->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(tile, 0, Qt::AlignTop);

    auto* col = new QVBoxLayout;
    col->setSpacing(4);
    auto* name = branchText(branch.name(), 15, 800, AppColors::text);
    name->setObjectName(QStringLiteral("branchName"));
    name->setWordWrap(true);
    col->addWidget(name);
    auto* address = branchText(branch.address(), 13, 500, AppColors::textMuted);
    address->setObjectName(QStringLiteral("branchAddress"));
    address->setWordWrap(true);
    col->addWidget(address);
    auto* facts = new QHBoxLayout;
    facts->setContentsMargins(0, 4, 0, 0);
    facts->setSpacing(10);
    // Active branches get a success-coloured pill and inactive ones an error-coloured pill;
    // buildList connects every card, so an inactive branch can still be chosen.
    auto* pill = new StatusPill(branch.isActive() ? QStringLiteral("Active") : QStringLiteral("Inactive"),
                                branch.isActive() ? AppColors::success : AppColors::error, true);
    pill->setObjectName(QStringLiteral("branchStatus"));
    pill->setAttribute(Qt::WA_TransparentForMouseEvents);
    facts->addWidget(pill);
    // The radius is printed as stored, e.g. 250 gives "Radius: 250m".
    auto* radius = branchText(QStringLiteral("Radius: %1m").arg(branch.activeRadiusMeters()), 12, 600,
                              AppColors::textMuted);
    radius->setObjectName(QStringLiteral("branchRadius"));
    facts->addWidget(radius);
    facts->addStretch(1);
    col->addLayout(facts);
    row->addLayout(col, 1);

    // The current branch shows a filled check in the success colour, and any other branch an empty
    // grey circle; the object names tell the two apart.
    auto* mark = new GlyphTile(current ? glyph::CheckCircle : glyph::CircleOutline, 22, Qt::transparent,
                               current ? AppColors::success : AppColors::iconGrey, 0);
    mark->setObjectName(current ? QStringLiteral("currentMark") : QStringLiteral("otherMark"));
    mark->setGlyphSize(22);
    mark->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(mark, 0, Qt::AlignVCenter);
}

QSize BranchCard::sizeHint() const
{
    // The size hint comes from the child layout, because QAbstractButton has no content size of
    // its own.
    return layout() ? layout()->sizeHint() : QAbstractButton::sizeHint();
}

void BranchCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the 1 px outline on whole pixels instead of blurring it across
    // two.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = m_current ? AppColors::withAlpha(AppColors::secondary, 0.18) : QColor(Qt::white);
    // darker(104) dims the fill slightly while the card is held down.
    if (isDown())
        fill = fill.darker(104);
    // A white base is drawn first, so the translucent tint of the current card sits on white
    // rather than on whatever lies behind the card.
    p.setBrush(Qt::white);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(box, kCardRadius, kCardRadius);
    p.setBrush(fill);
    p.setPen(QPen(m_current ? AppColors::withAlpha(AppColors::secondary, 0.6) : AppColors::border, 1));
    p.drawRoundedRect(box, kCardRadius, kCardRadius);
    if (hasFocus())
        paintFocusFrame(&p, box, kCardRadius);
}

// ---- BranchSelectScreen ----------------------------------------------------------------------

BranchSelectScreen::BranchSelectScreen(std::optional<QString> selectedBranchId, QWidget* parent)
    : QWidget(parent)
    , m_state(new BranchSelectState(std::move(selectedBranchId), this))
{
    setObjectName(QStringLiteral("BranchSelectScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("branchSelectBody"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);

    auto* scaffold = new AdaptiveAdminScaffold(m_scroll);
    scaffold->setTabletMaxWidth(900);
    scaffold->setDesktopMaxWidth(1040);
    auto* bar = new AppTopBar(QStringLiteral("Select Branch"));
    bar->setLeading(new AppBackButton());
    scaffold->setAppBar(bar);
    layout->addWidget(scaffold);

    // The signal is connected before start(), so any change start() signals reaches rebuild; the
    // rebuild call that follows shows the state as it stands then.
    connect(m_state, &BranchSelectState::changed, this, &BranchSelectScreen::rebuild);
    m_state->start();
    rebuild();
}

BranchSelectScreen::~BranchSelectScreen()
{
    // close() runs while the screen is still whole; the state is a QObject child of the screen and
    // is deleted with it afterwards.
    m_state->close();
}

QList<BranchCard*> BranchSelectScreen::cards() const
{
    // Only the current content is searched, so cards from earlier rebuilds never appear, and the
    // list is empty while the placeholder or the empty message is shown.
    QWidget* content = m_scroll->widget();
    return content ? content->findChildren<BranchCard*>() : QList<BranchCard*>{};
}

void BranchSelectScreen::rebuild()
{
    // The first call always builds. After that, loading and empty are rebuilt only when the kind
    // of body changes, while list is rebuilt on every signal because its branches or current mark
    // may differ.
    const BranchSelectState::Body body = m_state->body();
    // The placeholder stays as it is (its shimmer runs on) while nothing changed.
    if (m_built && body == m_shown && body != BranchSelectState::Body::list)
        return;
    m_built = true;
    m_shown = body;
    QWidget* content = nullptr;
    switch (body) {
    case BranchSelectState::Body::loading:
        content = branchListSkeleton();
        break;
    case BranchSelectState::Body::list:
        content = buildList();
        break;
    case BranchSelectState::Body::empty: {
        content = new QWidget;
        auto* col = new QVBoxLayout(content);
        auto* empty = new MessageState;
        empty->setObjectName(QStringLiteral("noBranchesText"));
        empty->showEmpty(QStringLiteral("No branches found."));
        col->addStretch(1);
        col->addWidget(empty);
        col->addStretch(1);
        break;
    }
    }
    // QScrollArea::setWidget turns autoFillBackground on, so it is switched off again after the
    // call to let the screen's background show.
    content->setAutoFillBackground(false);
    // takeWidget hands back the old content together with its ownership, so deleting it frees the
    // previous cards; it is null on the first build.
    delete m_scroll->takeWidget();
    m_scroll->setWidget(content);
    content->setAutoFillBackground(false);
    // New content comes with its own margins, so the width-dependent sides must be applied again.
    applyMargins();
}

void BranchSelectScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    applyMargins();
}

void BranchSelectScreen::applyMargins()
{
    // From 768 px the page frame pads the body; below it the list keeps off the window's edges.
    QWidget* content = m_scroll->widget();
    if (!content || !content->layout())
        return;
    // The window's width decides, not this screen's, e.g. a 700 px window gives 12 px sides and a
    // 1024 px window gives none.
    const int side = AdaptiveAdminScaffold::windowWidthOf(this) < 768 ? 12 : 0;
    content->layout()->setContentsMargins(side, 14, side, 14);
}

QWidget* BranchSelectScreen::buildList()
{
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("branchList"));
    auto* col = new QVBoxLayout(list);
    // These margins last only until rebuild calls applyMargins, which keeps 14 px top and bottom
    // and sets the sides.
    col->setContentsMargins(0, 14, 0, 14);
    col->setSpacing(kCardGap);

    auto* header = new CardPanel;
    header->setObjectName(QStringLiteral("branchListHeader"));
    QHBoxLayout* headerRow = branchPanelRow(header);
    headerRow->addWidget(new GlyphTile(glyph::Storefront, 42, AppColors::withAlpha(AppColors::secondary, 0.18),
                                       AppColors::text, 12));
    auto* hint = branchText(QStringLiteral("Tap a branch to select it"), 15, 800, AppColors::text);
    hint->setWordWrap(true);
    headerRow->addWidget(hint, 1);
    col->addWidget(header);

    // Cards follow the order of branches(); each lambda holds its own copy of the Branch, so a
    // click still has it after the state's list changes.
    for (const Branch& branch : m_state->branches()) {
        auto* card = new BranchCard(branch, m_state->isCurrent(branch));
        connect(card, &QAbstractButton::clicked, this, [this, branch] { choose(branch); });
        col->addWidget(card);
    }
    col->addStretch(1);
    return list;
}

void BranchSelectScreen::choose(const Branch& branch)
{
    // The screen pops only while it is the top page, so a click that arrives after another page is
    // on top pops nothing; the branch becomes the pop's result.
    if (AppNavigator* nav = AppNavigator::of(this); nav && nav->currentPage() == this)
        nav->pop(QVariant::fromValue(branch));
}
