/*
 * Builds the customer feedback screen: a ScreenBody with a refresh action, a star filter chip bar
 * held as the header above the scrolling content, and a content column made from a FeedbackState.
 * Each state change, each show and each resize that crosses into another layout goes through
 * refresh(). refresh() updates the subtitle, the refresh button and the chip, then picks one of
 * four contents: loading, error, empty or list. It rebuilds only when the Built record of content,
 * filter, review serial and layout differs from the last one. rebuild() swaps in the new column,
 * centred under the layout's width cap, and a card's order link pushes that order's details page.
 */
#include "screens/feedback/feedback_screen.h"

#include "helpers/async.h"
#include "screens/feedback/feedback_state.h"
#include "screens/feedback/feedback_widgets.h"
#include "screens/orders/order_details_screen.h"
#include "theme/app_paint.h"
#include "widgets/adaptive_admin_scaffold.h"
#include "widgets/app_buttons.h"
#include "widgets/app_feedback.h"
#include "widgets/app_nav.h"
#include "widgets/app_top_bar.h"
#include "widgets/chip_tab_bar.h"
#include "widgets/load_failure_view.h"
#include "widgets/message_state.h"
#include "widgets/screen_body.h"
#include "theme/glyphs/actions_glyphs.h"
#include "theme/glyphs/dashboard_glyphs.h"
#include "theme/glyphs/messages_glyphs.h"
#include "theme/glyphs/nav_glyphs.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

// Desktop is tested before tablet, so a width both helpers accept counts as desktop; any other
// width is narrow.
FeedbackScreen::Layout FeedbackScreen::layoutFor(double windowWidth)
{
    if (AdaptiveAdminScaffold::isDesktop(windowWidth))
        return Layout::desktop;
    if (AdaptiveAdminScaffold::isTablet(windowWidth))
        return Layout::tablet;
    return Layout::narrow;
}

// The width cap shared by the filter bar and the content column: none when narrow, 640 on tablet,
// 1080 on desktop. The final nullopt covers a value outside the enum.
std::optional<int> FeedbackScreen::maxWidthOf(Layout layout)
{
    switch (layout) {
    case Layout::narrow:
        return std::nullopt;
    case Layout::tablet:
        return 640;
    case Layout::desktop:
        return 1080;
    }
    return std::nullopt;
}

FeedbackScreen::FeedbackScreen(QWidget* parent)
    : QWidget(parent)
    , m_state(new FeedbackState(this))
{
    setObjectName(QStringLiteral("FeedbackScreen"));
    m_body = new ScreenBody(title, DrawerDest::feedback);
    m_body->setMaxContentWidth(980, 900);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_body);

    // The button's callback checks this guard, so it does nothing once the screen has been
    // destroyed.
    QPointer<FeedbackScreen> self = this;
    m_refresh = new AppIconButton(glyph::Refresh, [self] {
        if (self)
            spawnDetached(self->m_state->load());
    });
    m_refresh->setObjectName(QStringLiteral("refreshButton"));
    m_refresh->setToolTip(QStringLiteral("Refresh"));
    m_body->topBar()->addAction(m_refresh);

    // The star filter stays above the scrolling list in every state.
    m_filterBox = new QWidget;
    m_filterBox->setObjectName(QStringLiteral("feedbackFilterBox"));
    auto* filterRow = new QHBoxLayout(m_filterBox);
    m_filter = new ChipTabBar;
    m_filter->setObjectName(QStringLiteral("feedbackFilter"));
    // Chip 0 is "All" and chips 1 to 5 read "5 Star" down to "1 Star", so only indexes from 1
    // upward get the star glyph.
    QStringList chips{QStringLiteral("All")};
    for (int stars = 5; stars >= 1; --stars)
        chips << QStringLiteral("%1 Star").arg(stars);
    m_filter->setTabs(chips);
    for (int i = 1; i < chips.size(); ++i)
        m_filter->setGlyph(i, glyph::Star);
    filterRow->addStretch(0);
    filterRow->addWidget(m_filter, 1);
    filterRow->addStretch(0);
    m_body->setHeader(m_filterBox);
    // A click only sets the filter on the state; refresh() later sets the chip back from the
    // state's filter through chipOf.
    connect(m_filter, &ChipTabBar::currentChanged, m_state, [this](int chip) { m_state->setFilter(starsOf(chip)); });

    AppFeedback::follow(this, m_state);
    // The first refresh() runs before start(), so the screen shows the state's initial content
    // before loading begins.
    connect(m_state, &FeedbackState::changed, this, &FeedbackScreen::refresh);
    refresh();
    m_state->start();
}

FeedbackScreen::~FeedbackScreen() { m_state->close(); }

FeedbackScreen::Layout FeedbackScreen::currentLayout() const
{
    return layoutFor(AdaptiveAdminScaffold::windowWidthOf(this));
}

void FeedbackScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Back from a pushed page: the header follows a branch chosen meanwhile.
    refresh();
}

void FeedbackScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Resizes within one layout keep the built content; only a change such as tablet to desktop
    // rebuilds the cards.
    if (m_built && m_built->layout != currentLayout())
        refresh();
}

QList<FeedbackCard*> FeedbackScreen::cards() const
{
    // Returns an empty list until a content column exists. The search covers the whole column, so
    // it also finds cards nested inside the grid.
    return m_column ? m_column->findChildren<FeedbackCard*>() : QList<FeedbackCard*>();
}

