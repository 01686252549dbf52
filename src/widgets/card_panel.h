#pragma once

// The white rounded card every screen builds its pages from: an optional
// header (title, subtitle, and actions on the right) above a body column.
//
//     auto* card = new CardPanel;
//     card->setTitle("Printers");
//     card->setHeaderWidget(addButton);
//     card->bodyLayout()->addWidget(list);

#include <QColor>
#include <QFrame>
#include <QMargins>

class PlainLabel;
class QHBoxLayout;
class QPainter;
class QVBoxLayout;

class CardPanel : public QFrame {
    Q_OBJECT
public:
    enum class Tone {
        surface, // white with the border (the default)
        raised,  // white with the border and a soft shadow
        muted,   // light grey: boxes inside a card, placeholders
        accent,  // the brand's light orange
        success,
        warning,
        danger,
    };

    explicit CardPanel(QWidget* parent = nullptr);
    explicit CardPanel(Tone tone, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const;
    void setSubtitle(const QString& subtitle);
    QString subtitle() const;
    PlainLabel* titleLabel() const { return m_title; }
    PlainLabel* subtitleLabel() const { return m_subtitle; }

    // A badge or icon before the title (the panel takes the widget).
    void setLeadingWidget(QWidget* widget);
    QWidget* leadingWidget() const { return m_leading; }

    // Actions at the right of the title (the panel takes the widget). Below
    // the title instead while the card's inner width is under `wrapWidth`.
    void setHeaderWidget(QWidget* widget);
    QWidget* headerWidget() const { return m_headerWidget; }
    void setHeaderWrapWidth(int wrapWidth);
    bool headerWidgetBeside() const { return m_beside; }

    // The card's content goes here. The card's own layout is made on first
    // use of the header or body; a card that is only a painted box (see
    // box()) may take a layout of the caller's instead.
    QVBoxLayout* bodyLayout();

    // A painted box of `fill`, `radius` and `border` (none when invalid),
    // without padding.
    static CardPanel* box(const QColor& fill, qreal radius, const QColor& border = QColor(), QWidget* parent = nullptr);

    // Inner padding (16 on every side by default).
    void setPadding(int padding) { setPadding(QMargins(padding, padding, padding, padding)); }
    void setPadding(const QMargins& padding);
    QMargins padding() const { return m_padding; }

    void setTone(Tone tone);
    Tone tone() const { return m_tone; }
    // Corner radius (18 by default).
    void setRadius(qreal radius);
    qreal radius() const { return m_radius; }
    // Colours of the tone, or given ones (an invalid border draws none).
    QColor fillColor() const { return m_fill; }
    QColor borderColor() const { return m_border; }
    void setColors(const QColor& fill, const QColor& border = QColor());

    // Paints the card's look into `box` where a widget paints its own
    // content (placeholders shaped like cards, item delegates).
    static void paint(QPainter* painter, const QRectF& box, Tone tone = Tone::surface, qreal radius = 18);
    // Paints a card widget of `rect` (a raised one keeps room for its shadow
    // at the bottom) in `fill` and `border` (none when invalid), with the
    // kit's focus ring when `focused`: the look of this panel and of the
    // kit's tiles that open something.
    static void paintWidgetCard(QPainter* painter, const QRect& rect, Tone tone, const QColor& fill,
                                const QColor& border, qreal radius, bool focused);
    // The margins of a card's content: its padding, and a raised card's shadow room.
    static QMargins contentMargins(const QMargins& padding, Tone tone);

    static QColor fillOf(Tone tone);
    static QColor borderOf(Tone tone);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ensureLayout();
    void ensureHeader();
    void placeHeaderWidget();
    void applyMargins();

    Tone m_tone = Tone::surface;
    QColor m_fill;
    QColor m_border;
    qreal m_radius = 18;
    QMargins m_padding{16, 16, 16, 16};
    QVBoxLayout* m_outer = nullptr;
    QWidget* m_header = nullptr;
    QHBoxLayout* m_headerRow = nullptr;
    QVBoxLayout* m_headerColumn = nullptr;
    PlainLabel* m_title = nullptr;
    PlainLabel* m_subtitle = nullptr;
    QWidget* m_headerWidget = nullptr;
    QWidget* m_leading = nullptr;
    QVBoxLayout* m_body = nullptr;
    int m_wrapWidth = 0;
    bool m_beside = true;
};
