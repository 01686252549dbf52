/*
 * Configures the shared reason picker for switching a branch off: the options are filled per
 * dialog from the branch name and the fixed presets, and the async helper shows the dialog over
 * the navigator and waits for the chosen reason.
 */
#include "screens/branches/branch_deactivate_dialog.h"

#include "theme/app_theme.h"
#include "widgets/adaptive_admin_scaffold.h"
#include "widgets/app_navigator.h"
#include "theme/glyphs/kit_glyphs.h"
#include "theme/glyphs/stages_glyphs.h"

namespace {

ReasonPickerOptions deactivateOptions(const QString& branchName)
{
    ReasonPickerOptions o;
    o.objectName = QStringLiteral("BranchDeactivateDialog");
    o.namePrefix = QStringLiteral("deactivateReason");
    o.title = QStringLiteral("Deactivate Branch");
    // The name goes into the message as given, e.g. "Select a reason for deactivating Main
    // Street."
    o.message = QStringLiteral("Select a reason for deactivating %1.").arg(branchName);
    o.badgeGlyph = glyph::Storefront;
    o.badgeColor = AppColors::amber;
    o.presets = BranchDeactivateDialog::presets();
    o.customHint = QStringLiteral("Custom reason");
    o.customMaxLength = BranchDeactivateDialog::customReasonMaxLength;
    o.confirmText = QStringLiteral("Deactivate Branch");
    o.confirmColor = AppColors::error;
    o.selectedGlyph = glyph::CheckCircleOutline;
    o.unselectedTextColor = AppColors::textMuted;
    o.confirmNeedsReason = false;
    o.sideBySideButtonWidth = 0;
    o.stackConfirmFirst = false;
    o.alertLayout = true;
    o.wrapReasons = true;
    return o;
}

} // namespace

const QStringList& BranchDeactivateDialog::presets()
{
    // Built once on first use; customReason stays last, matching the rule in the header that the
    // last preset stands for a typed reason.
    static const QStringList list{
        QStringLiteral("The branch is temporarily closed due to a public gathering in the area."),
        QStringLiteral("The branch is temporarily closed due to staff shortage."),
        QStringLiteral("The branch is temporarily closed for scheduled maintenance."),
        customReason,
    };
    return list;
}

BranchDeactivateDialog::BranchDeactivateDialog(const QString& branchName, double w, double windowHeight,
                                               QWidget* parent)
    : ReasonPickerDialog(deactivateOptions(branchName), w, windowHeight, parent)
{
}

QCoro::Task<std::optional<QString>> showBranchDeactivateDialog(QWidget* context, QString branchName)
{
    // The QPointer becomes null if the context widget is destroyed, and this guard, not the raw
    // pointer, is what ask receives.
    QPointer<QWidget> guard = context;
    // Without a context or a navigator above it there is nowhere to show the dialog, so the task
    // completes with none.
    AppNavigator* nav = context ? AppNavigator::of(context) : nullptr;
    if (!nav)
        co_return std::nullopt;
    const double w = AdaptiveAdminScaffold::windowWidthOf(context);
    // The dialog is created without a parent and sized from the scaffold's window width and the
    // navigator's height.
    co_return co_await ReasonPickerDialog::ask(guard, new BranchDeactivateDialog(branchName, w, nav->height()));
}
