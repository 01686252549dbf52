#include "screens/settings/settings_screen.h"

#include "screens/branches/branch_deactivate_dialog.h"
#include "screens/branches/branch_select_screen.h"
#include "screens/printing/printer_management_screen.h"
#include "screens/promotions/promotions_screen.h"
#include "screens/settings/settings_broadcast_dialog.h"
#include "screens/settings/settings_feature_cards.h"
#include "screens/settings/settings_hours_card.h"
#include "screens/settings/tax_management_screen.h"
#include "screens/settings/tax_payment_settings_card.h"
#include "screens/settings/settings_time_picker.h"
#include "helpers/async.h"
#include "services/admin_session.h"
#include "theme/app_theme.h"
#include "widgets/active_toggle_pill.h"
#include "widgets/adaptive_admin_scaffold.h"
#include "widgets/app_buttons.h"
#include "widgets/app_drawer.h"
#include "widgets/app_feedback.h"
#include "widgets/app_nav.h"
#include "widgets/app_skeleton.h"
#include "widgets/app_top_bar.h"
#include "widgets/card_panel.h"
#include "widgets/glyph_tile.h"
#include "widgets/labels.h"
#include "widgets/message_state.h"
#include "widgets/plain_label.h"
#include "widgets/status_pill.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QResizeEvent>
#include <QScrollArea>
#include <QSlider>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace settings_values;
using FeeField = SettingsController::FeeField;

namespace {

PlainLabel* settingsText(const QString& text, qreal px, int weight, const QColor& color)
{
    return ui::label(text, AppTextStyle{px, weight, color, 1.0});
}

QCoro::Task<std::optional<Branch>> pickBranch(QPointer<QWidget> context, std::optional<QString> currentId)
{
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
            if (resize->size().width() != resize->oldSize().width())
                m_onResize();
        }
        return false;
    }

private:
    std::function<void()> m_onResize;
};

// A labelled fee field: the label above a filled one-line field with an
// optional prefix and suffix.
QWidget* feeFieldBox(const QString& label, QLineEdit* field, const QString& prefix, const QString& suffix)
{
    auto* box = new QWidget;
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    col->addWidget(settingsText(label, 12.5, 800, AppColors::text));
    auto* frame = new QFrame;
    frame->setObjectName(QStringLiteral("feeFieldFrame"));
    frame->setMinimumHeight(44);
    frame->setStyleSheet(QStringLiteral("#feeFieldFrame { background: white; border: 1px solid %1; border-radius: 12px; }"
                                        "#feeFieldFrame:focus-within { border-color: %2; }")
                             .arg(AppColors::border.name(), AppColors::secondary.name()));
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(10, 0, 10, 0);
    row->setSpacing(4);
    if (!prefix.isEmpty())
        row->addWidget(settingsText(prefix, 13, 800, AppColors::textMuted));
    field->setFrame(false);
    field->setFont(appFont(14, 700));
    field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; color: %1; }"
                                        "QLineEdit:disabled { color: %2; }")
                             .arg(AppColors::text.name(), AppColors::textMuted.name()));
    row->addWidget(field, 1);
    if (!suffix.isEmpty())
        row->addWidget(settingsText(suffix, 13, 800, AppColors::textMuted));
    col->addWidget(frame);
    return box;
}

// What a card whose stored values could not be read shows instead of its
// controls: the error and "Retry".
MessageState* loadErrorBlock(const QString& name, std::function<void()> retry)
{
    auto* block = new MessageState;
    block->setObjectName(name);
    QObject::connect(block, &MessageState::retryRequested, block, std::move(retry));
    block->hide();
    return block;
}

} // namespace

