/*
 * Places items left to right and starts a new line when the next item would pass the right edge,
 * with one gap between items and between lines. setGeometry drives arrange() with apply set. With
 * apply clear, arrange only measures and returns the height used.
 */
#include "widgets/wrap_layout.h"

#include <QWidget>

WrapLayout::WrapLayout(QWidget* parent, int spacing)
    : QLayout(parent)
    , m_gap(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

WrapLayout::~WrapLayout()
{
    // The layout owns its items, and each is taken out and deleted on destruction.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void WrapLayout::addItem(QLayoutItem* item) { m_items.append(item); }

QLayoutItem* WrapLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    return m_items.takeAt(index);
}
QSize WrapLayout::minimumSize() const
{
    QSize size;
    for (QLayoutItem* item : m_items)
        size = size.expandedTo(item->minimumSize());
    return size;
}

QSize WrapLayout::sizeHint() const
{
    int w = 0;
    int h = 0;
    for (QLayoutItem* item : m_items) {
        w += item->sizeHint().width() + (w > 0 ? m_gap : 0);
        h = qMax(h, item->sizeHint().height());
    }
    return QSize(w, h);
}

void WrapLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int WrapLayout::arrange(const QRect& rect, bool apply) const
{
    int x = rect.x();
    int y = rect.y();
    int lineHeight = 0;
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        // Items wider than the rect are narrowed to its width.
        QSize hint = item->sizeHint().boundedTo(QSize(rect.width(), QWIDGETSIZE_MAX));
        // The first item on a line never wraps: a new line starts only when x has moved past the
        // left edge and the item would end beyond rect.right().
        if (x > rect.x() && x + hint.width() > rect.right() + 1) {
            x = rect.x();
            y += lineHeight + m_gap;
            lineHeight = 0;
        }
        if (apply)
            item->setGeometry(QRect(QPoint(x, y), hint));
        x += hint.width() + m_gap;
        lineHeight = qMax(lineHeight, hint.height());
    }
    // The result is the height used, from the rect's top to the bottom of the last line.
    return y + lineHeight - rect.y();
}
