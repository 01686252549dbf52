#include "screens/menu/edit_menu_item_screen.h"

#include "helpers/async.h"
#include "screens/menu/edit_menu_item_state.h"
#include "screens/menu/item_editor_sheets.h"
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

namespace item_editor_detail {

// A place on the page whose content is built again when what it shows
// changes (told by a signature of that content).
class SectionHost : public QWidget {
public:
    explicit SectionHost(const QString& name, QWidget* parent = nullptr)
        : QWidget(parent)
    {
        setObjectName(name);
        m_layout = new QVBoxLayout(this);
        m_layout->setContentsMargins(0, 0, 0, 0);
    }

    // Builds the content again unless `signature` is the one shown.
    void fill(const QString& signature, bool force, const std::function<QWidget*()>& build)
    {
        if (!force && m_content && signature == m_signature)
            return;
        m_signature = signature;
        if (m_content) {
            m_layout->removeWidget(m_content);
            m_content->hide();
            m_content->deleteLater();
        }
        m_content = build();
        if (m_content) {
            m_layout->addWidget(m_content);
            // Shown at once, not on the next turn of the event loop.
            if (isVisible())
                m_content->show();
        }
    }
    QWidget* content() const { return m_content; }

private:
    QVBoxLayout* m_layout = nullptr;
    QPointer<QWidget> m_content;
    QString m_signature;
};

} // namespace item_editor_detail

using item_editor_detail::SectionHost;

namespace {

const QColor editorRed(0xDC, 0x26, 0x26);
const QColor lightRed(0xFE, 0xE2, 0xE2);
const QColor optionGrey(0xF3, 0xF4, 0xF6);

PlainLabel* greyNote(const QString& text, qreal size = 12.5)
{
    auto* label = ui::wrappedLabel(text, ui::mutedStyle().withSize(size));
    return label;
}

// A group's white card with a thin border.
QFrame* groupFrame(const QString& name)
{
    auto* frame = new QFrame;
    frame->setObjectName(name);
    frame->setStyleSheet(QStringLiteral("QFrame#%1 { background: #FFFFFF; border: 1px solid #E5E7EB;"
                                        " border-radius: 14px; }")
                             .arg(name));
    return frame;
}

AppIconButton* trashButton(const QString& name, qreal side)
{
    auto* button = new AppIconButton(AppGlyph::Delete);
    button->setObjectName(name);
    AppButtonStyle style;
    style.foreground = editorRed;
    button->setButtonStyle(style);
    button->setFixedSize(int(side), int(side));
    button->setToolTip(QStringLiteral("Remove"));
    return button;
}

QWidget* centredSkeleton()
{
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("sectionLoading"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 8, 0, 8);
    row->addStretch();
    row->addWidget(new AppSkeleton(28, 28, AppSkeleton::Shape::Circle));
    row->addStretch();
    return box;
}

// "Default": a dot in a circle and the accent tint when on.
class DefaultChip : public QAbstractButton {
public:
    DefaultChip(bool on, QWidget* parent = nullptr)
        : QAbstractButton(parent)
        , m_on(on)
    {
        setObjectName(QStringLiteral("defaultChip"));
        setText(QStringLiteral("Default"));
        setFont(appFont(12, 800));
        setCheckable(false);
        setCursor(Qt::PointingHandCursor);
    }
    bool isOn() const { return m_on; }
    QSize sizeHint() const override
    {
        return {QFontMetrics(font()).horizontalAdvance(text()) + 10 + 18 + 6 + 10, 34};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const QColor ink = m_on ? AppColors::primary.darker(115) : AppColors::textMuted;
        p.setPen(QPen(m_on ? AppColors::withAlpha(AppColors::primary, 0.6) : AppColors::border, 1));
        p.setBrush(m_on ? AppColors::withAlpha(AppColors::primary, 0.14) : AppColors::surface);
        p.drawRoundedRect(box, 10, 10);
        const QRectF dot(10, (height() - 16) / 2.0, 16, 16);
        p.setPen(QPen(ink, 1.6));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(dot.adjusted(1, 1, -1, -1));
        if (m_on) {
            p.setPen(Qt::NoPen);
            p.setBrush(ink);
            p.drawEllipse(dot.center(), 3.6, 3.6);
        }
        p.setPen(ink);
        p.setFont(font());
        p.drawText(QRectF(dot.right() + 6, 0, width() - dot.right() - 6, height()), Qt::AlignVCenter, text());
    }

private:
    bool m_on = false;
};

// The category box: the layers icon, the name, a chevron (or a gear).
class CategoryBox : public QAbstractButton {
public:
    CategoryBox(const QString& text, bool canChoose, bool compact, QWidget* parent = nullptr)
        : QAbstractButton(parent)
        , m_canChoose(canChoose)
    {
        setObjectName(QStringLiteral("categoryBox"));
        setText(text);
        setFont(appFont(compact ? 13.5 : 14.5, 800));
        setFixedHeight(compact ? 44 : 52);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    bool canChoose() const { return m_canChoose; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(AppColors::border, 1));
        p.setBrush(isEnabled() ? AppColors::surface : optionGrey);
        p.drawRoundedRect(box, 12, 12);
        const QIcon layers = menuIcon(MenuIcon::boxes, AppColors::textSubtle);
        layers.paint(&p, QRect(12, (height() - 20) / 2, 20, 20));
        p.setPen(AppColors::text);
        p.setFont(font());
        const QRectF textBox(42, 0, width() - 42 - 36, height());
        p.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft,
            QFontMetricsF(font()).elidedText(text(), Qt::ElideRight, textBox.width()));
        paintGlyph(&p, m_canChoose ? AppGlyph::ChevronDown : AppGlyph::Gear,
            QRectF(width() - 30, (height() - 18) / 2.0, 18, 18), AppColors::textSubtle);
    }

private:
    bool m_canChoose = false;
};

