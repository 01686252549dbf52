/*
 * Builds the category management page: one tile per category in a reorderable list, an editor
 * dialog for adding and renaming, and the page that rebuilds its content from ManageCategoryState
 * whenever the state emits changed. A button press on the page or a tile starts a coroutine here,
 * which opens a dialog and, once it is confirmed, hands the result to the state's create, update
 * or delete operation. Rebuilds are deferred to the event loop, merged into one, and held back
 * while a row is being dragged. m_dialogOpen and m_leaving keep a second dialog, or any dialog
 * after leaving has begun, from starting.
 */
#include "screens/menu/manage_category_screen.h"

#include "helpers/async.h"
#include "theme/app_theme.h"
#include "widgets/adaptive_admin_scaffold.h"
#include "widgets/app_buttons.h"
#include "widgets/app_feedback.h"
#include "widgets/app_top_bar.h"
#include "widgets/card_panel.h"
#include "widgets/confirm_dialog.h"
#include "widgets/dialog_header.h"
#include "widgets/form_field.h"
#include "widgets/labels.h"
#include "widgets/message_state.h"
#include "widgets/plain_label.h"
#include "widgets/reorder_list.h"
#include "widgets/screen_body.h"
#include "widgets/status_pill.h"
#include "theme/glyphs/actions_glyphs.h"
#include "theme/glyphs/details_glyphs.h"
#include "theme/glyphs/messages_glyphs.h"

#include <QBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>

namespace {

// Every pill on this page is made here, so each gets an object name; the colour defaults to the
// icon grey when none is given.
StatusPill* categoryPill(const QString& text, const QString& name, const QColor& color = AppColors::iconGrey)
{
    auto* pill = new StatusPill(text, color, true);
    pill->setObjectName(name);
    return pill;
}

// Only the foreground is set, so the delete icon is drawn in the error colour and all other style
// fields keep their defaults.
AppButtonStyle categoryDangerIconStyle()
{
    AppButtonStyle s;
    s.foreground = AppColors::error;
    return s;
}

AppButtonStyle categoryNeutralOutlined()
{
    AppButtonStyle s;
    s.foreground = AppColors::text;
    s.borderColor = AppColors::border;
    return s;
}

// A grey row with a glyph and a text: the editor's "ID: ..." line.
QWidget* categoryInfoRow(AppGlyph glyph, const QString& text, const QString& name)
{
    // The muted panel with 10/8 padding gives the grey strip; the text label stretches (factor 1)
    // while the 16 px glyph keeps its size.
    auto* row = new CardPanel(CardPanel::Tone::muted);
    row->setObjectName(name);
    row->setPadding(QMargins(10, 8, 10, 8));
    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    auto* icon = new QLabel;
    icon->setPixmap(glyphIcon(glyph, AppColors::textMuted).pixmap(16, 16));
    line->addWidget(icon, 0, Qt::AlignVCenter);
    auto* label = ui::label(text, ui::captionStyle());
    label->setObjectName(name + QStringLiteral("Text"));
    label->setMinimumWidth(10);
    line->addWidget(label, 1);
    row->bodyLayout()->addLayout(line);
    return row;
}

} // namespace

// ---- tile

