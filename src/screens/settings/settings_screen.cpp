/*
 * Builds the settings page of a branch as a stack of three pages under an adaptive scaffold and
 * top bar: a loading skeleton, a "no branches" notice, and the card list with its save bar. The
 * page follows a SettingsPageState. The constructor hands that state the prompts it needs (branch
 * choice, deactivation reason, time of day) as dialogs and screens opened over this widget, then
 * starts it. Each state change runs refresh, which picks the page and, once loaded, refreshes
 * every card before arrange. arrange sets spacing and margins from the body width and reflows the
 * radius and fee cards; it runs on resizes of this widget and on width changes of the stack and
 * the fee card.
 */
#include "screens/settings/settings_screen.h"

#include "screens/branches/branch_deactivate_dialog.h"
#include "screens/branches/branch_select_screen.h"
#include "screens/printing/printer_management_screen.h"
#include "screens/promotions/promotions_screen.h"
#include "screens/settings/settings_broadcast_dialog.h"
#include "screens/settings/settings_delivery_cards.h"
#include "screens/settings/settings_feature_cards.h"
#include "screens/settings/settings_hours_card.h"
#include "screens/settings/settings_page_parts.h"
#include "screens/settings/settings_time_picker.h"
#include "screens/settings/tax_management_screen.h"
#include "screens/settings/tax_payment_settings_card.h"
#include "theme/app_theme.h"
#include "widgets/adaptive_admin_scaffold.h"
#include "widgets/app_drawer.h"
#include "widgets/app_feedback.h"
#include "widgets/app_nav.h"
#include "widgets/app_top_bar.h"
#include "widgets/message_state.h"
#include "widgets/plain_label.h"
#include "theme/glyphs/kit_glyphs.h"
#include "theme/glyphs/nav_glyphs.h"
#include "theme/glyphs/settings_glyphs.h"
#include "theme/glyphs/stages_glyphs.h"

#include <QEvent>
#include <QGridLayout>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace settings_values;

namespace {

// Pushes the branch list over `context` and waits for it to close; any result that does not
// convert to Branch counts as no choice.
QCoro::Task<std::optional<Branch>> pickBranch(QPointer<QWidget> context, std::optional<QString> currentId)
{
    // The QPointer is null once the settings widget is destroyed, so nothing is pushed over a gone
    // page.
    if (!context)
        co_return std::nullopt;
    const QVariant chosen = co_await AppNav::pushWithTransition(context, new BranchSelectScreen(currentId));
    if (!chosen.canConvert<Branch>())
        co_return std::nullopt;
    co_return chosen.value<Branch>();
}

QCoro::Task<std::optional<QString>> askDeactivateReason(QPointer<QWidget> context, QString name)
{
    if (!context)
        co_return std::nullopt;
    co_return co_await showBranchDeactivateDialog(context, name);
}

// Runs `onResize` whenever the watched widget changes width.
class WidthWatcher : public QObject {
public:
    // Parented to the watched widget, so the watcher and its filter are deleted together with it.
    WidthWatcher(QWidget* watched, std::function<void()> onResize)
        : QObject(watched)
        , m_onResize(std::move(onResize))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Resize) {
            auto* resize = static_cast<QResizeEvent*>(event);
            // Only a width change runs the callback: a resize from 800x600 to 800x700 is ignored,
            // so growing content does not relayout the page again.
            if (resize->size().width() != resize->oldSize().width())
                m_onResize();
        }
        // Returning false lets the resize still reach the watched widget.
        return false;
    }

private:
    std::function<void()> m_onResize;
};

// Opens `page` over the settings page (nothing once the page is gone).
template <typename MakePage>
AppButtonHandler pushPage(QPointer<QWidget> context, MakePage makePage)
{
    // The page is built only when the push happens and the context still lives, so no screen is
    // made for a page that is gone.
    return [context, makePage]() -> QCoro::Task<void> {
        if (context)
            co_await AppNav::pushWithTransition(context, makePage());
    };
}

} // namespace

