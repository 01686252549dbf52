#pragma once

// The grab bar at the top of a bottom sheet that can grow: the sheet opens at
// `openShare` of the window height, and dragging the bar up makes it taller,
// up to `maxShare` (down again, not below `openShare`).
//
//     auto* handle = new SheetHandle(0.72, 0.92);
//     layout->addWidget(handle, 0, Qt::AlignHCenter);
//     handle->attach(dialog);   // before the dialog is shown
//
// With equal shares it is the plain bar of a sheet that keeps its height.

#include <QPointer>
#include <QWidget>

class QDialog;

class SheetHandle : public QWidget {
    Q_OBJECT
public:
    SheetHandle(qreal openShare, qreal maxShare, QWidget* parent = nullptr);

    // Sizes `dialog` (shown as a bottom sheet) at the opening share.
    void attach(QDialog* dialog);
    qreal share() const { return m_share; }
    bool canResize() const { return m_max > m_open; }
    // The painted bar's width (44 by default; 5 high, fully rounded).
    void setBarWidth(qreal width);
    qreal barWidth() const { return m_barWidth; }
    void setShare(qreal share);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QPointer<QDialog> m_dialog;
    qreal m_open;
    qreal m_max;
    qreal m_share;
    qreal m_pressShare = 0;
    qreal m_pressY = 0;
    qreal m_barWidth = 44;
};