// The picture preview: the chosen picture, the stored one, or the grey
// placeholder; a square as wide as the card (at most `cap`).
class ItemImagePreview : public QWidget {
public:
    enum class Kind { picked, placeholder, remote };

    ItemImagePreview(const EditMenuItemState& state, int cap, QWidget* parent = nullptr)
        : QWidget(parent)
        , m_cap(cap)
    {
        setObjectName(QStringLiteral("itemImagePreview"));
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        if (state.pickedImageBytes()) {
            m_kind = Kind::picked;
            m_picked.loadFromData(*state.pickedImageBytes(), "PNG");
        } else if (state.initialStoragePath().trimmed().isEmpty() || !state.initialImageUrl()
            || state.initialImageUrl()->isEmpty()) {
            m_kind = Kind::placeholder;
        } else {
            m_kind = Kind::remote;
            SignedCachedImage::Options options;
            options.imageUrl = *state.initialImageUrl();
            options.versionToken = state.initialImageVersionToken();
            options.borderRadius = 14;
            options.placeholder = new AppSkeleton(std::nullopt, 120, AppSkeleton::Shape::Rectangle, 18);
            auto* error = new QWidget;
            error->setObjectName(QStringLiteral("imagePlaceholder"));
            options.errorView = error;
            options.memoryCacheWidth = 720;
            options.memoryCacheHeight = 720;
            m_remote = new SignedCachedImage(options, this);
            m_remote->setObjectName(QStringLiteral("itemRemoteImage"));
        }
    }
    Kind kind() const { return m_kind; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override { return std::min(w, m_cap); }
    QSize sizeHint() const override { return {m_cap, m_cap}; }

protected:
    QRect square() const
    {
        const int side = std::min(width(), std::min(height(), m_cap));
        return {(width() - side) / 2, 0, side, side};
    }
    void resizeEvent(QResizeEvent*) override
    {
        if (m_remote)
            m_remote->setGeometry(square());
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF box(square());
        const bool placeholder = m_kind == Kind::placeholder
            || (m_kind == Kind::remote && m_remote && m_remote->state() == SignedCachedImage::State::failed);
        if (m_kind == Kind::picked && !m_picked.isNull()) {
            QPainterPath clip;
            clip.addRoundedRect(box, 14, 14);
            p.setClipPath(clip);
            p.fillRect(box, optionGrey);
            const QSizeF size = QSizeF(m_picked.size()).scaled(box.size(), Qt::KeepAspectRatio);
            p.drawImage(QRectF(box.center() - QPointF(size.width() / 2, size.height() / 2), size), m_picked);
        } else if (placeholder) {
            p.setPen(Qt::NoPen);
            p.setBrush(optionGrey);
            p.drawRoundedRect(box, 18, 18);
            paintGlyph(&p, AppGlyph::Picture, QRectF(box.center() - QPointF(14, 14), QSizeF(28, 28)), AppColors::iconGrey);
        }
    }

private:
    int m_cap;
    Kind m_kind = Kind::placeholder;
    QImage m_picked;
    SignedCachedImage* m_remote = nullptr;
};

// ---- The questions the editor asks through the page ----

QCoro::Task<QVariant> askVariationTemplate(QPointer<QWidget> page, QList<VariationTemplateSummary> templates)
{
    if (!page)
        co_return QVariant();
    EditorChoiceSheet::Options options;
    options.title = QStringLiteral("Choose Template");
    for (const VariationTemplateSummary& t : templates) {
        const QString line = !t.selectionTitle.isEmpty() ? t.selectionTitle : t.description;
        options.entries.append({t.name, line, std::nullopt});
    }
    options.manageText = QStringLiteral("Manage Templates");
    options.manageAnswer = EditMenuItemState::manageTemplatesChoice;
    const QVariant answer = co_await EditorChoiceSheet::ask(page, options);
    co_return answer;
}

QCoro::Task<QVariant> askAddOnTemplate(QPointer<QWidget> page, QList<AddonGroupDraft> templates)
{
    if (!page)
        co_return QVariant();
    EditorChoiceSheet::Options options;
    options.title = QStringLiteral("Select Add-on Template");
    for (const AddonGroupDraft& t : templates) {
        const QString line = QStringLiteral("Min %1 \u2022 Max %2").arg(t.minSelect).arg(t.maxSelect);
        options.entries.append({t.name, line, std::nullopt});
    }
    options.manageText = QStringLiteral("Manage Templates");
    options.manageAnswer = EditMenuItemState::manageTemplatesChoice;
    const QVariant answer = co_await EditorChoiceSheet::ask(page, options);
    co_return answer;
}

QCoro::Task<QVariant> askCategory(QPointer<QWidget> page, QList<MenuCategory> categories, QString selected)
{
    if (!page)
        co_return QVariant();
    QString current = menu_catalog::sanitizeCategoryKeyInput(selected);
    if (current.isEmpty())
        current = QStringLiteral("other");
    EditorChoiceSheet::Options options;
    options.title = QStringLiteral("Select Category");
    for (const MenuCategory& c : categories) {
        const QString name = c.name.trimmed().isEmpty() ? menu_catalog::categoryLabel(c.key) : c.name;
        options.entries.append({name, QString(), c.key == current});
    }
    options.manageText = QStringLiteral("Manage Categories");
    options.manageAnswer = EditMenuItemState::manageCategoriesChoice;
    const QVariant answer = co_await EditorChoiceSheet::ask(page, options);
    if (answer.typeId() == QMetaType::Int) {
        const int index = answer.toInt();
        co_return index >= 0 && index < categories.size() ? QVariant(categories.at(index).key) : QVariant();
    }
    co_return answer;
}

QCoro::Task<void> openTemplateManager(QPointer<QWidget> page, int tab)
{
    if (!page)
        co_return;
    co_await AppNav::pushWithTransition(page, new TemplateScreen(tab));
}

QCoro::Task<QVariant> openCategoryManagement(QPointer<QWidget> page, ManageCategoryArgs args)
{
    AppNavigator* nav = page ? AppNavigator::of(page) : nullptr;
    if (!nav)
        co_return QVariant();
    // A build without that page answers nothing at once.
    const QVariant result
        = co_await nav->pushNamed(EditMenuItemScreen::manageCategoriesRoute, QVariant::fromValue(args));
    co_return result;
}

QCoro::Task<bool> confirmItemDeletion(QPointer<QWidget> page, QString name)
{
    if (!page)
        co_return false;
    ConfirmOptions options;
    options.title = QStringLiteral("Delete Item");
    options.message = QStringLiteral("This will permanently remove \"%1\".").arg(name);
    options.confirmText = QStringLiteral("Delete");
    options.cancelText = QStringLiteral("Cancel");
    options.danger = true;
    options.dismissible = false;
    const bool confirmed = co_await ConfirmDialog::ask(page, options);
    co_return confirmed;
}

// The options of a group: a header with the fold chip, then its rows and
// "Add Option" when open, or a one-line summary when folded. `toggle` is empty
// while a save runs, `add` when the options may not be edited.
struct GroupOptions {
    QStringList names;
    bool expanded = false;
    std::function<void()> toggle;
    std::function<QWidget*(int)> row;
    std::function<void()> add;
};

void addGroupOptions(QVBoxLayout* col, const GroupOptions& options, bool compact)
{
    const int count = int(options.names.size());
    auto* optionsHead = new QHBoxLayout;
    optionsHead->addWidget(ui::label(QStringLiteral("Options"), ui::strongStyle().withSize(13).withWeight(900)));
    optionsHead->addStretch();
    auto* chip = new OptionsChevronChip(count, options.expanded);
    if (options.toggle)
        chip->setOnTap(options.toggle);
    optionsHead->addWidget(chip);
    col->addLayout(optionsHead);
    if (!options.expanded) {
        col->addWidget(new CollapsedOptionsPreview(options.names, count));
        return;
    }
    if (count == 0) {
        auto* none = greyNote(QStringLiteral("No options yet."));
        none->setObjectName(QStringLiteral("noOptionsText"));
        col->addWidget(none);
    }
    for (int i = 0; i < count; ++i)
        col->addWidget(options.row(i));
    auto* add = new AppOutlinedButton(QStringLiteral("Add Option"));
    add->setObjectName(QStringLiteral("addOptionButton"));
    add->setAppIcon(AppGlyph::Add);
    add->setButtonStyle(item_editor_ui::secondaryButtonStyle(compact));
    add->setFixedHeight(40);
    if (options.add)
        add->setOnPressed(options.add);
    col->addWidget(add);
}

} // namespace

