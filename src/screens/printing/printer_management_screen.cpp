/*
 * Lists the saved printers and holds the dialog that adds or edits one. PrinterManagementScreen
 * gives its PrinterManagementState two callbacks, showForm and showRemove, which the state awaits
 * to get a PrinterDialogResult or a remove confirmation. Every changed() from the state queues a
 * full rebuild of the scrolled content from the state's printers, loading flag and refreshing
 * flag, and a resize that crosses the narrow and wide boundary rebuilds too. The first show starts
 * the state's load. PrinterFormDialog picks a detected system printer or takes a typed name,
 * checks the fields against the service's rules through a FormModel, and keeps the result for the
 * page to read.
 */
#include "screens/printing/printer_management_screen.h"

#include "screens/printing/receipt_printing_widgets.h"
#include "services/printer_settings_service.h"
#include "theme/app_theme.h"
#include "helpers/async.h"
#include "widgets/active_toggle_pill.h"
#include "widgets/adaptive_admin_scaffold.h"
#include "widgets/app_back_button.h"
#include "widgets/app_buttons.h"
#include "widgets/app_feedback.h"
#include "widgets/app_navigator.h"
#include "widgets/app_skeleton.h"
#include "widgets/app_top_bar.h"
#include "widgets/card_panel.h"
#include "widgets/confirm_dialog.h"
#include "widgets/dialog_header.h"
#include "widgets/form_field.h"
#include "widgets/keyboard_habits.h"
#include "widgets/labels.h"
#include "widgets/plain_label.h"
#include "theme/glyphs/actions_glyphs.h"
#include "theme/glyphs/kit_glyphs.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Colours the printer badge of tiles whose printer prints automatically.
const QColor kAutoPrintGreen = AppColors::success;

PlainLabel* textLabel(const QString& text, qreal px, int weight, const QColor& color)
{
    return ui::label(text, AppTextStyle{px, weight, color});
}

QString printerChoiceText(const SystemPrinter& printer)
{
    // A blank display name falls back to the address; a default printer gets a suffix, so "Front"
    // marked default shows as "Front (Default)".
    const QString name = printer.displayName.trimmed().isEmpty() ? printer.address : printer.displayName;
    return printer.isDefault ? name + QStringLiteral(" (Default)") : name;
}

// A small rounded "Autoprint" mark beside a printer's name.
QWidget* autoPrintChip()
{
    auto* chip = new PlainLabel(QStringLiteral("Autoprint"));
    chip->setObjectName(QStringLiteral("autoPrintChip"));
    chip->setFont(appFont(11, 800));
    // The chip's colours are fixed here in its style sheet rather than taken from AppColors.
    chip->setStyleSheet(QStringLiteral("#autoPrintChip { color: #15803D; background: #DCFCE7; border: 1px solid #BBF7D0;"
                                       " border-radius: 9px; padding: 1px 8px; }"));
    chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return chip;
}

} // namespace

// ---------------------------------------------------------------------------
// Form dialog