CategoryTile::CategoryTile(const MenuCategory& category, int index, int itemCount, bool compact, bool saving,
                           bool dragging, ReorderList* list, QWidget* parent)
    : QFrame(parent), m_id(category.id)
{
    // The object name carries the category id, so each tile can be found by id, for example
    // "category_" followed by the id.
    setObjectName(QStringLiteral("category_") + category.id);
    auto* row = new QHBoxLayout(this);
    // Compact tiles use tighter vertical margins (8 instead of 12) to fit the 64 px row height
    // that heightFor gives, against 84 for regular tiles.
    row->setContentsMargins(compact ? QMargins(14, 8, 10, 8) : QMargins(14, 12, 12, 12));
    row->setSpacing(compact ? 10 : 12);

    // titleOf falls back to the label of the category's key when the name is blank, so a tile
    // never shows an empty title.
    auto* title = ui::label(ManageCategoryState::titleOf(category), compact ? AppTextStyle{15, 800} : AppTextStyle{16, 800});
    title->setObjectName(QStringLiteral("categoryTitle"));
    title->setMinimumWidth(10);
    title->setWordWrap(false);
    // The pill shows the 1-based position in the list, not the stored display order: index 0 reads
    // "Order 1".
    auto* order = categoryPill(QStringLiteral("Order %1").arg(index + 1), QStringLiteral("orderPill"));
    // countText picks the singular only for exactly one item: 1 gives "1 item", and 0 or 3 give "0
    // items" and "3 items".
    auto* items = categoryPill(ManageCategoryState::countText(itemCount, QStringLiteral("item"), QStringLiteral("items")),
        QStringLiteral("itemCountPill"), AppColors::primary);
    // Compact tiles put the title and both pills on one line; regular tiles stack the title above
    // a row of pills.
    if (compact) {
        row->addWidget(title, 1);
        row->addWidget(order, 0, Qt::AlignVCenter);
        row->addWidget(items, 0, Qt::AlignVCenter);
    } else {
        auto* texts = new QVBoxLayout;
        texts->setSpacing(6);
        texts->addWidget(title);
        auto* pills = new QHBoxLayout;
        pills->setSpacing(6);
        pills->addWidget(order);
        pills->addWidget(items);
        pills->addStretch(1);
        texts->addLayout(pills);
        row->addLayout(texts, 1);
    }

    m_edit = new AppIconButton(glyph::Edit);
    m_edit->setObjectName(QStringLiteral("editCategory"));
    m_edit->setToolTip(QStringLiteral("Edit name"));
    m_delete = new AppIconButton(glyph::Delete);
    m_delete->setObjectName(QStringLiteral("deleteCategory"));
    m_delete->setToolTip(QStringLiteral("Delete category"));
    m_delete->setButtonStyle(categoryDangerIconStyle());
    if (!saving) {
        // The handlers run the whole operation: while it (and its dialog)
        // runs, the page's buttons are locked.
        QPointer<CategoryTile> self = this;
        m_edit->setOnPressed([self] { if (self) emit self->editRequested(); });
        m_delete->setOnPressed([self] { if (self) emit self->deleteRequested(); });
    }
    // Both icon buttons get the same fixed 36 px square so the row lines up the same way in every
    // tile.
    for (AppIconButton* b : {m_edit, m_delete}) {
        b->setFixedSize(36, 36);
        row->addWidget(b, 0, Qt::AlignVCenter);
    }
    // A handle exists only when a list is given; its index ties it to this row, and its size
    // follows the compact flag (32 or 36).
    if (list) {
        m_handle = list->handleFor(index, compact ? 32 : 36, this);
        // The dragging flag is read when the tile is built; during a drag scheduleRebuild updates
        // it in place on the existing handles.
        m_handle->setDark(dragging);
        row->addWidget(m_handle, 0, Qt::AlignVCenter);
    }
}

void CategoryTile::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The half-pixel inset puts the panel's 1 px outline on pixel centres so it draws sharp inside
    // the tile; the corner radius is 14.
    CardPanel::paint(&p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), CardPanel::Tone::surface, 14);
}

// ---- editor dialog

