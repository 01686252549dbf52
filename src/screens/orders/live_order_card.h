#pragma once

// The order card of the live orders page and the small painted pieces of the
// page (stage glyphs, the card's buttons).

#include "screens/orders/live_order_card_readers.h"
#include "theme/app_paint.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QVBoxLayout;

namespace live_orders {
// The glyph of a stage (tabs, header and status badge).
AppGlyph stageGlyph(AdminOrderBucket bucket);
// The brand yellow of the stage tints.
extern const QColor brandYellow;
// The glyph colour on a stage tint: the brand yellow is too light for a glyph.
QColor glyphOn(const QColor& accent);
} // namespace live_orders

// A plain button of the card footer: a glyph in a small round chip before a
// one-line text. Busy, it stays in place, faded and disabled, with a ring in
// place of its glyph.
class OrderCardButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Tone { neutral, danger, primary };
    OrderCardButton(const QString& text, AppGlyph glyph, Tone tone, bool iconOnly = false, QWidget* parent = nullptr);
    Tone tone() const { return m_tone; }
    void setGlyph(AppGlyph glyph)
    {
        m_glyph = glyph;
        update();
    }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {m_iconOnly ? 40 : 60, 40}; }
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppGlyph m_glyph;
    Tone m_tone;
    bool m_iconOnly;
    bool m_busy = false;
};

// What the card's buttons do; each receives the card's id and source.
struct OrderCardActions {
    std::function<void(const QString& action, const QString& status, const QString& id, const Json& source)> primary;
    std::function<void(const QString& status, const QString& id, const Json& row)> reviewPayment;
    std::function<void(const QString& id)> details;
    std::function<void(const QString& id, const Json& source)> print;
    std::function<void(const QString& status, const QString& id, const Json& source)> cancel;
    // Whether the order has an action running (its buttons show busy).
    std::function<bool(const QString& id)> isBusy;
};

class OrderCardBody;

class LiveOrderCard : public QWidget {
    Q_OBJECT
public:
    LiveOrderCard(const OrderCardActions* actions, QWidget* parent = nullptr);

    // The card of `source` while `shownBucket` is on screen.
    void setSource(const Json& source, AdminOrderBucket shownBucket, bool dense);
    const live_orders::OrderCardView& view() const { return m_view; }
    // Shows the order's action buttons busy (an action on the order runs).
    void setBusy(bool busy);
    // Brings the age text up to date; repaints only when it changed.
    void refreshAge();
    const Json& source() const { return m_source; }
    bool isDense() const { return m_dense; }

    OrderCardButton* primaryButton() const { return m_primary; }
    OrderCardButton* detailsButton() const { return m_details; }
    OrderCardButton* printButton() const { return m_print; }
    OrderCardButton* cancelButton() const { return m_cancel; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    // The height of a card showing `view` at `width`, without a card.
    static int heightFor(const live_orders::OrderCardView& view, bool dense, int width);
    QSize sizeHint() const override { return {360, heightForWidth(360)}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const OrderCardActions* m_actions;
    Json m_source;
    AdminOrderBucket m_bucket = AdminOrderBucket::newOrders;
    bool m_dense = false;
    live_orders::OrderCardView m_view;
    OrderCardBody* m_body;
    OrderCardButton* m_primary;
    OrderCardButton* m_details;
    OrderCardButton* m_print;
    OrderCardButton* m_cancel;
    QVBoxLayout* m_layout;
};