SettingsScreen::SettingsScreen(QWidget* parent)
    : QWidget(parent)
    , m_state(new SettingsController(this))
{
    setObjectName(QStringLiteral("SettingsScreen"));
    QPointer<QWidget> self(this);
    m_state->branchPicker = [self](std::optional<QString> id) { return pickBranch(self, std::move(id)); };
    m_state->deactivateReasonPrompt = [self](QString name) { return askDeactivateReason(self, std::move(name)); };
    m_state->timePicker = [self](TimeOfDay initial) { return SettingsTimePicker::ask(self, initial); };
    connect(m_state, &ScreenState::message, this, [this](const UserMessage& m) { AppFeedback::show(this, m); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget;
    m_loadingPage = buildLoading();
    m_emptyPage = new QWidget;
    auto* emptyCol = new QVBoxLayout(m_emptyPage);
    auto* none = new MessageState;
    none->setObjectName(QStringLiteral("noBranches"));
    m_emptyText = none->textLabel();
    m_emptyText->setObjectName(QStringLiteral("noBranchesText"));
    none->showEmpty(QStringLiteral("No branches found."));
    emptyCol->addWidget(none, 1, Qt::AlignCenter);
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
    layout->addWidget(scaffold);

    connect(m_state, &SettingsController::changed, this, &SettingsScreen::refresh);
    connect(m_state, &SettingsController::feeTextsReplaced, this, &SettingsScreen::refreshFeeTexts);
    new WidthWatcher(m_stack, [this] { arrange(); });
    m_state->start();
    refreshFeeTexts();
    refresh();
}

SettingsScreen::~SettingsScreen()
{
    m_state->close();
}

QWidget* SettingsScreen::headerCard() const { return m_header; }

QLineEdit* SettingsScreen::feeField(FeeField field) const
{
    switch (field) {
    case FeeField::initialKm: return m_initialKm;
    case FeeField::initialRate: return m_initialRate;
    case FeeField::ratePerKm: return m_ratePerKm;
    }
    return nullptr;
}

int SettingsScreen::bodyWidth() const { return m_stack->width(); }

void SettingsScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange();
}

// ---- building --------------------------------------------------------------------------------

QWidget* SettingsScreen::buildLoading()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("settingsLoading"));
    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(12, 12, 12, 20);
    col->setSpacing(12);
    auto card = [](int height) {
        auto* c = new CardPanel(CardPanel::Tone::raised);
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        row->addWidget(new AppSkeleton(40, 40, AppSkeleton::Shape::Rectangle, 12), 0, Qt::AlignTop);
        auto* lines = new QVBoxLayout;
        lines->setSpacing(8);
        lines->addWidget(new AppSkeleton(std::nullopt, 14, AppSkeleton::Shape::Rectangle, 6));
        lines->addWidget(new AppSkeleton(std::nullopt, 10, AppSkeleton::Shape::Rectangle, 6));
        row->addLayout(lines, 1);
        row->addWidget(new AppSkeleton(64, 24, AppSkeleton::Shape::Rectangle, 12));
        c->bodyLayout()->addLayout(row);
        if (height > 0)
            c->bodyLayout()->addWidget(new AppSkeleton(std::nullopt, height, AppSkeleton::Shape::Rectangle, 12));
        return c;
    };
    col->addWidget(card(0));
    auto* primary = new QHBoxLayout;
    primary->setSpacing(12);
    primary->addWidget(card(90), 4);
    primary->addWidget(card(90), 6);
    col->addLayout(primary);
    col->addWidget(card(220));
    col->addStretch(1);
    auto* bar = new CardPanel(CardPanel::Tone::raised);
    auto* barRow = new QHBoxLayout;
    auto* barLines = new QVBoxLayout;
    barLines->addWidget(new AppSkeleton(80, 12, AppSkeleton::Shape::Rectangle, 6));
    barLines->addWidget(new AppSkeleton(140, 10, AppSkeleton::Shape::Rectangle, 6));
    barRow->addLayout(barLines);
    barRow->addStretch(1);
    barRow->addWidget(new AppSkeleton(110, 36, AppSkeleton::Shape::Rectangle, 12));
    bar->bodyLayout()->addLayout(barRow);
    col->addWidget(bar);
    return page;
}