PrinterFormDialog::PrinterFormDialog(double w, const std::optional<AdminPrinter>& printer,
                                     const QList<SystemPrinter>& systemPrinters, QWidget* parent)
    : AppDialog(parent)
    , m_systemPrinters(systemPrinters)
{
    setWidthLimits(560, 520, 540);
    setObjectName(QStringLiteral("PrinterFormDialog"));
    const bool editing = printer.has_value();
    setWindowTitle(editing ? QStringLiteral("Edit Printer") : QStringLiteral("Add Printer"));

    // Opening state.
    m_autoPrint = editing && printer->autoPrint;
    // Example: editing a printer saved with " X " while X and Y are detected gives savedUrl "X",
    // choice mode, and X selected.
    const std::optional<QString> savedUrl = editing ? std::optional<QString>(printer->systemUrl.trimmed()) : std::nullopt;
    const bool savedDetected = savedUrl && std::any_of(systemPrinters.begin(), systemPrinters.end(),
                                                       [&](const SystemPrinter& p) { return p.address == *savedUrl; });
    // With nothing detected, only typing is possible. When editing, a saved printer that is no
    // longer detected opens in typing mode, so its saved name in the typed field is kept.
    if (systemPrinters.isEmpty())
        m_manualMode = true;
    else
        m_manualMode = editing && !savedDetected;
    // The choice falls back to the first detected printer, so choice mode never starts without a
    // selection when printers exist.
    if (savedDetected)
        m_selectedPrinterUrl = savedUrl;
    else if (!systemPrinters.isEmpty())
        m_selectedPrinterUrl = systemPrinters.first().address;

    auto* content = new QWidget;
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(AdaptiveDialog::panelPadding(w));
    col->setSpacing(0);

    // Header: badge, title, close.
    col->addWidget(DialogHeader::row(w, windowTitle(), glyphBadge(glyph::Printer, AppColors::primary, 40),
                                     [this] { reject(); }));
    col->addSpacing(18);

    // Short name.
    m_form = new FormModel(this);
    m_shortName = new QLineEdit(editing ? printer->shortName : QString());
    m_shortName->setObjectName(QStringLiteral("shortNameField"));
    m_shortName->setPlaceholderText(QStringLiteral("Kitchen, Counter, etc."));
    m_shortName->setMaxLength(PrinterSettingsService::maxShortNameLength);
    auto* shortNameField = new FormField(QStringLiteral("Short name"), m_shortName);
    shortNameField->setHint(QStringLiteral("Max 19 chars"));
    shortNameField->hintLabel()->setAlignment(Qt::AlignRight);
    shortNameField->bind(m_form, QStringLiteral("shortName"), false); // failures show in the form's one line
    col->addWidget(shortNameField);
    col->addSpacing(10);

    // Typed printer name.
    m_manualBox = new QWidget;
    auto* manualCol = new QVBoxLayout(m_manualBox);
    manualCol->setContentsMargins(0, 0, 0, 0);
    manualCol->setSpacing(6);
    // The typed field always opens with the saved system name when editing, even in choice mode,
    // so switching to typing shows it.
    m_manualPrinter = new QLineEdit(editing ? printer->systemName : QString());
    m_manualPrinter->setObjectName(QStringLiteral("manualPrinterField"));
    m_manualPrinter->setPlaceholderText(SystemPrinterWords::current().nameHint);
    manualCol->addWidget(new FormField(SystemPrinterWords::current().nameLabel, m_manualPrinter));
    col->addWidget(m_manualBox);

    // Detected printers.
    m_choiceBox = new QWidget;
    auto* choiceCol = new QVBoxLayout(m_choiceBox);
    choiceCol->setContentsMargins(0, 0, 0, 0);
    choiceCol->setSpacing(6);
    m_choice = new QComboBox;
    m_choice->setObjectName(QStringLiteral("printerChoice"));
    m_choice->setMinimumHeight(40);
    m_choice->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_choice->setMinimumContentsLength(10);
    m_choice->view()->setTextElideMode(Qt::ElideRight);
    for (const SystemPrinter& p : systemPrinters)
        m_choice->addItem(printerChoiceText(p), p.address);
    if (m_selectedPrinterUrl)
        m_choice->setCurrentIndex(m_choice->findData(*m_selectedPrinterUrl));
    // Only a user choice fires activated, so the setCurrentIndex calls in this file never
    // overwrite m_selectedPrinterUrl.
    connect(m_choice, &QComboBox::activated, this, [this](int index) {
        m_selectedPrinterUrl = m_choice->itemData(index).toString();
    });
    choiceCol->addWidget(new FormField(SystemPrinterWords::current().choiceLabel, m_choice));
    col->addWidget(m_choiceBox);

    // The mode switch exists only with detected printers; otherwise m_modeButton stays null and
    // setManualMode skips it.
    if (!systemPrinters.isEmpty()) {
        m_modeButton = new AppTextButton(QString(), [this] { setManualMode(!m_manualMode); });
        m_modeButton->setObjectName(QStringLiteral("modeButton"));
        col->addWidget(m_modeButton, 0, Qt::AlignRight);
    }
    col->addSpacing(12);

    // Auto-print row.
    auto* autoRow = new QHBoxLayout;
    auto* autoTexts = new QVBoxLayout;
    autoTexts->setSpacing(2);
    autoTexts->addWidget(textLabel(QStringLiteral("Autoprint accepted orders"), 14, 800, AppColors::text));
    auto* autoHint = textLabel(QStringLiteral("When an order is accepted, print automatically."), 12, 600,
                               AppColors::textMuted);
    autoHint->setWordWrap(true);
    autoTexts->addWidget(autoHint);
    autoRow->addLayout(autoTexts, 1);
    m_autoPill = new ActiveTogglePill();
    m_autoPill->setObjectName(QStringLiteral("autoPrintPill"));
    m_autoPill->setActive(m_autoPrint);
    // The flag and the pill stay in step here; nothing is saved until submit puts the flag into
    // the result.
    m_autoPill->setOnTap([this] {
        m_autoPrint = !m_autoPrint;
        m_autoPill->setActive(m_autoPrint);
    });
    autoRow->addWidget(m_autoPill, 0, Qt::AlignVCenter);
    col->addLayout(autoRow);

    m_errorLabel = textLabel(QString(), 13, 700, AppColors::error);
    m_errorLabel->setObjectName(QStringLiteral("formError"));
    m_errorLabel->setWordWrap(true);
    m_errorLabel->hide();
    col->addSpacing(10);
    col->addWidget(m_errorLabel);
    col->addSpacing(int(AdaptiveDialog::actionSpacing(w)));

    auto* actions = new QHBoxLayout;
    actions->setSpacing(10);
    m_cancel = new AppOutlinedButton(QStringLiteral("Cancel"), [this] { reject(); });
    m_cancel->setButtonStyle(printerNeutralOutlinedStyle(14));
    m_save = new AppElevatedButton(QStringLiteral("Save Printer"), [this] { submit(); });
    for (AppButtonBase* b : {static_cast<AppButtonBase*>(m_cancel), static_cast<AppButtonBase*>(m_save)}) {
        b->setFixedHeight(int(AdaptiveDialog::actionButtonHeight(w)));
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        actions->addWidget(b);
    }
    col->addLayout(actions);

    // Return in the name moves on to the printer's field, as Tab does.
    keyboard_habits::returnMovesOn(m_shortName);
    // Return in the typed printer field submits at once.
    connect(m_manualPrinter, &QLineEdit::returnPressed, this, [this] { submit(); });

    // Called after every widget exists, so visibility, the switch text and the combo index match
    // the starting mode.
    setManualMode(m_manualMode);
    setContent(content);
}

