/*
 * Builds the page that adds or edits one promotion on top of PromotionEditState. It has an image
 * card, an action card that switches between a URL field and a menu item or category picker, a
 * visibility switch, and the save and delete buttons. The state owns every value: widgets send
 * edits to it, and its changed signal drives refresh, which rewrites every widget from the state.
 * build picks one of three layouts from the window and content width, and a resize rebuilds only
 * when that choice changes. The finished signal pops the page with whether it saved.
 */
#include "screens/promotions/promotion_edit_screen.h"

#include "helpers/async.h"
#include "screens/promotions/promotion_edit_state.h"
#include "screens/promotions/promotion_widgets.h"
#include "theme/app_paint.h"
#include "theme/app_theme.h"
#include "theme/field_focus.h"
#include "widgets/active_toggle_pill.h"
#include "widgets/adaptive_admin_scaffold.h"
#include "widgets/app_buttons.h"
#include "widgets/app_feedback.h"
#include "widgets/app_navigator.h"
#include "widgets/card_panel.h"
#include "widgets/confirm_dialog.h"
#include "widgets/form_field.h"
#include "widgets/labels.h"
#include "widgets/plain_label.h"
#include "widgets/screen_body.h"
#include "theme/glyphs/actions_glyphs.h"
#include "theme/glyphs/kit_glyphs.h"
#include "theme/glyphs/stages_glyphs.h"

#include <QBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QScrollArea>
#include <QTimer>

namespace {

// A small rounded badge with `glyph`, beside a section's heading.
QWidget* sectionIcon(AppGlyph glyph)
{
    class Icon : public QWidget {
    public:
        // The 16 px glyph at offset 7 sits centred in the fixed 30 px square, leaving 7 px on each
        // side.
        explicit Icon(AppGlyph glyph) : m_glyph(glyph) { setFixedSize(30, 30); }

    protected:
        void paintEvent(QPaintEvent*) override
        {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0xFF, 0xF1, 0xEB));
            p.drawRoundedRect(QRectF(rect()), 9, 9);
            paintGlyph(&p, m_glyph, QRectF(7, 7, 16, 16), AppColors::primary);
        }

    private:
        AppGlyph m_glyph;
    };
    return new Icon(glyph);
}

// A floppy disk, the save button's icon.
QIcon saveIcon()
{
    // Draws a white disk shape on a 48 px transparent pixmap. A rounded body has the top label
    // slot and a round hub cut out, and a small bar is then drawn back inside the slot.
    QPixmap pm(48, 48);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    QPainterPath body;
    body.addRoundedRect(QRectF(6, 6, 36, 36), 5, 5);
    QPainterPath cut;
    cut.addRect(QRectF(14, 6, 18, 11));
    cut.addEllipse(QPointF(24, 30), 5.5, 5.5);
    p.drawPath(body.subtracted(cut));
    p.drawRect(QRectF(25, 8, 4, 7));
    return QIcon(pm);
}

} // namespace

// The page title is chosen from whether the state holds a new promotion.
PromotionEditScreen::PromotionEditScreen(std::optional<PromoAdmin> promotion, QWidget* parent)
    : QWidget(parent),
      m_state(new PromotionEditState(std::move(promotion), this)),
      m_body(new ScreenBody(m_state->isNew() ? QStringLiteral("Add Promotion") : QStringLiteral("Edit Promotion"), this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_body);
    m_body->setMaxContentWidth(1220, 1080);
    connect(m_state, &PromotionEditState::changed, this, &PromotionEditScreen::refresh);
    connect(m_state, &PromotionEditState::message, this,
        [this](const UserMessage& message) { AppFeedback::show(this, message); });
    connect(m_state, &PromotionEditState::finished, this, [this](bool saved) {
        if (AppNavigator* nav = AppNavigator::of(this))
            nav->pop(QVariant(saved));
    });
    // Widgets are built before the state starts, because any changed signal reaches refresh, which
    // uses the member widgets.
    build();
    m_state->start();
}

