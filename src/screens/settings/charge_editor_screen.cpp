/*
 * Builds the charge editor page as a view over ChargeEditorState. The state holds every form value
 * and emits changed, which refresh() copies into the widgets, and it emits finished, which pops
 * the page from the navigator with whether a write happened. build() picks one of three
 * arrangements from the window and body widths and creates the cards again. It records in member
 * lists the widgets that refresh() updates, then calls refresh(). The page is built again on a
 * resize that moves it into another arrangement or button stacking, and when the charge kind
 * changes, because the kind's icon is fixed into the cards when they are created. Widgets write
 * back to the state only on user actions (textEdited, activated, taps), so refresh() setting their
 * values does not call back into the state.
 */
#include "screens/settings/charge_editor_screen.h"

#include "helpers/async.h"
#include "screens/settings/charge_editor_state.h"
#include "screens/settings/charge_widgets.h"
#include "theme/app_theme.h"
#include "widgets/active_toggle_pill.h"
#include "widgets/adaptive_admin_scaffold.h"
#include "widgets/app_buttons.h"
#include "widgets/app_feedback.h"
#include "widgets/app_navigator.h"
#include "widgets/app_top_bar.h"
#include "widgets/card_panel.h"
#include "widgets/elided_label.h"
#include "widgets/form_field.h"
#include "widgets/labels.h"
#include "widgets/plain_label.h"
#include "widgets/screen_body.h"
#include "widgets/status_pill.h"
#include "widgets/wrap_layout.h"
#include "theme/glyphs/actions_glyphs.h"
#include "theme/glyphs/billing_glyphs.h"
#include "theme/glyphs/kit_glyphs.h"
#include "theme/glyphs/messages_glyphs.h"
#include "theme/field_focus.h"

#include <QAbstractItemView>
#include <QBoxLayout>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QStyledItemDelegate>
#include <QTimer>

