/*
 * Lays out tiles in a number of columns that a subclass chooses, with each row as tall as its
 * tallest tile, and reports the height this gives for any width. setTiles adopts and shows the
 * tiles, then place() positions them at the current width and pins the minimum height to the rows'
 * total. resizeEvent repeats place() so the tiles follow the width. heightForWidth runs the same
 * row arithmetic without moving anything or calling prepareTile, so both must keep the same
 * column, gap and tile-width formula.
 */
#include "widgets/tile_grid.h"

#include <QResizeEvent>

TileGrid::TileGrid(QWidget* parent)
    : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void TileGrid::setTiles(const QList<QWidget*>& tiles)
{
    // Tiles dropped from the new list are only hidden; they are neither reparented nor deleted
    // here.
    for (QWidget* old : std::as_const(m_tiles)) {
        if (!tiles.contains(old))
            old->hide();
    }
    m_tiles = tiles;
    for (QWidget* tile : std::as_const(m_tiles)) {
        // Reparenting makes each tile a child of the grid, so setGeometry in place() uses grid
        // coordinates.
        tile->setParent(this);
        tile->show();
    }
    place();
    updateGeometry();
}

int TileGrid::tileHeight(QWidget* tile, int tileWidth, int) const
{
    if (tile->hasHeightForWidth())
        return tile->heightForWidth(tileWidth);
    return qMax(tile->minimumHeight(), tile->sizeHint().height());
}

void TileGrid::prepareTile(QWidget*, int) {}

int TileGrid::heightForWidth(int width) const
{
    const int cols = columnsAt(width);
    const int gap = gapAt(cols);
    // The width left after the gaps is shared out and rounded down: at 1000 px with 3 columns and
    // a 16 px gap, (1000 - 32) / 3 = 322.
    const int tileWidth = (width - (cols - 1) * gap) / cols;
    int height = 0;
    for (int i = 0; i < m_tiles.size(); i += cols) {
        int rowHeight = 0;
        for (int j = i; j < qMin<qsizetype>(i + cols, m_tiles.size()); ++j)
            rowHeight = qMax(rowHeight, tileHeight(m_tiles.at(j), tileWidth, cols));
        // A gap is counted above every row but the first, which matches place() dropping the gap
        // after the last row.
        height += rowHeight + (i > 0 ? gap : 0);
    }
    return height;
}

QSize TileGrid::sizeHint() const { return QSize(width(), heightForWidth(qMax(1, width()))); }

void TileGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void TileGrid::place()
{
    // Nothing is placed before the grid has a width; resizeEvent calls this again once it has one.
    if (width() <= 0)
        return;
    const int cols = columns();
    const int gap = gapAt(cols);
    const int tileWidth = (width() - (cols - 1) * gap) / cols;
    int y = 0;
    for (int i = 0; i < m_tiles.size(); i += cols) {
        int rowHeight = 0;
        for (int j = i; j < qMin<qsizetype>(i + cols, m_tiles.size()); ++j) {
            // prepareTile runs before the height is measured, so a subclass can adjust the tile
            // ahead of tileHeight.
            prepareTile(m_tiles.at(j), cols);
            rowHeight = qMax(rowHeight, tileHeight(m_tiles.at(j), tileWidth, cols));
        }
        for (int j = i; j < qMin<qsizetype>(i + cols, m_tiles.size()); ++j)
            m_tiles.at(j)->setGeometry((j - i) * (tileWidth + gap), y, tileWidth, rowHeight);
        y += rowHeight + gap;
    }
    // The rows just placed give the height (no gap under the last one).
    const int height = m_tiles.isEmpty() ? 0 : y - gap;
    // The comparison comes first so that an unchanged height triggers no further layout request.
    if (minimumHeight() != height)
        setMinimumHeight(height);
}
