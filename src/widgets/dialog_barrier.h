#pragma once

// What the navigator puts under one dialog shown inside the window: the scrim
// over the page, the dialog's card and shadow, and the dialog's place, either
// centred within its insets or as a bottom sheet (full width, rounded top
// corners, sliding up from the bottom edge).

#include "widgets/app_navigator.h"

#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

class QDialog;

namespace app_navigator_detail {

class DialogBarrier : public QWidget {
public:
    static constexpr int fadeMs = 150;
    static constexpr int sheetSlideMs = 260;
    static constexpr qreal sheetRadius = 24;
    // A sheet takes at most this share of the window height.
    static constexpr qreal sheetMaxHeightFraction = 0.9;
    // A sheet whose dialog carries this property (a share of the window
    // height, 0..1) takes that height whatever its content (see SheetHandle).
    static constexpr const char* sheetHeightProperty = "sheetHeightFraction";

    DialogBarrier(QWidget* parent, QDialog* dialog, bool dismissible, DialogPlacement placement);

    QDialog* dialog() const { return m_dialog; }
    DialogPlacement placement() const { return m_placement; }

    // Fades the scrim in (and slides a sheet up).
    void fadeIn();
    bool isAnimating() const { return m_fade.state() == QAbstractAnimation::Running; }
    // The fade has ended: what is drawn now is the dialog as it stays.
    bool isFullyShown() const { return !isAnimating() && m_opacity >= 1.0; }
    // Puts the dialog in its place for the current size and animation value.
    void layoutDialog();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QRect centredGeometry();
    QRect sheetGeometry();

    QPointer<QDialog> m_dialog;
    bool m_dismissible;
    DialogPlacement m_placement;
    QVariantAnimation m_fade;
    qreal m_opacity = 1.0;
};

} // namespace app_navigator_detail