// ---- The page ------------------------------------------------------------------------------

EditMenuItemScreen::EditMenuItemScreen(EditMenuItemArgs args, QWidget* parent)
    : QWidget(parent)
    , m_args(args)
    , m_state(new EditMenuItemState(std::move(args), this))
{
    setObjectName(QStringLiteral("EditMenuItemScreen"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_body = new ScreenBody(heading(), this);
    m_body->setMaxContentWidth(1040, 980);
    outer->addWidget(m_body);

    QPointer<QWidget> page = this;
    ItemEditorPrompts prompts;
    prompts.chooseVariationTemplate = [page](QList<VariationTemplateSummary> list) {
        return askVariationTemplate(page, std::move(list));
    };
    prompts.chooseAddOnTemplate = [page](QList<AddonGroupDraft> list) { return askAddOnTemplate(page, std::move(list)); };
    prompts.chooseCategory = [page](QList<MenuCategory> list, QString selected) {
        return askCategory(page, std::move(list), std::move(selected));
    };
    prompts.openTemplates = [page](int tab) { return openTemplateManager(page, tab); };
    prompts.openManageCategories = [page](ManageCategoryArgs a) { return openCategoryManagement(page, std::move(a)); };
    prompts.confirmDelete = [page](QString name) { return confirmItemDeletion(page, std::move(name)); };
    m_state->setPrompts(std::move(prompts));

    AppFeedback::follow(this, m_state);
    connect(m_state, &EditMenuItemState::changed, this, &EditMenuItemScreen::refresh);
    const auto close = [this] {
        if (AppNavigator* nav = AppNavigator::of(this); nav && nav->currentPage() == this)
            nav->pop(QVariant(true));
    };
    connect(m_state, &EditMenuItemState::saved, this, close);
    connect(m_state, &EditMenuItemState::deleted, this, close);
    build();
    m_state->start();
}

EditMenuItemScreen::~EditMenuItemScreen() { m_state->close(); }

QString EditMenuItemScreen::heading() const
{
    return m_args.item ? QStringLiteral("Edit Menu Item") : QStringLiteral("Add Menu Item");
}

int EditMenuItemScreen::bodyWidth() const
{
    // The scroll area's room less the body's side margins; it does not
    // change when the content is built again.
    const bool wide = AdaptiveAdminScaffold::isTablet(AdaptiveAdminScaffold::windowWidthOf(this));
    return m_body->scrollArea()->viewport()->width() - (wide ? 8 : 28);
}

QString EditMenuItemScreen::scopeText(bool allBranches, bool isNew, bool compact)
{
    if (allBranches && !isNew)
        return compact ? QStringLiteral("Updates tenant-level item.")
                       : QStringLiteral("Changes will update the tenant item and apply to every branch.");
    if (allBranches)
        return compact ? QStringLiteral("Creates tenant-level item.")
                       : QStringLiteral("Item will be created at tenant level for every branch.");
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
        const ItemEditorArrangement wanted = arrangeItemEditor(
            int(AdaptiveAdminScaffold::windowWidthOf(this)), bodyWidth(), m_state->canChooseAllBranches());
        if (wanted != m_arrangement)
            build();
    });
}

void EditMenuItemScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    const ItemEditorArrangement wanted = arrangeItemEditor(
        int(AdaptiveAdminScaffold::windowWidthOf(this)), bodyWidth(), m_state->canChooseAllBranches());
    if (wanted != m_arrangement)
        build();
}

void EditMenuItemScreen::build()
{
    m_arrangement = arrangeItemEditor(
        int(AdaptiveAdminScaffold::windowWidthOf(this)), bodyWidth(), m_state->canChooseAllBranches());
    const ItemEditorArrangement& a = m_arrangement;
    const int scroll = m_body->scrollArea()->verticalScrollBar()->value();
    QVBoxLayout* root = m_body->resetContent();
    root->setSpacing(0);
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(a.compact ? 8 : 2, a.compact ? 0 : 4, a.compact ? 8 : 2, 0);
    column->setSpacing(a.compact ? 10 : 14);
    root->addWidget(page);

    QWidget* details = detailsCard();
    QWidget* pricing = pricingCard();
    m_variations = new SectionHost(QStringLiteral("variationsHost"));
    m_addOns = new SectionHost(QStringLiteral("addOnsHost"));
    m_category = new SectionHost(QStringLiteral("categoryHost"));
    m_scope = a.showScope ? new SectionHost(QStringLiteral("scopeHost")) : nullptr;
    m_image = new SectionHost(QStringLiteral("imageHost"));
    m_actions = new SectionHost(QStringLiteral("actionsHost"));

    if (!a.compact) {
        for (QWidget* w : {details, static_cast<QWidget*>(m_image), pricing, static_cast<QWidget*>(m_variations),
                 static_cast<QWidget*>(m_addOns), static_cast<QWidget*>(m_category)})
            column->addWidget(w);
        if (m_scope)
            column->addWidget(m_scope);
        column->addSpacing(2);
        column->addWidget(m_actions);
    } else {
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
                metaRow->addWidget(pricing, a.metaStretch.value(0), Qt::AlignTop);
                metaRow->addWidget(m_category, a.metaStretch.value(1), Qt::AlignTop);
                metaRow->addWidget(m_scope, a.metaStretch.value(2), Qt::AlignTop);
                break;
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
        column->addSpacing(-2);
        column->addWidget(m_actions);
    }
    root->addStretch(1);
    m_built = true;
    fillVariations(true);
    fillAddOns(true);
    fillCategory(true);
    fillScope(true);
    fillImage(true);
    fillActions(true);
    refreshDetails();
    QTimer::singleShot(0, this, [this, scroll] { m_body->scrollArea()->verticalScrollBar()->setValue(scroll); });
}

void EditMenuItemScreen::refresh()
{
    if (!m_built)
        return;
    fillVariations(false);
    fillAddOns(false);
    fillCategory(false);
    fillScope(false);
    fillImage(false);
    fillActions(false);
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
    connect(m_name, &EditorTextField::textEdited, this, [this](const QString& text) {
        m_state->setName(text);
        refreshDetails();
    });
    col->addWidget(m_name);

    auto* warning = new QFrame;
    warning->setObjectName(QStringLiteral("duplicateNameWarning"));
    warning->setStyleSheet(QStringLiteral("QFrame#duplicateNameWarning { background: #FEF2F2; border: 1px solid #FECACA;"
                                          " border-radius: 10px; }"));
    auto* warnRow = new QHBoxLayout(warning);
    warnRow->setContentsMargins(10, 7, 10, 7);
    warnRow->setSpacing(8);
    auto* glyph = new QLabel;
    glyph->setPixmap(glyphIcon(AppGlyph::Warning, editorRed).pixmap(18, 18));
    warnRow->addWidget(glyph, 0, Qt::AlignTop);
    warnRow->addWidget(ui::wrappedLabel(EditMenuItemState::duplicateNameText,
                           ui::bodyStyle().withSize(12.5).withWeight(700).withColor(editorRed)),
        1);
    m_duplicateWarning = warning;
    col->addWidget(warning);

    EditorTextField::Options descOptions;
    descOptions.compact = compact;
    descOptions.minLines = compact ? 4 : 6;
    descOptions.maxLines = compact ? 4 : 8;
    m_description = new EditorTextField(QStringLiteral("Description"), descOptions);
    m_description->setObjectName(QStringLiteral("itemDescriptionField"));
    m_description->setText(m_state->description());
    connect(m_description, &EditorTextField::textEdited, this,
        [this](const QString& text) { m_state->setDescription(text); });
    col->addWidget(m_description);
    return item_editor_ui::sectionCard(content, compact, AppGlyph::Edit, QStringLiteral("Item Details"));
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
    row->addWidget(m_price, 1);
    row->addWidget(m_discount, 1);
    auto* card = item_editor_ui::sectionCard(content, compact, AppGlyph::Tag, QStringLiteral("Pricing"));
    card->setObjectName(QStringLiteral("pricingCard"));
    return card;
}

