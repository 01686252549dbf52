#pragma once

// The adaptive metrics every dialog of the console takes its width, paddings,
// radii and text sizes from, and the base class of the console's dialogs.

#include "theme/app_paint.h"
#include "theme/app_theme.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QMargins>
#include <QPointer>

#include <limits>
#include <optional>
#include <type_traits>

struct DialogConstraints {
    qreal minWidth = 0;
    qreal maxWidth = std::numeric_limits<qreal>::infinity();
    qreal minHeight = 0;
    qreal maxHeight = std::numeric_limits<qreal>::infinity();
};

class QLabel;

class AdaptiveDialog {
public:
    static bool isTablet(double w) { return w >= 768 && w < 1180; }
    static bool isDesktop(double w) { return w >= 1180; }

    static DialogConstraints constraints(double w, qreal desktopMaxWidth = 560, qreal maxWidth = 520,
                                         qreal tabletMaxWidth = 500);
    // Left/right: the width class's horizontal inset; top/bottom: 12 from 768, else 18.
    static QMarginsF insetPadding(double w, qreal desktopHorizontal = 24, qreal phoneHorizontal = 16,
                                  qreal tabletHorizontal = 18);

    static qreal radius(double w);
    static QMargins panelPadding(double w);
    static qreal headerIconSize(double w);
    static qreal smallHeaderIconSize(double w);
    static qreal headerIconGlyphSize(double w);
    static qreal smallHeaderIconGlyphSize(double w);
    static qreal titleFontSize(double w);
    static AppTextStyle titleStyle(double w);
    // A centred, wrapping title label in the title style for width `w`.
    static QLabel* titleLabel(double w, const QString& text);
    // A centred, wrapping message label in the muted dialog text for width `w`.
    static QLabel* messageLabel(double w, const QString& text);
    static AppTextStyle alertTitleStyle(double w);
    static qreal titleSpacing(double w);
    static qreal messageSpacing(double w);
    static qreal actionSpacing(double w);
    static qreal actionButtonHeight(double w);
    static QMargins alertTitlePadding(double w);
    static QMargins alertContentPadding(double w);
    static QMargins alertActionsPadding(double w);

    // The round badge at the top of a dialog.
    static QWidget* headerIcon(double w, const QColor& fill, const QColor& border, const AppIcon& glyph,
                               const QColor& glyphColor, bool small = false, QWidget* parent = nullptr);
};

// A console dialog: shown by AppNavigator::showDialog inside the window, on a
// white rounded card above a dimmed page. Its width comes from
// AdaptiveDialog::constraints with the limits given here; it fills that width.
class AppDialog : public QDialog {
    Q_OBJECT
public:
    explicit AppDialog(QWidget* parent = nullptr);

    void setWidthLimits(qreal desktopMaxWidth, qreal maxWidth, qreal tabletMaxWidth);
    // The largest share of the window height the dialog may take (1 = no limit).
    void setMaxHeightFraction(qreal fraction) { m_maxHeightFraction = fraction; }
    // The shadow under the card (0: none, the theme's default for dialogs).
    void setElevation(qreal elevation) { m_elevation = elevation; }
    qreal elevation() const { return m_elevation; }

    qreal maxWidthFor(double windowWidth) const;
    qreal maxHeightFor(double windowHeight) const;

    // Puts `content` in the dialog, scrolling when the dialog is held shorter.
    // A `footer` (the answer buttons) stays in view under the scrolling
    // content at every window size.
    void setContent(QWidget* content, QWidget* footer = nullptr);
    QWidget* content() const { return m_content; }
    QWidget* footer() const { return m_footer; }
    // The content grew or shrank (a message shown, a field added): the
    // window sizes the dialog again for it.
    void contentChanged();
    // The height the dialog would take at `width` without a height limit.
    int preferredHeightForWidth(int width) const;

    // Opens `dialog` in the window of `context` (through AppNavigator::showDialog,
    // never exec()) and completes with its result code once it finishes;
    // Rejected when `context` has no window (the dialog is then deleted).
    static QCoro::Task<int> ask(QWidget* context, QDialog* dialog, bool barrierDismissible = true);

    // The same, completing with what `answer` reads from the dialog once it
    // was accepted; none when it was rejected or dismissed.
    //
    //     const auto reasonOf = [](CancelDialog& d) { return d.reason(); }; // named: g++ 12
    //     const std::optional<QString> reason = co_await AppDialog::ask(this, dialog, reasonOf);
    template <typename D, typename F>
    static QCoro::Task<std::optional<std::invoke_result_t<F, D&>>> ask(QWidget* context, D* dialog, F answer,
                                                                      bool barrierDismissible = true)
    {
        QPointer<D> guard(dialog);
        const int code = co_await ask(context, static_cast<QDialog*>(dialog), barrierDismissible);
        if (!guard || code != QDialog::Accepted)
            co_return std::nullopt;
        co_return answer(*guard);
    }

protected:
    // Tab and Backtab go round the dialog's own controls: the dialog lies over
    // the page inside the window, whose controls would come next otherwise.
    bool focusNextPrevChild(bool next) override;

private:
    QWidget* m_content = nullptr;
    QWidget* m_footer = nullptr;
    qreal m_desktopMax = 560, m_phoneMax = 520, m_tabletMax = 500;
    qreal m_maxHeightFraction = 1.0;
    qreal m_elevation = 0;
};
