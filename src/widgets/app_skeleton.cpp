/*
 * Builds grey placeholder widgets that fill a rounded rectangle or a circle with the AppShimmer
 * brush. Each AppSkeleton has a fixed height, and a fixed width when one is given; otherwise it
 * expands sideways. The factories build on it: lines() stacks three bars whose widths come from
 * lineWidths on every resize, and tile() puts a circle beside such lines.
 */
#include "widgets/app_skeleton.h"

#include "theme/app_theme.h"
#include "widgets/app_shimmer.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace {

// Three 12 px bars, each starting 22 px below the last (the bar plus a 10 px gap), so the height
// is 3*12 + 2*10 = 56.
class SkeletonLines : public QWidget {
public:
    explicit SkeletonLines(QWidget* parent)
        : QWidget(parent)
    {
        for (auto& l : m_lines)
            l = new AppSkeleton(std::nullopt, 12, AppSkeleton::Shape::Rectangle, std::nullopt, this);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return QSize(200, 3 * 12 + 2 * 10); }
    QSize minimumSizeHint() const override { return QSize(0, 3 * 12 + 2 * 10); }

protected:
    // Places the bars by hand rather than with a layout, so their widths follow this widget: at
    // 300 px they are 255, 210 and 165 px.
    void resizeEvent(QResizeEvent*) override
    {
        const auto widths = AppSkeleton::lineWidths(width());
        for (int i = 0; i < 3; ++i)
            m_lines[i]->setGeometry(0, i * 22, int(std::lround(widths[i])), 12);
    }

private:
    std::array<AppSkeleton*, 3> m_lines{};
};

} // namespace

AppSkeleton::AppSkeleton(std::optional<qreal> width, qreal height, Shape shape, std::optional<qreal> borderRadius,
                         QWidget* parent)
    : QWidget(parent)
    , m_width(width)
    , m_height(height)
    , m_shape(shape)
    , m_radius(borderRadius)
{
    // The shimmer is a child of this widget; paintEvent takes its fill from AppShimmer::brush.
    new AppShimmer(this);
    if (width)
        setFixedSize(int(std::lround(*width)), int(std::lround(height)));
    else {
        setFixedHeight(int(std::lround(height)));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
}

AppSkeleton* AppSkeleton::block(qreal height, QWidget* parent)
{
    return new AppSkeleton(std::nullopt, height, Shape::Rectangle, 16, parent);
}

QWidget* AppSkeleton::tile(qreal diameter, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    // The circle and lines() are made without a parent; adding them to the layout places them in
    // row.
    layout->addWidget(new AppSkeleton(diameter, diameter, Shape::Circle), 0, Qt::AlignTop);
    layout->addWidget(lines(), 1, Qt::AlignTop);
    return row;
}

QWidget* AppSkeleton::lines(QWidget* parent) { return new SkeletonLines(parent); }

std::array<qreal, 3> AppSkeleton::lineWidths(qreal available)
{
    std::array<qreal, 3> out{};
    for (int i = 0; i < 3; ++i)
        out[i] = available * (0.55 + 0.45 * (2 - i) / 3.0);
    return out;
}

// An unset radius paints as 12; a circle reports 0 because it is drawn as an ellipse.
qreal AppSkeleton::radius() const { return m_shape == Shape::Circle ? 0 : m_radius.value_or(12); }

QSize AppSkeleton::sizeHint() const
{
    // A skeleton without a width hints 120 px; its expanding policy lets a layout stretch it.
    return QSize(m_width ? int(std::lround(*m_width)) : 120, int(std::lround(m_height)));
}

void AppSkeleton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    QPainterPath path;
    if (m_shape == Shape::Circle)
        path.addEllipse(r);
    else
        path.addRoundedRect(r, qMin(radius(), r.height() / 2), qMin(radius(), r.height() / 2));
    p.fillPath(path, AppShimmer::brush(r));
}