void EditMenuItemScreen::refreshDetails()
{
    if (!m_name)
        return;
    const bool saving = m_state->saving();
    for (EditorTextField* field : {m_name, m_description, m_price, m_discount}) {
        if (field->isReadOnly() != saving)
            field->setReadOnly(saving);
    }
    m_duplicateWarning->setVisible(m_state->hasDuplicateNameInSelectedCategory(m_state->name().trimmed()));
}

// ---- Variations -----------------------------------------------------------------------------

void EditMenuItemScreen::fillVariations(bool force)
{
    QStringList sig{QString::number(m_state->saving()), QString::number(m_state->loadingVariations()),
        QString::number(m_state->variationsLoadFailed())};
    for (const VariationDraft& g : m_state->variations()) {
        int defaultIndex = -1;
        for (int i = 0; i < g.options.size(); ++i) {
            if (g.options.at(i).isDefault) {
                defaultIndex = i;
                break;
            }
        }
        sig << QStringLiteral("%1%2%3%4%5/%6/%7/%8")
                   .arg(g.usesTemplate())
                   .arg(g.unlinkTemplate)
                   .arg(g.isLocalTemplate())
                   .arg(g.optionsExpanded)
                   .arg(g.isMulti())
                   .arg(g.options.size())
                   .arg(defaultIndex)
                   .arg(g.templateId);
    }
    m_variations->fill(sig.join('|'), force, [this] { return variationsSection(); });
}

QWidget* EditMenuItemScreen::variationsSection()
{
    const bool compact = m_arrangement.compact;
    auto* content = new QWidget;
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(compact ? 8 : 10);
    if (m_state->loadingVariations()) {
        col->addWidget(centredSkeleton());
    } else if (m_state->variationsLoadFailed()) {
        auto* failed = new MessageState;
        failed->setObjectName(QStringLiteral("variationsLoadError"));
        failed->showError(QStringLiteral("The item's groups could not be loaded."));
        connect(failed, &MessageState::retryRequested, this,
            [this] { spawnDetached(m_state->retryLoadExistingVariations()); });
        col->addWidget(failed);
    } else if (m_state->variations().isEmpty()) {
        auto* none = greyNote(QStringLiteral("No variations added yet."), 13);
        none->setObjectName(QStringLiteral("noVariationsText"));
        col->addWidget(none);
    } else {
        for (int i = 0; i < m_state->variations().size(); ++i)
            col->addWidget(variationCard(i));
    }
    auto* buttons = new EditorActionButtons(compact, QStringLiteral("Create Variation"));
    buttons->setObjectName(QStringLiteral("variationButtons"));
    buttons->setOnCreate([this] { m_state->addVariation(); });
    buttons->setOnFromTemplate([this] { return m_state->addVariationFromTemplate(); });
    // Groups added while the item's own are read would be replaced by them.
    buttons->setSaving(m_state->saving() || m_state->loadingVariations());
    col->addWidget(buttons);
    auto* card = item_editor_ui::sectionCard(content, compact, AppIcon(menuIcon(MenuIcon::columns, AppColors::text)),
        QStringLiteral("Variations"), item_editor_ui::badge(QString::number(m_state->variations().size()), compact));
    card->setObjectName(QStringLiteral("variationsSection"));
    return card;
}

QWidget* EditMenuItemScreen::linkControl(bool unlinked, const QString& linkedLine, const QString& unlinkedLine,
    const QString& narrowLinkedLine, std::function<void()> toggle)
{
    const bool saving = m_state->saving();
    if (m_arrangement.compact) {
        auto* tile = new UnlinkTemplateTile(unlinked ? QStringLiteral("Template values are copied. Edits affect only this item.")
                                                     : linkedLine,
            unlinked);
        tile->setSwitchEnabled(!saving);
        if (!saving)
            tile->setOnChanged(std::move(toggle));
        tile->pill()->setObjectName(QStringLiteral("linkToggle"));
        return tile;
    }
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("linkRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(ui::label(unlinked ? QStringLiteral("Template unlinked") : QStringLiteral("Template linked"),
        ui::strongStyle().withSize(13).withWeight(900)));
    texts->addWidget(greyNote(unlinked ? unlinkedLine : narrowLinkedLine, 11.5));
    layout->addLayout(texts, 1);
    layout->addWidget(ui::label(QStringLiteral("Unlink template"), ui::captionStyle().withWeight(800)), 0,
        Qt::AlignVCenter);
    auto* pill = new ActiveTogglePill(62, 30);
    pill->setObjectName(QStringLiteral("linkToggle"));
    pill->setActive(unlinked);
    pill->setEnabled(!saving);
    if (!saving)
        pill->setOnTap(std::move(toggle));
    layout->addWidget(pill, 0, Qt::AlignVCenter);
    return row;
}