// Closes the state as the page goes; deletePromotion checks isClosed after its dialog returns.
PromotionEditScreen::~PromotionEditScreen() { m_state->close(); }

int PromotionEditScreen::contentWidth() const
{
    // The scroll area's width is the content's room; it does not change
    // when the content is built again.
    return m_body->scrollArea()->viewport()->width() - 8;
}

PromotionEditScreen::Layout PromotionEditScreen::wantedLayout() const
{
    if (!AdaptiveAdminScaffold::isTablet(AdaptiveAdminScaffold::windowWidthOf(this)))
        return Layout::narrow;
    // Content 900 px or wider gets two columns. For example, 950 px on a tablet-width window gives
    // two columns and 880 px gives one.
    return contentWidth() >= 900 ? Layout::wideTwoColumns : Layout::wideOneColumn;
}

void PromotionEditScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The content's width settles after this page's own resize.
    QTimer::singleShot(0, this, [this] {
        if (m_layout && *m_layout != wantedLayout())
            build();
    });
}

QWidget* PromotionEditScreen::sectionCard(QWidget* content, const QString& title, QWidget* trailing)
{
    auto* card = new CardPanel;
    card->setPadding(16);
    auto* head = new QHBoxLayout;
    head->setSpacing(10);
    // Any title other than "Banner Action" or "Visibility" gets the picture glyph, which the image
    // card relies on.
    AppGlyph glyph = glyph::Picture;
    if (title == QLatin1String("Banner Action"))
        glyph = glyph::ArrowForward;
    else if (title == QLatin1String("Visibility"))
        glyph = glyph::Visibility;
    head->addWidget(sectionIcon(glyph));
    head->addWidget(ui::label(title, ui::cardTitleStyle()), 1);
    if (trailing)
        head->addWidget(trailing);
    card->bodyLayout()->setSpacing(12);
    card->bodyLayout()->addLayout(head);
    card->bodyLayout()->addWidget(content);
    return card;
}

QWidget* PromotionEditScreen::imageSection(bool wide)
{
    auto* content = new QWidget;
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);
    // Each build makes a new preview and button and repoints the members at them; refresh only
    // touches the newest ones.
    m_preview = new PromoImagePreview;
    col->addWidget(m_preview);
    auto* pick = new AppOutlinedButton(QStringLiteral("Select Image"), [this] { return m_state->pickImage(this); });
    pick->setObjectName(QStringLiteral("selectImageButton"));
    pick->setAppIcon(glyph::Picture);
    pick->setFixedHeight(wide ? 42 : 46);
    m_imageButton = pick;
    col->addWidget(pick);
    // Only the badge's separator character differs between the wide and narrow layouts.
    auto* badge = new PlainLabel(wide ? QStringLiteral("1536x1024 PNG") : QStringLiteral("1536×1024 PNG"));
    badge->setObjectName(QStringLiteral("formatBadge"));
    badge->setFont(appFont(12, 800));
    badge->setAttribute(Qt::WA_StyledBackground);
    badge->setStyleSheet(QStringLiteral("QLabel { background: #FFF1EB; color: #C2410C; border-radius: 10px; padding: 3px 10px; }"));
    return sectionCard(content, QStringLiteral("Promotion Image"), badge);
}