void FeedbackScreen::refresh()
{
    m_body->topBar()->setSubtitle(m_state->headerSubtitle());
    m_refresh->setEnabled(!m_state->isLoading());
    m_filter->setCurrentIndex(chipOf(m_state->starFilter()));

    const Layout layout = currentLayout();
    const std::optional<int> cap = maxWidthOf(layout);
    m_filter->setMaximumWidth(cap.value_or(QWIDGETSIZE_MAX));

    // Loading shows only while nothing has been shown yet, so a refresh with 3 reviews already
    // listed keeps the list. A failed load shows the error, and an empty result after filtering
    // shows the empty message.
    const bool nothingShown = m_state->reviews().isEmpty();
    Content content = Content::list;
    if (m_state->isLoading() && nothingShown)
        content = Content::loading;
    else if (m_state->loadFailed())
        content = Content::error;
    else if (m_state->visibleReviews().isEmpty())
        content = Content::empty;
    // A load that keeps the shown list (a refresh) changes nothing here.
    const Built what{content, m_state->starFilter(), m_state->reviewsSerial(), layout};
    // An equal Built means nothing visible would change, so the current widgets stay and rebuild()
    // is skipped.
    if (m_built && *m_built == what)
        return;
    rebuild(what);
}

QWidget* FeedbackScreen::centred(QWidget* inner, Layout layout)
{
    auto* host = new QWidget;
    auto* row = new QHBoxLayout(host);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The stretches on each side centre the capped inner widget; with no cap (narrow), it fills
    // the row.
    inner->setMaximumWidth(maxWidthOf(layout).value_or(QWIDGETSIZE_MAX));
    row->addStretch(0);
    row->addWidget(inner, 1);
    row->addStretch(0);
    return host;
}

void FeedbackScreen::rebuild(const Built& what)
{
    m_built = what;
    // Cleared first, so that after this build m_message refers only to a message this build
    // creates, or to nothing.
    m_message = nullptr;
    QVBoxLayout* content = m_body->resetContent();
    content->setSpacing(0);
    switch (what.content) {
    case Content::loading:
        m_column = buildLoading(what.layout);
        break;
    case Content::error:
    case Content::empty: {
        m_column = new QWidget;
        auto* col = new QVBoxLayout(m_column);
        col->setContentsMargins(0, 24, 0, 0);
        // Error and empty share this column with a 24 px top margin; only the message widget
        // differs.
        if (what.content == Content::error) {
            // Follows the state: its title and text, and Retry.
            auto* failure = new LoadFailureView(m_state);
            failure->setGlyph(glyph::Warning);
            m_message = failure;
        } else {
            m_message = new MessageState;
            m_message->setHeading(emptyTitle, glyph::StarOutline);
            m_message->showEmpty(emptyMessage);
        }
        m_message->setObjectName(QStringLiteral("feedbackMessage"));
        col->addWidget(m_message);
        break;
    }
    case Content::list:
        m_column = buildList(what.layout);
        break;
    }
    m_column->setObjectName(QStringLiteral("feedbackContent"));
    content->addWidget(centred(m_column, what.layout));
}

QWidget* FeedbackScreen::buildLoading(Layout layout)
{
    auto* column = new QWidget;
    if (layout == Layout::desktop) {
        auto* grid = new QGridLayout(column);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setHorizontalSpacing(12);
        grid->setVerticalSpacing(12);
        // On desktop, six placeholders fill three rows of two (i / 2 gives the row, i % 2 the
        // column). Other layouts stack five.
        for (int i = 0; i < 6; ++i)
            grid->addWidget(new FeedbackCardSkeleton(true), i / 2, i % 2);
        grid->setColumnStretch(0, 1);
        grid->setColumnStretch(1, 1);
        return column;
    }
    auto* col = new QVBoxLayout(column);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(14);
    for (int i = 0; i < 5; ++i)
        col->addWidget(new FeedbackCardSkeleton(false));
    return column;
}

QWidget* FeedbackScreen::buildList(Layout layout)
{
    const QList<CustomerReview> visible = m_state->visibleReviews();
    auto* column = new QWidget;
    QPointer<FeedbackScreen> self = this;
    // Cards that cannot open get no connection, so clicking them opens nothing.
    const auto makeCard = [&](const CustomerReview& review, bool compact) {
        auto* card = new FeedbackCard(review, compact);
        // The guard stops a signal that arrives after the screen is gone from pushing a page.
        if (card->canOpen()) {
            connect(card, &FeedbackCard::orderChosen, this,
                [self](const QString& orderId) { if (self) self->openOrder(orderId); });
        }
        return card;
    };
    if (layout == Layout::desktop) {
        // Row r holds the reviews 2r and 2r + 1; an odd count leaves the
        // last right cell empty.
        auto* grid = new QGridLayout(column);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setHorizontalSpacing(12);
        grid->setVerticalSpacing(12);
        for (int i = 0; i < visible.size(); ++i)
            grid->addWidget(makeCard(visible.at(i), true), i / 2, i % 2);
        grid->setColumnStretch(0, 1);
        grid->setColumnStretch(1, 1);
        return column;
    }
    auto* col = new QVBoxLayout(column);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(14);
    for (const CustomerReview& review : visible)
        col->addWidget(makeCard(review, false));
    return column;
}

void FeedbackScreen::openOrder(const QString& orderId)
{
    // Nothing reloads on return: the page shows what it showed.
    spawnDetached(AppNav::pushWithTransition(this, new OrderDetailsScreen(orderId)));
}
