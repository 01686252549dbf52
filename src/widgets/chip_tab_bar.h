#pragma once

// A row of rounded chips that act as tabs (stages, periods, branches): one is
// current, each may show a count badge. The chips wrap onto a further line
// when the row is narrow. Every chip is a button, so tests click it.

#include "theme/app_paint.h"
#include "theme/app_theme.h"
#include "theme/app_glyph.h"

#include <QAbstractButton>
#include <QList>
#include <QMarginsF>
#include <QScrollArea>
#include <QStringList>
#include <QWidget>

#include <optional>

class QVariantAnimation;

// How a chip looks and measures. The default is the kit's plain chip; a page
// whose chips carry a tinted glyph square and a count (the order stages)
// gives its own.
struct ChipTabLook {
    int height = 44;
    // The rounded chip inside the widget's rectangle.
    QMarginsF inset{2, 3, 2, 5};
    qreal labelPx = 13.5;
    qreal countPx = 12;
    // From the chip's left edge to the label, when there is no glyph.
    qreal labelStart = 16;
    // The glyph's box from the chip's left edge, its size, and its gap to the label.
    qreal glyphStart = 14;
    qreal glyphBox = 16;
    qreal glyphGap = 4;
    // A square tinted by the chip's accent behind the glyph, the glyph inset
    // this much inside it (glyphSquareRadius 0: the glyph alone).
    qreal glyphSquareRadius = 0;
    qreal glyphInset = 0;
    // After the label: the gap to the badge, the badge's least width and
    // height, its distance from the right edge; without a badge, the space left.
    qreal badgeGap = 4;
    qreal badgeMin = 24;
    qreal badgeHeight = 24;
    qreal badgeEnd = 8;
    qreal endWithoutBadge = 20;
    // Whole pixels the chip asks for beyond its drawing.
    int slack = 0;
    // Fills and shadow.
    QColor fill = AppColors::surface;
    QColor selectedFill = AppColors::secondary;
    QColor badgeFill = AppColors::skeleton;
    int shadowAlpha = 30;
    QPointF shadowOffset{0, 2};
    qreal shadowBlur = 6;
    // The border darkens under the pointer.
    bool hoverBorder = true;
    // Motion: the fill follows the selection over this many ms, and a new
    // count scales and fades in over this many (0: at once).
    int fillMs = 0;
    int countMs = 0;
};

class ChipTab : public QAbstractButton {
    Q_OBJECT
public:
    explicit ChipTab(const QString& text, QWidget* parent = nullptr);

    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    void setCount(std::optional<int> count);
    std::optional<int> count() const { return m_count; }
    // A small glyph before the label (None: no glyph).
    void setGlyph(AppGlyph glyph);
    AppGlyph glyph() const { return m_glyph; }
    // The tint of the glyph's square (where the look has one) and the
    // glyph's colour (the tint when not given).
    void setAccent(const QColor& tint, const QColor& glyph = {});
    void setLook(const ChipTabLook& look);
    const ChipTabLook& look() const { return m_look; }
    // The chip's width in `look`, with its text, glyph and count.
    int widthFor(const ChipTabLook& look) const;
    // The running motions (none where the look has no motion).
    QVariantAnimation* fillAnimation() const { return m_fillAnim; }
    QVariantAnimation* countAnimation() const { return m_countAnim; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintGlyphPart(QPainter* p, const QRectF& r, qreal* labelX) const;
    void paintBadge(QPainter* p, const QRectF& r) const;

    bool m_selected = false;
    std::optional<int> m_count;
    AppGlyph m_glyph = glyph::None;
    QColor m_accent = AppColors::amberAccent;
    QColor m_glyphColor = AppColors::amberAccent;
    ChipTabLook m_look;
    double m_fill = 0;    // 0 the fill .. 1 the selected fill
    double m_countIn = 1; // 0 .. 1 while a new count comes in
    QVariantAnimation* m_fillAnim = nullptr;
    QVariantAnimation* m_countAnim = nullptr;
};

class ChipTabBar : public QWidget {
    Q_OBJECT
public:
    // The chips wrap onto further lines, or stay on one line (for a ChipRowScroll).
    enum class Flow { wrap, oneLine };

    explicit ChipTabBar(QWidget* parent = nullptr);
    ChipTabBar(Flow flow, int spacing, QWidget* parent = nullptr);

    // Replaces the chips; the first becomes current (none when empty), without
    // a signal.
    void setTabs(const QStringList& labels);
    QStringList tabs() const;
    int count() const { return int(m_chips.size()); }

    // The badge of a chip (none hides it).
    void setCount(int index, std::optional<int> count);
    // The glyph before a chip's label.
    void setGlyph(int index, AppGlyph glyph);

    // The look of every chip, and a smaller one the chips take while the
    // row in the full look is wider than fitWidth (see fitTo).
    void setLook(const ChipTabLook& look);
    void setCompactLook(const ChipTabLook& look);
    // Takes the compact look when the row would be wider than `width`.
    void fitTo(int width);
    bool isCompact() const { return m_compact; }

    int currentIndex() const { return m_current; }
    // Makes `index` current without a click; signals only on a change.
    void setCurrentIndex(int index);

    ChipTab* chip(int index) const { return m_chips.value(index); }

signals:
    // The current chip changed (by a click or setCurrentIndex).
    void currentChanged(int index);

private:
    QList<ChipTab*> m_chips;
    int m_current = -1;
    Flow m_flow = Flow::wrap;
    ChipTabLook m_look;
    std::optional<ChipTabLook> m_compactLook;
    bool m_compact = false;
};

// A row of chips (tabs, pins) that stays on one line and scrolls sideways
// when it is wider than its space. The wheel scrolls it, in either of its
// directions, while it has further to go (at an end, or when it fits, the
// wheel scrolls the page around it); a fade with a chevron at each end that
// has more beyond it shows that more is there.
class ChipRowScroll : public QScrollArea {
    Q_OBJECT
public:
    // Pixels one notch of the wheel moves the row.
    static constexpr int wheelStepPx = 60;

    explicit ChipRowScroll(QWidget* row = nullptr, QWidget* parent = nullptr);

    // The colour the row fades into at an end with more beyond it (the page
    // background by default; transparent: the chevrons alone).
    void setFadeColor(const QColor& color);
    // More of the row lies before or after the part in view.
    bool moreBefore() const;
    bool moreAfter() const;
    // The end marks (tests look at them).
    QWidget* startMark() const { return m_startMark; }
    QWidget* endMark() const { return m_endMark; }

protected:
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void syncMarks();

    QWidget* m_startMark = nullptr;
    QWidget* m_endMark = nullptr;
};