QWidget* PromotionEditScreen::actionSection()
{
    auto* content = new QWidget;
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);
    col->addWidget(ui::wrappedLabel(QStringLiteral("Choose what opens when customer taps this promotion."), ui::mutedStyle()));
    m_typeField = new PromoPickerField(QStringLiteral("Action Type"), QStringLiteral("Select action type"));
    m_typeField->setObjectName(QStringLiteral("actionTypeField"));
    // The picker runs as a detached task so the click handler returns at once.
    connect(m_typeField, &PromoPickerField::clicked, this, [this] { spawnDetached(pickActionType()); });
    col->addWidget(m_typeField);

    m_urlField = new QLineEdit;
    m_urlField->setObjectName(QStringLiteral("actionUrlField"));
    m_urlField->setPlaceholderText(QStringLiteral("https://www.instagram.com/yourrestaurant"));
    m_urlField->setInputMethodHints(Qt::ImhUrlCharactersOnly | Qt::ImhNoAutoUppercase);
    m_urlField->setMinimumHeight(46);
    m_urlField->setFont(appFont(14, 600));
    // Starts from the state's URL, because a rebuild replaces this field with a new one.
    m_urlField->setText(m_state->actionUrl());
    m_urlField->setStyleSheet(QStringLiteral("QLineEdit { background: #FFFFFF; border: 1px solid #D1D5DB; border-radius: 12px;"
                                             " padding: 0 12px; } QLineEdit:focus { %1 }"
                                             " QLineEdit:disabled { background: #F9FAFB; color: #9CA3AF; }")
                                  .arg(fieldFocusDeclarations(QStringLiteral("0 11px"))));
    // textEdited fires only on user edits, so the setText calls in refresh do not echo back into
    // the state.
    connect(m_urlField, &QLineEdit::textEdited, this, [this](const QString& text) { m_state->setActionUrl(text); });
    auto* urlField = new FormField(QStringLiteral("Action URL"), m_urlField);
    m_urlBlock = urlField;
    col->addWidget(urlField);

    m_targetBlock = new QWidget;
    auto* targetCol = new QVBoxLayout(m_targetBlock);
    targetCol->setContentsMargins(0, 0, 0, 0);
    targetCol->setSpacing(8);
    m_targetProgress = new QProgressBar;
    m_targetProgress->setObjectName(QStringLiteral("targetsProgress"));
    // A 0 to 0 range makes Qt draw an endless busy bar and not a percentage.
    m_targetProgress->setRange(0, 0);
    m_targetProgress->setTextVisible(false);
    m_targetProgress->setFixedHeight(3);
    m_targetProgress->setStyleSheet(QStringLiteral("QProgressBar { background: #FFE4D6; border: none; }"
                                                   " QProgressBar::chunk { background: #FF5722; }"));
    targetCol->addWidget(m_targetProgress);
    m_itemField = new PromoPickerField(QStringLiteral("Menu Item"), QStringLiteral("Select menu item"));
    m_itemField->setObjectName(QStringLiteral("itemTargetField"));
    m_categoryField = new PromoPickerField(QStringLiteral("Category"), QStringLiteral("Select category"));
    m_categoryField->setObjectName(QStringLiteral("categoryTargetField"));
    // Both fields open the same picker; pickActionTarget asks the state which kind of target to
    // list.
    for (PromoPickerField* f : {m_itemField, m_categoryField}) {
        connect(f, &PromoPickerField::clicked, this, [this] { spawnDetached(pickActionTarget()); });
        targetCol->addWidget(f);
    }
    targetCol->addWidget(ui::label(QStringLiteral("Tap to open a searchable list."), ui::captionStyle()));
    // Left empty here; refresh sets the text to match the selected type.
    m_noTargets = ui::label(QString(), ui::captionStyle().withColor(AppColors::error));
    m_noTargets->setObjectName(QStringLiteral("noTargetsNote"));
    targetCol->addWidget(m_noTargets);
    col->addWidget(m_targetBlock);
    return sectionCard(content, QStringLiteral("Banner Action"));
}

QWidget* PromotionEditScreen::visibilitySection(bool wide)
{
    auto* content = new QWidget;
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    auto* row = new QHBoxLayout;
    m_visibilityText = ui::label(QString(), ui::strongStyle());
    m_visibilityText->setObjectName(QStringLiteral("visibilityText"));
    row->addWidget(m_visibilityText, 1);
    // The wide layout's switch is 2 px narrower.
    m_toggle = wide ? new ActiveTogglePill(46, 24) : new ActiveTogglePill(48, 24);
    m_toggle->setObjectName(QStringLiteral("visibilityToggle"));
    m_toggle->setOnTap([this] { m_state->toggleActive(); });
    row->addWidget(m_toggle);
    col->addLayout(row);
    col->addWidget(ui::wrappedLabel(QStringLiteral("Turn off to hide this promotion without deleting it."), ui::mutedStyle()));
    return sectionCard(content, QStringLiteral("Visibility"));
}

