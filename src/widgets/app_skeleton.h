#pragma once

// Grey placeholders shown while data loads, with the shared shimmer.

#include <QWidget>

#include <array>
#include <optional>

class AppSkeleton : public QWidget {
    Q_OBJECT
public:
    enum class Shape { Rectangle, Circle };

    // No `width`: as wide as the parent allows. The radius is ignored for circles.
    explicit AppSkeleton(std::optional<qreal> width, qreal height, Shape shape = Shape::Rectangle,
                         std::optional<qreal> borderRadius = std::nullopt, QWidget* parent = nullptr);

    // A full-width rectangle of `height` with corner radius 16.
    static AppSkeleton* block(qreal height, QWidget* parent = nullptr);
    // A circle of `diameter`, a 12 px gap and lines() filling the rest, aligned at the top.
    static QWidget* tile(qreal diameter, QWidget* parent = nullptr);
    // Three 12 px lines at 85 %, 70 % and 55 % of the width, 10 px apart.
    static QWidget* lines(QWidget* parent = nullptr);
    // The widths of the three lines in `available` pixels.
    static std::array<qreal, 3> lineWidths(qreal available);

    Shape shape() const { return m_shape; }
    qreal radius() const; // the corner radius painted (0 for a circle)

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<qreal> m_width;
    qreal m_height;
    Shape m_shape;
    std::optional<qreal> m_radius;
};
