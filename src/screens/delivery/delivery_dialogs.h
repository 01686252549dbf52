#pragma once

// The delivery desk's dialogs: "Select rider", the reason prompt, and the
// list sheet (assignment history, route trail, rider detail).

#include "screens/delivery/delivery_management_state.h"
#include "widgets/adaptive_dialog.h"

#include <QCoro/QCoroTask>
#include <QPointer>

class AppButtonBase;
class QLineEdit;
class SheetHandle;

// One option per rider; choosing one closes with that rider's id.
class RiderPickerDialog : public AppDialog {
    Q_OBJECT
public:
    RiderPickerDialog(double windowWidth, const QList<RiderChoice>& riders, QWidget* parent = nullptr);
    // The chosen rider's id; none when closed otherwise.
    static QCoro::Task<std::optional<QString>> ask(QPointer<QWidget> context, QList<RiderChoice> riders);
    std::optional<QString> chosen() const { return m_chosen; }

private:
    std::optional<QString> m_chosen;
};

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

// A bottom sheet of records: the title, then one card per row, or "No records found.".
class ListSheet : public AppDialog {
    Q_OBJECT
public:
    static inline const QString emptyText = QStringLiteral("No records found.");
    static constexpr qreal openShare = 0.72;
    static constexpr qreal maxShare = 0.92;

    ListSheet(double windowWidth, const QString& title, const QList<Json>& rows, QWidget* parent = nullptr);
    // Opens the sheet in the window of `context` and returns at once.
    static ListSheet* open(QWidget* context, const QString& title, const QList<Json>& rows);
    SheetHandle* handle() const { return m_handle; }

private:
    SheetHandle* m_handle = nullptr;
};