// m_state must exist before m_body because the title depends on isEditing(). It is declared before
// m_body in the class, so the initializer order holds.
ChargeEditorScreen::ChargeEditorScreen(std::optional<ChargeRuleAdmin> rule, QList<Branch> branches,
                                       std::optional<QString> branchId, QWidget* parent)
    : QWidget(parent),
      m_state(new ChargeEditorState(std::move(rule), std::move(branches), std::move(branchId), this)),
      m_body(new ScreenBody(m_state->isEditing() ? QStringLiteral("Edit Charge") : QStringLiteral("Add Charge"), this))
{
    setObjectName(QStringLiteral("ChargeEditorScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_body);
    m_body->topBar()->setSubtitle(QStringLiteral("Taxes & Charges"));
    m_body->setMaxContentWidth(1040, 960);
    connect(m_state, &ChargeEditorState::changed, this, &ChargeEditorScreen::refresh);
    AppFeedback::follow(this, m_state);
    // The page closes with the flag that finished carries. If no navigator is found above this
    // widget, nothing happens.
    connect(m_state, &ChargeEditorState::finished, this, [this](bool saved) {
        if (AppNavigator* nav = AppNavigator::of(this))
            nav->pop(QVariant(saved));
    });
    build();
}

// The state is a child of this page and is deleted after this body runs. Closing it first lets its
// pending save or delete see isClosed() after the await and stop, without emitting or reporting to
// a page that is going away.
ChargeEditorScreen::~ChargeEditorScreen() { m_state->close(); }

// This is the viewport width, the space the content really gets, not the width of the whole page.
int ChargeEditorScreen::bodyWidth() const { return m_body->scrollArea()->viewport()->width(); }

// Phone when the window is not tablet-wide. Otherwise the body width decides: 800 gives two
// columns, and 700 gives stacked cards.
ChargeEditorScreen::Arrangement ChargeEditorScreen::wantedArrangement() const
{
    if (!AdaptiveAdminScaffold::isTablet(AdaptiveAdminScaffold::windowWidthOf(this)))
        return Arrangement::phone;
    return bodyWidth() >= 760 ? Arrangement::twoColumns : Arrangement::stacked;
}

// Phone always stacks the buttons and two columns never does. Stacked cards stack the buttons only
// below 480, so a 470-wide body gets a vertical button column and a 600-wide body gets a row.
bool ChargeEditorScreen::wantStackedButtons() const
{
    switch (wantedArrangement()) {
    case Arrangement::phone:
        return true;
    case Arrangement::twoColumns:
        return false;
    case Arrangement::stacked:
        return bodyWidth() < 480;
    }
    // Reached only for a value outside the three enum cases.
    return true;
}

void ChargeEditorScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The body's width settles after this page's own resize.
    QPointer self = this;
    // This runs on the next event loop turn, once the body has its final width. It builds again
    // only when the arrangement or the button stacking would differ, so resizes within one band
    // keep the widgets and their focus. m_arrangement is set only by build().
    QTimer::singleShot(0, this, [self] {
        if (self && self->m_arrangement
            && (*self->m_arrangement != self->wantedArrangement() || self->m_buttonsStacked != self->wantStackedButtons()))
            self->build();
    });
}

// actionCard() adds the buttons in this order, so it also decides their order on the page. Delete
// is included only when a rule is being edited.
QList<AppButtonBase*> ChargeEditorScreen::buttons() const
{
    QList<AppButtonBase*> out;
    if (m_buttonsStacked) {
        out << m_main;
        if (m_delete)
            out << m_delete;
        out << m_cancel;
    } else {
        if (m_delete)
            out << m_delete;
        out << m_cancel << m_main;
    }
    return out;
}

// Returns a CardPanel typed as QWidget. Callers cast it back to CardPanel to append their own
// content under the icon-and-title heading.
QWidget* ChargeEditorScreen::sectionCard(const QString& name, AppGlyph glyph, const QString& title)
{
    auto* card = new CardPanel;
    card->setObjectName(name);
    card->setPadding(14);
    card->setRadius(16);
    auto* head = new QHBoxLayout;
    head->setSpacing(10);
    head->addWidget(charge_ui::iconBox(glyph, true));
    head->addWidget(ui::label(title, ui::cardTitleStyle().withSize(15)), 1);
    card->bodyLayout()->setSpacing(12);
    card->bodyLayout()->addLayout(head);
    return card;
}

// The state, kind and value-type pills start empty and are registered so that refresh() can set
// their labels and colours. The "All methods" pill is fixed.
QWidget* ChargeEditorScreen::pillsRow(const QString& prefix)
{
    auto* host = new QWidget;
    host->setObjectName(prefix + QStringLiteral("Pills"));
    auto* wrap = new WrapLayout(host, 6);
    wrap->setContentsMargins(0, 0, 0, 0);
    auto* state = new StatusPill(QString(), charge_ui::activeGreen, true);
    state->setObjectName(QStringLiteral("activeStatePill"));
    m_statePills << state;
    wrap->addWidget(state);
    auto* kind = charge_ui::pill(QString());
    m_kindPills << kind;
    wrap->addWidget(kind);
    wrap->addWidget(charge_ui::pill(QStringLiteral("All methods")));
    auto* type = charge_ui::pill(QString());
    m_valueTypePills << type;
    wrap->addWidget(type);
    return host;
}

// Used only in the phone arrangement. Tablet arrangements show statusCard() instead.
QWidget* ChargeEditorScreen::headerCard()
{
    auto* card = new CardPanel;
    card->setObjectName(QStringLiteral("headerCard"));
    card->setPadding(14);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    // The icon comes from the kind at build time. refresh() builds the page again when the kind
    // stops matching m_builtKind.
    m_headerIcon = charge_ui::tintedIcon(charge_rule::kindIcon(m_state->chargeKind()), 44);
    row->addWidget(m_headerIcon);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(ui::label(m_state->isEditing() ? QStringLiteral("Edit Charge") : QStringLiteral("Add Charge"),
        ui::cardTitleStyle()));
    auto* name = new ui::ElidedLabel(QString(), ui::mutedStyle());
    name->setObjectName(QStringLiteral("headerName"));
    // refresh() casts every entry of m_displayNames to ElidedLabel, so only ElidedLabels may be
    // added to it.
    m_displayNames << name;
    titles->addWidget(name);
    row->addLayout(titles, 1);
    auto* toggle = new ActiveTogglePill(46, 26);
    toggle->setObjectName(QStringLiteral("activeToggle"));
    // The tap only asks the state to flip the flag, and the state ignores it while busy. The
    // pill's on or off look is set by refresh().
    toggle->setOnTap([this] { m_state->toggleActive(); });
    m_activeToggles << toggle;
    row->addWidget(toggle);
    card->bodyLayout()->setSpacing(12);
    card->bodyLayout()->addLayout(row);
    auto* panel = new CardPanel(CardPanel::Tone::muted);
    panel->setRadius(12);
    panel->setPadding(10);
    panel->bodyLayout()->addWidget(pillsRow(QStringLiteral("header")));
    card->bodyLayout()->addWidget(panel);
    return card;
}

// The tablet counterpart of headerCard(). It shows active or inactive as text with a switch,
// followed by the same pills row.
QWidget* ChargeEditorScreen::statusCard()
{
    auto* card = sectionCard(QStringLiteral("statusCard"), glyph::CheckCircle, QStringLiteral("Status"));
    auto* panel = new CardPanel(CardPanel::Tone::muted);
    panel->setRadius(12);
    panel->setPadding(QMargins(12, 10, 12, 10));
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_statusText = ui::label(QString(), ui::strongStyle());
    m_statusText->setObjectName(QStringLiteral("statusText"));
    texts->addWidget(m_statusText);
    auto* name = new ui::ElidedLabel(QString(), ui::captionStyle());
    m_displayNames << name;
    texts->addWidget(name);
    row->addLayout(texts, 1);
    auto* toggle = new ActiveTogglePill(42, 25);
    toggle->setObjectName(QStringLiteral("activeToggle"));
    toggle->setOnTap([this] { m_state->toggleActive(); });
    m_activeToggles << toggle;
    row->addWidget(toggle);
    panel->bodyLayout()->addLayout(row);
    // The cast holds because sectionCard() always creates a CardPanel.
    static_cast<CardPanel*>(card)->bodyLayout()->addWidget(panel);
    static_cast<CardPanel*>(card)->bodyLayout()->addWidget(pillsRow(QStringLiteral("status")));
    return card;
}

// Phone builds one muted panel with a heading and a unit pill, then one white box holding a row
// per method. Wider layouts build a heading label and give each method its own bordered card.
// Every row gets an amount field seeded from the state's text, plus a caption and a unit suffix.
// refresh() fills in the caption and the suffix, because they depend on the value type.
QWidget* ChargeEditorScreen::paymentValuesEditor(bool phone)
{
    auto* block = new QWidget;
    auto* col = new QVBoxLayout(block);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(phone ? 10 : 7);
    QVBoxLayout* rows = nullptr;
    if (phone) {
        auto* panel = new CardPanel(CardPanel::Tone::muted);
        panel->setObjectName(QStringLiteral("paymentValuesPanel"));
        panel->setRadius(14);
        panel->setPadding(12);
        auto* head = new QHBoxLayout;
        head->setSpacing(10);
        head->addWidget(charge_ui::tintedIcon(glyph::Sliders, 32));
        auto* titles = new QVBoxLayout;
        titles->setSpacing(1);
        titles->addWidget(ui::label(QStringLiteral("Payment values"), ui::strongStyle()));
        m_valuesSubtitle = ui::label(QString(), ui::captionStyle());
        titles->addWidget(m_valuesSubtitle);
        head->addLayout(titles, 1);
        m_unitPill = charge_ui::pill(QString());
        head->addWidget(m_unitPill);
        panel->bodyLayout()->setSpacing(10);
        panel->bodyLayout()->addLayout(head);
        auto* box = CardPanel::box(Qt::white, 12, AppColors::border);
        rows = new QVBoxLayout(box);
        rows->setContentsMargins(10, 4, 10, 4);
        rows->setSpacing(0);
        panel->bodyLayout()->addWidget(box);
        col->addWidget(panel);
    } else {
        m_valuesHeading = ui::label(QString(), ui::fieldLabelStyle());
        col->addWidget(m_valuesHeading);
    }
    // The pattern is compiled once and shared by every amount field's validator.
    static const QRegularExpression pattern(ChargeEditorState::amountPattern);
    bool first = true;
    for (const QString& method : charge_rule::methods) {
        QWidget* rowWidget = nullptr;
        if (phone) {
            // A divider goes before every row except the first, so N methods get N−1 lines.
            if (!first) {
                auto* line = new QFrame;
                line->setFixedHeight(1);
                line->setStyleSheet(QStringLiteral("background: #E5E7EB;"));
                rows->addWidget(line);
            }
            rowWidget = new QWidget;
        } else {
            auto* card = CardPanel::box(Qt::white, 12, AppColors::border);
            rowWidget = card;
        }
        first = false;
        auto* row = new QHBoxLayout(rowWidget);
        row->setContentsMargins(phone ? 0 : 10, 8, phone ? 0 : 10, 8);
        row->setSpacing(10);
        row->addWidget(charge_ui::tintedIcon(charge_rule::methodIcon(method), 30));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(1);
        texts->addWidget(ui::label(charge_rule::methodLabel(method), ui::strongStyle()));
        auto* caption = ui::label(QString(), ui::captionStyle());
        m_amountCaptions.insert(method, caption);
        texts->addWidget(caption);
        row->addLayout(texts, 1);
        auto* field = new QLineEdit;
        field->setObjectName(QStringLiteral("amount") + charge_rule::methodLabel(method));
        field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        field->setPlaceholderText(QStringLiteral("0"));
        field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        // The validator limits what can be typed. save() still parses the text with parseValue().
        field->setValidator(new QRegularExpressionValidator(pattern, field));
        charge_ui::styleField(field, true);
        field->setFixedWidth(phone ? 92 : 116);
        field->setText(m_state->methodText(method));
        // textEdited fires only for user edits. refresh() calling setText on this field therefore
        // does not come back through setMethodText.
        connect(field, &QLineEdit::textEdited, this,
            [this, method](const QString& text) { m_state->setMethodText(method, text); });
        // attachUnit() returns the suffix label. refresh() sets its text and positions it inside
        // the field.
        m_unitLabels << charge_ui::attachUnit(field, QString());
        m_amounts.insert(method, field);
        if (phone) {
            row->addWidget(field);
        } else {
            auto* fieldCol = new QVBoxLayout;
            fieldCol->setSpacing(3);
            fieldCol->addWidget(ui::label(QStringLiteral("Value"), ui::captionStyle().withWeight(800)));
            fieldCol->addWidget(field);
            row->addLayout(fieldCol);
        }
        if (phone)
            rows->addWidget(rowWidget);
        else
            col->addWidget(rowWidget);
    }
    return block;
}

// Holds the name field, the kind and value-type boxes, and then the per-method amounts. Phone puts
// the two boxes one above the other, and wider layouts put them side by side.
QWidget* ChargeEditorScreen::setupCard(bool phone)
{
    auto* card = static_cast<CardPanel*>(
        sectionCard(QStringLiteral("setupCard"), charge_rule::kindIcon(m_state->chargeKind()), QStringLiteral("Charge Setup")));
    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("chargeNameField"));
    charge_ui::styleField(m_name, true);
    m_name->setText(m_state->name());
    // Like the amount fields, only user edits reach the state.
    connect(m_name, &QLineEdit::textEdited, m_state, &ChargeEditorState::setName);
    card->bodyLayout()->addWidget(new FormField(QStringLiteral("Charge name"), m_name));

    m_kind = charge_ui::optionBox(charge_rule::chargeKinds, charge_rule::kindLabel, charge_rule::kindSubtitle, charge_rule::kindIcon);
    m_kind->setObjectName(QStringLiteral("chargeKindBox"));
    m_valueType = charge_ui::optionBox(
        charge_rule::valueTypes, charge_rule::valueTypeLabel, charge_rule::valueTypeSubtitle, charge_rule::valueTypeIcon);
    m_valueType->setObjectName(QStringLiteral("valueTypeBox"));
    // activated fires only on a user choice, so refresh()'s setCurrentIndex does not loop back.
    // Each item's data holds the token the state expects.
    connect(m_kind, &QComboBox::activated, this,
        [this](int index) { m_state->setChargeKind(m_kind->itemData(index).toString()); });
    connect(m_valueType, &QComboBox::activated, this,
        [this](int index) { m_state->setDeductionType(m_valueType->itemData(index).toString()); });
    QBoxLayout* boxes = phone ? static_cast<QBoxLayout*>(new QVBoxLayout) : new QHBoxLayout;
    boxes->setSpacing(phone ? 12 : 8);
    boxes->addWidget(new FormField(QStringLiteral("Charge type"), m_kind), 1);
    boxes->addWidget(new FormField(QStringLiteral("Value type"), m_valueType), 1);
    card->bodyLayout()->addLayout(boxes);
    card->bodyLayout()->addWidget(paymentValuesEditor(phone));
    return card;
}

