/*
 * Edits a template through a details card, an options card holding one TemplateOptionCard per
 * option, and a save bar. EditTemplateState holds the data and does the loading and saving. The
 * screen writes each user edit straight into that state and redraws from its signals: changed
 * calls refresh, optionsChanged rebuilds the option cards, and saved pops the page. Whether the
 * template is a variation (selection title and description) or not (min and max select) is decided
 * once in build. arrange switches between one and two columns, and between narrow and wide option
 * cards, whenever the content area resizes or the page is shown.
 */
#include "screens/templates/edit_template_screen.h"

#include "theme/app_theme.h"
#include "widgets/adaptive_admin_scaffold.h"
#include "widgets/app_buttons.h"
#include "widgets/app_feedback.h"
#include "widgets/app_navigator.h"
#include "widgets/card_panel.h"
#include "widgets/form_field.h"
#include "widgets/labels.h"
#include "widgets/message_state.h"
#include "widgets/screen_body.h"
#include "widgets/status_pill.h"
#include "theme/glyphs/actions_glyphs.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

// Labels that refresh swaps on the save button while a save runs.
const QString saveText = QStringLiteral("Save Template");
const QString savingText = QStringLiteral("Saving...");

// Every single-line field gets at least 40 px of height, so fields placed side by side line up.
QLineEdit* lineField(const QString& placeholder = {})
{
    auto* edit = new QLineEdit;
    edit->setPlaceholderText(placeholder);
    edit->setMinimumHeight(40);
    return edit;
}

// A read-only field is filled grey.
void markReadOnly(QLineEdit* edit, bool readOnly)
{
    // Besides blocking edits, this sets the readOnlyLook property and swaps this field's Base
    // palette colour between skeleton and surface; other fields keep their own palettes.
    edit->setReadOnly(readOnly);
    edit->setProperty("readOnlyLook", readOnly);
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, readOnly ? AppColors::skeleton : AppColors::surface);
    edit->setPalette(palette);
}

// All section cards share the 16/14/16/16 padding.
CardPanel* sectionCard(const QString& title)
{
    auto* card = new CardPanel;
    card->setTitle(title);
    card->setPadding(QMargins(16, 14, 16, 16));
    return card;
}

// The description grows with its text between `minLines` and `maxLines`.
void fitLines(QPlainTextEdit* edit, int minLines, int maxLines)
{
    // Example: with bounds 2 and 6, a 7-line text gets 6 lines and a 1-line text gets 2. The
    // height is line spacing times lines, plus the document margin on both sides, plus 6 px.
    const int lines = qBound(minLines, int(edit->document()->lineCount()), maxLines);
    const int height = edit->fontMetrics().lineSpacing() * lines + 2 * int(edit->document()->documentMargin()) + 6;
    edit->setFixedHeight(height);
}

} // namespace

// ---- TemplateOptionCard -------------------------------------------------------------

