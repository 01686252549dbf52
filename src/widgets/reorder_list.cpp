/*
 * Shows model rows as widgets made by a factory and reorders them by dragging a grip handle, not
 * through the view's own drag support. The model drives the widgets: every reset, move, insert,
 * removal or data change rebuilds all row widgets and drops any drag in progress. Handles made by
 * handleFor() send their mouse events through this view's event filter. The filter tracks the drag
 * by viewport height, moves the dragged widget with the pointer, puts it back on release and emits
 * dropped(old, new), with the new index counted before removal. The reorder namespace builds the
 * toolbar, add button and empty state that sit around such a list.
 */
#include "widgets/reorder_list.h"

#include "theme/app_theme.h"
#include "widgets/app_buttons.h"
#include "widgets/card_panel.h"
#include "widgets/labels.h"
#include "widgets/message_state.h"
#include "theme/glyphs/actions_glyphs.h"

#include <QBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace {

// Rows are widgets: the delegate only gives every row its height.
class RowSizeDelegate : public QStyledItemDelegate {
public:
    // Holds the list so that sizeHint() reads its current viewport width, spacing and row height
    // on every layout pass.
    explicit RowSizeDelegate(ReorderList* list) : QStyledItemDelegate(list), m_list(list) {}
    // Paints nothing, so the index widget set on each row is all that shows.
    void paint(QPainter*, const QStyleOptionViewItem&, const QModelIndex&) const override {}
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        // The list's spacing pads every row on both sides: the row fits within it.
        return {qMax(0, m_list->viewport()->width() - 2 * m_list->spacing()), m_list->rowHeight()};
    }

private:
    ReorderList* m_list;
};

} // namespace

// Turns off the view's own selection, focus, editing, drags and scroll bars, so the list only
// shows its row widgets and takes its height from sizeHint().
ReorderList::ReorderList(QWidget* parent) : QListView(parent)
{
    setObjectName(QStringLiteral("reorderList"));
    setItemDelegate(new RowSizeDelegate(this));
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The delegate gives every row the same size, so the view can measure one row and use it for
    // all.
    setUniformItemSizes(true);
    setDragEnabled(false); // drags are the handle's, never the view's
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    // Transparent without a style sheet: one here would restyle the rows'
    // widgets and drop the text colours their labels were given.
    setFrameShape(QFrame::NoFrame);
    QPalette transparent = palette();
    transparent.setColor(QPalette::Base, Qt::transparent);
    setPalette(transparent);
    setSpacing(0);
    // Fixed vertically: the height is the one sizeHint() reports for the current row count.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ReorderList::setRowFactory(RowFactory factory)
{
    m_factory = std::move(factory);
    // Rebuilds at once, so existing rows get widgets from the new factory.
    rebuildRows();
}

void ReorderList::setRowHeight(int height, int gap)
{
    m_rowHeight = height;
    m_gap = gap;
    // QListView's spacing is put around every item: half the gap each side.
    setSpacing(gap / 2);
    rebuildRows();
}

void ReorderList::setModel(QAbstractItemModel* model)
{
    // Cuts every connection from the old model to this list, so a replaced model no longer
    // triggers rebuilds.
    if (QAbstractItemModel* old = this->model())
        disconnect(old, nullptr, this, nullptr);
    QListView::setModel(model);
    if (model) {
        // Each structural or data change rebuilds every row; the lambda ignores the signals'
        // arguments.
        const auto rebuild = [this] { rebuildRows(); };
        connect(model, &QAbstractItemModel::modelReset, this, rebuild);
        connect(model, &QAbstractItemModel::rowsMoved, this, rebuild);
        connect(model, &QAbstractItemModel::rowsInserted, this, rebuild);
        connect(model, &QAbstractItemModel::rowsRemoved, this, rebuild);
        connect(model, &QAbstractItemModel::dataChanged, this, rebuild);
    }
    // Builds rows for the new model right away; with a null model this only clears the drag.
    rebuildRows();
}

void ReorderList::rebuildRows()
{
    // Cleared first, so a rebuild during a drag ends it without emitting dropped().
    m_dragRow.reset();
    QAbstractItemModel* m = model();
    if (!m)
        return;
    for (int row = 0; row < m->rowCount(); ++row) {
        const QModelIndex index = m->index(row, 0);
        // Without a factory, rows keep whatever widgets they already have; with one,
        // setIndexWidget replaces the row's old widget.
        if (m_factory)
            setIndexWidget(index, m_factory(index, viewport()));
    }
    // Lays the items out now so rowRect() matches the new rows, then tells the parent layout that
    // the height hint changed.
    doItemsLayout();
    updateGeometry();
}

QWidget* ReorderList::rowWidget(int row) const
{
    return model() ? indexWidget(model()->index(row, 0)) : nullptr;
}

QSize ReorderList::sizeHint() const
{
    const int rows = model() ? model()->rowCount() : 0;
    // Each row takes its height plus spacing above and below: 3 rows of 72 with spacing 4 give 3 ×
    // 80 = 240.
    return {QListView::sizeHint().width(), rows * (m_rowHeight + 2 * spacing())};
}

ReorderHandle* ReorderList::handleFor(int row, int size, QWidget* parent)
{
    auto* handle = new ReorderHandle(row, size, parent);
    // This filter is what lets a press on the handle start a drag; the handle keeps the row number
    // it was made with.
    handle->installEventFilter(this);
    return handle;
}

QRect ReorderList::rowRect(int row) const
{
    // Needs a model; every caller checks for one first.
    return visualRect(model()->index(row, 0));
}

// Uses the rows' layout rectangles, not the moved widget's position. Example: centres at 40, 120
// and 200 with the pointer at 130 give 2. Dragging row 0 there, dropTarget() lowers this to 1.
int ReorderList::indexAt(int y) const
{
    // The rows whose middle lies above the pointer, the dragged one included.
    int index = 0;
    for (int row = 0; row < model()->rowCount(); ++row) {
        if (rowRect(row).center().y() < y)
            index = row + 1;
    }
    return index;
}

bool ReorderList::eventFilter(QObject* watched, QEvent* event)
{
    // Only handle events are taken; all others, and all events while there is no model, go to
    // QListView.
    auto* handle = qobject_cast<ReorderHandle*>(watched);
    if (!handle || !model())
        return QListView::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        // Ignores other buttons and handles whose row no longer exists in the model.
        if (e->button() != Qt::LeftButton || handle->row() >= model()->rowCount())
            break;
        m_dragRow = handle->row();
        // Press, move and release are all mapped from global coordinates into the viewport, so
        // they share one frame wherever the handle sits.
        m_pressY = viewport()->mapFromGlobal(e->globalPosition().toPoint()).y();
        m_lastY = m_pressY;
        if (QWidget* w = rowWidget(*m_dragRow))
            w->raise();
        emit dragStarted(*m_dragRow);
        return true;
    }
    case QEvent::MouseMove: {
        // Moves with no drag running, such as hovering, pass through.
        if (!m_dragRow)
            break;
        auto* e = static_cast<QMouseEvent*>(event);
        m_lastY = viewport()->mapFromGlobal(e->globalPosition().toPoint()).y();
        // The dragged row follows the pointer as it looks.
        if (QWidget* w = rowWidget(*m_dragRow)) {
            const QRect home = rowRect(*m_dragRow);
            // The offset is measured from the press and applied to the row's layout rectangle: a
            // press at 100 and a move to 130 draw the row 30 pixels below its place.
            w->move(home.x(), home.y() + (m_lastY - m_pressY));
        }
        return true;
    }
    case QEvent::MouseButtonRelease: {
        if (!m_dragRow)
            break;
        auto* e = static_cast<QMouseEvent*>(event);
        const int oldIndex = *m_dragRow;
        // Cleared before the signals, so draggedRow() is empty when handlers run and a rebuild
        // they trigger finds no drag.
        m_dragRow.reset();
        m_lastY = viewport()->mapFromGlobal(e->globalPosition().toPoint()).y();
        const int newIndex = indexAt(m_lastY);
        // Back in its place until the owner applies the drop.
        if (QWidget* w = rowWidget(oldIndex))
            w->setGeometry(rowRect(oldIndex));
        // dragEnded() always comes before dropped(), even when the drop changes nothing.
        emit dragEnded();
        emit dropped(oldIndex, newIndex);
        return true;
    }
    default:
        break;
    }
    return QListView::eventFilter(watched, event);
}