QWidget* PromotionEditScreen::actionBar(bool wide)
{
    auto* bar = new QWidget;
    // Buttons sit side by side when wide and are stacked otherwise.
    QBoxLayout* row = wide ? static_cast<QBoxLayout*>(new QHBoxLayout(bar)) : new QVBoxLayout(bar);
    row->setContentsMargins(0, 4, 0, 0);
    row->setSpacing(10);
    auto* save = new AppElevatedButton(QStringLiteral("Save Promotion"), [this] { return m_state->save(); });
    save->setObjectName(QStringLiteral("savePromotionButton"));
    save->setAppIcon(saveIcon());
    save->setFixedHeight(wide ? 44 : 50);
    m_save = save;
    // Cleared on every build because new promotions get no delete button, and refresh skips a null
    // m_delete.
    m_delete = nullptr;
    if (!m_state->isNew()) {
        auto* del = new AppDangerButton(QStringLiteral("Delete Promotion"), [this] { return deletePromotion(); });
        del->setObjectName(QStringLiteral("deletePromotionButton"));
        del->setAppIcon(glyph::Delete);
        del->setFixedHeight(wide ? 44 : 50);
        m_delete = del;
    }
    // When wide, delete sits left of save and both stretch equally; when narrow, save comes first
    // on top.
    if (wide) {
        if (m_delete)
            row->addWidget(m_delete, 1);
        row->addWidget(save, 1);
    } else {
        row->addWidget(save);
        if (m_delete)
            row->addWidget(m_delete);
    }
    return bar;
}

void PromotionEditScreen::build()
{
    const Layout layout = wantedLayout();
    // Recorded before building so the deferred resize check compares against this choice.
    m_layout = layout;
    // Old content is dropped, and the section builders below recreate every member widget.
    QVBoxLayout* col = m_body->resetContent();
    col->setSpacing(12);
    const bool wide = layout != Layout::narrow;
    if (layout == Layout::wideTwoColumns) {
        auto* row = new QHBoxLayout;
        row->setSpacing(14);
        auto* left = imageSection(true);
        // The image column is 500 px from 1080 px of content and 450 px below that. For example,
        // 950 px of content leaves 500 px of room on the right minus the 14 px gap.
        left->setFixedWidth(contentWidth() >= 1080 ? 500 : 450);
        row->addWidget(left, 0, Qt::AlignTop);
        auto* right = new QVBoxLayout;
        right->setSpacing(12);
        right->addWidget(actionSection());
        right->addWidget(visibilitySection(true));
        right->addWidget(actionBar(true));
        right->addStretch(1);
        row->addLayout(right, 1);
        col->addLayout(row);
    } else {
        col->addWidget(imageSection(wide));
        col->addWidget(actionSection());
        col->addWidget(visibilitySection(wide));
        col->addWidget(actionBar(wide));
    }
    col->addStretch(1);
    // Fills the new widgets with the state's current values.
    refresh();
}