QWidget* EditMenuItemScreen::variationCard(int index)
{
    const bool compact = m_arrangement.compact;
    const bool saving = m_state->saving();
    VariationDraft& group = m_state->variations()[index];
    const bool editable = m_state->isEditable(group);
    QFrame* card = groupFrame(QStringLiteral("variationCard"));
    card->setProperty("groupIndex", index);
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(12, 10, 12, 12);
    col->setSpacing(8);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    auto* title = ui::label(QStringLiteral("Variation %1").arg(index + 1), ui::strongStyle().withSize(14.5).withWeight(900));
    title->setObjectName(QStringLiteral("groupHeading"));
    header->addWidget(title);
    if (group.usesTemplate())
        header->addWidget(item_editor_ui::badge(QStringLiteral("Template")));
    header->addStretch();
    AppIconButton* remove = trashButton(QStringLiteral("removeGroupButton"), 34);
    remove->setOnPressed([this, index] { m_state->removeVariation(index); });
    header->addWidget(remove);
    col->addLayout(header);

    if (group.usesTemplate()) {
        EditorTextField::Options readOnly;
        readOnly.compact = compact;
        readOnly.readOnly = true;
        auto* templateName = new EditorTextField(QStringLiteral("Template Name"), readOnly);
        templateName->setObjectName(QStringLiteral("templateNameField"));
        templateName->setText(group.templateName);
        col->addWidget(templateName);
        if (group.isLocalTemplate()) {
            auto* note = greyNote(QStringLiteral("Template will be created with these options when saved."));
            note->setObjectName(QStringLiteral("localTemplateNote"));
            col->addWidget(note);
        } else {
            col->addWidget(linkControl(group.unlinkTemplate,
                QStringLiteral("Keep this variation linked. Only the title stays editable."),
                QStringLiteral("Template values copied. Edits affect only this item."),
                QStringLiteral("Only title is editable while linked."),
                [this, index] { m_state->toggleVariationTemplateLink(index); }));
        }
    }

    EditorTextField::Options titleOptions;
    titleOptions.compact = compact;
    auto* titleField = new EditorTextField(QStringLiteral("Title"), titleOptions);
    titleField->setObjectName(QStringLiteral("groupTitleField"));
    titleField->setText(group.title);
    connect(titleField, &EditorTextField::textEdited, this, [this, index](const QString& text) {
        if (index < m_state->variations().size())
            m_state->variations()[index].title = text;
    });
    col->addWidget(titleField);
    if (group.dependsOn && !group.dependsOn->trimmed().isEmpty())
        col->addWidget(greyNote(QStringLiteral("Depends on: ") + *group.dependsOn));
    col->addWidget(greyNote(QStringLiteral("Select exactly 1 option"), 12));
    col->addWidget(greyNote(QStringLiteral("Default option price will be zero"), 12));

    GroupOptions options;
    for (const VariationOptionDraft& option : group.options)
        options.names << option.name;
    options.expanded = group.optionsExpanded;
    if (!saving)
        options.toggle = [this, index] { m_state->toggleVariationOptions(index); };
    options.row = [this, index, editable](int i) { return variationOptionRow(index, i, editable); };
    if (editable)
        options.add = [this, index] { m_state->addOption(index); };
    addGroupOptions(col, options, compact);
    return card;
}

QWidget* EditMenuItemScreen::variationOptionRow(int groupIndex, int optionIndex, bool editable)
{
    VariationDraft& group = m_state->variations()[groupIndex];
    VariationOptionDraft& option = group.options[optionIndex];
    const bool single = !group.isMulti();
    const bool isDefault = single && option.isDefault;
    if (isDefault && option.priceText.trimmed() != QLatin1String("0"))
        option.priceText = QStringLiteral("0");
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("optionRow"));
    box->setStyleSheet(QStringLiteral("QFrame#optionRow { background: %1; border-radius: 12px; }")
                           .arg(isDefault ? QStringLiteral("rgba(255, 87, 34, 0.10)") : QStringLiteral("#F3F4F6")));
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(10, 10, 10, 10);
    col->setSpacing(8);
    auto* name = new EditorMiniField(QStringLiteral("Option Name"), !editable);
    name->setObjectName(QStringLiteral("optionNameField"));
    name->setText(option.name);
    connect(name, &EditorMiniField::textEdited, this, [this, groupIndex, optionIndex](const QString& text) {
        if (groupIndex < m_state->variations().size() && optionIndex < m_state->variations()[groupIndex].options.size())
            m_state->variations()[groupIndex].options[optionIndex].name = text;
    });
    col->addWidget(name);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    auto* price = new EditorMiniField(QStringLiteral("Price (PKR)"), !editable || isDefault, true);
    price->setObjectName(QStringLiteral("optionPriceField"));
    price->setText(option.priceText);
    connect(price, &EditorMiniField::textEdited, this, [this, groupIndex, optionIndex](const QString& text) {
        if (groupIndex < m_state->variations().size() && optionIndex < m_state->variations()[groupIndex].options.size())
            m_state->variations()[groupIndex].options[optionIndex].priceText = text;
    });
    row->addWidget(price, 1);
    if (single) {
        auto* chip = new DefaultChip(isDefault);
        chip->setEnabled(editable);
        connect(chip, &QAbstractButton::clicked, this,
            [this, groupIndex, optionIndex] { m_state->chooseDefaultOption(groupIndex, optionIndex); });
        row->addWidget(chip, 0, Qt::AlignVCenter);
    }
    AppIconButton* remove = trashButton(QStringLiteral("removeOptionButton"), 32);
    if (editable)
        remove->setOnPressed([this, groupIndex, optionIndex] { m_state->removeOption(groupIndex, optionIndex); });
    row->addWidget(remove, 0, Qt::AlignVCenter);
    col->addLayout(row);
    return box;
}

// ---- Add-ons --------------------------------------------------------------------------------

bool EditMenuItemScreen::addOnsLoading() const
{
    // An existing item's add-on groups come with its variation groups.
    return m_state->loadingAddOnGroups() || m_state->loadingVariations();
}

void EditMenuItemScreen::fillAddOns(bool force)
{
    QStringList sig{QString::number(m_state->saving()), QString::number(addOnsLoading())};
    for (const ItemAddOnDraft& g : m_state->addOns()) {
        sig << QStringLiteral("%1%2%3/%4/%5")
                   .arg(g.usesTemplate())
                   .arg(g.unlinkTemplate)
                   .arg(g.optionsExpanded)
                   .arg(g.options.size())
                   .arg(g.id);
    }
    m_addOns->fill(sig.join('|'), force, [this] { return addOnsSection(); });
}