void PrinterFormDialog::setManualMode(bool manual)
{
    m_manualMode = manual;
    m_manualBox->setVisible(manual);
    m_choiceBox->setVisible(!manual);
    if (m_modeButton)
        m_modeButton->setText(manual ? QStringLiteral("Choose detected printer") : QStringLiteral("Enter manually"));
    // Switching to choice mode with nothing chosen selects the first detected printer, matching
    // what the combo shows.
    if (!manual && !m_selectedPrinterUrl && !m_systemPrinters.isEmpty())
        m_selectedPrinterUrl = m_systemPrinters.first().address;
    if (!manual && m_selectedPrinterUrl)
        m_choice->setCurrentIndex(m_choice->findData(*m_selectedPrinterUrl));
}

void PrinterFormDialog::showError(const QString& text)
{
    m_error = text;
    m_errorLabel->setText(text);
    // An empty text hides the line, leaving no gap where the error was.
    m_errorLabel->setVisible(!text.isEmpty());
    contentChanged();
}

void PrinterFormDialog::submit()
{
    QString systemName;
    QString systemUrl;
    if (m_manualMode) {
        // A typed printer uses the same trimmed text as both name and URL.
        systemName = systemUrl = m_manualPrinter->text().trimmed();
    } else {
        // Finds the chosen detected printer. If none matches, name and URL stay empty and the
        // missing-printer rule can reject them.
        const auto it = std::find_if(m_systemPrinters.begin(), m_systemPrinters.end(), [&](const SystemPrinter& p) {
            return m_selectedPrinterUrl && p.address == *m_selectedPrinterUrl;
        });
        if (it != m_systemPrinters.end()) {
            // Each of name and URL falls back on the other when blank, so a printer with only an
            // address still gets a name.
            systemName = it->displayName.trimmed().isEmpty() ? it->address.trimmed() : it->displayName.trimmed();
            systemUrl = it->address.trimmed().isEmpty() ? it->displayName.trimmed() : it->address.trimmed();
        }
    }
    // The service's own rule list, worded as the form words it; duplicates
    // are left to the service, which refuses them when saving.
    PrinterSettingsService::RuleTexts texts;
    texts.nameTooLong = nameTooLongText;
    // The missing-printer sentence follows the mode: asking to type a name, or to pick one.
    texts.printerMissing = m_manualMode ? printerNameRequiredText : selectPrinterText;
    m_form->setValue(QStringLiteral("shortName"), m_shortName->text());
    m_form->setValue(QStringLiteral("systemName"), systemName);
    m_form->setValue(QStringLiteral("systemUrl"), systemUrl);
    // Rules are set again on every submit because their texts depend on the current mode.
    m_form->setRules(PrinterSettingsService::printerRules(texts));
    if (!m_form->validate()) {
        // Only the first failing rule is shown, in the form's single error line.
        showError(m_form->firstError()->text);
        return;
    }
    // The stored name is the normalized form of the text that passed validation.
    const QString name = AdminPrinter::normalizeShortName(m_shortName->text());
    m_result = PrinterDialogResult{name, systemName, systemUrl, m_autoPrint};
    accept();
}

