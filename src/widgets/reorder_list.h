#pragma once

// A drag-to-reorder list: a model/view list whose rows are widgets made by
// the screen, moved only by their grip handle. The drag starts on the press
// (no long press); the dragged row follows the pointer with its own look, and
// the list reports the drop as (old index, new index counted before the row
// is removed), the rule of reorder::applyDrop. The list does not move rows
// itself: its owner applies the drop to its data and the model follows.

#include "widgets/reorder_drop.h"

#include <QListView>
#include <QPointer>

#include <functional>
#include <optional>

class AppElevatedButton;
class CardPanel;
class ReorderHandle;
class QVBoxLayout;

class ReorderList : public QListView {
    Q_OBJECT
public:
    // Makes the widget of a row; it should hold one handle (handleFor()).
    using RowFactory = std::function<QWidget*(const QModelIndex& index, QWidget* parent)>;

    explicit ReorderList(QWidget* parent = nullptr);

    // The rows' widgets; rebuilt whenever the model resets or its rows move.
    void setRowFactory(RowFactory factory);
    // Every row is `height` high with `gap` pixels between rows.
    void setRowHeight(int height, int gap);
    int rowHeight() const { return m_rowHeight; }
    void setModel(QAbstractItemModel* model) override;

    // A square grip that starts a drag of the row at `row` when pressed.
    ReorderHandle* handleFor(int row, int size, QWidget* parent);

    // The row widget at `row` (the screen's widget), or nullptr.
    QWidget* rowWidget(int row) const;
    std::optional<int> draggedRow() const { return m_dragRow; }

    // The list's height for its rows (it does not scroll on its own).
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void dragStarted(int row);
    void dragEnded();
    void dropped(int oldIndex, int newIndex);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuildRows();
    // Where a drop at viewport height `y` lands, counted before removal.
    int indexAt(int y) const;
    QRect rowRect(int row) const;

    RowFactory m_factory;
    int m_rowHeight = 72;
    int m_gap = 8;
    std::optional<int> m_dragRow;
    int m_pressY = 0;
    int m_lastY = 0;
};

// The grip of a row: six dots in a rounded square.
class ReorderHandle : public QWidget {
    Q_OBJECT
public:
    ReorderHandle(int row, int size, QWidget* parent = nullptr);
    int row() const { return m_row; }
    // Drawn dark while a drag runs in its list (grey otherwise).
    void setDark(bool dark);
    bool isDark() const { return m_dark; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_row;
    bool m_dark = false;
};

// The pieces around a reorder list that every reorder page shares.
namespace reorder {

// An "Add ..." button with the add icon; pressing it does nothing until the
// page gives it an action.
AppElevatedButton* addButton(const QString& text, const QString& objectName);

// The card over the list in the wide layout: the page's count `pills`, the
// hint "Drag handles to reorder" ("Saving order..." while `saving`) and the
// page's `add` button at the right.
CardPanel* toolbar(const QString& objectName, const QList<QWidget*>& pills, bool saving, QWidget* add);

// An empty list: `text` centred in `column`, with `add` (42 high, when given)
// under it, the wide layout's only add control while the list is empty.
void addEmptyState(QVBoxLayout* column, const QString& objectName, const QString& text, AppElevatedButton* add);

} // namespace reorder
