#pragma once

#include <QColor>
#include <QWidget>

// A fully rounded status label: tinted fill and border in the tone colour,
// grey bold text.
class StatusPill : public QWidget {
    Q_OBJECT
public:
    StatusPill(const QString& label, const QColor& color, bool compact = false, QWidget* parent = nullptr);

    void setLabel(const QString& label);
    void setColor(const QColor& color);
    void setCompact(bool compact);
    QString label() const { return m_label; }
    bool isCompact() const { return m_compact; }

    QMargins padding() const;
    qreal fontPx() const { return m_compact ? 11 : 12; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_label;
    QColor m_color;
    bool m_compact;
};
