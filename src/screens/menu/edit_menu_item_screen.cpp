/*
 * Builds and keeps current the item editor page over an EditMenuItemState, which holds every value
 * and does the loading, saving and deleting. The constructor wires the state's changed, saved and
 * deleted signals, then calls build() before start(). build() picks an ItemEditorArrangement from
 * the window and body widths, lays out the cards and SectionHosts, and fills each host. Each later
 * changed signal runs refresh(), which passes each host a signature string of the values it shows.
 * Resize and show events rebuild the page only when the wanted arrangement differs from the
 * current one.
 */
#include "screens/menu/edit_menu_item_screen.h"

#include "helpers/async.h"
#include "screens/menu/edit_menu_item_state.h"
#include "screens/menu/item_editor_page_parts.h"
#include "screens/menu/item_editor_widgets.h"
#include "screens/menu/menu_widgets.h"
#include "screens/templates/template_screen.h"
#include "theme/app_theme.h"
#include "widgets/active_toggle_pill.h"
#include "widgets/adaptive_admin_scaffold.h"
#include "widgets/app_buttons.h"
#include "widgets/app_feedback.h"
#include "widgets/app_nav.h"
#include "widgets/app_navigator.h"
#include "widgets/app_skeleton.h"
#include "widgets/card_panel.h"
#include "widgets/confirm_dialog.h"
#include "widgets/labels.h"
#include "widgets/message_state.h"
#include "widgets/plain_label.h"
#include "widgets/screen_body.h"
#include "widgets/signed_cached_image.h"
#include "theme/glyphs/actions_glyphs.h"
#include "theme/glyphs/details_glyphs.h"
#include "theme/glyphs/kit_glyphs.h"
#include "theme/glyphs/messages_glyphs.h"
#include "theme/glyphs/stages_glyphs.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainterPath>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

using namespace item_editor_detail;

// ---- The page ------------------------------------------------------------------------------

EditMenuItemScreen::EditMenuItemScreen(EditMenuItemArgs args, QWidget* parent)
    : QWidget(parent)
    , m_args(args)
    , m_state(new EditMenuItemState(std::move(args), this))
{
    setObjectName(QStringLiteral("EditMenuItemScreen"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The body takes the heading, so whether the page adds or edits is fixed by the args given at
    // construction.
    m_body = new ScreenBody(heading(), this);
    m_body->setMaxContentWidth(1040, 980);
    outer->addWidget(m_body);

    // Prompts go to the state before start(), so any template, category or delete prompt the state
    // opens later is already set.
    m_state->setPrompts(item_editor_detail::pagePrompts(this));

    AppFeedback::follow(this, m_state);
    // Each state change passes through refresh(), which does nothing until build() has run once.
    connect(m_state, &EditMenuItemState::changed, this, &EditMenuItemScreen::refresh);
    // The page pops only when a navigator is found and this page is on top of it; if another page
    // has been pushed since, the page stays where it is.
    const auto close = [this](const QVariant& result) {
        if (AppNavigator* nav = AppNavigator::of(this); nav && nav->currentPage() == this)
            nav->pop(result);
    };
    // A note for the list's message travels as the page's result.
    connect(m_state, &EditMenuItemState::saved, this, [this, close] {
        // An empty note closes with true; otherwise the note text itself is the result, for the
        // list to show.
        const QString note = m_state->savedNote();
        close(note.isEmpty() ? QVariant(true) : QVariant(note));
    });
    connect(m_state, &EditMenuItemState::deleted, this, [close] { close(QVariant(true)); });
    // Building before start() means the hosts exist before the first loads begin; refresh() would
    // skip any earlier change anyway.
    build();
    m_state->start();
}

// The state is closed before Qt deletes it as this widget's child, so its coroutines stop at their
// next isClosed() check instead of touching a page being torn down.
EditMenuItemScreen::~EditMenuItemScreen() { m_state->close(); }

QString EditMenuItemScreen::heading() const
{
    // Only the presence of an item in the args decides the heading; an item with empty fields
    // still reads as an edit.
    return m_args.item ? QStringLiteral("Edit Menu Item") : QStringLiteral("Add Menu Item");
}

int EditMenuItemScreen::bodyWidth() const
{
    // The scroll area's room less the body's side margins; it does not
    // change when the content is built again.
    const bool wide = AdaptiveAdminScaffold::isTablet(AdaptiveAdminScaffold::windowWidthOf(this));
    // Tablet widths lose 8 pixels and narrower ones lose 28; for example, a 1000-pixel viewport on
    // a phone width gives 972.
    return m_body->scrollArea()->viewport()->width() - (wide ? 8 : 28);
}

QString EditMenuItemScreen::scopeText(bool allBranches, bool isNew, bool compact)
{
    // The switch on with an existing item means a tenant-wide update, for example "Updates
    // tenant-level item." in the compact form.
    if (allBranches && !isNew)
        return compact ? QStringLiteral("Updates tenant-level item.")
                       : QStringLiteral("Changes will update the tenant item and apply to every branch.");
    if (allBranches)
        return compact ? QStringLiteral("Creates tenant-level item.")
                       : QStringLiteral("Item will be created at tenant level for every branch.");
    // With the switch off, the compact form uses one text for both new and existing items, while
    // the full form tells them apart.
    if (compact)
        return QStringLiteral("Selected branch only.");
    return isNew ? QStringLiteral("Item will be created only for selected branch.")
                 : QStringLiteral("Changes will be saved only for selected branch.");
}

void EditMenuItemScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The body's width settles after this page's own resize.
    QTimer::singleShot(0, this, [this] {
        // The check runs in a zero-delay timer bound to this page, so it is dropped if the page is
        // destroyed first.
        const ItemEditorArrangement wanted = arrangeItemEditor(
            int(AdaptiveAdminScaffold::windowWidthOf(this)), bodyWidth(), m_state->canChooseAllBranches());
        // Rebuilding only on a change of arrangement keeps the widgets, and a field's focus and
        // cursor, through resizes that stay within the same arrangement.
        if (wanted != m_arrangement)
            build();
    });
}

void EditMenuItemScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The constructor built the page before it had a real size; the first show corrects the
    // arrangement at once if the real widths ask for another one.
    const ItemEditorArrangement wanted = arrangeItemEditor(
        int(AdaptiveAdminScaffold::windowWidthOf(this)), bodyWidth(), m_state->canChooseAllBranches());
    if (wanted != m_arrangement)
        build();
}