void PromotionEditScreen::refresh()
{
    const PromotionEditState& s = *m_state;
    // While saving, every input and both buttons are disabled.
    const bool saving = s.isSaving();
    m_preview->show(s.imageBytes(), s.promotion() ? s.promotion()->imageUrl : QString());
    m_imageButton->setText(s.imageBytes() ? QStringLiteral("Change Image") : QStringLiteral("Select Image"));
    m_imageButton->setEnabled(!saving);
    m_typeField->setValue(PromotionEditState::actionTypeLabel(s.selectedActionType()));
    m_typeField->setEnabled(!saving);

    const bool external = s.selectedActionType() == PromotionEditState::externalUrlType;
    m_urlBlock->setVisible(external);
    // Text is set only when it differs, so a user's own edit is not rewritten and the cursor does
    // not jump.
    if (m_urlField->text() != s.actionUrl())
        m_urlField->setText(s.actionUrl());
    m_urlField->setReadOnly(saving);
    m_urlField->setEnabled(!saving);
    m_targetBlock->setVisible(!external);
    m_targetProgress->setVisible(s.isLoadingTargets());
    // Any type other than the item type and the external URL type shows the category picker.
    const bool item = s.selectedActionType() == PromotionEditState::itemType;
    m_itemField->setVisible(item);
    m_categoryField->setVisible(!item);
    PromoPickerField* target = item ? m_itemField : m_categoryField;
    target->setValue(s.actionTargetLabel());
    // The target picker stays disabled while targets load as well as while saving.
    target->setEnabled(!saving && !s.isLoadingTargets());
    // A note shows only after loading has finished with an empty list, and never for external
    // URLs.
    const bool noOptions = !s.isLoadingTargets() && s.optionsForSelectedType().isEmpty();
    m_noTargets->setText(item ? QStringLiteral("No active menu items found.") : QStringLiteral("No active categories found."));
    m_noTargets->setVisible(!external && noOptions);

    m_visibilityText->setText(s.isActive() ? QStringLiteral("Visible to customers") : QStringLiteral("Hidden from customers"));
    m_toggle->setActive(s.isActive());
    m_toggle->setBusy(saving);
    m_toggle->setEnabled(!saving);
    m_save->setText(saving ? QStringLiteral("Saving...") : QStringLiteral("Save Promotion"));
    m_save->setIconSkeleton(saving);
    m_save->setEnabled(!saving);
    if (m_delete)
        m_delete->setEnabled(!saving);
}

QCoro::Task<void> PromotionEditScreen::pickActionType()
{
    // Saving blocks type changes; the QPointer lets the code detect that the page went away while
    // the sheet was open.
    if (m_state->isSaving())
        co_return;
    QPointer self = this;
    const std::optional<QString> chosen = co_await promotion_sheets::askOption(this, PromotionEditState::actionTypeOptions(),
        QStringLiteral("Select Action Type"), QString(), m_state->selectedActionType());
    if (!self || !chosen)
        co_return;
    m_state->selectActionType(*chosen);
}

QCoro::Task<void> PromotionEditScreen::pickActionTarget()
{
    const std::optional<QList<PromoActionOption>> targets = m_state->targetSheetOptions();
    // The state gives no option list when there is nothing to pick, and then no sheet opens.
    if (!targets)
        co_return;
    QPointer self = this;
    const std::optional<QString> chosen = co_await promotion_sheets::askOption(this, *targets, m_state->targetSheetTitle(),
        m_state->targetSearchHint(), m_state->selectedTargetId().value_or(QString()));
    if (!self || !chosen)
        co_return;
    m_state->selectTarget(*chosen);
}

QCoro::Task<void> PromotionEditScreen::deletePromotion()
{
    if (!m_state->canDelete())
        co_return;
    QPointer self = this;
    ConfirmOptions options;
    options.title = QStringLiteral("Delete Promotion");
    options.message = QStringLiteral("This will permanently remove the promotion.");
    options.confirmText = QStringLiteral("Delete");
    options.cancelText = QStringLiteral("Cancel");
    options.danger = true;
    // A tap outside does not close this destructive confirmation.
    options.dismissible = false;
    options.maxHeightFraction = 0.7;
    const bool confirmed = co_await ConfirmDialog::ask(this, options);
    // Stops if the page was destroyed, the user cancelled, or the state was closed while the
    // dialog was open.
    if (!self || !confirmed || m_state->isClosed())
        co_return;
    co_await m_state->deleteConfirmed();
}