CategoryEditorDialog::CategoryEditorDialog(double w, const CategoryEditorRequest& request, QWidget* parent)
    : AppDialog(parent)
    , m_takenOrders(request.takenOrders)
{
    setObjectName(QStringLiteral("CategoryEditorDialog"));
    setWindowTitle(request.title);
    setWidthLimits(460, 520, 420);
    setMaxHeightFraction(0.8);

    auto* content = new QWidget;
    auto* col = new QVBoxLayout(content);
    const QMargins padding = AdaptiveDialog::panelPadding(w);
    // The bottom padding is left out here because the footer carries it under the action buttons.
    col->setContentsMargins(padding.left(), padding.top(), padding.right(), 0);
    col->setSpacing(0);
    // An empty id means the dialog adds a category; that choice only picks the header's subtitle.
    const bool creating = request.categoryId.isEmpty();
    col->addWidget(new DialogHeader(w, request.title,
        creating ? QStringLiteral("Add a category name and display order.")
                 : QStringLiteral("Update category name or display order."),
        DialogBadge::info(glyph::Tag)));
    // The ID row is shown only for a non-blank id, so an add request never shows it.
    if (!request.categoryId.trimmed().isEmpty()) {
        col->addSpacing(12);
        col->addWidget(categoryInfoRow(glyph::Info, QStringLiteral("ID: ") + request.categoryId,
            QStringLiteral("categoryIdRow")));
    }
    col->addSpacing(14);
    m_name = new QLineEdit(request.initialName);
    m_name->setObjectName(QStringLiteral("categoryNameInput"));
    m_name->setPlaceholderText(QStringLiteral("e.g. Pizzas"));
    m_name->setMinimumHeight(40);
    m_nameField = new FormField(QStringLiteral("Category Name"), m_name);
    m_nameField->setObjectName(QStringLiteral("categoryNameField"));
    col->addWidget(m_nameField);
    col->addSpacing(10);
    // The order starts as the request's number; the digits hint does not stop other text, so
    // validateEditor is what rejects it.
    m_order = new QLineEdit(QString::number(request.initialOrder));
    m_order->setObjectName(QStringLiteral("categoryOrderInput"));
    m_order->setPlaceholderText(QStringLiteral("1"));
    m_order->setInputMethodHints(Qt::ImhDigitsOnly);
    m_order->setMinimumHeight(40);
    auto* orderField = new FormField(QStringLiteral("Display Order"), m_order);
    orderField->setObjectName(QStringLiteral("categoryOrderField"));
    col->addWidget(orderField);
    col->addSpacing(int(AdaptiveDialog::actionSpacing(w)));

    auto* footer = new QWidget;
    auto* actions = new QHBoxLayout(footer);
    actions->setContentsMargins(padding.left(), 0, padding.right(), padding.bottom());
    actions->setSpacing(10);
    // Cancel calls done(Rejected) directly because reject() is overridden to do nothing, which
    // also makes Escape and outside clicks inert.
    auto* cancel = new AppOutlinedButton(QStringLiteral("Cancel"), [this] { done(QDialog::Rejected); });
    cancel->setObjectName(QStringLiteral("categoryEditorCancel"));
    cancel->setButtonStyle(categoryNeutralOutlined());
    QPointer<CategoryEditorDialog> self = this;
    // The submit handler is a coroutine, so the button waits for submit() to finish; the QPointer
    // guards against the dialog being gone when the handler runs.
    auto* submit = new AppElevatedButton(request.submitLabel, [self]() -> QCoro::Task<void> {
        if (self)
            co_await self->submit();
    });
    submit->setObjectName(QStringLiteral("categoryEditorSubmit"));
    m_cancel = cancel;
    m_submit = submit;
    // Both buttons expand to share the footer width equally, at the height the window width calls
    // for.
    for (AppButtonBase* b : {m_cancel, m_submit}) {
        b->setFixedHeight(int(AdaptiveDialog::actionButtonHeight(w)));
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        actions->addWidget(b);
    }
    // Return in a field confirms as the button does (and waits as it does).
    for (QLineEdit* field : {m_name, m_order}) {
        // Return goes through the same handler as a click, and only while the button is enabled,
        // so it cannot bypass a disabled submit.
        connect(field, &QLineEdit::returnPressed, this, [this] {
            if (m_submit->isEnabled())
                m_submit->runHandler();
        });
    }
    setContent(content, footer);
}

// submit() places every validation error, order errors included, under the name field, so this
// covers both fields.
QString CategoryEditorDialog::error() const { return m_nameField->error(); }

void CategoryEditorDialog::setChecking(bool checking)
{
    // m_checking makes submit() ignore further presses until the awaited order check has returned.
    m_checking = checking;
    // What is checked is what is saved: the fields hold still meanwhile.
    m_name->setReadOnly(checking);
    m_order->setReadOnly(checking);
}

