#include "screens/delivery/delivery_dialogs.h"

#include "screens/delivery/delivery_widgets.h"
#include "theme/app_theme.h"
#include "widgets/adaptive_admin_scaffold.h"
#include "widgets/app_buttons.h"
#include "widgets/app_navigator.h"
#include "widgets/labels.h"
#include "widgets/sheet_handle.h"
#include "helpers/async.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QWidget* dialogTitle(double w, const QString& text)
{
    QLabel* title = AdaptiveDialog::titleLabel(w, text);
    title->setObjectName(QStringLiteral("dialogTitle"));
    title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return title;
}

} // namespace

// ---- RiderPickerDialog --------------------------------------------------------------

RiderPickerDialog::RiderPickerDialog(double w, const QList<RiderChoice>& riders, QWidget* parent) : AppDialog(parent)
{
    setObjectName(QStringLiteral("RiderPickerDialog"));
    setWindowTitle(QStringLiteral("Select rider"));
    setWidthLimits(460, 520, 420);
    setMaxHeightFraction(0.85);
    auto* content = new QWidget;
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(AdaptiveDialog::panelPadding(w));
    col->setSpacing(8);
    col->addWidget(dialogTitle(w, QStringLiteral("Select rider")));
    col->addSpacing(4);
    for (const RiderChoice& rider : riders) {
        auto* option = new AppTextButton(rider.label, [this, id = rider.id] {
            m_chosen = id;
            done(QDialog::Accepted);
        });
        option->setObjectName(QStringLiteral("rider:") + rider.label);
        option->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        AppButtonStyle style;
        style.foreground = AppColors::text;
        style.minimumHeight = 42;
        style.fontPx = 14;
        style.fontWeight = 700;
        option->setButtonStyle(style);
        col->addWidget(option);
    }
    setContent(content);
}

QCoro::Task<std::optional<QString>> RiderPickerDialog::ask(QPointer<QWidget> context, QList<RiderChoice> riders)
{
    AppNavigator* nav = context ? AppNavigator::of(context) : nullptr;
    if (!nav)
        co_return std::nullopt;
    QPointer<RiderPickerDialog> dialog = new RiderPickerDialog(AdaptiveAdminScaffold::windowWidthOf(context), riders);
    const int code = co_await nav->showDialog(dialog, true);
    if (!dialog || code != QDialog::Accepted)
        co_return std::nullopt;
    co_return dialog->chosen();
}

// ---- ReasonDialog ---------------------------------------------------------------------

ReasonDialog::ReasonDialog(double w, const QString& title, QWidget* parent) : AppDialog(parent)
{
    setObjectName(QStringLiteral("ReasonDialog"));
    setWindowTitle(title);
    setWidthLimits(460, 520, 420);
    auto* content = new QWidget;
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(AdaptiveDialog::panelPadding(w));
    col->setSpacing(0);
    col->addWidget(dialogTitle(w, title));
    col->addSpacing(14);
    col->addWidget(ui::label(QStringLiteral("Reason"), ui::fieldLabelStyle()));
    col->addSpacing(6);
    m_field = new QLineEdit;
    m_field->setObjectName(QStringLiteral("reasonField"));
    m_field->setPlaceholderText(QStringLiteral("Reason"));
    m_field->setMinimumHeight(42);
    col->addWidget(m_field);
    col->addSpacing(int(AdaptiveDialog::actionSpacing(w)));
    auto* actions = new QHBoxLayout;
    actions->setSpacing(10);
    actions->addStretch();
    auto* cancel = new AppTextButton(QStringLiteral("Cancel"), [this] { reject(); });
    cancel->setObjectName(QStringLiteral("reasonCancel"));
    auto* doneButton = new AppElevatedButton(QStringLiteral("Done"), [this] { accept(); });
    doneButton->setObjectName(QStringLiteral("reasonDone"));
    actions->addWidget(cancel);
    actions->addWidget(doneButton);
    col->addLayout(actions);
    connect(m_field, &QLineEdit::returnPressed, this, [this] { accept(); });
    setContent(content);
    setFocusProxy(m_field);
}

QCoro::Task<std::optional<QString>> ReasonDialog::ask(QPointer<QWidget> context, QString title)
{
    AppNavigator* nav = context ? AppNavigator::of(context) : nullptr;
    if (!nav)
        co_return std::nullopt;
    QPointer<ReasonDialog> dialog = new ReasonDialog(AdaptiveAdminScaffold::windowWidthOf(context), title);
    QTimer::singleShot(0, dialog, [dialog] {
        if (dialog)
            dialog->field()->setFocus();
    });
    const int code = co_await nav->showDialog(dialog, true);
    if (!dialog || code != QDialog::Accepted)
        co_return std::nullopt;
    co_return dialog->field()->text().trimmed();
}

// ---- ListSheet ------------------------------------------------------------------------

ListSheet::ListSheet(double w, const QString& title, const QList<Json>& rows, QWidget* parent) : AppDialog(parent)
{
    setObjectName(QStringLiteral("ListSheet"));
    setWindowTitle(title);
    const bool compact = w < 620;
    auto* content = new QWidget;
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(compact ? 14 : 20, 6, compact ? 14 : 20, 16);
    col->setSpacing(10);
    m_handle = new SheetHandle(openShare, maxShare);
    col->addWidget(m_handle, 0, Qt::AlignHCenter);
    auto* heading = ui::label(title, AppTextStyle{compact ? 20.0 : 22.0, 900, AppColors::text});
    heading->setObjectName(QStringLiteral("sheetTitle"));
    col->addWidget(heading);

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("sheetScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* list = new QWidget;
    auto* listCol = new QVBoxLayout(list);
    listCol->setContentsMargins(0, 0, 0, 0);
    listCol->setSpacing(10);
    if (rows.isEmpty()) {
        listCol->addWidget(delivery::emptyCard(emptyText, compact));
    } else {
        for (const Json& row : rows)
            listCol->addWidget(new delivery::DataCard(row, compact));
    }
    listCol->addStretch();
    scroll->setWidget(list);
    scroll->viewport()->setAutoFillBackground(false);
    list->setAutoFillBackground(false);
    col->addWidget(scroll, 1);
    setContent(content);
    m_handle->attach(this);
}

ListSheet* ListSheet::open(QWidget* context, const QString& title, const QList<Json>& rows)
{
    AppNavigator* nav = context ? AppNavigator::of(context) : nullptr;
    if (!nav)
        return nullptr;
    auto* sheet = new ListSheet(AdaptiveAdminScaffold::windowWidthOf(context), title, rows);
    spawnDetached(nav->showDialog(sheet, true, DialogPlacement::bottomSheet));
    return sheet;
}