// ---------------------------------------------------------------------------
// Remove confirmation

QString PrinterManagementScreen::removeQuestionText(const QString& shortName)
{
    return QStringLiteral("Remove \"%1\" from this device?").arg(shortName);
}

ConfirmOptions PrinterManagementScreen::removeOptions(const AdminPrinter& printer)
{
    ConfirmOptions options;
    options.title = QStringLiteral("Remove Printer");
    options.message = removeQuestionText(printer.shortName);
    options.confirmText = QStringLiteral("Remove");
    options.danger = true;
    return options;
}

// ---------------------------------------------------------------------------
// Page

namespace {

// Runs the add or edit dialog for the state. No page or no navigator counts as a cancel. The
// dialog is watched by QPointer because it can be destroyed while awaited, and only an accepted,
// still-living dialog yields its result.
QCoro::Task<std::optional<PrinterDialogResult>> showForm(QPointer<QWidget> page, std::optional<AdminPrinter> printer,
                                                         QList<SystemPrinter> detected)
{
    AppNavigator* nav = page ? AppNavigator::of(page) : nullptr;
    if (!nav)
        co_return std::nullopt;
    QPointer<PrinterFormDialog> dialog =
        new PrinterFormDialog(AdaptiveAdminScaffold::windowWidthOf(page), printer, detected);
    const int code = co_await nav->showDialog(dialog, false);
    if (!dialog || code != QDialog::Accepted)
        co_return std::nullopt;
    co_return dialog->result();
}

// Asks to confirm removing one printer; a page already gone answers false, so nothing is removed.
QCoro::Task<bool> showRemove(QPointer<QWidget> page, AdminPrinter printer)
{
    if (!page)
        co_return false;
    const ConfirmOptions options = PrinterManagementScreen::removeOptions(printer);
    const bool confirmed = co_await ConfirmDialog::ask(page, options);
    co_return confirmed;
}

} // namespace