QCoro::Task<void> CategoryEditorDialog::submit()
{
    // Return or a second click during a running check ends here, so only one check runs at a time.
    if (m_checking)
        co_return;
    QPointer self = this;
    QString error;
    // The fields' own checks first: nothing to read for a refused name or order.
    m_result = ManageCategoryState::validateEditor(
        m_name->text(), m_order->text(), &error, m_orderCheck ? QMap<qint64, QString>() : m_takenOrders);
    if (m_result && m_orderCheck) {
        setChecking(true);
        // The check is copied so the callable being awaited stays alive even if setOrderCheck
        // replaces m_orderCheck meanwhile.
        const OrderCheck check = m_orderCheck;
        const std::optional<QMap<qint64, QString>> taken = co_await check();
        // The dialog may be destroyed while the read is awaited; nothing of it may be touched
        // then.
        if (!self)
            co_return;
        setChecking(false);
        // A successful read replaces the stored orders, and the fields are validated again against
        // them; the fields did not change because they were read-only during the wait.
        if (taken) {
            m_takenOrders = *taken;
            m_result = ManageCategoryState::validateEditor(m_name->text(), m_order->text(), &error, m_takenOrders);
        } else {
            // A failed read counts as a refusal: the result is cleared and the ordersUnreadText
            // message is shown, with the typed values kept and the dialog left open.
            m_result.reset();
            error = ManageCategoryState::ordersUnreadText;
        }
    }
    // On any error the dialog stays open and the message appears under the name field.
    if (!m_result) {
        m_nameField->setError(error);
        contentChanged();
        co_return;
    }
    // On success the error is cleared and accept() closes the dialog; result() then holds the
    // trimmed name and the parsed order.
    m_nameField->setError({});
    accept();
}

// ---- page

ManageCategoryScreen::ManageCategoryScreen(ManageCategoryArgs args, QWidget* parent)
    : QWidget(parent)
    , m_state(new ManageCategoryState(std::move(args), this))
    , m_body(new ScreenBody(QStringLiteral("Manage Categories"), this))
    , m_model(new CategoryListModel(
          [](const MenuCategory& c, int role) {
              // The model only supplies the title for the display role; all other roles give an
              // empty QVariant.
              return role == Qt::DisplayRole ? QVariant(ManageCategoryState::titleOf(c)) : QVariant();
          },
          this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_body);
    m_body->setMaxContentWidth(980, 960);

    // The narrow layout's add controls: the app bar's plus and the floating button.
    m_addAction = new AppIconButton(glyph::Add);
    m_addAction->setObjectName(QStringLiteral("addCategoryAction"));
    m_addAction->setToolTip(QStringLiteral("Add Category"));
    m_body->topBar()->addAction(m_addAction);
    m_fab = new AppElevatedButton(QStringLiteral("Add Category"));
    m_fab->setObjectName(QStringLiteral("addCategoryFab"));
    m_fab->setAppIcon(glyph::Add);
    m_fab->setFixedHeight(48);
    m_body->scaffold()->setFloatingActionButton(m_fab);

    // Every state change goes through scheduleRebuild rather than rebuilding at once, so bursts of
    // changes cost one rebuild.
    connect(m_state, &ManageCategoryState::changed, this, &ManageCategoryScreen::scheduleRebuild);
    AppFeedback::follow(this, m_state);
    // Builds the first content at once, which also sets m_builtWide for resizeEvent.
    rebuild();
}

ManageCategoryScreen::ManageCategoryScreen(QWidget* parent)
    : ManageCategoryScreen(ManageCategoryArgs{}, parent)
{
    // Only this constructor loads from the backend; the one taking arguments works from the lists
    // it was given.
    spawnDetached(m_state->loadOnOpen());
}

// Closing the state stops a pending order save timer, so a drop that is not yet saved does not run
// after the page is gone.
ManageCategoryScreen::~ManageCategoryScreen() { m_state->close(); }

bool ManageCategoryScreen::isWide() const
{
    // The width class comes from the window's width rather than this widget's, so the page and its
    // scaffold agree on tablet versus narrow.
    return AdaptiveAdminScaffold::isTablet(AdaptiveAdminScaffold::windowWidthOf(this));
}

CategoryTile* ManageCategoryScreen::tile(int row) const
{
    // Returns null when no list is shown or when the row's widget is not a CategoryTile.
    return m_list ? qobject_cast<CategoryTile*>(m_list->rowWidget(row)) : nullptr;
}

