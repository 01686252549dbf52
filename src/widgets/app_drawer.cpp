/*
 * Builds the console's navigation drawer, either as a framed side panel or as a slide-in drawer,
 * from a painted brand card, a section title, one card per allowed destination and a logout card.
 * The constructor picks one of two size sets, stacks the header, a scrolling list of destination
 * entries and the logout entry, and wires each entry's click to m_onSelect and the logout entry to
 * AppNav. Every resize runs fitEntries, which gives all entries one height between a tight and a
 * full value so the list fits the space left. The builderFor factories return closures that create
 * the drawer on demand and assign its select and logout handlers after construction, through a
 * QPointer to the new drawer. The static switches map a destination to its route, label, value
 * name and glyph.
 */
#include "widgets/app_drawer.h"

#include "services/admin_access.h"
#include "theme/app_paint.h"
#include "theme/app_theme.h"
#include "helpers/async.h"
#include "widgets/app_nav.h"
#include "widgets/keyboard_habits.h"
#include "theme/glyphs/actions_glyphs.h"
#include "theme/glyphs/kit_glyphs.h"
#include "theme/glyphs/nav_glyphs.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Fills both the side panel's rounded frame and the slide-in drawer's shape in paintEvent.
const QColor kDrawerBackground(0xF7, 0xF7, 0xF7);

// The two size sets of the drawer.
struct DrawerSizes {
    qreal frameRadius, headerRadius, circle, circleGap, brandPx, brandGap, subtitlePx, sectionPx;
    qreal entryRadius;
    int entryMarginH, entryMarginV, entryPad;
    qreal barHeight, barGap, tile, tileRadius, glyph, labelGap, labelPx, chevron;
    int logoutPadH, logoutPadV;
};

// Values bind to the fields in declaration order, so inserting or reordering a field shifts every
// value after it; in the compact set, for example, tile is 34, entryPad 10 and entryMarginV 5.
const DrawerSizes kCompact{20, 18, 50, 10, 18, 2, 11, 10.5, 14, 12, 5, 10, 20, 8, 34, 10, 16, 10, 14, 11, 14, 11};
const DrawerSizes kRoomy{24, 20, 54, 12, 20, 4, 12, 11, 16, 14, 6, 12, 22, 10, 36, 12, 18, 12, 15.5, 12, 16, 12};

QColor alpha(const QColor& c, qreal a) { return AppColors::withAlpha(c, a); }

// The smallest size a destination's label is set at before it is elided.
constexpr qreal kSmallestLabelPx = 12;

