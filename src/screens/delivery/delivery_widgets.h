#pragma once

// The small views the delivery desk's tabs share: the hero figures, badges,
// the filter strip, the small action buttons, the empty and loading cards,
// and the generic record card.

#include "theme/app_paint.h"
#include "theme/app_theme.h"
#include "widgets/app_buttons.h"
#include "widgets/card_panel.h"
#include "widgets/elided_label.h"
#include "widgets/plain_label.h"
#include "helpers/json.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class ChipTabBar;
class MessageState;
class QGridLayout;

namespace delivery {

inline const QColor accentYellow{0xF6, 0xD6, 0x4A};
inline const QColor dangerRed{0xDC, 0x26, 0x26};

// The kit's label that cuts long text with an ellipsis.
using ElidedLabel = ui::ElidedLabel;

// A rounded square badge with a glyph (38 px, 34 compact).
QWidget* iconBadge(AppGlyph glyph, bool compact, const QColor& color = QColor(0x11, 0x18, 0x27),
    const QColor& fill = QColor(0xFF, 0xF7, 0xD1));

// A label above a large figure.
class HeroMetric : public CardPanel {
    Q_OBJECT
public:
    HeroMetric(const QString& label, const QString& value, bool compact, QWidget* parent = nullptr);
    QString value() const;

private:
    PlainLabel* m_value = nullptr;
};

// The kit's empty state: an information glyph and the message centred below it.
MessageState* emptyCard(const QString& message, bool compact);
// A card 220 px high (170 compact) with the kit's loading spinner in its middle.
QWidget* loadingPanel(bool compact);

// One pill per value, labelled with its display words; the selected one is
// filled. A click on any pill, the selected one included, calls `onSelect`.
class FilterStrip : public QWidget {
    Q_OBJECT
public:
    FilterStrip(const QStringList& values, const QString& selected, bool compact,
        std::function<void(QString)> onSelect, QWidget* parent = nullptr);
    ChipTabBar* bar() const { return m_bar; }
    QAbstractButton* pill(const QString& value) const;

private:
    ChipTabBar* m_bar = nullptr;
    QStringList m_values;
};

// An outlined button with a 16 px glyph; red text and a light red outline for danger.
AppOutlinedButton* smallAction(const QString& label, AppGlyph glyph, AppButtonHandler onPressed, bool danger = false);

// A record shown in words: a title and its first five non-blank entries
// (four when compact), in the record's member order. Ids are left out;
// amounts in minor units read as money, times in local time, statuses and
// types named, positions and speeds rounded.
class DataCard : public CardPanel {
    Q_OBJECT
public:
    DataCard(const Json& row, bool compact, QWidget* parent = nullptr);
    static QString titleOf(const Json& row);
    // The entries shown: "Key Words: value", at most `limit`.
    static QStringList linesOf(const Json& row, int limit);
    // One entry as a person reads it; none for an id or a blank value.
    static std::optional<QString> lineOf(const QString& key, const Json& value);
    const QStringList& lines() const { return m_lines; }

private:
    QStringList m_lines;
};

// Lays `cards` out in two columns (10 px apart) when `twoColumns`, else one
// (9 px apart when compact, 10 otherwise).
QWidget* cardGrid(const QList<QWidget*>& cards, bool twoColumns, bool compact);

} // namespace delivery