QString ManageCategoryScreen::deleteMessage(const QString& name, int itemCount)
{
    return QStringLiteral("Deleting \"%1\" will affect %2 item(s). This cannot be undone.").arg(name).arg(itemCount);
}

void ManageCategoryScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A rebuild is needed only when the width crosses the tablet threshold, not on every resize.
    if (m_builtWide && *m_builtWide != isWide())
        scheduleRebuild();
}

void ManageCategoryScreen::scheduleRebuild()
{
    // Controls are refreshed at once, even when the rebuild itself is deferred or skipped, so the
    // add buttons follow the saving state right away.
    refreshControls();
    // Only the handles' look follows a drag: the dragged row stays put.
    if (m_list && m_list->draggedRow()) {
        for (int row = 0; row < m_list->model()->rowCount(); ++row) {
            if (CategoryTile* t = tile(row); t && t->handle())
                t->handle()->setDark(m_state->isDragging());
        }
        return;
    }
    // Changes arriving in the same event loop turn share one queued rebuild.
    if (m_rebuildQueued)
        return;
    m_rebuildQueued = true;
    // The zero-delay timer runs after the current signal handlers; the drag is checked again
    // because one may have started in the meantime.
    QTimer::singleShot(0, this, [this] {
        m_rebuildQueued = false;
        if (m_list && m_list->draggedRow())
            return;
        rebuild();
    });
}

void ManageCategoryScreen::refreshControls()
{
    const bool wide = isWide();
    // The app bar action and the floating button are only for the narrow layout; the wide layout
    // uses the toolbar or the empty-state button.
    m_addAction->setVisible(!wide);
    m_fab->setVisible(!wide);
    const bool saving = m_state->isSaving();
    QPointer<ManageCategoryScreen> self = this;
    const auto add = [self]() -> QCoro::Task<void> {
        if (self)
            co_await self->addCategory();
    };
    // While saving, empty handlers make both controls inert; both paths end in addCategory, one
    // awaited by the button and one detached.
    m_addAction->setOnPressed(saving ? AppButtonHandler() : AppButtonHandler(add));
    m_fab->setOnPressed(saving ? AppButtonHandler() : AppButtonHandler([self] {
        if (self)
            spawnDetached(self->addCategory());
    }));
}

void ManageCategoryScreen::rebuild()
{
    const bool wide = isWide();
    // Records the width class this content was built for, so resizeEvent can tell when it has to
    // change.
    m_builtWide = wide;
    refreshControls();
    // m_list stays null unless buildList runs below, so list() and tile() report no list while
    // loading or empty.
    m_list = nullptr;
    QVBoxLayout* col = m_body->resetContent();
    col->setSpacing(wide ? 8 : 12);

    // While loading, four skeleton rows at the tile height take the list's place.
    if (m_state->isLoading()) {
        auto* loading = new MessageState;
        loading->setObjectName(QStringLiteral("categoriesLoading"));
        loading->setSkeletonRows(4, CategoryTile::heightFor(wide));
        loading->showLoading();
        col->addWidget(loading);
        col->addStretch(1);
        return;
    }
    if (m_state->categories().isEmpty()) {
        // The wide layout has no other add control while the list is empty.
        reorder::addEmptyState(col, QStringLiteral("categoriesEmpty"), QStringLiteral("No categories yet."),
            wide ? addButton(QStringLiteral("emptyAddCategory")) : nullptr);
        return;
    }
    // The toolbar with its counts and add button appears only in the wide layout.
    if (wide)
        col->addWidget(buildToolbar());
    col->addWidget(buildList(wide));
    col->addStretch(1);
}

AppElevatedButton* ManageCategoryScreen::addButton(const QString& objectName)
{
    AppElevatedButton* add = reorder::addButton(QStringLiteral("Add Category"), objectName);
    // While saving, no handler is set, so the button is inert until the next rebuild.
    if (!m_state->isSaving()) {
        QPointer<ManageCategoryScreen> self = this;
        add->setOnPressed([self]() -> QCoro::Task<void> {
            if (self)
                co_await self->addCategory();
        });
    }
    return add;
}