ReorderHandle::ReorderHandle(int row, int size, QWidget* parent) : QWidget(parent), m_row(row)
{
    setObjectName(QStringLiteral("reorderHandle"));
    // A fixed square of `size`; the row number stays as given until the handle is replaced.
    setFixedSize(size, size);
    setCursor(Qt::OpenHandCursor);
    setToolTip(QStringLiteral("Drag to reorder"));
}

void ReorderHandle::setDark(bool dark)
{
    // Repaints only when the value changes.
    if (m_dark == dark)
        return;
    m_dark = dark;
    update();
}

void ReorderHandle::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the 1-pixel border inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(AppColors::border, 1));
    p.setBrush(AppColors::skeleton);
    p.drawRoundedRect(box, 10, 10);
    p.setPen(Qt::NoPen);
    p.setBrush(m_dark ? AppColors::text : AppColors::textMuted);
    const qreal r = 1.9;
    const QPointF c = box.center();
    // Six dots of radius 1.9: two columns 3.6 either side of the centre, in rows at −5.2, 0 and
    // +5.2.
    for (int col = -1; col <= 1; col += 2) {
        for (int line = -1; line <= 1; ++line)
            p.drawEllipse(QPointF(c.x() + col * 3.6, c.y() + line * 5.2), r, r);
    }
}

AppElevatedButton* reorder::addButton(const QString& text, const QString& objectName)
{
    // No click action is connected here.
    auto* add = new AppElevatedButton(text);
    add->setObjectName(objectName);
    add->setAppIcon(glyph::Add);
    return add;
}

CardPanel* reorder::toolbar(const QString& objectName, const QList<QWidget*>& pills, bool saving, QWidget* add)
{
    auto* bar = new CardPanel;
    bar->setObjectName(objectName);
    bar->setPadding(QMargins(14, 10, 12, 10));
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    // Pills run left to right; the hint takes the leftover width (stretch 1) and can shrink to 10
    // wide, which keeps the add button at the right edge.
    for (QWidget* pill : pills)
        row->addWidget(pill);
    auto* hint = ui::label(
        saving ? QStringLiteral("Saving order...") : QStringLiteral("Drag handles to reorder"), ui::mutedStyle());
    hint->setObjectName(QStringLiteral("orderHint"));
    hint->setMinimumWidth(10);
    row->addWidget(hint, 1);
    row->addWidget(add);
    bar->bodyLayout()->addLayout(row);
    return bar;
}

void reorder::addEmptyState(QVBoxLayout* column, const QString& objectName, const QString& text, AppElevatedButton* add)
{
    auto* empty = new MessageState;
    empty->setObjectName(objectName);
    empty->showEmpty(text);
    // A stretch of 1 above and 2 below puts the message about one third of the way down the free
    // height.
    column->addStretch(1);
    column->addWidget(empty);
    if (add) {
        add->setFixedHeight(42);
        column->addWidget(add, 0, Qt::AlignHCenter);
    }
    column->addStretch(2);
}
