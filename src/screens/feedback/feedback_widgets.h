#pragma once

// The pieces of the feedback page: a review's card with its rating pill, and
// the placeholders shaped like cards that stand in while reviews load.

#include "models/customer_review.h"
#include "theme/app_paint.h"
#include "widgets/card_panel.h"
#include "widgets/tap_tile.h"

#include <QWidget>

class PlainLabel;

namespace ui {
class ElidedLabel;
}

// A star and the overall rating with one decimal ("--" when not above 0).
class RatingPill : public QWidget {
    Q_OBJECT
public:
    explicit RatingPill(double value, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
};

// One review: the rating pill and order number, the customer, the food and
// rider notes and the date. A card naming an order shows a chevron and
// emits orderChosen() when tapped; one without an order does neither.
class FeedbackCard : public TapTile {
    Q_OBJECT
public:
    explicit FeedbackCard(const CustomerReview& review, bool compact = false, QWidget* parent = nullptr);

    const CustomerReview& review() const { return m_review; }
    bool canOpen() const { return !m_review.orderId.isEmpty(); }
    double overall() const { return m_review.overall(); }

signals:
    void orderChosen(const QString& orderId);

private:
    QWidget* notesRow(AppGlyph glyph, const QString& text, const QString& name);

    CustomerReview m_review;
    bool m_compact;
};

// A card-shaped placeholder (tighter when compact).
class FeedbackCardSkeleton : public CardPanel {
    Q_OBJECT
public:
    explicit FeedbackCardSkeleton(bool compact = false, QWidget* parent = nullptr);
};

// The placeholder of one note row (an icon and two lines).
class FeedbackNoteSkeleton : public QWidget {
    Q_OBJECT
public:
    explicit FeedbackNoteSkeleton(bool compact = false, QWidget* parent = nullptr);
};
