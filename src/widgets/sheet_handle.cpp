/*
 * Turns vertical drags on a small grab bar into the height share of a bottom-sheet dialog. Every
 * share goes through setShare, which clamps it between the opening and maximum shares, stores it
 * on the attached dialog as a property and posts a layout request so the dialog barrier places the
 * sheet again. A press records the pointer's global y and the share at that moment, and each move
 * adds to that share.
 */
#include "widgets/sheet_handle.h"

#include "widgets/dialog_barrier.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

SheetHandle::SheetHandle(qreal openShare, qreal maxShare, QWidget* parent)
    : QWidget(parent)
    , m_open(openShare)
    , m_max(std::max(openShare, maxShare))
    , m_share(openShare)
{
    setObjectName(QStringLiteral("sheetHandle"));
    setFixedSize(64, 18);
    if (canResize())
        setCursor(Qt::SizeVerCursor);
}

void SheetHandle::setBarWidth(qreal width)
{
    m_barWidth = width;
    update();
}

void SheetHandle::attach(QDialog* dialog)
{
    m_dialog = dialog;
    setShare(m_open);
}

void SheetHandle::setShare(qreal share)
{
    m_share = std::clamp(share, m_open, m_max);
    if (!m_dialog)
        return;
    m_dialog->setProperty(app_navigator_detail::DialogBarrier::sheetHeightProperty, m_share);
    // The barrier places the sheet again on the dialog's layout request.
    QCoreApplication::postEvent(m_dialog, new QEvent(QEvent::LayoutRequest));
}

void SheetHandle::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xD1, 0xD5, 0xDB));
    const QRectF bar(width() / 2.0 - m_barWidth / 2, height() / 2.0 - 2.5, m_barWidth, 5);
    p.drawRoundedRect(bar, 2.5, 2.5);
}

void SheetHandle::mousePressEvent(QMouseEvent* event)
{
    m_pressY = event->globalPosition().y();
    m_pressShare = m_share;
    event->accept();
}

void SheetHandle::mouseMoveEvent(QMouseEvent* event)
{
    const QWidget* window = m_dialog && m_dialog->parentWidget() ? m_dialog->parentWidget() : this->window();
    const qreal h = std::max(1, window->height());
    // An upward drag gives a positive delta, divided by the window height (at least 1, so never
    // zero). For example, at share 0.72 in an 800 px window, dragging 80 px up asks for 0.82
    // before the clamp.
    setShare(m_pressShare + (m_pressY - event->globalPosition().y()) / h);
    event->accept();
}