PrinterManagementScreen::PrinterManagementScreen(QWidget* parent)
    : QWidget(parent)
    , m_state(new PrinterManagementState(this))
{
    setObjectName(QStringLiteral("PrinterManagementScreen"));
    QPointer<QWidget> page(this);
    // The callbacks hold a QPointer to the page rather than this, so a dialog requested after the
    // page is destroyed resolves to a cancel instead of using a dead widget.
    m_state->setOpenForm([page](std::optional<AdminPrinter> p, QList<SystemPrinter> detected) {
        return showForm(page, std::move(p), std::move(detected));
    });
    m_state->setConfirmRemove([page](AdminPrinter p) { return showRemove(page, std::move(p)); });
    connect(m_state, &PrinterManagementState::changed, this, [this] {
        // Queued, so the rebuild runs after the state's emitting code and any button handler on
        // the call stack have returned, instead of replacing widgets under them.
        QMetaObject::invokeMethod(this, &PrinterManagementScreen::rebuild, Qt::QueuedConnection);
    });
    connect(m_state, &ScreenState::message, this, [this](const UserMessage& message) { AppFeedback::show(this, message); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("printerList"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    auto* scaffold = new AdaptiveAdminScaffold(m_scroll);
    scaffold->setTabletMaxWidth(820);
    scaffold->setDesktopMaxWidth(860);
    auto* bar = new AppTopBar(QStringLiteral("Printers"));
    bar->setLeading(new AppBackButton());
    scaffold->setAppBar(bar);
    layout->addWidget(scaffold);
    // Builds the first content at once from whatever the state holds, so the list area is never
    // empty before the first change.
    rebuild();
}

void PrinterManagementScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only the first show starts a load; later shows, such as coming back from a dialog, keep the
    // current list.
    if (m_started)
        return;
    m_started = true;
    spawnDetached(m_state->load());
}

void PrinterManagementScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Rebuilds only when the width class flips, not on every resize; m_builtNarrow is already set
    // because the constructor called rebuild.
    if (m_builtNarrow && *m_builtNarrow != isNarrow())
        rebuild();
}

bool PrinterManagementScreen::isNarrow() const
{
    return !AdaptiveAdminScaffold::isTablet(AdaptiveAdminScaffold::windowWidthOf(this));
}

void PrinterManagementScreen::rebuild()
{
    const bool narrow = isNarrow();
    m_builtNarrow = narrow;
    // The old content is deleted later, since the button whose press led here may still be running
    // inside it.
    if (QWidget* old = m_scroll->takeWidget())
        old->deleteLater();
    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("printerContent"));
    auto* col = new QVBoxLayout(m_content);
    col->setContentsMargins(narrow ? 14 : 4, 12, narrow ? 14 : 4, 24);
    col->setSpacing(10);
    if (m_state->loading()) {
        // One header-sized and three tile-sized placeholders stand in while the list loads.
        col->addWidget(new AppSkeleton(std::nullopt, narrow ? 106 : 94, AppSkeleton::Shape::Rectangle, 18));
        for (int i = 0; i < 3; ++i)
            col->addWidget(new AppSkeleton(std::nullopt, narrow ? 82 : 72, AppSkeleton::Shape::Rectangle, 18));
    } else {
        col->addWidget(buildHeader(narrow));
        if (m_state->printers().isEmpty()) {
            col->addWidget(buildEmptyCard(narrow));
        } else {
            for (const AdminPrinter& p : m_state->printers())
                col->addWidget(buildTile(p, narrow));
        }
    }
    col->addStretch(1);
    m_scroll->setWidget(m_content);
}

QWidget* PrinterManagementScreen::buildHeader(bool narrow)
{
    // The buttons sit at the right end of the title row from an inner width of 560 px, under the title below it.
    auto* card = new CardPanel;
    card->setObjectName(QStringLiteral("printingCard"));
    card->setLeadingWidget(glyphBadge(glyph::Printer, AppColors::primary, narrow ? 48 : 44));
    card->setTitle(QStringLiteral("Manage Printers"));
    card->titleLabel()->setFont(appFont(narrow ? 18 : 17, 900));
    card->setSubtitle(QStringLiteral("%1 of %2 printers added")
                          .arg(m_state->printers().size())
                          .arg(PrinterSettingsService::maxPrinters));
    card->subtitleLabel()->setObjectName(QStringLiteral("printerCount"));

    auto* buttons = new QWidget;
    auto* buttonRow = new QHBoxLayout(buttons);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->setSpacing(8);
    PrinterManagementState* state = m_state;
    // Without a handler the button shows disabled.
    auto* refresh = new AppOutlinedButton(state->refreshing() ? QStringLiteral("Refreshing...") : QStringLiteral("Refresh"));
    // While a refresh is running the button gets no handler and shows "Refreshing...", so a second
    // refresh cannot start.
    if (!state->refreshing())
        refresh->setOnPressed([state] { return state->refreshSystemPrinters(); });
    refresh->setObjectName(QStringLiteral("refreshButton"));
    refresh->setAppIcon(glyph::Refresh);
    refresh->setButtonStyle(printerNeutralOutlinedStyle(16));
    auto* add = new AppElevatedButton(QStringLiteral("Add Printer"), nullptr);
    add->setObjectName(QStringLiteral("headerAddButton"));
    add->setAppIcon(glyph::Add);
    // At the printer limit the Add button gets no handler and shows disabled; the subtitle shows
    // the count against the same limit.
    if (state->printers().size() < PrinterSettingsService::maxPrinters)
        add->setOnPressed([state] { return state->openPrinterDialog(); });
    for (AppButtonBase* b : {static_cast<AppButtonBase*>(refresh), static_cast<AppButtonBase*>(add)}) {
        b->setFixedHeight(narrow ? 44 : 40);
        buttonRow->addWidget(b);
    }
    card->setHeaderWidget(buttons);
    card->setHeaderWrapWidth(560);
    return card;
}

