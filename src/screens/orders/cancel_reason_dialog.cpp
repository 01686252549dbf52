/*
 * Builds the cancel-order form of the shared reason picker. A file-local helper fills
 * ReasonPickerOptions with this dialog's title, badge, presets, custom-reason limits, colours and
 * button layout, and the constructor hands those options to ReasonPickerDialog. prompt finds the
 * navigator from a widget and awaits ReasonPickerDialog::ask with a new dialog sized to the
 * window.
 */
#include "screens/orders/cancel_reason_dialog.h"

#include "theme/app_theme.h"
#include "widgets/adaptive_admin_scaffold.h"
#include "widgets/app_navigator.h"
#include "theme/glyphs/messages_glyphs.h"
#include "theme/glyphs/stages_glyphs.h"

namespace {

ReasonPickerOptions cancelReasonOptions(const QString& orderNumber)
{
    ReasonPickerOptions o;
    // The order number is named with a leading "#", so "1042" becomes "#1042".
    o.subject = QStringLiteral("#") + orderNumber;
    o.objectName = QStringLiteral("CancelReasonDialog");
    o.namePrefix = QStringLiteral("cancelReason");
    o.title = QStringLiteral("Cancel Order");
    o.message = QStringLiteral("Select a reason to cancel this order.");
    o.badgeGlyph = glyph::Ban;
    o.badgeColor = AppColors::error;
    o.presets = CancelReasonDialog::presets();
    o.customHint = CancelReasonDialog::customReason;
    o.customMaxLength = CancelReasonDialog::customReasonMaxLength;
    o.confirmText = QStringLiteral("Confirm Cancel");
    o.confirmColor = AppColors::error;
    o.selectedGlyph = glyph::CheckCircle;
    o.unselectedTextColor = AppColors::text;
    o.confirmNeedsReason = true;
    o.sideBySideButtonWidth = 170;
    o.stackConfirmFirst = true;
    o.alertLayout = false;
    return o;
}

} // namespace

const QStringList& CancelReasonDialog::presets()
{
    // The static list is built on the first call and the same instance is returned after that.
    // customReason must stay last because it stands for the typed reason.
    static const QStringList list{outOfStockReason, QStringLiteral("User has not picked the order"),
        QStringLiteral("User asked to cancel the order"), customReason};
    return list;
}

CancelReasonDialog::CancelReasonDialog(const QString& orderNumber, double w, double windowHeight, QWidget* parent)
    : ReasonPickerDialog(cancelReasonOptions(orderNumber), w, windowHeight, parent)
{
}

QCoro::Task<std::optional<QString>> CancelReasonDialog::prompt(QPointer<QWidget> context, QString orderNumber)
{
    // A destroyed context or a widget outside any navigator ends with nullopt before any dialog is
    // created.
    AppNavigator* nav = context ? AppNavigator::of(context) : nullptr;
    if (!nav)
        co_return std::nullopt;
    // Width comes from the adaptive scaffold and height from the navigator, so the dialog is laid
    // out for the window it covers.
    const double w = AdaptiveAdminScaffold::windowWidthOf(context);
    co_return co_await ReasonPickerDialog::ask(context, new CancelReasonDialog(orderNumber, w, nav->height()));
}