TemplateOptionCard::TemplateOptionCard(EditTemplateState* state, int index, bool wide, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_index(index)
{
    // The option is read only here; later edits go to the state by index. When the list changes
    // the card is rebuilt, not updated.
    const EditableTemplateOption& option = state->options().at(index);
    m_heading = ui::wrappedLabel(state->optionHeading(index), ui::strongStyle());
    m_name = lineField();
    m_name->setText(option.name);
    m_price = lineField();
    m_price->setText(option.priceText);
    m_price->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // The default option's price is locked, gets the grey read-only look and, further down, the
    // default-price note.
    const bool isDefault = state->isDefaultOption(index);
    markReadOnly(m_price, isDefault);
    // The delete button calls the state directly with this card's index.
    m_delete = new AppIconButton(glyph::Delete, [state, index] { state->removeOption(index); });
    m_delete->setToolTip(QStringLiteral("Delete option"));
    m_delete->setFixedSize(34, 34);
    AppButtonStyle red;
    red.foreground = AppColors::error;
    m_delete->setButtonStyle(red);
    // textEdited fires only on user input, not on the setText calls above, so filling the fields
    // does not write back into the state.
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString& text) { m_state->setOptionName(m_index, text); });
    connect(m_price, &QLineEdit::textEdited, this, [this](const QString& text) { m_state->setOptionPrice(m_index, text); });

    auto* nameField = new FormField(QStringLiteral("Name"), m_name);
    auto* priceField = new FormField(QStringLiteral("Price Delta (PKR)"), m_price);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 10, 12);
    column->setSpacing(8);
    // Wide: heading, name, price and delete share one row. The heading is fixed at 126 px and
    // capped at four lines so a long heading cannot stretch the row, and name and price split the
    // rest 5:3. Narrow: the heading and delete button sit above the stacked fields.
    if (wide) {
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        m_heading->setFixedWidth(126);
        m_heading->setMaximumHeight(m_heading->fontMetrics().lineSpacing() * 4 + 4);
        row->addWidget(m_heading, 0, Qt::AlignTop);
        row->addWidget(nameField, 5);
        row->addWidget(priceField, 3);
        row->addWidget(m_delete, 0, Qt::AlignVCenter);
        column->addLayout(row);
    } else {
        auto* row = new QHBoxLayout;
        row->addWidget(m_heading, 1);
        row->addWidget(m_delete);
        column->addLayout(row);
        column->addWidget(nameField);
        column->addWidget(priceField);
    }
    if (isDefault) {
        m_note = ui::wrappedLabel(EditTemplateState::defaultPriceNote, ui::captionStyle());
        column->addWidget(m_note);
    }
}

// While saving, both fields are read-only and delete is disabled. Afterwards the price stays
// read-only only for the default option.
void TemplateOptionCard::setSaving(bool saving)
{
    m_name->setReadOnly(saving);
    m_price->setReadOnly(saving || m_state->isDefaultOption(m_index));
    m_delete->setEnabled(!saving);
}

// A light-grey rounded panel with a 1 px border; the half-pixel inset keeps the antialiased stroke
// inside the widget.
void TemplateOptionCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(AppColors::border, 1));
    p.setBrush(QColor(0xF9, 0xFA, 0xFB));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
}

// ---- EditTemplateScreen ---------------------------------------------------------------

EditTemplateScreen::EditTemplateScreen(EditTemplateArgs args, QWidget* parent)
    : QWidget(parent)
    , m_state(new EditTemplateState(std::move(args), this))
{
    // Signals are connected before start, so nothing start emits is missed; the closing refresh
    // then matches the UI to whatever state start left.
    connect(m_state, &EditTemplateState::changed, this, &EditTemplateScreen::refresh);
    connect(m_state, &EditTemplateState::optionsChanged, this, &EditTemplateScreen::rebuildOptions);
    connect(m_state, &ScreenState::message, this, [this](const UserMessage& m) { AppFeedback::show(this, m); });
    connect(m_state, &EditTemplateState::saved, this, &EditTemplateScreen::close);
    build();
    m_state->start();
    refresh();
}

// The state is a child of the screen; it is told to close before Qt destroys it along with its
// parent.
EditTemplateScreen::~EditTemplateScreen() { m_state->close(); }

// Two columns need a body of at least 900 px. The left column is 354 px below 1080 and 382 px from
// 1080 on. Example: 850 gives none, 1000 gives 354 and 1200 gives 382.
std::optional<int> EditTemplateScreen::leftColumnWidthFor(int bodyWidth)
{
    if (bodyWidth < 900)
        return std::nullopt;
    return bodyWidth < 1080 ? 354 : 382;
}

// Pops only while this page is on top of the navigator, so a saved signal cannot pop another page;
// the pop result is true.
void EditTemplateScreen::close()
{
    AppNavigator* nav = AppNavigator::of(this);
    if (nav && nav->currentPage() == this)
        nav->pop(QVariant(true));
}

