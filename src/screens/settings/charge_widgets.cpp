/*
 * Builds the small widgets the charge screens share: pills, glyph tiles, styled line edits, option
 * lists, tap panels and unit labels inside fields. optionBox stores each option's code, glyph and
 * subtitle in item roles, which ChargeOptionDelegate reads to paint an option and to measure the
 * width it needs. ChargeOptionBox widens its popup from those widths. attachUnit keeps a unit
 * label placed inside a line edit through an event filter.
 */
#include "screens/settings/charge_widgets.h"

#include "theme/app_theme.h"
#include "theme/field_focus.h"
#include "widgets/glyph_tile.h"
#include "widgets/status_pill.h"

#include "widgets/card_panel.h"
#include "widgets/gesture_lock.h"
#include "widgets/plain_label.h"
#include "theme/glyphs/messages_glyphs.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyledItemDelegate>

namespace charge_ui {

StatusPill* pill(const QString& text) { return new StatusPill(text, AppColors::iconGrey, true); }

QWidget* iconBox(AppGlyph glyph, bool compact)
{
    // Compact tiles are 32 wide with radius 10 and a 14 glyph; otherwise 40, 12 and 17.
    auto* box = new GlyphTile(glyph, compact ? 32 : 40, AppColors::skeleton, AppColors::text, compact ? 10 : 12);
    box->setBorder(AppColors::border);
    box->setGlyphSize(compact ? 14 : 17);
    return box;
}

QWidget* tintedIcon(AppGlyph glyph, int side, const QColor& tint, const QColor& color)
{
    // Radius and glyph scale with the side: a side of 40 gives radius 12 and a glyph of 20.
    auto* box = new GlyphTile(glyph, side, tint, color, side * 0.3);
    box->setGlyphSize(side * 0.5);
    return box;
}

void styleField(QLineEdit* field, bool compact)
{
    const int radius = compact ? 11 : 13;
    field->setFont(appFont(14, 700));
    field->setMinimumHeight(compact ? 40 : 44);
    // %1 takes the radius and %2 the focus declarations; read-only fields turn grey.
    field->setStyleSheet(QStringLiteral("QLineEdit { background: #FFFFFF; border: 1px solid #D1D5DB; border-radius: %1px;"
                                        " padding: 0 10px; color: #111827; }"
                                        " QLineEdit:focus { %2 }"
                                        " QLineEdit:read-only { background: #F9FAFB; color: #6B7280; }")
                             .arg(radius)
                             .arg(fieldFocusDeclarations(QStringLiteral("0 9px"))));
}

namespace {

// Qt::UserRole already holds each option's code, which addItem stores there, so the glyph and the
// subtitle take the two roles above it.
constexpr int kChargeGlyphRole = Qt::UserRole + 1;
constexpr int kChargeSubtitleRole = Qt::UserRole + 2;

// The options of the kind and value type lists: icon, label and a muted
// line; the current option tinted yellow with a green check.
class ChargeOptionDelegate final : public QStyledItemDelegate {
public:
    ChargeOptionDelegate(QComboBox* box) : QStyledItemDelegate(box), m_box(box) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return QSize(option.rect.width(), 48);
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(option.rect).adjusted(4, 2, -4, -2);
        // The current option is the box's current index, not the view's selection, so the tint and
        // check follow the chosen value while the list is open.
        const bool current = index.row() == m_box->currentIndex();
        const bool hover = option.state & QStyle::State_MouseOver;
        if (current || hover) {
            p->setPen(Qt::NoPen);
            p->setBrush(current ? accentTint : AppColors::background);
            p->drawRoundedRect(r, 10, 10);
        }
        const auto glyph = AppGlyph(index.data(kChargeGlyphRole).toInt());
        paintGlyph(p, glyph, QRectF(r.left() + 10, r.center().y() - 9, 18, 18), AppColors::text);
        // The text area starts 40 in, past the glyph, and stops 34 short, leaving room for the
        // check. The label sits at the bottom of the top half and the muted line at the top of the
        // lower half.
        const QRectF text = r.adjusted(40, 5, -34, -5);
        p->setPen(AppColors::text);
        p->setFont(appFont(14, 800));
        p->drawText(text.adjusted(0, 0, 0, -text.height() / 2), Qt::AlignLeft | Qt::AlignBottom,
            index.data(Qt::DisplayRole).toString());
        p->setPen(AppColors::textMuted);
        p->setFont(appFont(12, 600));
        p->drawText(text.adjusted(0, text.height() / 2 + 1, 0, 0), Qt::AlignLeft | Qt::AlignTop,
            index.data(kChargeSubtitleRole).toString());
        if (current)
            paintGlyph(p, glyph::CheckCircle, QRectF(r.right() - 28, r.center().y() - 9, 18, 18), activeGreen);
        p->restore();
    }