QWidget* PrinterManagementScreen::buildEmptyCard(bool narrow)
{
    auto* card = new CardPanel;
    card->setObjectName(QStringLiteral("printingCard"));
    card->setPadding(QMargins(20, 24, 20, 24));
    QVBoxLayout* col = card->bodyLayout();
    col->setSpacing(8);
    col->addWidget(glyphBadge(glyph::Printer, AppColors::iconGrey, 52), 0, Qt::AlignHCenter);
    auto* title = textLabel(QStringLiteral("No printers added"), 16, 900, AppColors::text);
    title->setAlignment(Qt::AlignCenter);
    col->addWidget(title);
    auto* hint = textLabel(SystemPrinterWords::current().emptyHint, 13, 600,
                           AppColors::textMuted);
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    col->addWidget(hint);
    col->addSpacing(6);
    PrinterManagementState* state = m_state;
    // Unlike the header button, this one gets its handler without a limit check.
    auto* add = new AppElevatedButton(QStringLiteral("Add Printer"), [state] { return state->openPrinterDialog(); });
    add->setObjectName(QStringLiteral("emptyAddButton"));
    add->setAppIcon(glyph::Add);
    add->setFixedHeight(narrow ? 44 : 40);
    col->addWidget(add, 0, Qt::AlignHCenter);
    return card;
}

QWidget* PrinterManagementScreen::buildTile(const AdminPrinter& printer, bool narrow)
{
    auto* tile = new CardPanel;
    tile->setObjectName(QStringLiteral("printingCard"));
    tile->setProperty("printerId", printer.id);
    tile->setMinimumHeight(narrow ? 82 : 72);
    tile->setPadding(QMargins(14, 12, 10, 12));
    auto* row = new QHBoxLayout;
    tile->bodyLayout()->addLayout(row);
    row->setSpacing(12);
    // Green for an autoprint printer, grey otherwise, matching the chip beside the name.
    auto* badge = glyphBadge(glyph::Printer, printer.autoPrint ? kAutoPrintGreen : AppColors::iconGrey, 42);
    badge->setObjectName(QStringLiteral("printerBadge"));
    row->addWidget(badge);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(8);
    auto* name = printerText(printer.shortName, appFont(15, 900), AppColors::text);
    name->setObjectName(QStringLiteral("printerName"));
    nameRow->addWidget(name, 1);
    if (printer.autoPrint)
        nameRow->addWidget(autoPrintChip());
    nameRow->addStretch(0);
    texts->addLayout(nameRow);
    auto* system = printerText(printer.systemName, appFont(12, 600), AppColors::textMuted);
    system->setObjectName(QStringLiteral("printerSystemName"));
    texts->addWidget(system);
    row->addLayout(texts, 1);

    PrinterManagementState* state = m_state;
    auto* pill = new ActiveTogglePill();
    pill->setObjectName(QStringLiteral("autoPrintPill"));
    pill->setActive(printer.autoPrint);
    // The lambda holds the printer as it was when this tile was built and asks for the opposite of
    // that value; the rebuild after the state changes makes a new tile with the new value.
    pill->setOnTap([state, printer] { spawnDetached(state->toggleAutoPrint(printer, !printer.autoPrint)); });
    row->addWidget(pill);

    // Edit and remove run as detached tasks in the state; removal goes through the state, which
    // holds the confirm callback set in the constructor.
    auto* edit = new AppIconButton(glyph::Edit, [state, printer] { spawnDetached(state->openPrinterDialog(printer)); });
    edit->setObjectName(QStringLiteral("editButton"));
    edit->setToolTip(QStringLiteral("Edit printer"));
    row->addWidget(edit);
    auto* remove = new AppIconButton(glyph::Delete, [state, printer] { spawnDetached(state->deletePrinter(printer)); });
    remove->setObjectName(QStringLiteral("removeButton"));
    remove->setToolTip(QStringLiteral("Remove printer"));
    AppButtonStyle danger;
    danger.foreground = AppColors::error;
    remove->setButtonStyle(danger);
    row->addWidget(remove);
    return tile;
}