void EditMenuItemScreen::build()
{
    // The arrangement is stored before any card is built, because detailsCard(), pricingCard() and
    // the section builders read m_arrangement.compact.
    m_arrangement = arrangeItemEditor(
        int(AdaptiveAdminScaffold::windowWidthOf(this)), bodyWidth(), m_state->canChooseAllBranches());
    const ItemEditorArrangement& a = m_arrangement;
    // The scroll position is read before resetContent() throws the old content away, so it can be
    // restored afterwards.
    const int scroll = m_body->scrollArea()->verticalScrollBar()->value();
    QVBoxLayout* root = m_body->resetContent();
    root->setSpacing(0);
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    // The compact form has 8-pixel side margins and no top margin; the wide form has 2-pixel sides
    // and a 4-pixel top.
    column->setContentsMargins(a.compact ? 8 : 2, a.compact ? 0 : 4, a.compact ? 8 : 2, 0);
    column->setSpacing(a.compact ? 10 : 14);
    root->addWidget(page);

    QWidget* details = detailsCard();
    QWidget* pricing = pricingCard();
    m_variations = new SectionHost(QStringLiteral("variationsHost"));
    m_addOns = new SectionHost(QStringLiteral("addOnsHost"));
    m_category = new SectionHost(QStringLiteral("categoryHost"));
    // When the arrangement hides the scope, m_scope stays null, and fillScope() returns early for
    // it.
    m_scope = a.showScope ? new SectionHost(QStringLiteral("scopeHost")) : nullptr;
    m_image = new SectionHost(QStringLiteral("imageHost"));
    m_actions = new SectionHost(QStringLiteral("actionsHost"));

    if (!a.compact) {
        // The wide form stacks every card in one column: details, image, pricing, variations,
        // add-ons, category, then scope if shown, then the actions.
        for (QWidget* w : {details, static_cast<QWidget*>(m_image), pricing, static_cast<QWidget*>(m_variations),
                 static_cast<QWidget*>(m_addOns), static_cast<QWidget*>(m_category)})
            column->addWidget(w);
        if (m_scope)
            column->addWidget(m_scope);
        column->addSpacing(2);
        column->addWidget(m_actions);
    } else {
        // In this compact form the details and the meta panel share a stretching left column, and
        // the picture sits in a fixed-width column on the right.
        if (a.detailsBesideImage) {
            auto* row = new QHBoxLayout;
            row->setSpacing(10);
            auto* left = new QVBoxLayout;
            left->setSpacing(10);
            left->addWidget(details);
            auto* meta = new QWidget;
            meta->setObjectName(QStringLiteral("metaPanel"));
            auto* metaRow = new QHBoxLayout(meta);
            metaRow->setContentsMargins(0, 0, 0, 0);
            metaRow->setSpacing(10);
            switch (a.metaForm) {
            case ItemEditorArrangement::MetaForm::ownerWide:
                // The arrangement's stretch list gives the shares of pricing, category and scope
                // in one row; value() returns 0 when an index is missing.
                metaRow->addWidget(pricing, a.metaStretch.value(0), Qt::AlignTop);
                metaRow->addWidget(m_category, a.metaStretch.value(1), Qt::AlignTop);
                metaRow->addWidget(m_scope, a.metaStretch.value(2), Qt::AlignTop);
                break;
            // Pricing keeps its own share, and category and scope stack in a right-hand column,
            // with a trailing stretch that holds them at the top.
            case ItemEditorArrangement::MetaForm::ownerNarrow: {
                metaRow->addWidget(pricing, a.metaStretch.value(0), Qt::AlignTop);
                auto* right = new QVBoxLayout;
                right->setSpacing(10);
                right->addWidget(m_category);
                right->addWidget(m_scope);
                right->addStretch();
                metaRow->addLayout(right, a.metaStretch.value(1));
                break;
            }
            // The pair form puts pricing and category side by side in equal halves and adds no
            // scope card.
            case ItemEditorArrangement::MetaForm::pair:
                metaRow->addWidget(pricing, 1, Qt::AlignTop);
                metaRow->addWidget(m_category, 1, Qt::AlignTop);
                break;
            }
            left->addWidget(meta);
            left->addStretch();
            row->addLayout(left, 1);
            auto* right = new QVBoxLayout;
            right->addWidget(m_image);
            right->addStretch();
            auto* imageColumn = new QWidget;
            imageColumn->setObjectName(QStringLiteral("imageColumn"));
            // The fixed width keeps the picture column from growing when the details column
            // stretches.
            imageColumn->setFixedWidth(a.imageColumnWidth);
            imageColumn->setLayout(right);
            right->setContentsMargins(0, 0, 0, 0);
            row->addWidget(imageColumn, 0, Qt::AlignTop);
            column->addLayout(row);
        } else {
            column->addWidget(details);
            column->addWidget(m_image);
            column->addWidget(pricing);
            column->addWidget(m_category);
            if (m_scope)
                column->addWidget(m_scope);
        }
        // Side by side, the variation and add-on groups each get stretch 1, so they split the row
        // in equal halves.
        if (a.groupsSideBySide) {
            auto* groups = new QHBoxLayout;
            groups->setSpacing(10);
            groups->addWidget(m_variations, 1, Qt::AlignTop);
            groups->addWidget(m_addOns, 1, Qt::AlignTop);
            column->addLayout(groups);
        } else {
            column->addWidget(m_variations);
            column->addWidget(m_addOns);
        }
        // The negative spacing takes 2 pixels off the column's 10-pixel gap before the action bar.
        column->addSpacing(-2);
        column->addWidget(m_actions);
    }
    root->addStretch(1);
    // The flag is set before the fills, so any refresh() set off during this build sees the new
    // hosts.
    m_built = true;
    // Every host is new and empty here, so each fill is forced rather than compared against an
    // earlier signature.
    fillVariations(true);
    fillAddOns(true);
    fillCategory(true);
    fillScope(true);
    fillImage(true);
    fillActions(true);
    refreshDetails();
    // The scroll position is restored on the next turn of the event loop, after the new content
    // has been laid out and the scroll range has grown to fit it.
    QTimer::singleShot(0, this, [this, scroll] { m_body->scrollArea()->verticalScrollBar()->setValue(scroll); });
}