    // The width an option needs to show its label and its line whole.
    static int widthFor(const QModelIndex& index)
    {
        const int label = QFontMetrics(appFont(14, 800)).horizontalAdvance(index.data(Qt::DisplayRole).toString());
        const int line = QFontMetrics(appFont(12, 600)).horizontalAdvance(index.data(kChargeSubtitleRole).toString());
        // Mirrors the insets of paint: 4 of margin, 40 before the text, the wider of the two
        // texts, 34 after it, 4 of margin and 2 more. A widest text of 180 needs 264.
        return 4 + 40 + qMax(label, line) + 34 + 4 + 2;
    }

private:
    QComboBox* m_box;
};

// The list opens at least as wide as its longest option needs ("Percent of
// order subtotal" beside a narrow box), never cut.
class ChargeOptionBox final : public QComboBox {
public:
    void showPopup() override
    {
        // The base class first places and sizes the popup; only then can its width be measured.
        QComboBox::showPopup();
        int need = 0;
        for (int i = 0; i < count(); ++i)
            need = qMax(need, ChargeOptionDelegate::widthFor(model()->index(i, 0)));
        QWidget* popup = view()->window();
        const int frame = popup->width() - view()->viewport()->width();
        // When the view has no separate window, or the popup is already wide enough, it is left as
        // is, so the list is only ever widened.
        if (popup == this || popup->width() >= need + frame)
            return;
        QRect to = popup->geometry();
        to.setWidth(need + frame);
        // Widening grows to the right, and a popup that would pass the screen's available area is
        // moved left. With a need of 264, a frame of 4 and a popup 200 wide, the popup becomes 268
        // wide.
        if (const QScreen* shown = popup->screen(); shown && to.right() > shown->availableGeometry().right())
            to.moveRight(shown->availableGeometry().right());
        popup->setGeometry(to);
    }
};

} // namespace

QComboBox* optionBox(const QStringList& codes, QString (*label)(const QString&), QString (*subtitle)(const QString&),
                     AppGlyph (*icon)(const QString&))
{
    auto* box = new ChargeOptionBox;
    for (const QString& c : codes) {
        // The code goes in as item data so the choice can be read back; the label, icon and
        // subtitle all come from it through the given functions.
        box->addItem(glyphIcon(icon(c), AppColors::text), label(c), c);
        box->setItemData(box->count() - 1, int(icon(c)), kChargeGlyphRole);
        box->setItemData(box->count() - 1, subtitle(c), kChargeSubtitleRole);
    }
    box->setItemDelegate(new ChargeOptionDelegate(box));
    box->setMaxVisibleItems(5);
    box->view()->setMaximumHeight(280);
    box->setMinimumHeight(44);
    box->setFont(appFont(14, 700));
    box->setStyleSheet(QStringLiteral("QComboBox { background: #FFFFFF; border: 1px solid #D1D5DB; border-radius: 12px;"
                                      " padding: 0 10px; color: #111827; }"
                                      " QComboBox:focus { %1 }"
                                      " QComboBox::drop-down { border: none; width: 24px; }"
                                      " QComboBox QAbstractItemView { background: #FFFFFF; border: 1px solid #E5E7EB;"
                                      " outline: none; }")
                           .arg(fieldFocusDeclarations(QStringLiteral("0 9px"))));
    return box;
}

namespace {

// A grey panel that runs `onTap` when clicked anywhere.
class ChargeTapPanel final : public CardPanel {
public:
    explicit ChargeTapPanel(std::function<void()> onTap) : CardPanel(CardPanel::Tone::muted), m_onTap(std::move(onTap))
    {
        setCursor(Qt::PointingHandCursor);
        setRadius(14);
        setPadding(QMargins(12, 10, 12, 10));
        DoubleClickAsOneTap::markTapControl(this);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Fires only on a left-button release inside the panel while it is enabled, so pressing
        // and then dragging off cancels the tap; the event still reaches CardPanel.
        if (isEnabled() && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())
            && m_onTap)
            m_onTap();
        CardPanel::mouseReleaseEvent(event);
    }

private:
    std::function<void()> m_onTap;
};

} // namespace

CardPanel* tapPanel(std::function<void()> onTap) { return new ChargeTapPanel(std::move(onTap)); }

// A unit text ("%", "PKR") shown inside the right end of a line edit.
PlainLabel* attachUnit(QLineEdit* field, const QString& unit)
{
    auto* label = new PlainLabel(unit, field);
    label->setFont(appFont(12, 800));
    setTextColor(label, AppColors::textMuted);
    // The label ignores the mouse, so clicks on the unit land in the field.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    class Placer : public QObject {
    public:
        // Parented to the field, the placer is deleted with it.
        Placer(QLineEdit* f, PlainLabel* l) : QObject(f), m_field(f), m_label(l) { f->installEventFilter(this); }
        bool eventFilter(QObject*, QEvent* e) override
        {
            // The label is placed on each resize or show, not at creation; returning false leaves
            // the field's own handling of the event untouched.
            if (e->type() == QEvent::Resize || e->type() == QEvent::Show)
                place();
            return false;
        }
        void place()
        {
            m_label->adjustSize();
            const int w = m_label->sizeHint().width();
            // The right text margin keeps typed text out from under the unit: a unit 30 wide
            // reserves 36, and on a field 200 wide the label sits at x 158, centred vertically.
            m_field->setTextMargins(0, 0, w + 6, 0);
            m_label->move(m_field->width() - w - 12, (m_field->height() - m_label->height()) / 2);
        }

    private:
        QLineEdit* m_field;
        PlainLabel* m_label;
    };
    new Placer(field, label);
    return label;
}

} // namespace charge_ui
