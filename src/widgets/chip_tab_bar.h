#pragma once

// A row of rounded chips that act as tabs (stages, periods, branches): one is
// current, each may show a count badge. The chips wrap onto a further line
// when the row is narrow. Every chip is a button, so tests click it.

#include "theme/app_paint.h"

#include <QAbstractButton>
#include <QList>
#include <QScrollArea>
#include <QStringList>
#include <QWidget>

#include <optional>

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

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_selected = false;
    std::optional<int> m_count;
    AppGlyph m_glyph = AppGlyph::None;
};

class ChipTabBar : public QWidget {
    Q_OBJECT
public:
    explicit ChipTabBar(QWidget* parent = nullptr);

    // Replaces the chips; the first becomes current (none when empty), without
    // a signal.
    void setTabs(const QStringList& labels);
    QStringList tabs() const;
    int count() const { return int(m_chips.size()); }

    // The badge of a chip (none hides it).
    void setCount(int index, std::optional<int> count);
    // The glyph before a chip's label.
    void setGlyph(int index, AppGlyph glyph);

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