QWidget* EditMenuItemScreen::addOnsSection()
{
    const bool compact = m_arrangement.compact;
    auto* content = new QWidget;
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(compact ? 8 : 10);
    if (addOnsLoading()) {
        col->addWidget(centredSkeleton());
    } else if (m_state->addOns().isEmpty()) {
        auto* none = greyNote(QStringLiteral("No add-ons added yet."), 13);
        none->setObjectName(QStringLiteral("noAddOnsText"));
        col->addWidget(none);
    } else {
        for (int i = 0; i < m_state->addOns().size(); ++i)
            col->addWidget(addOnCard(i));
    }
    auto* buttons = new EditorActionButtons(compact, QStringLiteral("Create Add-on Group"));
    buttons->setObjectName(QStringLiteral("addOnButtons"));
    buttons->setOnCreate([this] { m_state->addCustomAddOnGroup(); });
    buttons->setOnFromTemplate([this] { return m_state->addAddOnFromTemplate(); });
    // Groups added while the item's own are read would be replaced by them.
    buttons->setSaving(m_state->saving() || m_state->loadingVariations());
    col->addWidget(buttons);
    auto* card = item_editor_ui::sectionCard(content, compact, AppIcon(menuIcon(MenuIcon::grid, AppColors::text)),
        QStringLiteral("Add-ons"), item_editor_ui::badge(QString::number(m_state->addOns().size()), compact));
    card->setObjectName(QStringLiteral("addOnsSection"));
    return card;
}

QWidget* EditMenuItemScreen::addOnCard(int index)
{
    const bool compact = m_arrangement.compact;
    const bool saving = m_state->saving();
    ItemAddOnDraft& group = m_state->addOns()[index];
    const bool editable = m_state->isEditable(group);
    QFrame* card = groupFrame(QStringLiteral("addOnCard"));
    card->setProperty("groupIndex", index);
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(12, 10, 12, 12);
    col->setSpacing(8);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    auto* title = ui::label(QStringLiteral("Add-on Group %1").arg(index + 1), ui::strongStyle().withSize(14.5).withWeight(900));
    title->setObjectName(QStringLiteral("groupHeading"));
    header->addWidget(title);
    if (group.usesTemplate())
        header->addWidget(item_editor_ui::badge(QStringLiteral("Template")));
    header->addStretch();
    AppIconButton* remove = trashButton(QStringLiteral("removeGroupButton"), 34);
    if (!saving)
        remove->setOnPressed([this, index] { m_state->removeAddOnGroup(index); });
    header->addWidget(remove);
    col->addLayout(header);

    if (group.usesTemplate()) {
        EditorTextField::Options readOnly;
        readOnly.compact = compact;
        readOnly.readOnly = true;
        auto* templateName = new EditorTextField(QStringLiteral("Template Name"), readOnly);
        templateName->setObjectName(QStringLiteral("templateNameField"));
        templateName->setText(group.templateName);
        col->addWidget(templateName);
        col->addWidget(linkControl(group.unlinkTemplate,
            QStringLiteral("Keep this add-on group linked. Values are read-only."),
            QStringLiteral("Template values copied. Edits affect only this item."),
            QStringLiteral("Template values are read-only while linked."),
            [this, index] { m_state->toggleAddOnTemplateLink(index); }));
    }

    EditorTextField::Options titleOptions;
    titleOptions.compact = compact;
    titleOptions.readOnly = !editable;
    auto* titleField = new EditorTextField(QStringLiteral("Title"), titleOptions);
    titleField->setObjectName(QStringLiteral("groupTitleField"));
    titleField->setText(group.title);
    connect(titleField, &EditorTextField::textEdited, this, [this, index](const QString& text) {
        if (index < m_state->addOns().size())
            m_state->addOns()[index].title = text;
    });
    col->addWidget(titleField);

    auto* limits = new QHBoxLayout;
    limits->setSpacing(8);
    auto* minField = new EditorMiniField(QStringLiteral("Min"), !editable, true);
    minField->setObjectName(QStringLiteral("minField"));
    minField->setText(group.minSelectText);
    connect(minField, &EditorMiniField::textEdited, this, [this, index](const QString& text) {
        if (index < m_state->addOns().size())
            m_state->addOns()[index].minSelectText = text;
    });
    auto* maxField = new EditorMiniField(QStringLiteral("Max"), !editable, true);
    maxField->setObjectName(QStringLiteral("maxField"));
    maxField->setText(group.maxSelectText);
    connect(maxField, &EditorMiniField::textEdited, this, [this, index](const QString& text) {
        if (index < m_state->addOns().size())
            m_state->addOns()[index].maxSelectText = text;
    });
    limits->addWidget(minField, 1);
    limits->addWidget(maxField, 1);
    col->addLayout(limits);

    GroupOptions options;
    for (const ItemAddOnOptionDraft& option : group.options)
        options.names << option.name;
    options.expanded = group.optionsExpanded;
    if (!saving)
        options.toggle = [this, index] { m_state->toggleAddOnOptions(index); };
    options.row = [this, index, editable](int i) { return addOnOptionRow(index, i, editable); };
    if (editable)
        options.add = [this, index] { m_state->addAddOnOption(index); };
    addGroupOptions(col, options, compact);
    return card;
}