void EditMenuItemScreen::refresh()
{
    if (!m_built)
        return;
    // Fills that are not forced let each host compare its new signature, so a host whose values
    // are unchanged keeps its widgets.
    fillVariations(false);
    fillAddOns(false);
    fillCategory(false);
    fillScope(false);
    fillImage(false);
    fillActions(false);
    // The text fields are never rebuilt on a refresh; only their read-only state and the duplicate
    // warning change, so text being typed and its focus survive.
    refreshDetails();
}

// ---- Details and pricing --------------------------------------------------------------------

QWidget* EditMenuItemScreen::detailsCard()
{
    const bool compact = m_arrangement.compact;
    auto* content = new QWidget;
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(compact ? 8 : 10);
    EditorTextField::Options nameOptions;
    nameOptions.compact = compact;
    m_name = new EditorTextField(QStringLiteral("Name"), nameOptions);
    m_name->setObjectName(QStringLiteral("itemNameField"));
    m_name->setText(m_state->name());
    // Each keystroke goes to the state and then checks the duplicate warning again against the new
    // name.
    connect(m_name, &EditorTextField::textEdited, this, [this](const QString& text) {
        m_state->setName(text);
        refreshDetails();
    });
    col->addWidget(m_name);

    auto* warning = new QFrame;
    warning->setObjectName(QStringLiteral("duplicateNameWarning"));
    // The warning frame starts out in the layout; refreshDetails() at the end of build() decides
    // whether it is shown.
    warning->setStyleSheet(QStringLiteral("QFrame#duplicateNameWarning { background: #FEF2F2; border: 1px solid #FECACA;"
                                          " border-radius: 10px; }"));
    auto* warnRow = new QHBoxLayout(warning);
    warnRow->setContentsMargins(10, 7, 10, 7);
    warnRow->setSpacing(8);
    auto* glyph = new QLabel;
    glyph->setPixmap(glyphIcon(glyph::Warning, editorRed).pixmap(18, 18));
    warnRow->addWidget(glyph, 0, Qt::AlignTop);
    warnRow->addWidget(ui::wrappedLabel(EditMenuItemState::duplicateNameText,
                           ui::bodyStyle().withSize(12.5).withWeight(700).withColor(editorRed)),
        1);
    m_duplicateWarning = warning;
    col->addWidget(warning);

    EditorTextField::Options descOptions;
    descOptions.compact = compact;
    // Compact descriptions are fixed at 4 lines; the wide form grows from 6 lines up to 8.
    descOptions.minLines = compact ? 4 : 6;
    descOptions.maxLines = compact ? 4 : 8;
    m_description = new EditorTextField(QStringLiteral("Description"), descOptions);
    m_description->setObjectName(QStringLiteral("itemDescriptionField"));
    m_description->setText(m_state->description());
    connect(m_description, &EditorTextField::textEdited, this,
        [this](const QString& text) { m_state->setDescription(text); });
    col->addWidget(m_description);
    return item_editor_ui::sectionCard(content, compact, glyph::Edit, QStringLiteral("Item Details"));
}