// The yellow card at the top: the brand's knife and fork and its two lines.
class DrawerHeader : public QWidget {
public:
    DrawerHeader(const DrawerSizes& s, QWidget* parent)
        : QWidget(parent)
        , m_s(s)
    {
        // Fourteen pixels above and below the circle plus 16 more; compact gives 28 + 50 + 16 =
        // 94, while the card below spans only y 4 to 82.
        setFixedHeight(int(14 * 2 + s.circle + 16));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The card is inset by the entries' side margin so its edges line up with the destination
        // cards.
        const QRectF card(m_s.entryMarginH, 4, width() - 2 * m_s.entryMarginH, 14 * 2 + m_s.circle);
        paintBoxShadow(&p, card, m_s.headerRadius, QColor(0, 0, 0, 0x0F), QPointF(0, 8), 16);
        QLinearGradient g(card.topLeft(), card.bottomRight());
        g.setColorAt(0, AppColors::amber);
        g.setColorAt(1, AppColors::secondary);
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawRoundedRect(card, m_s.headerRadius, m_s.headerRadius);

        // The white circle sits 14 px in from the card's left edge, centred vertically, with a 22
        // px glyph centred inside it.
        const QRectF circle(card.left() + 14, card.center().y() - m_s.circle / 2, m_s.circle, m_s.circle);
        p.setBrush(Qt::white);
        p.drawEllipse(circle);
        paintGlyph(&p, glyph::Restaurant,
                          QRectF(circle.center() - QPointF(11, 11), QSizeF(22, 22)), AppColors::amber);

        const QFont brand = appFont(m_s.brandPx, 900);
        const QFont sub = appFont(m_s.subtitlePx, 800);
        const QFontMetricsF fb(brand), fs(sub);
        const qreal textX = circle.right() + m_s.circleGap;
        // Text runs from just past the circle to 12 px short of the card's right edge; both lines
        // are elided to this width.
        const qreal textW = card.right() - 12 - textX;
        const qreal blockH = fb.height() + m_s.brandGap + fs.height();
        // The title, the gap and the subtitle are treated as one block and centred vertically on
        // the card.
        qreal y = card.center().y() - blockH / 2;
        p.setPen(AppColors::text);
        p.setFont(brand);
        p.drawText(QRectF(textX, y, textW, fb.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   fb.elidedText(AppDrawer::brandTitle, Qt::ElideRight, textW));
        y += fb.height() + m_s.brandGap;
        p.setFont(sub);
        p.drawText(QRectF(textX, y, textW, fs.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   fs.elidedText(AppDrawer::brandSubtitle, Qt::ElideRight, textW));
    }

private:
    DrawerSizes m_s;
};

class SectionTitle : public QWidget {
public:
    SectionTitle(const DrawerSizes& s, QWidget* parent)
        : QWidget(parent)
        , m_s(s)
    {
        m_font = appFont(s.sectionPx, 900);
        m_font.setLetterSpacing(QFont::AbsoluteSpacing, 1.1);
        // The fixed height is the letter-spaced font's line height plus 16; paintEvent draws from
        // y 10 in a box 12 px shorter than the widget.
        setFixedHeight(int(QFontMetricsF(m_font).height()) + 16);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setFont(m_font);
        p.setPen(AppColors::textMuted);
        // Indented 6 px past the entry cards' left margin.
        p.drawText(QRectF(m_s.entryMarginH + 6, 10, width(), height() - 12), Qt::AlignLeft | Qt::AlignVCenter,
                   AppDrawer::sectionTitle);
    }

private:
    DrawerSizes m_s;
    QFont m_font;
};

// One destination: a rounded card with the bar, the glyph tile, the label and a chevron.
class DrawerEntry : public QAbstractButton {
public:
    DrawerEntry(const DrawerSizes& s, DrawerDest dest, bool highlighted, QWidget* parent)
        : QAbstractButton(parent)
        , m_s(s)
        , m_dest(dest)
        , m_highlighted(highlighted)
    {
        setText(AppDrawer::labelFor(dest));
        setCursor(Qt::PointingHandCursor);
        // TabFocus lets an entry take focus from the keyboard but not from a mouse click.
        setFocusPolicy(Qt::TabFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Same formula as the drawer's m_entryHeight; fitEntries may later override it with a
        // smaller fixed height.
        setFixedHeight(int(s.tile + 2 * s.entryPad + 2 * s.entryMarginV));
        setAccessibleName(text());
    }
    // The width is only a hint; the Expanding policy stretches the entry to the list's width.
    QSize sizeHint() const override { return {200, height()}; }

protected:
    void enterEvent(QEnterEvent* e) override
    {
        m_hover = true;
        update();
        QAbstractButton::enterEvent(e);
    }
    void leaveEvent(QEvent* e) override
    {
        m_hover = false;
        update();
        QAbstractButton::leaveEvent(e);
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Inset by the margins plus half a pixel so the 1 px outline falls on pixel centres.
        const QRectF card = QRectF(rect()).adjusted(m_s.entryMarginH + 0.5, m_s.entryMarginV + 0.5,
                                                    -m_s.entryMarginH - 0.5, -m_s.entryMarginV - 0.5);
        // A highlighted entry gets a shadow and a white base, then the tinted fill and half-alpha
        // outline set here are drawn over it below; a plain entry turns slightly grey while
        // hovered or pressed.
        if (m_highlighted) {
            paintBoxShadow(&p, card, m_s.entryRadius, QColor(0, 0, 0, 0x0D), QPointF(0, 4), 10);
            p.setBrush(Qt::white);
            p.setPen(Qt::NoPen);
            p.drawRoundedRect(card, m_s.entryRadius, m_s.entryRadius);
            p.setBrush(alpha(AppColors::secondary, 0.18));
            p.setPen(QPen(alpha(AppColors::secondary, 0.5), 1));
        } else {
            p.setBrush(m_hover || isDown() ? QColor(0xFC, 0xFC, 0xFD) : QColor(Qt::white));
            p.setPen(QPen(AppColors::border, 1));
        }
        p.drawRoundedRect(card, m_s.entryRadius, m_s.entryRadius);
        if (hasFocus())
            paintFocusFrame(&p, card, m_s.entryRadius);

        qreal x = card.left() + m_s.entryPad;
        const qreal cy = card.center().y();
        if (m_highlighted) {
            p.setPen(Qt::NoPen);
            p.setBrush(AppColors::secondary);
            p.drawRoundedRect(QRectF(x, cy - m_s.barHeight / 2, 4, m_s.barHeight), 2, 2);
        }
        // The bar's width and gap are skipped whether or not the bar was drawn, so tiles and
        // labels line up across highlighted and plain entries.
        x += 4 + m_s.barGap;
        const QRectF tile(x, cy - m_s.tile / 2, m_s.tile, m_s.tile);
        p.setPen(QPen(AppColors::border, 1));
        p.setBrush(m_highlighted ? AppColors::secondary : AppColors::skeleton);
        p.drawRoundedRect(tile.adjusted(0.5, 0.5, -0.5, -0.5), m_s.tileRadius, m_s.tileRadius);
        paintGlyph(&p, AppDrawer::glyphFor(m_dest),
                          QRectF(tile.center() - QPointF(m_s.glyph / 2, m_s.glyph / 2), QSizeF(m_s.glyph, m_s.glyph)),
                          AppColors::text);
        x = tile.right() + m_s.labelGap;

        const qreal chevronX = card.right() - m_s.entryPad - m_s.chevron;
        paintGlyph(&p, glyph::ChevronRight,
                          QRectF(chevronX, cy - m_s.chevron / 2, m_s.chevron, m_s.chevron), AppColors::textMuted);
        // The label gets what lies between the tile and 8 px before the chevron.
        const qreal labelW = chevronX - 8 - x;
        // A label a little too wide for a narrow panel is set a little
        // smaller before anything is cut off.
        QFont f = appFont(m_s.labelPx, 900);
        // Each pass measures the current font and steps down 0.5 px while the text is too wide;
        // with labelPx 14 it tries 13.5, 13, 12.5 and 12, then stops, and anything still too wide
        // is elided.
        for (qreal px = m_s.labelPx - 0.5; px >= kSmallestLabelPx && QFontMetricsF(f).horizontalAdvance(text()) > labelW;
             px -= 0.5)
            f = appFont(px, 900);
        p.setFont(f);
        p.setPen(m_highlighted ? AppColors::text : AppColors::textSubtle);
        p.drawText(QRectF(x, card.top(), labelW, card.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(f).elidedText(text(), Qt::ElideRight, labelW));
    }

private:
    DrawerSizes m_s;
    DrawerDest m_dest;
    bool m_highlighted;
    bool m_hover = false;
};

class LogoutEntry : public QAbstractButton {
public:
    LogoutEntry(const DrawerSizes& s, QWidget* parent)
        : QAbstractButton(parent)
        , m_s(s)
    {
        setText(AppDrawer::logoutText);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // At least 20 px so the 20 px logout glyph fits, whatever the font's line height.
        const qreal line = qMax<qreal>(QFontMetricsF(appFont(16, 900)).height(), 20);
        setFixedHeight(int(line + 2 * s.logoutPadV + 2 * s.entryMarginV));
        setAccessibleName(text());
    }
    QSize sizeHint() const override { return {200, height()}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF card = QRectF(rect()).adjusted(m_s.entryMarginH + 0.5, m_s.entryMarginV + 0.5,
                                                    -m_s.entryMarginH - 0.5, -m_s.entryMarginV - 0.5);
        // The fill is darker while the mouse is over the card, 0.12 against 0.08 alpha.
        p.setBrush(alpha(AppColors::error, underMouse() ? 0.12 : 0.08));
        p.setPen(QPen(alpha(AppColors::error, 0.18), 1));
        p.drawRoundedRect(card, m_s.entryRadius, m_s.entryRadius);
        if (hasFocus())
            paintFocusFrame(&p, card, m_s.entryRadius);
        const qreal glyph = 20;
        const qreal x = card.left() + m_s.logoutPadH;
        paintGlyph(&p, glyph::Logout, QRectF(x, card.center().y() - glyph / 2, glyph, glyph), AppColors::error);
        p.setFont(appFont(16, 900));
        p.setPen(AppColors::error);
        // The text starts 12 px after the glyph and runs to the card's right edge.
        p.drawText(QRectF(x + glyph + 12, card.top(), card.right() - x - glyph - 12, card.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, text());
    }

private:
    DrawerSizes m_s;
};

} // namespace

// onSelect and onLogout may be null; builderFor passes nullptr and assigns both once the drawer
// exists.
AppDrawer::AppDrawer(DrawerDest current, SelectHandler onSelect, QList<DrawerDest> allowed, LogoutHandler onLogout,
                     bool asPanel, QWidget* parent)
    : QWidget(parent)
    , m_current(current)
    , m_onSelect(std::move(onSelect))
    , m_onLogout(std::move(onLogout))
    , m_asPanel(asPanel)
{
    // The side panel always takes the compact set (it exists from 768 px).
    const double w = AdaptiveAdminScaffold::windowWidthOf(parent ? parent : this);
    // The slide-in drawer always takes the roomy set; with no parent to measure, the panel takes
    // the compact set without checking the width.
    m_compact = asPanel && (w >= 768 || !parent);
    const DrawerSizes& s = m_compact ? kCompact : kRoomy;
    setAttribute(Qt::WA_TranslucentBackground, false);
    setAutoFillBackground(false);

    auto* col = new QVBoxLayout(this);
    // Inside the frame (the side panel leaves room for its shadow) and the safe area.
    col->setContentsMargins(asPanel ? 2 : 0, asPanel ? 10 : 14, asPanel ? 2 : 0, asPanel ? 14 : 12);
    col->setSpacing(0);
    col->addWidget(new DrawerHeader(s, this));

    auto* list = new QWidget;
    auto* listCol = new QVBoxLayout(list);
    listCol->setContentsMargins(0, 0, 0, 6);
    listCol->setSpacing(0);
    listCol->addWidget(new SectionTitle(s, list));
    // Entries follow the order of kAllDrawerDests, not of `allowed`; debugging is never listed,
    // and a destination repeated in `allowed` still gets one entry.
    for (const DrawerDest dest : kAllDrawerDests) {
        if (dest == DrawerDest::debugging || !allowed.contains(dest))
            continue;
        auto* entry = new DrawerEntry(s, dest, dest == current, list);
        QPointer<AppDrawer> self(this);
        // The handler is read at click time rather than captured, so one assigned after
        // construction is used, and a null handler or a deleted drawer makes the click do nothing.
        connect(entry, &QAbstractButton::clicked, this, [self, dest] {
            if (self && self->m_onSelect)
                self->m_onSelect(dest);
        });
        // The side panel stands in the same place on every page: an entry
        // chosen by key keeps the ring on the page it opens.
        if (asPanel)
            keyboard_habits::persistsAcrossPages(entry, routeFor(dest));
        // This list keeps listing order for listedDests, entryLabels, entryFor and fitEntries.
        m_entries.append({dest, entry});
        listCol->addWidget(entry);
    }
    listCol->addStretch(1);
    m_list = list;
    m_entryHeight = int(s.tile + 2 * s.entryPad + 2 * s.entryMarginV);
    // The tight height swaps the padding for 4 px and the margin for 3 px: compact gives 48
    // against a full 64, roomy 50 against 72.
    m_tightEntryHeight = int(s.tile + 2 * 4 + 2 * 3);
    auto* scroll = new QScrollArea;
    m_listScroll = scroll;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The list only holds the entries: it is no tab stop of its own, which
    // would take the focus and show none.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidget(list);
    // The scroll area, its viewport and the list paint nothing, so the drawer's own background
    // shows through.
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    list->setAutoFillBackground(false);
    col->addWidget(scroll, 1);

    m_logout = new LogoutEntry(s, this);
    if (asPanel)
        keyboard_habits::persistsAcrossPages(m_logout, QStringLiteral("logout"));
    // The click goes to AppNav::logoutFromDrawer with the drawer, not to m_onLogout directly.
    connect(m_logout, &QAbstractButton::clicked, this, [this] { AppNav::logoutFromDrawer(this); });
    col->addWidget(m_logout);
}

void AppDrawer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Runs after the base handler so the scroll area already has its new height to share out.
    fitEntries();
}

void AppDrawer::fitEntries()
{
    // Also keeps the division by the entry count below from dividing by zero.
    if (m_entries.isEmpty() || !m_listScroll)
        return;
    int others = 0; // the section title and the list's bottom margin
    // Adds up the direct children of the list that are not buttons, which here is the section
    // title.
    for (QWidget* child : m_list->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!qobject_cast<QAbstractButton*>(child))
            others += child->height();
    }
    others += m_list->layout()->contentsMargins().bottom();
    // Compact example: a 500 px scroll area, 36 px of title and margin and 8 entries give (500 -
    // 36) / 8 = 58, within 48 to 64; at 300 px the share is 33, clamped to 48, and the list
    // scrolls.
    const int share = (m_listScroll->height() - others) / int(m_entries.size());
    const int height = std::clamp(share, m_tightEntryHeight, m_entryHeight);
    for (const auto& listed : std::as_const(m_entries)) {
        QAbstractButton* entry = listed.second;
        // Skips setFixedHeight when nothing changes, so a resize that leaves the share the same
        // triggers no new layout work.
        if (entry->height() != height || entry->minimumHeight() != height)
            entry->setFixedHeight(height);
    }
}

AdaptiveAdminScaffold::DrawerBuilder AppDrawer::builderFor(DrawerDest current)
{
    return [current](QWidget* parent, bool asPanel) -> QWidget* {
        // The allowed destinations are read each time the drawer is built, not when builderFor is
        // called.
        return builderFor(current, AdminAccess::allowedDrawerDests())(parent, asPanel);
    };
}

AdaptiveAdminScaffold::DrawerBuilder AppDrawer::builderFor(DrawerDest current, QList<DrawerDest> allowed)
{
    return [current, allowed](QWidget* parent, bool asPanel) -> QWidget* {
        // Handlers start as null and are assigned next so they can hold a QPointer to this very
        // drawer.
        auto* drawer = new AppDrawer(current, nullptr, allowed, nullptr, asPanel, parent);
        QPointer<AppDrawer> self(drawer);
        // The page's own destination is passed along with the chosen one, and only while the
        // drawer still exists.
        drawer->m_onSelect = [self, current](DrawerDest dest) {
            if (self)
                AppNav::onDrawerSelect(self, dest, current);
        };
        drawer->m_onLogout = [self]() { return AppNav::handleLogout(self); };
        return drawer;
    };
}

QString AppDrawer::routeFor(DrawerDest dest)
{
    switch (dest) {
    case DrawerDest::dashboard: return QStringLiteral("/dashboard");
    case DrawerDest::liveOrders: return QStringLiteral("/live-orders");
    case DrawerDest::feedback: return QStringLiteral("/feedback");
    case DrawerDest::deliveries: return QStringLiteral("/deliveries");
    case DrawerDest::menuStock: return QStringLiteral("/menu-stock");
    case DrawerDest::editMenu: return QStringLiteral("/edit-menu");
    case DrawerDest::dispatch: return QStringLiteral("/dispatch");
    case DrawerDest::settings: return QStringLiteral("/settings");
    // The debugging route exists even though the constructor never lists that destination.
    case DrawerDest::debugging: return QStringLiteral("/debugging");
    }
    // Reached only for a value outside the enum.
    return {};
}

QString AppDrawer::labelFor(DrawerDest dest)
{
    switch (dest) {
    case DrawerDest::dashboard: return QStringLiteral("Dashboard");
    case DrawerDest::liveOrders: return QStringLiteral("Live Orders");
    case DrawerDest::feedback: return QStringLiteral("Feedback");
    case DrawerDest::deliveries: return QStringLiteral("Deliveries");
    case DrawerDest::menuStock: return QStringLiteral("Menu & Stock");
    case DrawerDest::editMenu: return QStringLiteral("Edit Menu");
    case DrawerDest::dispatch: return QStringLiteral("Dispatch");
    case DrawerDest::settings: return QStringLiteral("Settings");
    // Debugging has no label, matching its absence from the list.
    case DrawerDest::debugging: return {};
    }
    return {};
}

QString AppDrawer::valueName(DrawerDest dest)
{
    switch (dest) {
    case DrawerDest::dashboard: return QStringLiteral("dashboard");
    case DrawerDest::liveOrders: return QStringLiteral("liveOrders");
    case DrawerDest::feedback: return QStringLiteral("feedback");
    case DrawerDest::deliveries: return QStringLiteral("deliveries");
    case DrawerDest::menuStock: return QStringLiteral("menuStock");
    case DrawerDest::editMenu: return QStringLiteral("editMenu");
    case DrawerDest::dispatch: return QStringLiteral("dispatch");
    case DrawerDest::settings: return QStringLiteral("settings");
    case DrawerDest::debugging: return QStringLiteral("debugging");
    }
    return {};
}

AppGlyph AppDrawer::glyphFor(DrawerDest dest)
{
    switch (dest) {
    case DrawerDest::dashboard: return glyph::ColumnChart;
    case DrawerDest::liveOrders: return glyph::Bell;
    case DrawerDest::feedback: return glyph::Star;
    case DrawerDest::deliveries: return glyph::Truck;
    case DrawerDest::menuStock: return glyph::Restaurant;
    case DrawerDest::editMenu: return glyph::PenSquare;
    case DrawerDest::dispatch: return glyph::Truck;
    case DrawerDest::settings: return glyph::Gear;
    case DrawerDest::debugging: return glyph::Gear;
    }
    // Fallback for a value outside the enum; several destinations also share a glyph (Truck,
    // Gear).
    return glyph::Gear;
}

// Destinations in listing order, as built by the constructor.
QList<DrawerDest> AppDrawer::listedDests() const
{
    QList<DrawerDest> out;
    for (const auto& e : m_entries)
        out << e.first;
    return out;
}

QStringList AppDrawer::entryLabels() const
{
    QStringList out;
    for (const auto& e : m_entries)
        out << e.second->text();
    return out;
}

// Null for a destination that was not listed, such as debugging or one outside `allowed`.
QAbstractButton* AppDrawer::entryFor(DrawerDest dest) const
{
    for (const auto& e : m_entries)
        if (e.first == dest)
            return e.second;
    return nullptr;
}

void AppDrawer::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Picks the same size set as the constructor through the stored m_compact.
    const DrawerSizes& s = m_compact ? kCompact : kRoomy;
    if (m_asPanel) {
        // The frame is inset 2.5 px on each side, inside the 2 px layout margin, and 8.5 px from
        // the bottom, leaving room for the shadow cast 4 px down.
        const QRectF box = QRectF(rect()).adjusted(2.5, 0.5, -2.5, -8.5);
        paintBoxShadow(&p, box, s.frameRadius, QColor(0, 0, 0, 0x0D), QPointF(0, 4), 10);
        p.setPen(QPen(AppColors::border, 1));
        p.setBrush(kDrawerBackground);
        p.drawRoundedRect(box, s.frameRadius, s.frameRadius);
    } else {
        // The slide-in drawer: square on the window's edge, rounded on the other.
        QPainterPath path;
        const QRectF r = rect();
        const qreal rad = 16;
        path.moveTo(r.topLeft());
        path.lineTo(r.right() - rad, r.top());
        // Each quadTo uses the corner itself as control point, rounding the two right corners by
        // 16 px while the left edge stays square.
        path.quadTo(r.topRight(), QPointF(r.right(), r.top() + rad));
        path.lineTo(r.right(), r.bottom() - rad);
        path.quadTo(r.bottomRight(), QPointF(r.right() - rad, r.bottom()));
        path.lineTo(r.bottomLeft());
        path.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(kDrawerBackground);
        p.drawPath(path);
    }
}
