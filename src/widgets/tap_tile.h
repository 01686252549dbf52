#pragma once

// A record's tile that opens something (a charge, a menu item, a template, a
// promotion, a review's order): the whole card is one button. It is a tab
// stop that draws the kit's ring, Space and Return open it as they press
// any button, a double click is one tap (the application's
// DoubleClickAsOneTap), and a click opens it without giving it the focus:
// the keyboard's ring follows the keyboard only.
//
// Buttons or switches the tile holds (a template's edit and delete) stay
// stops of their own, read right after the tile. A click on one of them is
// theirs, never the tile's.
//
//     auto* tile = new TapTile;
//     tile->setPadding(14);
//     tile->bodyLayout()->addWidget(title);
//     connect(tile, &QAbstractButton::clicked, this, [this] { open(record); });

#include "widgets/card_panel.h"

#include <QAbstractButton>
#include <QMargins>

class QVBoxLayout;

class TapTile : public QAbstractButton {
    Q_OBJECT
public:
    explicit TapTile(CardPanel::Tone tone = CardPanel::Tone::surface, QWidget* parent = nullptr);

    // The card's look, as a CardPanel's.
    void setTone(CardPanel::Tone tone);
    CardPanel::Tone tone() const { return m_tone; }
    void setRadius(qreal radius);
    qreal radius() const { return m_radius; }
    // Inner padding of bodyLayout() (16 on every side by default).
    void setPadding(int padding) { setPadding(QMargins(padding, padding, padding, padding)); }
    void setPadding(const QMargins& padding);
    QMargins padding() const { return m_padding; }

    // The tile's content goes here (made on first use). A tile may take a
    // layout of its own instead.
    QVBoxLayout* bodyLayout();

    // A tile with nothing to open (a review that names no order) is no tab
    // stop and takes no tap; it keeps the card's look.
    void setTappable(bool tappable);
    bool isTappable() const { return m_tappable; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    void applyMargins();

    CardPanel::Tone m_tone = CardPanel::Tone::surface;
    qreal m_radius = 18;
    QMargins m_padding{16, 16, 16, 16};
    QVBoxLayout* m_body = nullptr;
    bool m_tappable = true;
};