// Every widget is created once here. The details card, options card and action bar get no layout
// yet, because arrange places them in one or two columns.
void EditTemplateScreen::build()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_body = new ScreenBody(m_state->title(), this);
    m_body->setMaxContentWidth(1220, 1080);
    outer->addWidget(m_body);
    // Resizes of the content area reach eventFilter, which runs arrange again.
    m_body->content()->installEventFilter(this);

    m_loadingPane = new MessageState;
    m_loadingPane->setContentsMargins(0, 44, 0, 44);

    m_form = new QWidget;
    m_left = new QWidget(m_form);

    // Details.
    m_details = sectionCard(QStringLiteral("Template Details"));
    m_detailsFields = new QWidget;
    m_details->bodyLayout()->addWidget(m_detailsFields);
    m_name = lineField();
    m_name->setText(m_state->name());
    connect(m_name, &QLineEdit::textEdited, m_state, &EditTemplateState::setName);
    m_nameField = new FormField(QStringLiteral("Name"), m_name, m_detailsFields);
    // Fields of the kind not built stay null, and refresh and layoutDetails only touch the kind
    // that exists.
    if (m_state->isVariation()) {
        m_selectionTitle = lineField();
        m_selectionTitle->setText(m_state->selectionTitle());
        connect(m_selectionTitle, &QLineEdit::textEdited, m_state, &EditTemplateState::setSelectionTitle);
        m_selectionTitleField = new FormField(QStringLiteral("Selection Title"), m_selectionTitle, m_detailsFields);
        m_description = new QPlainTextEdit;
        m_description->setPlainText(m_state->description());
        m_description->setTabChangesFocus(true);
        // Each change writes the whole text to the state and runs arrange, so the box grows or
        // shrinks with its line count.
        connect(m_description, &QPlainTextEdit::textChanged, this, [this] {
            m_state->setDescription(m_description->toPlainText());
            arrange();
        });
        m_descriptionField = new FormField(QStringLiteral("Description"), m_description, m_detailsFields);
    } else {
        m_minSelect = lineField();
        m_minSelect->setText(m_state->minSelectText());
        m_minSelect->setInputMethodHints(Qt::ImhDigitsOnly);
        connect(m_minSelect, &QLineEdit::textEdited, m_state, &EditTemplateState::setMinSelectText);
        m_minField = new FormField(QStringLiteral("Min Select"), m_minSelect, m_detailsFields);
        m_maxSelect = lineField();
        m_maxSelect->setText(m_state->maxSelectText());
        m_maxSelect->setInputMethodHints(Qt::ImhDigitsOnly);
        connect(m_maxSelect, &QLineEdit::textEdited, m_state, &EditTemplateState::setMaxSelectText);
        m_maxField = new FormField(QStringLiteral("Max Select"), m_maxSelect, m_detailsFields);
    }

    // Options.
    m_optionsCard = sectionCard(QStringLiteral("Options"));
    m_count = new StatusPill(QString(), AppColors::textSubtle, true);
    m_optionsCard->setHeaderWidget(m_count);
    m_optionList = new QWidget;
    auto* list = new QVBoxLayout(m_optionList);
    list->setContentsMargins(0, 0, 0, 0);
    m_optionsCard->bodyLayout()->addWidget(m_optionList);
    m_noOptions = ui::label(QStringLiteral("No options added yet."), ui::mutedStyle());
    m_optionsCard->bodyLayout()->addWidget(m_noOptions);
    // Retry is visible only while the options have not been read (see refresh).
    m_retry = new AppOutlinedButton(QStringLiteral("Retry"), [this] { return m_state->retryLoad(); });
    m_retry->setAppIcon(glyph::Refresh);
    m_optionsCard->bodyLayout()->addWidget(m_retry, 0, Qt::AlignLeft);
    m_addOption = new AppOutlinedButton(QStringLiteral("Add Option"), [this] { m_state->addOption(); });
    m_addOption->setAppIcon(glyph::Add);
    m_optionsCard->bodyLayout()->addSpacing(4);
    m_optionsCard->bodyLayout()->addWidget(m_addOption);

    // Action bar.
    m_actionBar = new QWidget;
    auto* action = new QVBoxLayout(m_actionBar);
    action->setContentsMargins(0, 0, 0, 0);
    m_save = new AppElevatedButton(saveText, [this] { return m_state->save(); });
    m_save->setAppIcon(glyph::Tick);
    action->addWidget(m_save);

    // The loading pane and the form share the content column, and refresh shows one or the other.
    m_body->contentLayout()->addWidget(m_loadingPane);
    m_body->contentLayout()->addWidget(m_form);
    m_body->contentLayout()->addStretch();
    // Builds the first option cards, which also runs refresh. arrange rebuilds them later only if
    // the wide flag changes.
    rebuildOptions();
}