QWidget* EditMenuItemScreen::pricingCard()
{
    const bool compact = m_arrangement.compact;
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(compact ? 8 : 10);
    EditorTextField::Options options;
    options.compact = compact;
    // Price and discount are held as text in the state, so a half-typed number stays exactly as
    // entered until a save checks it.
    options.numeric = true;
    m_price = new EditorTextField(QStringLiteral("Price (PKR)"), options);
    m_price->setObjectName(QStringLiteral("itemPriceField"));
    m_price->setText(m_state->priceText());
    connect(m_price, &EditorTextField::textEdited, this, [this](const QString& text) { m_state->setPriceText(text); });
    m_discount = new EditorTextField(QStringLiteral("Discount (%)"), options);
    m_discount->setObjectName(QStringLiteral("itemDiscountField"));
    m_discount->setText(m_state->discountText());
    connect(m_discount, &EditorTextField::textEdited, this,
        [this](const QString& text) { m_state->setDiscountText(text); });
    // Equal stretches give the price and discount fields half of the row each.
    row->addWidget(m_price, 1);
    row->addWidget(m_discount, 1);
    auto* card = item_editor_ui::sectionCard(content, compact, glyph::Tag, QStringLiteral("Pricing"));
    card->setObjectName(QStringLiteral("pricingCard"));
    return card;
}

