#pragma once

// The small turning arc shown while something loads (under a list while a
// further page loads, in a loading message). It turns only while shown.

#include <QColor>
#include <QTimer>
#include <QWidget>

class Spinner : public QWidget {
    Q_OBJECT
public:
    explicit Spinner(QWidget* parent = nullptr, int diameter = 28);

    void setColor(const QColor& color);
    QColor color() const { return m_color; }
    bool isSpinning() const { return m_timer.isActive(); }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QTimer m_timer;
    QColor m_color;
    int m_angle = 0;
};