QWidget* ChargeEditorScreen::scopeCard()
{
    auto* card = static_cast<CardPanel*>(
        sectionCard(QStringLiteral("scopeCard"), glyph::Storefront, QStringLiteral("Branch Scope")));
    // Tapping the panel and tapping the switch both call toggleAllBranches(). The state refuses
    // either one while busy or while the scope is locked.
    auto* panel = charge_ui::tapPanel([this] { m_state->toggleAllBranches(); });
    panel->setObjectName(QStringLiteral("allBranchesPanel"));
    m_allPanel = panel;
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    // A scope locked for this member shows a padlock where the shop stands.
    row->addWidget(charge_ui::iconBox(m_state->scopeLocked() ? glyph::Lock : glyph::Storefront, true));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(ui::label(QStringLiteral("Apply to all branches"), ui::strongStyle()));
    m_allText = ui::wrappedLabel(QString(), ui::captionStyle());
    m_allText->setObjectName(QStringLiteral("allBranchesText"));
    texts->addWidget(m_allText);
    row->addLayout(texts, 1);
    m_allToggle = new ActiveTogglePill(42, 25);
    m_allToggle->setObjectName(QStringLiteral("allBranchesToggle"));
    m_allToggle->setOnTap([this] { m_state->toggleAllBranches(); });
    row->addWidget(m_allToggle);
    panel->bodyLayout()->addLayout(row);
    card->bodyLayout()->addWidget(panel);

    m_chipsBlock = new QWidget;
    auto* chipsCol = new QVBoxLayout(m_chipsBlock);
    chipsCol->setContentsMargins(0, 0, 0, 0);
    chipsCol->setSpacing(8);
    chipsCol->addWidget(ui::label(QStringLiteral("Branches"), ui::fieldLabelStyle()));
    auto* chipsHost = new QWidget;
    auto* wrap = new WrapLayout(chipsHost, 8);
    wrap->setContentsMargins(0, 0, 0, 0);
    // Chips from the previous build are dropped before this build's chips are collected.
    m_chips.clear();
    for (const Branch& branch : m_state->branches()) {
        // Branches with a blank id get no chip. toggleBranch() would reject a blank id anyway.
        if (branch.id().trimmed().isEmpty())
            continue;
        auto* chip = new QPushButton(branch.name());
        chip->setObjectName(QStringLiteral("branchChip"));
        chip->setProperty("branchId", branch.id());
        chip->setCheckable(true);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setFont(appFont(13, 800));
        chip->setMinimumHeight(34);
        chip->setStyleSheet(QStringLiteral(
            "QPushButton { background: #FFFFFF; border: 1px solid #E5E7EB; border-radius: 17px; padding: 0 14px;"
            " color: #111827; }"
            " QPushButton:checked { background: #FFF7D1; border-color: #F6D64A; }"
            " QPushButton:disabled { color: #9CA3AF; }"
            " QPushButton:focus { %1 }").arg(fieldFocusDeclarations(QStringLiteral("0 13px"))));
        const QString id = branch.id();
        // A click flips the checkable chip at once, and then the state decides. refresh() sets
        // each chip's check from the state again, so a click the state refuses is undone.
        connect(chip, &QPushButton::clicked, this, [this, id] { m_state->toggleBranch(id); });
        m_chips << chip;
        wrap->addWidget(chip);
    }
    chipsCol->addWidget(chipsHost);
    card->bodyLayout()->addWidget(m_chipsBlock);
    return card;
}

