/*
 * Defines the offline dialog and the presenter that opens it. installPresenter registers one
 * static UiOfflinePresenter with OfflineDialogPresenter. Its show() waits until the root navigator
 * has no dialog open, then shows a centred OfflineDialog sized from the navigator's window width.
 * The dialog stacks a header icon, title, message and a full-width connect button, each sized from
 * the width `w` through AdaptiveDialog helpers.
 */
#include "widgets/offline_dialog.h"

#include "services/connectivity_service.h"
#include "theme/app_paint.h"
#include "theme/app_theme.h"
#include "widgets/adaptive_admin_scaffold.h"
#include "widgets/app_buttons.h"
#include "widgets/app_navigator.h"
#include "widgets/plain_label.h"
#include "theme/glyphs/nav_glyphs.h"

#include <QVBoxLayout>

namespace {

const QColor kFill(0xFE, 0xE2, 0xE2);
const QColor kBorder(0xFE, 0xCA, 0xCA);
const QColor kGlyph(0xDC, 0x26, 0x26);

class UiOfflinePresenter : public OfflineDialogPresenter {
public:
    bool canShow() override
    {
        AppNavigator* nav = AppNavigator::root();
        // Showing needs a root navigator that is visible; a missing or hidden one means no dialog.
        return nav && nav->isVisible();
    }
    QCoro::Task<void> show() override
    {
        QPointer<AppNavigator> nav = AppNavigator::root();
        if (!nav)
            co_return;
        // It opens by itself (a change of the network, a page opened while
        // offline): never over a dialog in use, and with the grace.
        co_await nav->untilNoDialogOpen();
        // The navigator may be destroyed during the wait, and the QPointer is then null, so the
        // show is dropped.
        if (!nav)
            co_return;
        auto* dialog = new OfflineDialog(AdaptiveAdminScaffold::windowWidthOf(nav));
        co_await nav->showDialog(dialog, false, DialogPlacement::centred, DialogOpening::byItself);
    }
};

} // namespace

OfflineDialog::OfflineDialog(double w, QWidget* parent)
    : AppDialog(parent)
{
    setWidthLimits(560, 520, 500);
    setWindowTitle(ConnectivityService::titleText);

    auto* content = new QWidget;
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(AdaptiveDialog::panelPadding(w));
    col->setSpacing(0);

    col->addWidget(AdaptiveDialog::headerIcon(w, kFill, kBorder, AppIcon(glyphIcon(glyph::WifiOff, kGlyph)),
                                              kGlyph),
                   0, Qt::AlignHCenter);
    col->addSpacing(int(AdaptiveDialog::titleSpacing(w)));

    col->addWidget(AdaptiveDialog::titleLabel(w, ConnectivityService::titleText));
    col->addSpacing(int(AdaptiveDialog::messageSpacing(w)));

    col->addWidget(AdaptiveDialog::messageLabel(w, ConnectivityService::messageText));
    col->addSpacing(int(AdaptiveDialog::actionSpacing(w)));

    // The button's coroutine can outlive the dialog, so it captures a QPointer rather than `this`.
    QPointer<OfflineDialog> self(this);
    m_connect = new AppElevatedButton(ConnectivityService::buttonText, [self]() -> QCoro::Task<void> {
        // Closes the dialog before awaiting onConnectPressed. The qualified call runs
        // QDialog::accept, not any override of it.
        if (self)
            self->QDialog::accept();
        co_await ConnectivityService::onConnectPressed();
    });
    m_connect->setFixedHeight(int(AdaptiveDialog::actionButtonHeight(w)));
    m_connect->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    col->addWidget(m_connect);
    setContent(content);
}

void OfflineDialog::installPresenter()
{
    // As a function-local static, one presenter lives for the rest of the program, and repeated
    // calls install the same object.
    static UiOfflinePresenter presenter;
    OfflineDialogPresenter::install(&presenter);
}