QWidget* EditMenuItemScreen::addOnOptionRow(int groupIndex, int optionIndex, bool editable)
{
    const ItemAddOnOptionDraft& option = m_state->addOns()[groupIndex].options[optionIndex];
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("optionRow"));
    box->setStyleSheet(QStringLiteral("QFrame#optionRow { background: #F3F4F6; border-radius: 12px; }"));
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(10, 10, 10, 10);
    col->setSpacing(8);
    auto* name = new EditorMiniField(QStringLiteral("Option Name"), !editable);
    name->setObjectName(QStringLiteral("optionNameField"));
    name->setText(option.name);
    connect(name, &EditorMiniField::textEdited, this, [this, groupIndex, optionIndex](const QString& text) {
        if (groupIndex < m_state->addOns().size() && optionIndex < m_state->addOns()[groupIndex].options.size())
            m_state->addOns()[groupIndex].options[optionIndex].name = text;
    });
    col->addWidget(name);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    auto* price = new EditorMiniField(QStringLiteral("Price (PKR)"), !editable, true);
    price->setObjectName(QStringLiteral("optionPriceField"));
    price->setText(option.priceText);
    connect(price, &EditorMiniField::textEdited, this, [this, groupIndex, optionIndex](const QString& text) {
        if (groupIndex < m_state->addOns().size() && optionIndex < m_state->addOns()[groupIndex].options.size())
            m_state->addOns()[groupIndex].options[optionIndex].priceText = text;
    });
    row->addWidget(price, 1);
    AppIconButton* remove = trashButton(QStringLiteral("removeOptionButton"), 32);
    if (editable)
        remove->setOnPressed([this, groupIndex, optionIndex] { m_state->removeAddOnOption(groupIndex, optionIndex); });
    row->addWidget(remove, 0, Qt::AlignVCenter);
    col->addLayout(row);
    return box;
}

// ---- Category, scope, picture, actions -------------------------------------------------------

void EditMenuItemScreen::fillCategory(bool force)
{
    const QString sig = QStringLiteral("%1|%2|%3|%4")
                            .arg(m_state->saving())
                            .arg(m_state->category(), m_state->categoryName(m_state->category()))
                            .arg(m_state->selectableCategories().size());
    m_category->fill(sig, force, [this] { return categorySection(); });
}

QWidget* EditMenuItemScreen::categorySection()
{
    const bool compact = m_arrangement.compact;
    const bool canChoose = !m_state->selectableCategories().isEmpty();
    auto* content = new QWidget;
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    auto* box = new CategoryBox(
        canChoose ? m_state->categoryName(m_state->category()) : QStringLiteral("Manage Categories"), canChoose, compact);
    box->setEnabled(!m_state->saving());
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
    auto* pill = compact ? new ActiveTogglePill(44, 26) : new ActiveTogglePill(50, 30);
    pill->setObjectName(QStringLiteral("scopeToggle"));
    pill->setActive(m_state->availableForAllBranches());
    pill->setBusy(m_state->saving());
    pill->setEnabled(!m_state->saving());
    pill->setOnTap([this] {
        if (!m_state->saving())
            m_state->setAvailableForAllBranches(!m_state->availableForAllBranches());
    });
    row->addWidget(pill, 0, Qt::AlignVCenter);
    auto* card = item_editor_ui::sectionCard(content, compact, AppGlyph::Storefront, QStringLiteral("Scope"));
    card->setObjectName(QStringLiteral("scopeCard"));
    return card;
}

void EditMenuItemScreen::fillImage(bool force)
{
    const std::optional<QByteArray>& picked = m_state->pickedImageBytes();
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
    auto* preview = new ItemImagePreview(*m_state, compact ? 188 : 720);
    col->addWidget(preview);
    auto* button = new AppElevatedButton(
        m_state->pickedImageBytes() ? QStringLiteral("Change Image") : QStringLiteral("Select Image"));
    button->setObjectName(QStringLiteral("itemImageButton"));
    button->setAppIcon(AppGlyph::Picture);
    AppButtonStyle style;
    style.foreground = QColor(Qt::black);
    button->setButtonStyle(style);
    button->setFixedHeight(compact ? 40 : 52);
    if (!m_state->saving())
        button->setOnPressed([this] { return m_state->pickImage(this); });
    col->addWidget(button);
    auto* trailing = ui::label(compact ? QStringLiteral("720 PNG") : QStringLiteral("Square PNG/JPG \u2192 720 PNG"),
        ui::captionStyle().withSize(11.5).withWeight(700));
    auto* card = item_editor_ui::sectionCard(content, compact, AppGlyph::Picture, QStringLiteral("Item Image"), trailing);
    card->setObjectName(QStringLiteral("imageCard"));
    return card;
}

void EditMenuItemScreen::fillActions(bool force)
{
    m_actions->fill(QString::number(m_state->saving()), force, [this] { return actionBar(); });
}

QWidget* EditMenuItemScreen::actionBar()
{
    const bool compact = m_arrangement.compact;
    const bool saving = m_state->saving();
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("itemActionBar"));
    auto* save = new AppElevatedButton(saving ? QStringLiteral("Saving...")
            : m_state->isNew()                ? QStringLiteral("Save Item")
                                              : QStringLiteral("Save Changes"));
    save->setObjectName(QStringLiteral("saveItemButton"));
    save->setAppIcon(AppGlyph::CheckCircle);
    save->setFixedHeight(compact ? 42 : 50);
    if (!saving)
        save->setOnPressed([this] { return m_state->save(); });
    AppOutlinedButton* remove = nullptr;
    if (!m_state->isNew()) {
        remove = new AppOutlinedButton(QStringLiteral("Delete Item"));
        remove->setObjectName(QStringLiteral("deleteItemButton"));
        remove->setAppIcon(AppGlyph::Delete);
        AppButtonStyle style;
        style.foreground = editorRed;
        style.borderColor = AppColors::withAlpha(editorRed, 0.55);
        remove->setButtonStyle(style);
        remove->setFixedHeight(compact ? 42 : 48);
        if (!saving)
            remove->setOnPressed([this] { return m_state->deleteItem(); });
    }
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
        auto* col = new QVBoxLayout(bar);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(10);
        col->addWidget(save);
        if (remove)
            col->addWidget(remove);
    }
    return bar;
}