void EditMenuItemScreen::refreshDetails()
{
    // Before the first build the fields do not exist yet, so there is nothing to update.
    if (!m_name)
        return;
    const bool saving = m_state->saving();
    for (EditorTextField* field : {m_name, m_description, m_price, m_discount}) {
        // setReadOnly() is called only when the value changes, so refreshes while saving leaves
        // the flag as it is do nothing to the fields.
        if (field->isReadOnly() != saving)
            field->setReadOnly(saving);
    }
    // The name is trimmed first, so "  Tea " is checked as "Tea".
    m_duplicateWarning->setVisible(m_state->hasDuplicateNameInSelectedCategory(m_state->name().trimmed()));
}

// ---- Category, scope, picture, actions -------------------------------------------------------

void EditMenuItemScreen::fillCategory(bool force)
{
    // The signature joins each value the category card reads: the saving flag, the key and its
    // shown name, and the number of selectable categories. A change in any of them gives a
    // different string.
    const QString sig = QStringLiteral("%1|%2|%3|%4")
                            .arg(m_state->saving())
                            .arg(m_state->category(), m_state->categoryName(m_state->category()))
                            .arg(m_state->selectableCategories().size());
    m_category->fill(sig, force, [this] { return categorySection(); });
}

QWidget* EditMenuItemScreen::categorySection()
{
    const bool compact = m_arrangement.compact;
    // With no selectable category the box offers "Manage Categories", and pickCategory() then
    // opens that screen instead of a chooser.
    const bool canChoose = !m_state->selectableCategories().isEmpty();
    auto* content = new QWidget;
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    auto* box = makeCategoryBox(
        canChoose ? m_state->categoryName(m_state->category()) : QStringLiteral("Manage Categories"), canChoose, compact);
    box->setEnabled(!m_state->saving());
    // The click checks the saving flag again, because the card may have been built before a save
    // began; the coroutine runs detached from the click.
    connect(box, &QAbstractButton::clicked, this, [this] {
        if (!m_state->saving())
            spawnDetached(m_state->pickCategory());
    });
    col->addWidget(box);
    if (!compact)
        col->addWidget(greyNote(QStringLiteral("Tap to change category"), 12));
    auto* card = item_editor_ui::sectionCard(
        content, compact, AppIcon(menuIcon(MenuIcon::boxes, AppColors::text)), QStringLiteral("Category"));
    card->setObjectName(QStringLiteral("categoryCard"));
    return card;
}

void EditMenuItemScreen::fillScope(bool force)
{
    if (!m_scope)
        return;
    // The signature holds only the saving flag and the switch, the two values scopeSection() reads
    // from the state besides isNew.
    const QString sig = QStringLiteral("%1|%2").arg(m_state->saving()).arg(m_state->availableForAllBranches());
    m_scope->fill(sig, force, [this] { return scopeSection(); });
}

QWidget* EditMenuItemScreen::scopeSection()
{
    const bool compact = m_arrangement.compact;
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(ui::label(QStringLiteral("Apply to all branches"), ui::strongStyle().withSize(compact ? 13 : 14)));
    auto* line = greyNote(scopeText(m_state->availableForAllBranches(), m_state->isNew(), compact), 12);
    line->setObjectName(QStringLiteral("scopeText"));
    texts->addWidget(line);
    row->addLayout(texts, 1);
    // The compact pill is 44 by 26 pixels; the full one is 50 by 30.
    auto* pill = compact ? new ActiveTogglePill(44, 26) : new ActiveTogglePill(50, 30);
    pill->setObjectName(QStringLiteral("scopeToggle"));
    pill->setActive(m_state->availableForAllBranches());
    pill->setBusy(m_state->saving());
    pill->setEnabled(!m_state->saving());
    // A tap flips the state's switch; the state's changed signal then rebuilds this card with the
    // new text and pill position.
    pill->setOnTap([this] {
        if (!m_state->saving())
            m_state->setAvailableForAllBranches(!m_state->availableForAllBranches());
    });
    row->addWidget(pill, 0, Qt::AlignVCenter);
    auto* card = item_editor_ui::sectionCard(content, compact, glyph::Storefront, QStringLiteral("Scope"));
    card->setObjectName(QStringLiteral("scopeCard"));
    return card;
}

void EditMenuItemScreen::fillImage(bool force)
{
    const std::optional<QByteArray>& picked = m_state->pickedImageBytes();
    // A newly picked picture changes the hash of its bytes, and 0 stands for no pick, so the card
    // is rebuilt with the new preview and button label.
    const QString sig = QStringLiteral("%1|%2").arg(m_state->saving()).arg(picked ? qHash(*picked) : 0);
    m_image->fill(sig, force, [this] { return imageSection(); });
}