// The event is still passed on after arranging, so the content handles its own resize as usual.
bool EditTemplateScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_body->content() && event->type() == QEvent::Resize)
        arrange();
    return QWidget::eventFilter(watched, event);
}

// Arranging again on show picks up the sizes the page has once it is visible.
void EditTemplateScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    arrange();
}

void EditTemplateScreen::arrange()
{
    // When the scaffold reports no window width, the page's own width is used instead; compact
    // follows the scaffold's tablet test.
    const double windowWidth = AdaptiveAdminScaffold::windowWidthOf(this);
    const bool compact = AdaptiveAdminScaffold::isTablet(windowWidth > 0 ? windowWidth : width());
    const QMargins margins = m_body->contentLayout()->contentsMargins();
    const int bodyWidth = m_body->content()->width() - margins.left() - margins.right();
    // Two columns only happen in compact mode with a wide enough body. The options get what is
    // left after the left column and the 14 px gap. Example: body 1000 gives left 354 and options
    // 632, so the option cards are wide if 600 ≥ wideOptionWidth.
    const std::optional<int> left = compact ? leftColumnWidthFor(bodyWidth) : std::nullopt;
    const bool twoColumns = left.has_value();
    const int optionsWidth = twoColumns ? bodyWidth - *left - 14 : bodyWidth;
    const bool wideOptions = compact && optionsWidth - 32 >= wideOptionWidth;

    // Layouts are rebuilt only on the first pass or when the mode or left width changes. Deleting
    // a layout leaves its widgets alive, so they can be added to the new layouts below, which
    // reparents them to m_left or m_form.
    if (!m_arranged || compact != m_compact || twoColumns != m_twoColumns || left.value_or(0) != m_leftWidth) {
        m_arranged = true;
        m_compact = compact;
        m_twoColumns = twoColumns;
        m_leftWidth = left.value_or(0);
        delete m_form->layout();
        delete m_left->layout();
        if (twoColumns) {
            auto* leftColumn = new QVBoxLayout(m_left);
            leftColumn->setContentsMargins(0, 0, 0, 0);
            leftColumn->setSpacing(12);
            leftColumn->addWidget(m_details);
            leftColumn->addWidget(m_actionBar);
            leftColumn->addStretch();
            m_left->setFixedWidth(*left);
            m_left->show();
            auto* row = new QHBoxLayout(m_form);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(14);
            row->addWidget(m_left, 0, Qt::AlignTop);
            row->addWidget(m_optionsCard, 1, Qt::AlignTop);
        } else {
            // In one column the left holder is hidden, and details, options and actions stack
            // directly in the form.
            m_left->hide();
            auto* column = new QVBoxLayout(m_form);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(12);
            column->addWidget(m_details);
            column->addWidget(m_optionsCard);
            column->addWidget(m_actionBar);
        }
        // Buttons are taller outside compact mode.
        m_save->setFixedHeight(compact ? 46 : 50);
        m_addOption->setFixedHeight(compact ? 40 : 44);
        layoutDetails(twoColumns);
    }
    // Description height limits: 2–6 lines outside compact mode, 2–4 in compact with two columns,
    // and 1–4 in compact with one column. This runs on every arrange because typing also calls
    // arrange.
    if (m_description) {
        if (!m_compact)
            fitLines(m_description, 2, 6);
        else if (m_twoColumns)
            fitLines(m_description, 2, 4);
        else
            fitLines(m_description, 1, 4);
    }
    // Cards choose their layout at construction, so they are rebuilt only when the wide flag
    // flips.
    if (wideOptions != m_wideOptions) {
        m_wideOptions = wideOptions;
        rebuildOptions();
    }
}