// Each action coroutine holds the state through a QPointer, so a click that runs after the state
// is gone does nothing. m_delete is cleared first and set only when editing, which keeps it null
// for a new rule.
QWidget* ChargeEditorScreen::actionCard(bool stacked)
{
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("actionCard"));
    QBoxLayout* row = stacked ? static_cast<QBoxLayout*>(new QVBoxLayout(bar)) : new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(stacked ? 9 : 10);
    QPointer<ChargeEditorState> state = m_state;
    auto* main = new AppElevatedButton(m_state->isEditing() ? QStringLiteral("Save Charge") : QStringLiteral("Add Charge"),
        [state]() -> QCoro::Task<void> {
            if (state)
                co_await state->save();
        });
    main->setObjectName(QStringLiteral("saveChargeButton"));
    main->setAppIcon(glyph::Save);
    m_main = main;
    m_delete = nullptr;
    if (m_state->isEditing()) {
        auto* del = new AppDangerButton(QStringLiteral("Delete"), [state]() -> QCoro::Task<void> {
            if (state)
                co_await state->deleteRule();
        });
        del->setObjectName(QStringLiteral("deleteChargeButton"));
        del->setAppIcon(glyph::Delete);
        m_delete = del;
    }
    QPointer self = this;
    // Cancel closes the page with false and does not touch the state.
    auto* cancel = new AppOutlinedButton(QStringLiteral("Cancel"), [self] {
        if (!self)
            return;
        if (AppNavigator* nav = AppNavigator::of(self))
            nav->pop(QVariant(false));
    });
    cancel->setObjectName(QStringLiteral("cancelChargeButton"));
    m_cancel = cancel;
    // This must be set before the loop below, because buttons() orders the buttons by it.
    m_buttonsStacked = stacked;
    for (AppButtonBase* b : buttons()) {
        // Stacked buttons are 44 high and keep their natural share of space. Buttons in a row are
        // 42 high and share the width equally through stretch 1.
        b->setFixedHeight(stacked ? 44 : 42);
        row->addWidget(b, stacked ? 0 : 1);
    }
    return bar;
}