QWidget* EditMenuItemScreen::imageSection()
{
    const bool compact = m_arrangement.compact;
    auto* content = new QWidget;
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(compact ? 8 : 10);
    // The preview is 188 pixels in the compact form and 720 in the wide one.
    auto* preview = makeImagePreview(*m_state, compact ? 188 : 720);
    col->addWidget(preview);
    auto* button = new AppElevatedButton(
        m_state->pickedImageBytes() ? QStringLiteral("Change Image") : QStringLiteral("Select Image"));
    button->setObjectName(QStringLiteral("itemImageButton"));
    button->setAppIcon(glyph::Picture);
    AppButtonStyle style;
    style.foreground = QColor(Qt::black);
    button->setButtonStyle(style);
    button->setFixedHeight(compact ? 40 : 52);
    // While a save runs the button gets no press handler; the saving flag is part of this card's
    // signature, so the handler comes back once the save ends.
    if (!m_state->saving())
        button->setOnPressed([this] { return m_state->pickImage(this); });
    col->addWidget(button);
    auto* trailing = ui::label(compact ? QStringLiteral("720 PNG") : QStringLiteral("Square PNG/JPG \u2192 720 PNG"),
        ui::captionStyle().withSize(11.5).withWeight(700));
    auto* card = item_editor_ui::sectionCard(content, compact, glyph::Picture, QStringLiteral("Item Image"), trailing);
    card->setObjectName(QStringLiteral("imageCard"));
    return card;
}

void EditMenuItemScreen::fillActions(bool force)
{
    // The saving flag is the only state value in the signature, so the bar is rebuilt when a save
    // or a deletion starts or ends.
    m_actions->fill(QString::number(m_state->saving()), force, [this] { return actionBar(); });
}

QWidget* EditMenuItemScreen::actionBar()
{
    const bool compact = m_arrangement.compact;
    const bool saving = m_state->saving();
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("itemActionBar"));
    // The label is "Saving..." during a save, else "Save Item" for a new item and "Save Changes"
    // for an existing one.
    auto* save = new AppElevatedButton(saving ? QStringLiteral("Saving...")
            : m_state->isNew()                ? QStringLiteral("Save Item")
                                              : QStringLiteral("Save Changes"));
    save->setObjectName(QStringLiteral("saveItemButton"));
    save->setAppIcon(glyph::CheckCircle);
    save->setIconSkeleton(saving);
    save->setFixedHeight(compact ? 42 : 50);
    if (!saving)
        save->setOnPressed([this] { return m_state->save(); });
    AppOutlinedButton* remove = nullptr;
    // Only an existing item gets a Delete button; a new item shows Save alone.
    if (!m_state->isNew()) {
        remove = new AppOutlinedButton(QStringLiteral("Delete Item"));
        remove->setObjectName(QStringLiteral("deleteItemButton"));
        remove->setAppIcon(glyph::Delete);
        AppButtonStyle style;
        style.foreground = editorRed;
        style.borderColor = AppColors::withAlpha(editorRed, 0.55);
        remove->setButtonStyle(style);
        remove->setFixedHeight(compact ? 42 : 48);
        if (!saving)
            remove->setOnPressed([this] { return m_state->deleteItem(); });
    }
    // Compact bars are right-aligned in a fixed box: 452 pixels with both buttons sharing it in
    // equal halves, or 220 with Save alone.
    if (compact) {
        auto* row = new QHBoxLayout(bar);
        row->setContentsMargins(0, 0, 0, 0);
        row->addStretch();
        auto* box = new QWidget;
        auto* inner = new QHBoxLayout(box);
        inner->setContentsMargins(0, 0, 0, 0);
        inner->setSpacing(10);
        if (remove)
            inner->addWidget(remove, 1);
        inner->addWidget(save, 1);
        box->setFixedWidth(remove ? 452 : 220);
        row->addWidget(box);
    } else {
        // The wide form stacks full-width buttons, with Save above Delete.
        auto* col = new QVBoxLayout(bar);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(10);
        col->addWidget(save);
        if (remove)
            col->addWidget(remove);
    }
    return bar;
}
