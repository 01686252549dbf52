#pragma once

// The item editor's bottom sheets: one list of choices under a title, and
// a "manage" entry below it ("Choose Template", "Select Add-on Template",
// "Select Category"). The sheet answers with the chosen row, the manage
// entry, or nothing when it is dismissed.

#include "theme/app_paint.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QList>
#include <QVariant>

class QListView;
class QStandardItemModel;

class EditorChoiceSheet : public QDialog {
    Q_OBJECT
public:
    struct Entry {
        QString title;
        QString subtitle;                  // "" shows none
        std::optional<bool> selected;      // a check or an empty circle in front; none shows nothing
    };
    struct Options {
        QString title;
        QList<Entry> entries;
        QString manageText;                // the entry below the list
        QVariant manageAnswer;             // what it answers
    };

    EditorChoiceSheet(Options options, int windowHeight, QWidget* parent = nullptr);

    // The row's index (an int), the manage answer, or an invalid value.
    QVariant answer() const { return m_answer; }
    QListView* list() const { return m_list; }
    QWidget* manageEntry() const { return m_manage; }
    QStringList titles() const;
    // Chooses row `index` as a click on it does.
    void choose(int index);

    // Shows the sheet over the window of `context` and waits for it.
    static QCoro::Task<QVariant> ask(QWidget* context, Options options);

private:
    Options m_options;
    QVariant m_answer;
    QListView* m_list = nullptr;
    QStandardItemModel* m_model = nullptr;
    QWidget* m_manage = nullptr;
};