QWidget* SettingsScreen::buildLoaded()
{
    auto* page = new QWidget;
    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("settingsScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_cards = new QWidget;
    auto* cards = new QVBoxLayout(m_cards);
    cards->addWidget(buildHeaderCard());
    m_primary = new QGridLayout;
    m_radiusCard = buildRadiusCard();
    m_feeCard = buildFeeCard();
    cards->addLayout(m_primary);
    m_hoursCard = new SettingsHoursCard(m_state);
    cards->addWidget(m_hoursCard);
    // Payment methods: edits wait for the save bar, which saves them last.
    m_paymentCard = new TaxPaymentSettingsCard;
    cards->addWidget(m_paymentCard);
    m_state->setPaymentCard(m_paymentCard->saveHandle());
    connect(m_paymentCard->state(), &TaxPaymentSettingsState::dirtyChanged, m_state,
            &SettingsController::setPaymentDirty);

    // The feature cards: this computer's ringing, then the links and switches.
    QPointer<QWidget> self(this);
    m_ringingCard = new SettingsRingingCard(m_state);
    cards->addWidget(m_ringingCard);
    cards->addWidget(linkCard(QStringLiteral("printersCard"), QStringLiteral("Printers"),
                              QStringLiteral("Add receipt printers and choose which ones autoprint accepted orders."),
                              AppGlyph::Printer, AppGlyph::Printer, QStringLiteral("Manage Printers"), 200,
                              QStringLiteral("managePrintersButton"), [self]() -> QCoro::Task<void> {
                                  if (self)
                                      co_await AppNav::pushWithTransition(self, new PrinterManagementScreen());
                              }));
    m_whatsAppCard = new SettingsWhatsAppCard(m_state);
    cards->addWidget(m_whatsAppCard);
    QPointer<SettingsController> state = m_state;
    cards->addWidget(linkCard(QStringLiteral("taxesCard"), QStringLiteral("Taxes & Charges"),
                              QStringLiteral("Manage tax, fee, and deduction rules by payment method."),
                              AppGlyph::Receipt, AppGlyph::Receipt, QStringLiteral("Manage Taxes"), 190,
                              QStringLiteral("manageTaxesButton"), [self, state]() -> QCoro::Task<void> {
                                  if (self && state)
                                      co_await AppNav::pushWithTransition(
                                          self, new TaxManagementScreen(state->selectedBranchId()));
                              }));
    m_promotionsCard = linkCard(QStringLiteral("promotionsCard"), QStringLiteral("Promotions"),
                                QStringLiteral("Manage promo images, order, and active status."), AppGlyph::Picture,
                                AppGlyph::PenSquare, QStringLiteral("Manage Promotions"), 210,
                                QStringLiteral("managePromotionsButton"), [self]() -> QCoro::Task<void> {
                                    if (self)
                                        co_await AppNav::pushWithTransition(self, new PromotionsScreen());
                                });
    cards->addWidget(m_promotionsCard);
    m_notificationsCard = new SettingsLinkCard(
        {QStringLiteral("notificationsCard"), QStringLiteral("Notifications"),
         QStringLiteral("Send a broadcast message to all users of this app."), AppGlyph::Bell,
         glyphIcon(AppGlyph::Send, AppColors::text), QStringLiteral("Send Notification"), 210,
         QStringLiteral("sendNotificationButton")},
        [self, state]() -> QCoro::Task<void> { co_await SettingsBroadcastDialog::open(self, state); });
    cards->addWidget(m_notificationsCard);
    cards->addStretch(1);
    m_scroll->setWidget(m_cards);
    m_cards->setAutoFillBackground(false);
    col->addWidget(m_scroll, 1);
    m_saveBar = buildSaveBar();
    col->addWidget(m_saveBar);
    return page;
}

// A card that leads to another page (see SettingsLinkCard).
QWidget* SettingsScreen::linkCard(const QString& name, const QString& title, const QString& subtitle, AppGlyph glyph,
                                  AppGlyph buttonGlyph, const QString& buttonText, int buttonMinWidth,
                                  const QString& buttonName, AppButtonHandler action)
{
    return new SettingsLinkCard({name, title, subtitle, glyph, buttonGlyph, buttonText, buttonMinWidth, buttonName},
                                std::move(action));
}

QWidget* SettingsScreen::buildHeaderCard()
{
    m_header = new CardPanel(CardPanel::Tone::raised);
    m_header->setObjectName(QStringLiteral("branchHeaderCard"));
    m_header->setPadding(12);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(new GlyphTile(AppGlyph::Storefront, 36, QColor(0xF3, 0xF4, 0xF6), AppColors::text, 12));
    auto* col = new QVBoxLayout;
    col->setSpacing(6);
    m_headerName = settingsText(QString(), 15, 900, AppColors::text);
    m_headerName->setObjectName(QStringLiteral("branchHeaderName"));
    col->addWidget(m_headerName);
    m_activePill = new StatusPill(QStringLiteral("Active"), AppColors::success, true);
    m_activePill->setObjectName(QStringLiteral("branchActivePill"));
    col->addWidget(m_activePill, 0, Qt::AlignLeft);
    row->addLayout(col, 1);
    QPointer<SettingsController> state = m_state;
    m_switchButton = new AppIconButton(AppGlyph::Swap, [state]() -> QCoro::Task<void> {
        if (state)
            co_await state->openBranchSelect();
    });
    m_switchButton->setObjectName(QStringLiteral("switchBranchButton"));
    m_switchButton->setToolTip(QStringLiteral("Switch branch"));
    m_switchButton->setFixedSize(36, 36);
    row->addWidget(m_switchButton);
    m_toggle = new ActiveTogglePill(58, 29);
    m_toggle->setObjectName(QStringLiteral("branchActiveToggle"));
    m_toggle->setOnTap([state] {
        if (state)
            spawnDetached(state->toggleSelectedBranchActive());
    });
    row->addWidget(m_toggle);
    m_header->bodyLayout()->addLayout(row);
    return m_header;
}

CardPanel* SettingsScreen::buildRadiusCard()
{
    auto* card = new CardPanel(CardPanel::Tone::raised);
    card->setObjectName(QStringLiteral("radiusCard"));
    card->setTitle(QStringLiteral("Active Radius"));
    card->setSubtitle(QStringLiteral("Set delivery radius for this branch (3–15 km)."));
    m_radiusPill = new StatusPill(QString(), AppColors::amberAccent);
    m_radiusPill->setObjectName(QStringLiteral("radiusPill"));
    card->setHeaderWidget(m_radiusPill);

    auto* panel = new CardPanel(CardPanel::Tone::muted);
    panel->setPadding(12);
    auto* reachRow = new QHBoxLayout;
    reachRow->addWidget(settingsText(QStringLiteral("Delivery reach"), 13, 800, AppColors::text));
    reachRow->addStretch(1);
    m_reach = settingsText(QString(), 13, 800, AppColors::text);
    m_reach->setObjectName(QStringLiteral("radiusReach"));
    reachRow->addWidget(m_reach);
    panel->bodyLayout()->addLayout(reachRow);
    m_slider = new QSlider(Qt::Horizontal);
    m_slider->setObjectName(QStringLiteral("radiusSlider"));
    m_slider->setRange(6, 30); // half kilometres
    m_slider->setSingleStep(1);
    m_slider->setPageStep(2);
    m_slider->setStyleSheet(QStringLiteral(
        "QSlider::groove:horizontal { height: 6px; background: %1; border-radius: 3px; }"
        "QSlider::sub-page:horizontal { background: %2; border-radius: 3px; }"
        "QSlider::handle:horizontal { background: %2; border: 2px solid white; width: 16px; height: 16px;"
        " margin: -6px 0; border-radius: 9px; }")
                                .arg(AppColors::border.name(), AppColors::secondary.name()));
    QPointer<SettingsController> state = m_state;
    connect(m_slider, &QSlider::valueChanged, this, [state](int halfKm) {
        if (state)
            state->setRadiusKm(halfKm / 2.0);
    });
    panel->bodyLayout()->addWidget(m_slider);
    auto* range = new QHBoxLayout;
    auto capsule = [](const QString& text) {
        auto* l = settingsText(text, 11.5, 800, AppColors::textMuted);
        l->setStyleSheet(QStringLiteral("background: white; border: 1px solid %1; border-radius: 9px; padding: 1px 8px;")
                             .arg(AppColors::border.name()));
        return l;
    };
    range->addWidget(capsule(QStringLiteral("3 km")));
    range->addStretch(1);
    range->addWidget(capsule(QStringLiteral("15 km")));
    panel->bodyLayout()->addLayout(range);
    card->bodyLayout()->addWidget(panel);
    m_radiusPanel = panel;
    m_radiusError = loadErrorBlock(QStringLiteral("radiusLoadError"), [state] {
        if (state)
            spawnDetached(state->retryDeliverySettings());
    });
    card->bodyLayout()->addWidget(m_radiusError);
    return card;
}

CardPanel* SettingsScreen::buildFeeCard()
{
    auto* card = new CardPanel(CardPanel::Tone::raised);
    card->setObjectName(QStringLiteral("feeCard"));
    card->setTitle(QStringLiteral("Delivery Fee"));
    card->setSubtitle(QStringLiteral("Set initial km, initial rate and rate per km."));
    m_feePill = new StatusPill(QString(), AppColors::iconGrey);
    m_feePill->setObjectName(QStringLiteral("feePill"));
    card->setHeaderWidget(m_feePill);
    card->setHeaderWrapWidth(360);

    auto* panel = new CardPanel(CardPanel::Tone::muted);
    panel->setPadding(12);
    m_initialKm = new QLineEdit;
    m_initialKm->setObjectName(QStringLiteral("initialKmField"));
    m_initialKm->setPlaceholderText(QStringLiteral("3.0"));
    m_initialKm->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^\\d*\\.?\\d{0,2}$")), m_initialKm));
    m_initialRate = new QLineEdit;
    m_initialRate->setObjectName(QStringLiteral("initialRateField"));
    m_initialRate->setPlaceholderText(QStringLiteral("0"));
    m_ratePerKm = new QLineEdit;
    m_ratePerKm->setObjectName(QStringLiteral("ratePerKmField"));
    m_ratePerKm->setPlaceholderText(QStringLiteral("0"));
    for (QLineEdit* rate : {m_initialRate, m_ratePerKm})
        rate->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^\\d{0,9}$")), rate));
    const std::pair<QLineEdit*, FeeField> fields[] = {
        {m_initialKm, FeeField::initialKm}, {m_initialRate, FeeField::initialRate}, {m_ratePerKm, FeeField::ratePerKm}};
    QPointer<SettingsController> state = m_state;
    for (const auto& [field, which] : fields) {
        const FeeField f = which;
        connect(field, &QLineEdit::textEdited, this, [state, f](const QString& text) {
            if (state)
                state->setFeeText(f, text);
        });
        connect(field, &QLineEdit::editingFinished, this, [state, f] {
            if (state)
                state->finishFeeEditing(f);
        });
    }
    m_feeFields = new QWidget;
    auto* grid = new QGridLayout(m_feeFields);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(10);
    grid->addWidget(feeFieldBox(QStringLiteral("Initial Km"), m_initialKm, QString(), QStringLiteral("km")), 0, 0);
    grid->addWidget(feeFieldBox(QStringLiteral("Initial Rate"), m_initialRate, QStringLiteral("PKR "), QString()), 0, 1);
    grid->addWidget(feeFieldBox(QStringLiteral("Rate Per Km"), m_ratePerKm, QStringLiteral("PKR "), QStringLiteral("/km")),
                    0, 2);
    panel->bodyLayout()->addWidget(m_feeFields);
    m_feeSummary = settingsText(QString(), 12, 600, AppColors::textMuted);
    m_feeSummary->setObjectName(QStringLiteral("feeSummary"));
    panel->bodyLayout()->addWidget(m_feeSummary);
    card->bodyLayout()->addWidget(panel);
    m_feePanel = panel;
    m_feeError = loadErrorBlock(QStringLiteral("feeLoadError"), [state] {
        if (state)
            spawnDetached(state->retryDeliverySettings());
    });
    card->bodyLayout()->addWidget(m_feeError);
    new WidthWatcher(card, [this] { arrange(); });
    return card;
}

QWidget* SettingsScreen::buildSaveBar()
{
    auto* outer = new QWidget;
    outer->setObjectName(QStringLiteral("saveBar"));
    auto* outerCol = new QVBoxLayout(outer);
    outerCol->setContentsMargins(16, 0, 16, 16);
    auto* bar = new CardPanel(CardPanel::Tone::raised);
    bar->setPadding(QMargins(14, 10, 14, 10));
    auto* row = new QHBoxLayout;
    auto* col = new QVBoxLayout;
    col->setSpacing(2);
    col->addWidget(settingsText(QStringLiteral("Save"), 14, 900, AppColors::text));
    m_saveStatus = settingsText(QString(), 12, 600, AppColors::textMuted);
    m_saveStatus->setObjectName(QStringLiteral("saveStatus"));
    col->addWidget(m_saveStatus);
    row->addLayout(col, 1);
    m_saveButton = new AppElevatedButton(QStringLiteral("Save"));
    m_saveButton->setObjectName(QStringLiteral("saveButton"));
    m_saveButton->setAppIcon(AppGlyph::CheckCircleOutline);
    m_saveButton->setMinimumSize(132, 42);
    m_saveButton->setFixedHeight(42);
    row->addWidget(m_saveButton);
    bar->bodyLayout()->addLayout(row);
    outerCol->addWidget(bar);
    return outer;
}

// ---- showing the state -----------------------------------------------------------------------

void SettingsScreen::arrange()
{
    if (!m_primary)
        return;
    const int w = bodyWidth();
    const double window = AdaptiveAdminScaffold::windowWidthOf(this);
    const int gap = w < 720 ? 14 : 12;
    auto* cards = static_cast<QVBoxLayout*>(m_cards->layout());
    cards->setSpacing(gap);
    cards->setContentsMargins(w < 720 ? QMargins(16, 16, 16, 20) : QMargins(12, 12, 12, 20));
    static_cast<QVBoxLayout*>(m_saveBar->layout())
        ->setContentsMargins(16, 0, 16, window >= 720 ? 12 : 16);
    // The save button: 132 x 42 on narrow windows, 132 x 38 from 720, 118 x 36 from 1120.
    m_saveButton->setMinimumWidth(window >= 1120 ? 118 : 132);
    m_saveButton->setFixedHeight(window >= 1120 ? 36 : window >= 720 ? 38 : 42);

    const bool inRow = w >= 780;
    if (inRow != m_primaryInRow || m_primary->count() == 0) {
        m_primaryInRow = inRow;
        m_primary->removeWidget(m_radiusCard);
        m_primary->removeWidget(m_feeCard);
        m_primary->setColumnStretch(0, 0);
        m_primary->setColumnStretch(1, 0);
        if (inRow) {
            m_primary->addWidget(m_radiusCard, 0, 0);
            m_primary->addWidget(m_feeCard, 0, 1);
            m_primary->setColumnStretch(0, 4);
            m_primary->setColumnStretch(1, 6);
        } else {
            m_primary->addWidget(m_radiusCard, 0, 0);
            m_primary->addWidget(m_feeCard, 1, 0);
        }
    }
    m_primary->setHorizontalSpacing(gap);
    m_primary->setVerticalSpacing(gap);
    const int height = window >= 1120 ? 212 : 224;
    for (CardPanel* card : {m_radiusCard, m_feeCard}) {
        if (inRow)
            card->setFixedHeight(height);
        else {
            card->setMinimumHeight(0);
            card->setMaximumHeight(QWIDGETSIZE_MAX);
        }
    }

    // The fee fields side by side from a card of 420, the summary on two lines from 620.
    auto* grid = static_cast<QGridLayout*>(m_feeFields->layout());
    const bool fieldsInRow = m_feeCard->width() >= 420;
    QList<QWidget*> boxes;
    for (int i = 0; i < grid->count(); ++i)
        boxes << grid->itemAt(i)->widget();
    if (boxes.size() == 3 && m_feeFieldsInRow != fieldsInRow) {
        m_feeFieldsInRow = fieldsInRow;
        for (QWidget* box : boxes)
            grid->removeWidget(box);
        for (int i = 0; i < 3; ++i)
            grid->addWidget(boxes.at(i), fieldsInRow ? 0 : i, fieldsInRow ? i : 0);
    }
    m_feeSummary->setWordWrap(m_feeCard->width() >= 620);
    if (m_hoursCard)
        m_hoursCard->refresh();
    m_paymentCard->setConfiguration(m_state->selectedBranchId(), m_state->canManage());
}

void SettingsScreen::refreshFeeTexts()
{
    const std::pair<QLineEdit*, FeeField> fields[] = {
        {m_initialKm, FeeField::initialKm}, {m_initialRate, FeeField::initialRate}, {m_ratePerKm, FeeField::ratePerKm}};
    for (const auto& [field, which] : fields) {
        const QString text = m_state->feeText(which);
        if (field->text() != text) {
            field->setText(text);
            field->setCursorPosition(int(text.size()));
        }
    }
}

void SettingsScreen::refresh()
{
    const SettingsController::Body body = m_state->body();
    m_stack->setCurrentWidget(body == SettingsController::Body::loading ? m_loadingPage
                              : body == SettingsController::Body::empty ? m_emptyPage
                                                                        : m_loadedPage);
    m_bar->setSubtitle(body == SettingsController::Body::loading ? QString() : m_state->branchTitle());
    if (body != SettingsController::Body::loaded)
        return;

    const std::optional<Branch>& branch = m_state->selectedBranch();
    m_headerName->setText(m_state->branchTitle());
    m_activePill->setVisible(branch.has_value());
    if (branch) {
        m_activePill->setLabel(branch->isActive() ? QStringLiteral("Active") : QStringLiteral("Inactive"));
        m_activePill->setColor(branch->isActive() ? AppColors::success : AppColors::error);
    }
    m_switchButton->setVisible(m_state->canSwitchBranch());
    // Role-bound cards follow the signed-in role.
    m_promotionsCard->setVisible(m_state->canManage());
    m_notificationsCard->setVisible(m_state->canManage());
    m_ringingCard->setVisible(SettingsController::canManageOrderRinging());
    m_ringingCard->refresh();
    m_whatsAppCard->refresh();
    m_toggle->setActive(branch && branch->isActive());
    m_toggle->setBusy(m_state->isBranchToggleBusy());
    m_toggle->setEnabled(m_state->canManage() && !m_state->isBranchToggleBusy() && branch.has_value());

    const double km = m_state->radiusKm();
    m_radiusPill->setLabel(formatKm(km) + QStringLiteral(" km"));
    m_reach->setText(QStringLiteral("%1%").arg(std::llround(std::clamp((km - 3) / 12, 0.0, 1.0) * 100)));
    {
        const QSignalBlocker block(m_slider);
        m_slider->setValue(int(std::lround(km * 2)));
    }
    // Radius and fees take edits only once the branch's stored values were read.
    const SettingsController::GroupLoad delivery = m_state->deliveryLoad();
    const bool deliveryFailed = delivery == SettingsController::GroupLoad::failed;
    m_slider->setEnabled(m_state->isDeliveryEditable());
    for (auto [panel, error] : {std::pair<QWidget*, MessageState*>{m_radiusPanel, m_radiusError},
                                std::pair<QWidget*, MessageState*>{m_feePanel, m_feeError}}) {
        panel->setVisible(!deliveryFailed);
        error->setVisible(deliveryFailed);
        if (deliveryFailed && error->kind() != MessageState::Kind::error)
            error->showError(SettingsController::deliveryLoadFailedText);
    }
    m_radiusPill->setVisible(!deliveryFailed);
    m_feePill->setVisible(!deliveryFailed);

    const qint64 fee = qMax<qint64>(0, m_state->deliveryFee());
    const qint64 rate = qMax<qint64>(0, m_state->ratePerKm());
    const double initialKm = qMax(0.0, m_state->initialKm());
    m_feePill->setLabel(QStringLiteral("PKR %1 + %2/km").arg(fee).arg(rate));
    m_feeSummary->setText(QStringLiteral("PKR %1 for first %2 km, then PKR %3 per additional km.")
                              .arg(fee)
                              .arg(formatDecimal(initialKm))
                              .arg(rate));
    const bool editable = m_state->isDeliveryEditable() && m_state->canManage();
    for (QLineEdit* field : {m_initialKm, m_initialRate, m_ratePerKm})
        field->setEnabled(editable);

    m_hoursCard->refresh();

    m_saveStatus->setText(m_state->isDirty() ? QStringLiteral("You have unsaved changes.")
                                             : QStringLiteral("All changes are saved."));
    m_saveButton->setLabel(m_state->isSaving() ? QStringLiteral("Saving...") : QStringLiteral("Save"));
    if (m_state->canSave()) {
        if (!m_saveButton->hasHandler()) {
            QPointer<SettingsController> state = m_state;
            m_saveButton->setOnPressed([state]() -> QCoro::Task<void> {
                if (state)
                    co_await state->saveAllSettings();
            });
        }
    } else {
        m_saveButton->setOnPressed(nullptr);
    }
    arrange();
}