QWidget* ManageCategoryScreen::buildToolbar()
{
    // The toolbar shows the number of listed categories and the total items across them, for
    // example "1 category" and "3 items".
    const int count = int(m_state->categories().size());
    auto* categories = categoryPill(
        ManageCategoryState::countText(count, QStringLiteral("category"), QStringLiteral("categories")),
        QStringLiteral("categoryCountPill"), AppColors::textSubtle);
    auto* items = categoryPill(
        ManageCategoryState::countText(m_state->totalItemCount(), QStringLiteral("item"), QStringLiteral("items")),
        QStringLiteral("totalItemsPill"), AppColors::primary);
    AppElevatedButton* add = addButton(QStringLiteral("toolbarAddCategory"));
    add->setFixedSize(172, 40);
    return reorder::toolbar(QStringLiteral("categoriesToolbar"), {categories, items}, m_state->isSaving(), add);
}

QWidget* ManageCategoryScreen::buildList(bool compact)
{
    // The model is refilled from the state's current order on every rebuild, with each category's
    // id as its key.
    m_model->setRows(m_state->categories(), [](const MenuCategory& c) { return c.id; });
    auto* list = new ReorderList;
    m_list = list;
    // Tile height and spacing follow the compact flag: 64 with 8 px gaps, or 84 with 12 px gaps.
    list->setRowHeight(CategoryTile::heightFor(compact), compact ? 8 : 12);
    list->setModel(m_model);
    QPointer<ManageCategoryScreen> self = this;
    // The factory reads saving and dragging from the state when each tile is built; later changes
    // reach tiles only through a rebuild or the handle restyle in scheduleRebuild.
    list->setRowFactory([self, list, compact](const QModelIndex& index, QWidget* parent) -> QWidget* {
        if (!self)
            return nullptr;
        // The tile's edit and delete handlers capture this copy; editRequest looks up the current
        // record by id, so the dialog shows the order as last read.
        const MenuCategory category = self->m_model->rowAt(index.row());
        ManageCategoryState* state = self->m_state;
        auto* t = new CategoryTile(category, index.row(), state->itemCount(category), compact, state->isSaving(),
            state->isDragging(), list, parent);
        connect(t, &CategoryTile::editRequested, self, [self, category] {
            if (self)
                spawnDetached(self->editCategory(category));
        });
        connect(t, &CategoryTile::deleteRequested, self, [self, category] {
            if (self)
                spawnDetached(self->deleteCategory(category));
        });
        return t;
    });
    // Drag start and end only toggle the state's dragging flag; after a drag ends, the rebuild
    // that was held back is queued.
    connect(list, &ReorderList::dragStarted, m_state, [this] { m_state->setDragging(true); });
    connect(list, &ReorderList::dragEnded, m_state, [this] {
        m_state->setDragging(false);
        scheduleRebuild();
    });
    // The state refuses a drop while saving, after closing, or when applyDrop does not apply it;
    // the rebuild then redraws the rows in the state's unchanged order.
    connect(list, &ReorderList::dropped, m_state, [this](int oldIndex, int newIndex) {
        if (!m_state->drop(oldIndex, newIndex))
            scheduleRebuild(); // springs back
    });
    return list;
}

CategoryEditorDialog::OrderCheck ManageCategoryScreen::orderCheck(std::optional<MenuCategory> category)
{
    QPointer self = this;
    // The returned callable holds only a QPointer, so a check run after the page is gone yields no
    // orders.
    return [self, category] { return checkOrders(self, category); };
}

QCoro::Task<std::optional<QMap<qint64, QString>>> ManageCategoryScreen::checkOrders(
    QPointer<ManageCategoryScreen> self, std::optional<MenuCategory> category)
{
    if (!self)
        co_return std::nullopt;
    // readTakenOrders refreshes the state's orders of unlisted categories; the request built from
    // them leaves an edited category's own order free.
    const bool read = co_await self->m_state->readTakenOrders();
    if (!self || !read)
        co_return std::nullopt;
    // An edited category keeps its own order, even where it clashes.
    co_return category ? self->m_state->editRequest(*category).takenOrders : self->m_state->addRequest().takenOrders;
}