SettingsScreen::SettingsScreen(QWidget* parent)
    : QWidget(parent)
    , m_state(new SettingsPageState(this))
{
    setObjectName(QStringLiteral("SettingsScreen"));
    QPointer<QWidget> self(this);
    // The callbacks capture a QPointer rather than `this`, so a prompt started after the screen is
    // destroyed returns nothing instead of opening over freed memory.
    m_state->branchPicker = [self](std::optional<QString> id) { return pickBranch(self, std::move(id)); };
    m_state->deactivateReasonPrompt = [self](QString name) { return askDeactivateReason(self, std::move(name)); };
    m_state->hours().timePicker = [self](TimeOfDay initial) { return SettingsTimePicker::ask(self, initial); };
    // Connected with `this` as context, so messages stop once the screen is destroyed.
    connect(m_state, &ScreenState::message, this, [this](const UserMessage& m) { AppFeedback::show(this, m); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget;
    m_loadingPage = buildSettingsSkeleton();
    m_emptyPage = buildEmpty();
    m_loadedPage = buildLoaded();
    m_stack->addWidget(m_loadingPage);
    m_stack->addWidget(m_emptyPage);
    m_stack->addWidget(m_loadedPage);

    auto* scaffold = new AdaptiveAdminScaffold(m_stack);
    scaffold->setTabletMaxWidth(900);
    scaffold->setDesktopMaxWidth(1040);
    scaffold->setDrawerBuilder(AppDrawer::builderFor(DrawerDest::settings));
    m_bar = new AppTopBar(QStringLiteral("Settings"));
    m_bar->setLeading(AdaptiveAdminScaffold::drawerLeading());
    scaffold->setAppBar(m_bar);
    // The lookup goes by object name, so renaming the scroll area in buildLoaded leaves the
    // scaffold without a page scroll area.
    scaffold->setPageScrollArea(m_loadedPage->findChild<QScrollArea*>(QStringLiteral("settingsScroll")));
    layout->addWidget(scaffold);

    // Connected before start so that state changes made while starting reach refresh; the explicit
    // refresh below shows the first body even if start emits nothing.
    connect(m_state, &ScreenState::changed, this, &SettingsScreen::refresh);
    // Watches the stack as well as this widget, because the body can change width without this
    // widget's size changing.
    new WidthWatcher(m_stack, [this] { arrange(); });
    m_state->start();
    refresh();
}

SettingsScreen::~SettingsScreen()
{
    // Runs before Qt deletes the children, so the state (a child of this widget) still exists when
    // it is closed.
    m_state->close();
}

QWidget* SettingsScreen::headerCard() const { return m_header; }
CardPanel* SettingsScreen::radiusCard() const { return m_radiusCard; }
CardPanel* SettingsScreen::feeCard() const { return m_feeCard; }
QWidget* SettingsScreen::saveBar() const { return m_saveBar; }
AppButtonBase* SettingsScreen::saveButton() const { return m_saveBar->button(); }
PlainLabel* SettingsScreen::saveStatus() const { return m_saveBar->status(); }
AppButtonBase* SettingsScreen::switchButton() const { return m_header->switchButton(); }
ActiveTogglePill* SettingsScreen::activeToggle() const { return m_header->toggle(); }
StatusPill* SettingsScreen::activePill() const { return m_header->activePill(); }
QSlider* SettingsScreen::radiusSlider() const { return m_radiusCard->slider(); }
QLineEdit* SettingsScreen::feeField(DeliveryFeeState::FeeField field) const { return m_feeCard->field(field); }
MessageState* SettingsScreen::radiusLoadError() const { return m_radiusCard->loadError(); }
MessageState* SettingsScreen::feeLoadError() const { return m_feeCard->loadError(); }
int SettingsScreen::bodyWidth() const { return m_stack->width(); }

void SettingsScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Chains to the base handler first, then lays the cards out for the new size.
    arrange();
}

// ---- building --------------------------------------------------------------------------------

QWidget* SettingsScreen::buildEmpty()
{
    auto* page = new QWidget;
    auto* col = new QVBoxLayout(page);
    auto* none = new MessageState;
    none->setObjectName(QStringLiteral("noBranches"));
    // Kept so tests can read the empty text through emptyText().
    m_emptyText = none->textLabel();
    m_emptyText->setObjectName(QStringLiteral("noBranchesText"));
    none->showEmpty(QStringLiteral("No branches found."));
    col->addWidget(none, 1, Qt::AlignCenter);
    return page;
}

QWidget* SettingsScreen::buildLoaded()
{
    auto* page = new QWidget;
    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("settingsScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // Resizable and without a horizontal bar, so the cards always follow the viewport width and
    // arrange's width rules apply to what is visible.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    m_cards = new QWidget;
    auto* cards = new QVBoxLayout(m_cards);
    addCards(cards);
    addLinkCards(cards);
    cards->addStretch(1);
    scroll->setWidget(m_cards);
    m_cards->setAutoFillBackground(false);
    col->addWidget(scroll, 1);
    // The save bar sits outside the scroll area, so it stays visible below the cards however far
    // they scroll.
    m_saveBar = new SettingsSaveBar(m_state);
    col->addWidget(m_saveBar);
    return page;
}

// The branch's own cards: header, radius and fee, hours, payment methods.
void SettingsScreen::addCards(QVBoxLayout* cards)
{
    m_header = new SettingsBranchHeader(m_state);
    cards->addWidget(m_header);
    // The grid starts empty. arrangePrimary places the radius and fee cards on its first run,
    // which it detects from count() == 0.
    m_primary = new QGridLayout;
    m_radiusCard = new SettingsRadiusCard(&m_state->delivery());
    m_feeCard = new SettingsFeeCard(&m_state->delivery());
    cards->addLayout(m_primary);
    // A width change of the fee card also reruns arrange, in addition to the stack's watcher.
    new WidthWatcher(m_feeCard, [this] { arrange(); });
    m_hoursCard = new SettingsHoursCard(&m_state->hours());
    cards->addWidget(m_hoursCard);
    // Payment methods: edits wait for the save bar, which saves them last.
    m_paymentCard = new TaxPaymentSettingsCard;
    cards->addWidget(m_paymentCard);
    // The state gets the card's save handle so the page's Save can send its edits, and it learns
    // of unsaved edits through dirtyChanged.
    m_state->setPaymentCard(m_paymentCard->saveHandle());
    connect(m_paymentCard->state(), &TaxPaymentSettingsState::dirtyChanged, m_state,
            &SettingsPageState::setPaymentDirty);
}

// The feature cards: this computer's ringing, then the links and switches.
void SettingsScreen::addLinkCards(QVBoxLayout* cards)
{
    QPointer<QWidget> self(this);
    // Both pointers are captured because the tax screen needs the selected branch id: the push
    // happens only while the page and its state both exist.
    QPointer<SettingsPageState> state = m_state;
    m_ringingCard = new SettingsRingingCard(&m_state->ringing());
    cards->addWidget(m_ringingCard);
    cards->addWidget(new SettingsLinkCard(
        {QStringLiteral("printersCard"), QStringLiteral("Printers"),
         QStringLiteral("Add receipt printers and choose which ones autoprint accepted orders."), glyph::Printer,
         glyph::Printer, QStringLiteral("Manage Printers"), 200, QStringLiteral("managePrintersButton")},
        pushPage(self, [] { return new PrinterManagementScreen(); })));
    m_whatsAppCard = new SettingsWhatsAppCard(&m_state->whatsAppReceipt());
    cards->addWidget(m_whatsAppCard);
    cards->addWidget(new SettingsLinkCard(
        {QStringLiteral("taxesCard"), QStringLiteral("Taxes & Charges"),
         QStringLiteral("Manage tax, fee, and deduction rules by payment method."), glyph::Receipt,
         glyph::Receipt, QStringLiteral("Manage Taxes"), 190, QStringLiteral("manageTaxesButton")},
        [self, state]() -> QCoro::Task<void> {
            if (self && state)
                co_await AppNav::pushWithTransition(self, new TaxManagementScreen(state->selectedBranchId()));
        }));
    m_promotionsCard = new SettingsLinkCard(
        {QStringLiteral("promotionsCard"), QStringLiteral("Promotions"),
         QStringLiteral("Manage promo images, order, and active status."), glyph::Picture, glyph::PenSquare,
         QStringLiteral("Manage Promotions"), 210, QStringLiteral("managePromotionsButton")},
        pushPage(self, [] { return new PromotionsScreen(); }));
    cards->addWidget(m_promotionsCard);
    // The broadcast state goes to the dialog as a QPointer, so the dialog can tell if that state
    // is destroyed while it is open.
    QPointer<BroadcastState> broadcast = &m_state->broadcast();
    m_notificationsCard = new SettingsLinkCard(
        {QStringLiteral("notificationsCard"), QStringLiteral("Notifications"),
         QStringLiteral("Send a broadcast message to all users of this app."), glyph::Bell,
         glyphIcon(glyph::Send, AppColors::text), QStringLiteral("Send Notification"), 210,
         QStringLiteral("sendNotificationButton")},
        [self, broadcast]() -> QCoro::Task<void> { co_await SettingsBroadcastDialog::open(self, broadcast); });
    cards->addWidget(m_notificationsCard);
}

// ---- showing the state -----------------------------------------------------------------------

void SettingsScreen::arrange()
{
    // Returns until the primary grid exists, because resizes can arrive before the cards are
    // built.
    if (!m_primary)
        return;
    const int w = bodyWidth();
    const double window = AdaptiveAdminScaffold::windowWidthOf(this);
    // Narrow bodies get more air: at a width of 700 the gap is 14 and the margins are 16/16/16/20;
    // from 720 up the gap is 12 and the margins are 12/12/12/20.
    const int gap = w < 720 ? 14 : 12;
    auto* cards = static_cast<QVBoxLayout*>(m_cards->layout());
    cards->setSpacing(gap);
    cards->setContentsMargins(w < 720 ? QMargins(16, 16, 16, 20) : QMargins(12, 12, 12, 20));
    m_saveBar->arrange(window);
    // The second argument is true from a window width of 1120, which selects the shorter fixed
    // card height in arrangePrimary.
    arrangePrimary(gap, window >= 1120);
    if (m_hoursCard)
        m_hoursCard->refresh();
    // The payment card is reconfigured with the current branch and role on every arrange,
    // including the arrange at the end of each loaded refresh.
    m_paymentCard->setConfiguration(m_state->selectedBranchId(), m_state->canManage());
}

// The radius and fee cards side by side from a body of 780, one above the other below it.
void SettingsScreen::arrangePrimary(int gap, bool wide)
{
    const bool inRow = bodyWidth() >= 780;
    // The grid is rebuilt only when the mode flips or on the first run. At 780 the fee card goes
    // to row 0, column 1, with a 4:6 column stretch; at 779 it goes to row 1, column 0, with no
    // stretch.
    if (inRow != m_primaryInRow || m_primary->count() == 0) {
        m_primaryInRow = inRow;
        m_primary->removeWidget(m_radiusCard);
        m_primary->removeWidget(m_feeCard);
        m_primary->addWidget(m_radiusCard, 0, 0);
        m_primary->addWidget(m_feeCard, inRow ? 0 : 1, inRow ? 1 : 0);
        m_primary->setColumnStretch(0, inRow ? 4 : 0);
        m_primary->setColumnStretch(1, inRow ? 6 : 0);
    }
    m_primary->setHorizontalSpacing(gap);
    m_primary->setVerticalSpacing(gap);
    for (CardPanel* card : {static_cast<CardPanel*>(m_radiusCard), static_cast<CardPanel*>(m_feeCard)}) {
        if (inRow) {
            // In a row both cards get the same fixed height, 212 on wide windows and 224
            // otherwise, so they line up.
            card->setFixedHeight(wide ? 212 : 224);
        } else {
            // setFixedHeight set both the minimum and the maximum, so stacked cards need both
            // reset to size to their content again.
            card->setMinimumHeight(0);
            card->setMaximumHeight(QWIDGETSIZE_MAX);
        }
    }
}

void SettingsScreen::refresh()
{
    const SettingsPageState::Body body = m_state->body();
    m_stack->setCurrentWidget(body == SettingsPageState::Body::loading ? m_loadingPage
                              : body == SettingsPageState::Body::empty ? m_emptyPage
                                                                       : m_loadedPage);
    // The subtitle stays empty while loading and shows the branch title on the empty and loaded
    // pages.
    m_bar->setSubtitle(body == SettingsPageState::Body::loading ? QString() : m_state->branchTitle());
    // The card refreshes below assume loaded data, so the other bodies stop here.
    if (body != SettingsPageState::Body::loaded)
        return;
    m_header->refresh();
    // Role-bound cards follow the signed-in role.
    m_promotionsCard->setVisible(m_state->canManage());
    m_notificationsCard->setVisible(m_state->canManage());
    // Ringing visibility follows OrderRingingState's own check, not the branch role from the page
    // state.
    m_ringingCard->setVisible(OrderRingingState::canManage());
    m_ringingCard->refresh();
    m_whatsAppCard->refresh();
    m_radiusCard->refresh();
    m_feeCard->refresh(m_state->canManage());
    m_hoursCard->refresh();
    m_saveBar->refresh();
    // Arranged last, so the layout follows the visibility and content changes made above.
    arrange();
}
