/*
 * Builds the delivery screen's dialogs: a rider picker and a scrolling list of data cards, both
 * expressed as ChoiceSheet options, and a one-field reason dialog. The ask functions are
 * coroutines that hold their context in a QPointer. They return nullopt when the context or
 * navigator is missing, or when the dialog is not accepted. Padding, spacing and compact layouts
 * follow the context's window width from AdaptiveAdminScaffold.
 */
#include "screens/delivery/delivery_dialogs.h"

#include "screens/delivery/delivery_widgets.h"
#include "theme/app_theme.h"
#include "widgets/adaptive_admin_scaffold.h"
#include "widgets/app_buttons.h"
#include "widgets/app_navigator.h"
#include "widgets/dialog_header.h"
#include "widgets/labels.h"
#include "widgets/message_state.h"
#include "helpers/async.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

// ---- rider picker ---------------------------------------------------------------------

ChoiceSheet::Options delivery_dialogs::riderPicker(double w, const QList<RiderChoice>& riders)
{
    ChoiceSheet::Options options;
    options.title = QStringLiteral("Select rider");
    options.titleSize = 0;
    for (const RiderChoice& rider : riders)
        options.entries.append({rider.id, rider.label, QString(), std::nullopt});
    options.look = ChoiceSheet::Look::buttons;
    options.buttonNamePrefix = QStringLiteral("rider:");
    options.padding = AdaptiveDialog::panelPadding(w);
    options.placement = DialogPlacement::centred;
    return options;
}

QCoro::Task<std::optional<QString>> delivery_dialogs::askRider(QPointer<QWidget> context, QList<RiderChoice> riders)
{
    // A context already destroyed yields nullopt without opening anything.
    if (!context)
        co_return std::nullopt;
    const ChoiceSheet::Answer answer
        = co_await ChoiceSheet::ask(context, riderPicker(AdaptiveAdminScaffold::windowWidthOf(context), riders));
    // Returns the answer's id as ChoiceSheet gives it.
    co_return answer.id;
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
    col->addWidget(DialogHeader::row(w, title, nullptr, {}));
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
    // Cancel rejects, while Done and Return both accept; ask reads the field only after
    // acceptance.
    auto* cancel = new AppTextButton(QStringLiteral("Cancel"), [this] { reject(); });
    cancel->setObjectName(QStringLiteral("reasonCancel"));
    auto* doneButton = new AppElevatedButton(QStringLiteral("Done"), [this] { accept(); });
    doneButton->setObjectName(QStringLiteral("reasonDone"));
    actions->addWidget(cancel);
    actions->addWidget(doneButton);
    col->addLayout(actions);
    connect(m_field, &QLineEdit::returnPressed, this, [this] { accept(); });
    setContent(content);
    // Focusing the dialog passes the keys to the field.
    setFocusProxy(m_field);
}

QCoro::Task<std::optional<QString>> ReasonDialog::ask(QPointer<QWidget> context, QString title)
{
    AppNavigator* nav = context ? AppNavigator::of(context) : nullptr;
    if (!nav)
        co_return std::nullopt;
    // Its field, the first to type in, takes the keys as it opens.
    QPointer<ReasonDialog> dialog = new ReasonDialog(AdaptiveAdminScaffold::windowWidthOf(context), title);
    // The QPointer turns null if the dialog is destroyed during the await, and the check below
    // then returns nullopt.
    const int code = co_await nav->showDialog(dialog, true);
    if (!dialog || code != QDialog::Accepted)
        co_return std::nullopt;
    // Trimmed, so a reason of only spaces comes back as an empty string rather than nullopt.
    co_return dialog->field()->text().trimmed();
}

// ---- list sheet ---------------------------------------------------------------------

ChoiceSheet::Options delivery_dialogs::listSheet(double w, const QString& title, const QList<Json>& rows)
{
    // Under 620 px the sheet uses compact cards, a 20 pt title instead of 22 and 14 px side
    // padding instead of 20.
    const bool compact = w < 620;
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("sheetScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* list = new QWidget;
    auto* listCol = new QVBoxLayout(list);
    listCol->setContentsMargins(0, 0, 0, 0);
    listCol->setSpacing(10);
    // With no rows the list shows a single empty card instead.
    if (rows.isEmpty()) {
        listCol->addWidget(delivery::emptyCard(emptyListText, compact));
    } else {
        for (const Json& row : rows)
            listCol->addWidget(new delivery::DataCard(row, compact));
    }
    listCol->addStretch();
    scroll->setWidget(list);
    // Neither the viewport nor the list fills its background.
    scroll->viewport()->setAutoFillBackground(false);
    list->setAutoFillBackground(false);

    ChoiceSheet::Options options;
    options.title = title;
    options.titleSize = compact ? 20 : 22;
    options.body = scroll;
    options.heightShare = listOpenShare;
    options.maxHeightShare = listMaxShare;
    options.padding = QMargins(compact ? 14 : 20, 6, compact ? 14 : 20, 16);
    return options;
}

ChoiceSheet* delivery_dialogs::openList(QWidget* context, const QString& title, const QList<Json>& rows)
{
    if (!context)
        return nullptr;
    // Returns the opened sheet at once without waiting for it to close; a null context yields
    // null.
    return ChoiceSheet::open(context, listSheet(AdaptiveAdminScaffold::windowWidthOf(context), title, rows));
}