QCoro::Task<void> ManageCategoryScreen::addCategory()
{
    // Only one dialog at a time, and none while an operation is saving or the page is leaving.
    if (m_state->isSaving() || m_dialogOpen || m_leaving)
        co_return;
    QPointer self = this;
    m_dialogOpen = true;
    // The dialog's width is based on the window width; it is shown through AppDialog::ask with
    // this page.
    auto* dialog = new CategoryEditorDialog(AdaptiveAdminScaffold::windowWidthOf(this), m_state->addRequest());
    dialog->setOrderCheck(orderCheck(std::nullopt));
    const auto resultOf = [](CategoryEditorDialog& d) { return d.result(); };
    // answer is nested: if either the outer or the inner optional is empty, nothing is saved.
    const std::optional<std::optional<CategoryEditorResult>> answer
        = co_await AppDialog::ask(this, dialog, resultOf, false);
    if (!self)
        co_return;
    // The flag is cleared before the result is looked at, so a cancelled dialog also frees the
    // page for the next one.
    m_dialogOpen = false;
    // m_leaving is checked again because leaving may have begun while the dialog was open.
    if (!answer || !*answer || m_leaving)
        co_return;
    co_await m_state->createCategory(**answer);
}

QCoro::Task<void> ManageCategoryScreen::editCategory(MenuCategory category)
{
    if (m_state->isSaving() || m_dialogOpen || m_leaving)
        co_return;
    QPointer self = this;
    m_dialogOpen = true;
    auto* dialog
        = new CategoryEditorDialog(AdaptiveAdminScaffold::windowWidthOf(this), m_state->editRequest(category));
    dialog->setOrderCheck(orderCheck(category));
    const auto resultOf = [](CategoryEditorDialog& d) { return d.result(); };
    const std::optional<std::optional<CategoryEditorResult>> answer
        = co_await AppDialog::ask(this, dialog, resultOf, false);
    if (!self)
        co_return;
    m_dialogOpen = false;
    if (!answer || !*answer || m_leaving)
        co_return;
    // The update targets the id of the tile's record; the state checks again whether the order is
    // taken before sending.
    co_await m_state->updateCategory(category.id, **answer);
}

QCoro::Task<void> ManageCategoryScreen::deleteCategory(MenuCategory category)
{
    if (m_state->isSaving() || m_dialogOpen || m_leaving)
        co_return;
    QPointer self = this;
    m_dialogOpen = true;
    // The trimmed name appears in the message and is the text the user must type, ignoring case;
    // the dialog cannot be dismissed except through its buttons.
    const QString name = category.name.trimmed();
    ConfirmOptions options;
    options.title = QStringLiteral("Delete Category");
    options.message = deleteMessage(name, m_state->itemCount(category));
    options.confirmText = QStringLiteral("Delete");
    options.danger = true;
    options.typedName = name;
    options.typedNamePromptText = QStringLiteral("Type exact name: ") + name;
    options.typedNameHint = QStringLiteral("Type category name to confirm");
    options.typedNameIgnoresCase = true;
    options.dismissible = false;
    auto* dialog = new ConfirmDialog(AdaptiveAdminScaffold::windowWidthOf(this), options);
    dialog->setMaxHeightFraction(0.75);
    QDialog* shown = dialog;
    const int code = co_await AppDialog::ask(this, shown, false);
    if (!self)
        co_return;
    m_dialogOpen = false;
    // Only an explicit accept deletes; any other code, or leaving meanwhile, ends here.
    if (code != QDialog::Accepted || m_leaving)
        co_return;
    co_await m_state->deleteCategory(category.id);
}

QCoro::Task<bool> ManageCategoryScreen::willPop()
{
    // A second call while leaving is already under way returns false at once.
    if (m_leaving)
        co_return false;
    QPointer self = this;
    // Set before awaiting, so add, edit and delete refuse from here on.
    m_leaving = true;
    // leave() waits for a running operation, saves a waiting order, and returns whether the
    // backend accepted any change.
    const bool changed = co_await m_state->leave();
    if (!self)
        co_return false;
    // Every path returns false; the page closes itself here through the navigator, with the
    // changed flag as its result.
    if (AppNavigator* nav = AppNavigator::of(this))
        nav->pop(QVariant(changed));
    co_return false;
}