void EditTemplateScreen::layoutDetails(bool sidePanel)
{
    delete m_detailsFields->layout();
    auto* grid = new QGridLayout(m_detailsFields);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);
    // Side by side only in compact mode without the side panel. A variation then puts name and
    // title on one row with the description spanning both; otherwise name, min and max share a row
    // with stretch 5:2:2. In any other case the fields stack, and a non-variation puts min and max
    // under a full-width name.
    const bool sideBySide = m_compact && !sidePanel;
    if (m_state->isVariation()) {
        if (sideBySide) {
            grid->addWidget(m_nameField, 0, 0);
            grid->addWidget(m_selectionTitleField, 0, 1);
            grid->addWidget(m_descriptionField, 1, 0, 1, 2);
        } else {
            grid->addWidget(m_nameField, 0, 0);
            grid->addWidget(m_selectionTitleField, 1, 0);
            grid->addWidget(m_descriptionField, 2, 0);
        }
    } else if (sideBySide) {
        grid->addWidget(m_nameField, 0, 0);
        grid->addWidget(m_minField, 0, 1);
        grid->addWidget(m_maxField, 0, 2);
        grid->setColumnStretch(0, 5);
        grid->setColumnStretch(1, 2);
        grid->setColumnStretch(2, 2);
    } else {
        grid->addWidget(m_nameField, 0, 0, 1, 2);
        grid->addWidget(m_minField, 1, 0);
        grid->addWidget(m_maxField, 1, 1);
    }
}

void EditTemplateScreen::rebuildOptions()
{
    auto* list = static_cast<QVBoxLayout*>(m_optionList->layout());
    // deleteLater defers destruction to the event loop, so a card whose own signal led here is not
    // destroyed while it is still on the call stack.
    for (TemplateOptionCard* card : std::as_const(m_cards))
        card->deleteLater();
    m_cards.clear();
    // takeAt removes only the layout items; the cards themselves are already queued for deletion
    // above.
    while (list->count() > 0)
        delete list->takeAt(0);
    list->setSpacing(m_compact ? 6 : 8);
    // One card per option, each card's index matching its position in the state's list.
    for (int i = 0; i < m_state->options().size(); ++i) {
        auto* card = new TemplateOptionCard(m_state, i, m_wideOptions, m_optionList);
        list->addWidget(card);
        m_cards << card;
    }
    // refresh applies the current saving state to the new cards.
    refresh();
}

Spinner* EditTemplateScreen::loadingSpinner() const { return m_loadingPane->spinner(); }

void EditTemplateScreen::refresh()
{
    const bool loading = m_state->loadingOptions();
    const bool saving = m_state->saving();
    // While options load, the loading pane shows and the whole form is hidden.
    if (loading)
        m_loadingPane->showLoading();
    else
        m_loadingPane->clear();
    m_form->setVisible(!loading);
    const qsizetype count = m_state->options().size();
    m_count->setLabel(QString::number(count));
    // The count pill shows only in compact mode, and the option list and the empty note exclude
    // each other by count.
    m_count->setVisible(m_compact);
    m_optionList->setVisible(count > 0);
    m_noOptions->setVisible(count == 0);
    m_retry->setVisible(m_state->optionsUnread());
    m_addOption->setEnabled(!saving);
    m_save->setLabel(saving ? savingText : saveText);
    // The save button's icon turns into a skeleton while saving.
    m_save->setIconSkeleton(saving);
    // Nothing typed after Save could be lost: the fields are read-only while it runs.
    for (QLineEdit* edit : {m_name, m_selectionTitle, m_minSelect, m_maxSelect}) {
        if (edit)
            edit->setReadOnly(saving);
    }
    if (m_description)
        m_description->setReadOnly(saving);
    for (TemplateOptionCard* card : std::as_const(m_cards))
        card->setSaving(saving);
}