void ChargeEditorScreen::build()
{
    // The arrangement and the kind are recorded so that resizeEvent() and refresh() can tell when
    // the built page is out of date.
    const Arrangement arrangement = wantedArrangement();
    const bool stackedButtons = wantStackedButtons();
    m_arrangement = arrangement;
    m_builtKind = m_state->chargeKind();
    // Every list and optional pointer that refresh() reads is cleared, so widgets from the
    // previous build are not updated. m_name, the boxes and the scope widgets are not reset here,
    // because every arrangement calls setupCard() and scopeCard(), which set them again.
    m_activeToggles.clear();
    m_displayNames.clear();
    m_statePills.clear();
    m_kindPills.clear();
    m_valueTypePills.clear();
    m_amounts.clear();
    m_amountCaptions.clear();
    m_unitLabels.clear();
    m_valuesSubtitle = nullptr;
    m_valuesHeading = nullptr;
    m_unitPill = nullptr;
    m_statusText = nullptr;
    m_headerIcon = nullptr;
    QVBoxLayout* col = m_body->resetContent();
    col->setContentsMargins(0, 8, 0, 10);
    col->setSpacing(12);
    switch (arrangement) {
    case Arrangement::phone:
        col->addWidget(headerCard());
        col->addWidget(setupCard(true));
        col->addWidget(scopeCard());
        col->addWidget(actionCard(true));
        break;
    // The setup card on the left takes 6 parts and the status, scope and action cards on the right
    // take 5. The trailing stretches keep both columns aligned to the top.
    case Arrangement::twoColumns: {
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        auto* left = new QVBoxLayout;
        left->addWidget(setupCard(false));
        left->addStretch(1);
        auto* right = new QVBoxLayout;
        right->setSpacing(12);
        right->addWidget(statusCard());
        right->addWidget(scopeCard());
        right->addWidget(actionCard(false));
        right->addStretch(1);
        row->addLayout(left, 6);
        row->addLayout(right, 5);
        col->addLayout(row);
        break;
    }
    // The button stacking here depends on the body width, unlike the other two arrangements.
    case Arrangement::stacked:
        col->addWidget(statusCard());
        col->addWidget(setupCard(false));
        col->addWidget(scopeCard());
        col->addWidget(actionCard(stackedButtons));
        break;
    }
    // All widgets were created empty or with initial values, and this fills in everything that
    // depends on the state.
    refresh();
}

