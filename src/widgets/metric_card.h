#pragma once

#include "theme/app_paint.h"

#include <QWidget>

#include <optional>

// The dashboard's metric tile: a glyph badge, a badge text at the top right,
// a title and a large value. Compact on wide windows or in short cells.
class MetricCard : public QWidget {
    Q_OBJECT
public:
    MetricCard(const AppIcon& icon, const QColor& iconBackground, const QColor& iconColor, const QString& title,
               const QString& value, const QString& badge, const QColor& badgeColor, QWidget* parent = nullptr);

    void setValue(const QString& value);
    void setBadge(const QString& badge);
    void setBadgeColor(const QColor& color);
    QString badge() const { return m_badge; }
    QColor badgeColor() const { return m_badgeColor; }
    QString title() const { return m_title; }
    QString value() const { return m_value; }

    // Compact from 1180 px of window width, or when the card's height is
    // known and below 140 px.
    static bool isCompact(double windowWidth, std::optional<qreal> availableHeight);
    bool isCompact() const;

    QRectF cardRect() const;
    qreal cornerRadius() const;
    // The value's font size after scaling down to fit.
    qreal fittedValuePx() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppIcon m_icon;
    QColor m_iconBackground, m_iconColor;
    QString m_title, m_value, m_badge;
    QColor m_badgeColor;
};
