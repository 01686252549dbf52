/*
 * Builds a screen's frame: an AdaptiveAdminScaffold holding a top bar, an optional fixed header
 * and a scroll area whose content column can be replaced as a whole. build() wires these once.
 * resetContent() swaps in a fresh column and carries the old scroll position forward in a property
 * on the vertical scroll bar; the rangeChanged handler applies that position once the new content
 * is tall enough. Margins are worked out again from the window width on every resize and every
 * header change. scheduleRebuild() merges rebuild requests into one timer callback per event-loop
 * turn, followed by settled().
 */
#include "widgets/screen_body.h"

#include "widgets/adaptive_admin_scaffold.h"
#include "helpers/async.h"
#include "widgets/app_back_button.h"
#include "widgets/app_buttons.h"
#include "widgets/app_drawer.h"
#include "widgets/app_top_bar.h"
#include "widgets/dialog_grace.h"
#include "theme/glyphs/actions_glyphs.h"

#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The scroll position a rebuilt column takes back once it is tall enough.
constexpr const char* kPendingScroll = "screenBodyPendingScroll";

} // namespace

ScreenBody::ScreenBody(const QString& title, QWidget* parent)
    : QWidget(parent)
{
    build(title, std::nullopt);
}

ScreenBody::ScreenBody(const QString& title, DrawerDest dest, QWidget* parent)
    : QWidget(parent)
{
    build(title, dest);
}

void ScreenBody::build(const QString& title, std::optional<DrawerDest> dest)
{
    setObjectName(QStringLiteral("ScreenBody"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("screenBodyScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    // A column built again keeps the place it was read at: the old place is
    // taken back once the new content is tall enough (unless the person
    // scrolled meanwhile).
    QScrollBar* bar = m_scroll->verticalScrollBar();
    // Example: a column read at 600 is rebuilt; at a range maximum of 200 nothing happens, and at
    // 800 the bar jumps to 600 and the pending value is cleared so later growth does not move it
    // again.
    connect(bar, &QScrollBar::rangeChanged, this, [bar](int, int max) {
        const QVariant pending = bar->property(kPendingScroll);
        if (pending.isValid() && max >= pending.toInt()) {
            bar->setProperty(kPendingScroll, QVariant());
            bar->setValue(pending.toInt());
        }
    });
    // A scroll-bar action by the person (dragging or stepping) drops the pending position, so
    // their new place wins.
    connect(bar, &QScrollBar::actionTriggered, this, [bar] { bar->setProperty(kPendingScroll, QVariant()); });
    // The scaffold's body: an optional fixed header above the scrolling column.
    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("screenBodyColumn"));
    m_column = new QVBoxLayout(column);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_column->addWidget(m_scroll, 1);
    m_scaffold = new AdaptiveAdminScaffold(column);
    m_bar = new AppTopBar(title);
    if (dest) {
        m_scaffold->setDrawerBuilder(AppDrawer::builderFor(*dest));
        m_bar->setLeading(AdaptiveAdminScaffold::drawerLeading());
    } else {
        m_bar->setLeading(new AppBackButton());
    }
    m_scaffold->setAppBar(m_bar);
    m_scaffold->setPageScrollArea(m_scroll);
    outer->addWidget(m_scaffold);
    // Creates the first column, so contentLayout() is set as soon as the body is constructed.
    resetContent();
}

QVBoxLayout* ScreenBody::resetContent()
{
    QScrollBar* bar = m_scroll->verticalScrollBar();
    // Takes the larger of the current value and a position still pending: if two rebuilds happen
    // before the content grows back, the second sees the bar at 0 and still keeps 600.
    const int keep = std::max(bar->value(), bar->property(kPendingScroll).toInt());
    bar->setProperty(kPendingScroll, QVariant());
    // deleteLater defers the deletion to the event loop, so a rebuild started from a widget inside
    // the old column does not delete that widget mid-call; hide() removes the column from view at
    // once.
    if (QWidget* old = m_scroll->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("screenBodyContent"));
    // The column, then a stretch: content keeps its height at the top.
    m_outer = new QVBoxLayout(m_content);
    m_outer->setSpacing(0);
    m_layout = new QVBoxLayout;
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(10);
    m_outer->addLayout(m_layout);
    m_outer->addStretch(1);
    applyMargins();
    m_scroll->setWidget(m_content);
    m_content->setAutoFillBackground(false);
    // Nothing is stored for 0, since a new column already starts at the top.
    if (keep > 0)
        bar->setProperty(kPendingScroll, keep);
    return m_layout;
}

void ScreenBody::setHeader(QWidget* header)
{
    // Removed from the layout at once and deleted later; index 0 puts a new header above the
    // scroll area.
    if (m_header) {
        m_column->removeWidget(m_header);
        m_header->deleteLater();
    }
    m_header = header;
    if (header)
        m_column->insertWidget(0, header);
    applyMargins();
}

void ScreenBody::setMaxContentWidth(qreal desktop, std::optional<qreal> tablet)
{
    m_scaffold->setDesktopMaxWidth(desktop);
    m_scaffold->setTabletMaxWidth(tablet.value_or(desktop));
}

void ScreenBody::applyMargins()
{
    // Narrow windows get sides of 14, others 4; the top is 8 under a header and 12 without one,
    // and the bottom is always 24. A header's own layout gets the same sides, so its contents line
    // up with the column.
    const bool narrow = !AdaptiveAdminScaffold::isTablet(AdaptiveAdminScaffold::windowWidthOf(this));
    const int side = narrow ? 14 : 4;
    m_outer->setContentsMargins(side, m_header ? 8 : 12, side, 24);
    if (m_header && m_header->layout())
        m_header->layout()->setContentsMargins(side, 12, side, 4);
}

void ScreenBody::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    applyMargins();
}

AppIconButton* ScreenBody::addRefreshAction(std::function<QCoro::Task<void>()> reload)
{
    // The button and F5 run the same `reload`. F5 belongs to this widget, so by QShortcut's
    // default it works only while this widget's window is active. Its task goes to spawnDetached()
    // and is not awaited here.
    auto* button = new AppIconButton(glyph::Refresh, [reload] { return reload(); });
    button->setToolTip(QStringLiteral("Refresh"));
    m_bar->addAction(button);
    auto* f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    QPointer<ScreenBody> self(this);
    connect(f5, &QShortcut::activated, this, [self, reload] {
        // Keys reach only what is on top: under a dialog (one in its grace
        // included) the page is not what the person is using.
        if (self && !dialog_grace::isCoveredByDialog(self))
            spawnDetached(reload());
    });
    return button;
}

void ScreenBody::scheduleRebuild()
{
    // Example: three calls in one turn set the flag once and queue one timer.
    if (m_rebuildPending)
        return;
    m_rebuildPending = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before m_rebuild runs, so a rebuild that schedules again queues a new pass;
        // settled() is emitted even when no rebuild function is set.
        m_rebuildPending = false;
        if (m_rebuild)
            m_rebuild();
        emit settled();
    });
}
