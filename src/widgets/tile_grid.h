#pragma once

// Tiles in rows of columns: every tile of a row is as high as the row's
// tallest tile at the column width, with a gap between rows and columns. The
// grid is as high as its rows (height for width), so it sits in a scrolling
// column. How many columns and how wide a gap is the subclass's choice.

#include <QList>
#include <QWidget>

class TileGrid : public QWidget {
    Q_OBJECT
public:
    explicit TileGrid(QWidget* parent = nullptr);

    // Takes the tiles in and lays them out; a tile no longer listed is hidden.
    void setTiles(const QList<QWidget*>& tiles);
    const QList<QWidget*>& tiles() const { return m_tiles; }
    int columns() const { return columnsAt(width()); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    // The columns at `width` (at least 1) and the gap between tiles then.
    virtual int columnsAt(int width) const = 0;
    virtual int gapAt(int columns) const = 0;
    // A tile's height at `tileWidth` in a grid of `columns`: by default its
    // height for that width, else its minimum or preferred height.
    virtual int tileHeight(QWidget* tile, int tileWidth, int columns) const;
    // Called on each tile before it is measured and placed in `columns`.
    virtual void prepareTile(QWidget* tile, int columns);

    // Places the tiles at the current width and keeps the minimum height.
    void place();
    void resizeEvent(QResizeEvent* event) override;

private:
    QList<QWidget*> m_tiles;
};
