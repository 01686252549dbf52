#pragma once

// The delivery desk's dialogs: "Select rider", the reason prompt, and the
// list sheet (assignment history, route trail, rider detail). The rider
// choice and the list sheet are the kit's choice sheet.

#include "screens/delivery/delivery_management_state.h"
#include "widgets/adaptive_dialog.h"
#include "widgets/choice_sheet.h"

#include <QCoro/QCoroTask>
#include <QPointer>

class QLineEdit;

namespace delivery_dialogs {

// "Select rider": one button per rider; choosing one answers that rider's
// id, none when closed otherwise.
ChoiceSheet::Options riderPicker(double windowWidth, const QList<RiderChoice>& riders);
QCoro::Task<std::optional<QString>> askRider(QPointer<QWidget> context, QList<RiderChoice> riders);

// A bottom sheet of records: the title, then one card per row, or "No
// records found."; it opens at 72% of the window and drags up to 92%.
inline const QString emptyListText = QStringLiteral("No records found.");
inline constexpr qreal listOpenShare = 0.72;
inline constexpr qreal listMaxShare = 0.92;
ChoiceSheet::Options listSheet(double windowWidth, const QString& title, const QList<Json>& rows);
// Opens the sheet in the window of `context` and returns at once.
ChoiceSheet* openList(QWidget* context, const QString& title, const QList<Json>& rows);

} // namespace delivery_dialogs

// A titled prompt with one "Reason" field, "Cancel" and "Done".
class ReasonDialog : public AppDialog {
    Q_OBJECT
public:
    ReasonDialog(double windowWidth, const QString& title, QWidget* parent = nullptr);
    // The reason trimmed on "Done" (empty allowed); none on Cancel or dismissal.
    static QCoro::Task<std::optional<QString>> ask(QPointer<QWidget> context, QString title);
    QLineEdit* field() const { return m_field; }

private:
    QLineEdit* m_field = nullptr;
};