// Every optional pointer is checked because each arrangement creates only some of the widgets; for
// example, m_statusText exists only with statusCard(). While busy, the toggles, boxes, chips and
// buttons are disabled and the text fields become read-only.
void ChargeEditorScreen::refresh()
{
    const ChargeEditorState& s = *m_state;
    const bool busy = s.isBusy();
    const bool percentage = s.deductionType() == QLatin1String("PERCENTAGE");
    for (PlainLabel* l : m_displayNames)
        static_cast<ui::ElidedLabel*>(l)->setFullText(s.displayName());
    for (ActiveTogglePill* t : m_activeToggles) {
        t->setActive(s.isActive());
        t->setEnabled(!busy);
    }
    if (m_statusText)
        m_statusText->setText(s.isActive() ? QStringLiteral("Active charge") : QStringLiteral("Inactive charge"));
    for (StatusPill* p : m_statePills) {
        p->setLabel(s.isActive() ? QStringLiteral("Active") : QStringLiteral("Inactive"));
        p->setColor(s.isActive() ? charge_ui::activeGreen : charge_ui::inactiveRed);
    }
    for (StatusPill* p : m_kindPills)
        p->setLabel(charge_rule::kindLabel(s.chargeKind()));
    for (StatusPill* p : m_valueTypePills)
        p->setLabel(charge_rule::valueTypeLabel(s.deductionType()));
    // The rebuild is deferred because this refresh may be running inside the kind box's own
    // activated handler, and build() would delete that box. The kind is checked again when the
    // timer fires, so a kind switched back in the meantime, or an earlier rebuild, skips the extra
    // build.
    if (s.chargeKind() != m_builtKind) {
        // The kind's icon heads the cards: build them again with the new one.
        QPointer self = this;
        QTimer::singleShot(0, this, [self] {
            if (self && self->m_state->chargeKind() != self->m_builtKind)
                self->build();
        });
    }

    // Fields are read-only while a save or delete runs: what was sent is what stays.
    if (m_name) {
        // Text is set only when it differs, because setText moves the cursor to the end and would
        // disturb typing.
        if (m_name->text() != s.name())
            m_name->setText(s.name());
        m_name->setPlaceholderText(charge_rule::nameHint(s.chargeKind()));
        m_name->setReadOnly(busy);
    }
    for (auto it = m_amounts.cbegin(); it != m_amounts.cend(); ++it) {
        if (it.value()->text() != s.methodText(it.key()))
            it.value()->setText(s.methodText(it.key()));
        it.value()->setReadOnly(busy);
    }
    for (auto it = m_amountCaptions.cbegin(); it != m_amountCaptions.cend(); ++it)
        it.value()->setText(percentage ? QStringLiteral("Percentage value") : QStringLiteral("Fixed amount"));
    // Each suffix sits inside its field. The right text margin keeps typed digits clear of it. For
    // a 30-wide suffix in a 116-wide field, the margin is 36 and the suffix's x is 116−30−12 = 74,
    // vertically centred.
    for (PlainLabel* unit : m_unitLabels) {
        unit->setText(percentage ? QStringLiteral("%") : QStringLiteral("PKR"));
        unit->adjustSize();
        if (auto* field = qobject_cast<QLineEdit*>(unit->parentWidget())) {
            const int w = unit->sizeHint().width();
            field->setTextMargins(0, 0, w + 6, 0);
            unit->move(field->width() - w - 12, (field->height() - unit->height()) / 2);
        }
    }
    if (m_valuesSubtitle)
        m_valuesSubtitle->setText(percentage ? QStringLiteral("Set percent for each method")
                                             : QStringLiteral("Set amount for each method"));
    if (m_unitPill)
        m_unitPill->setLabel(percentage ? QStringLiteral("0-100%") : QStringLiteral("PKR"));
    if (m_valuesHeading)
        m_valuesHeading->setText(percentage ? QStringLiteral("Percent by payment method")
                                            : QStringLiteral("Amount by payment method"));
    if (m_kind) {
        // An unknown token gives indexOf −1, which is clamped to the first item.
        m_kind->setCurrentIndex(qMax(0, charge_rule::chargeKinds.indexOf(s.chargeKind())));
        m_kind->setEnabled(!busy);
    }
    if (m_valueType) {
        m_valueType->setCurrentIndex(qMax(0, charge_rule::valueTypes.indexOf(s.deductionType())));
        m_valueType->setEnabled(!busy);
    }

    // A locked scope keeps its switch showing the state's value but disabled, with a plain cursor
    // on the panel. The branch chips are hidden whenever the rule covers all branches.
    if (m_allToggle) {
        // A locked scope shows its switch on and out of reach.
        const bool locked = s.scopeLocked();
        m_allToggle->setActive(s.allBranches());
        m_allToggle->setEnabled(!busy && !locked);
        m_allPanel->setCursor(locked ? Qt::ArrowCursor : Qt::PointingHandCursor);
        m_allText->setText(s.scopeText());
        m_chipsBlock->setVisible(!s.allBranches());
    }
    // Chips are checked by matching their stored id against the state's selection.
    for (QAbstractButton* chip : m_chips) {
        chip->setChecked(s.branchIds().contains(chip->property("branchId").toString()));
        chip->setEnabled(!busy);
    }
    // m_delete is null for a new rule and is skipped.
    for (AppButtonBase* b : {m_main, m_delete, m_cancel}) {
        if (b)
            b->setEnabled(!busy);
    }
}
