#pragma once

// The console's choice sheet: a title (DialogHeader), then either a list of
// choices or a body of the caller's own (a sheet of records), and an
// optional "manage" entry below. It opens as a bottom sheet (or a centred
// dialog) and answers with the chosen entry, the manage entry, or nothing
// when it is dismissed.
//
//     ChoiceSheet::Options options;
//     options.title = QStringLiteral("Select Category");
//     options.entries = {{id, name, QString(), id == current}};
//     const ChoiceSheet::Answer answer = co_await ChoiceSheet::ask(page, options);
//     if (answer.index) ...
//
// A click on a choice, or Return and Enter on the focused one, chooses it.

#include "widgets/adaptive_dialog.h"
#include "widgets/app_navigator.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>

class QLineEdit;
class QListView;
class SheetHandle;

class ChoiceSheet : public AppDialog {
    Q_OBJECT
public:
    struct Entry {
        QString id;                   // what choosing it answers
        QString title;
        QString subtitle;             // "" shows none
        std::optional<bool> mark;     // rows: a check or an empty circle in front; none shows nothing
    };
    enum class Look {
        rows,    // rows one under the other with a divider, an optional mark in front
        cards,   // rounded rows apart; the selected one tinted with a tick
        buttons, // one text button per choice
    };
    struct Options {
        QString title;
        double titleSize = 18;        // 0: the dialog's adaptive title size
        QList<Entry> entries;
        Look look = Look::rows;
        QString selectedId;           // cards: the tinted entry
        QString buttonNamePrefix;     // buttons: each button is named the prefix and its title
        bool closeButton = false;
        bool search = false;          // a search field filtering by title or id
        QString searchHint;
        QString emptyText;            // shown instead of the list when nothing is shown
        QString manageText;           // the entry below the list ("" none)
        // The sheet's share of the window height: 0 takes the content's
        // height; with a larger `maxHeightShare` the handle drags it taller.
        qreal heightShare = 0;
        qreal maxHeightShare = 0;
        QMargins padding{16, 10, 16, 16};
        DialogPlacement placement = DialogPlacement::bottomSheet;
        // Shown instead of the entries (it takes the room left).
        QWidget* body = nullptr;
    };
    struct Answer {
        std::optional<int> index;     // the chosen entry
        bool manage = false;          // the manage entry
        std::optional<QString> id;    // the chosen entry's id
    };

    // `window`: the size of the window the sheet opens in.
    ChoiceSheet(Options options, QSize window, QWidget* parent = nullptr);

    const Answer& answer() const { return m_answer; }
    QListView* list() const { return m_list; }
    QLineEdit* searchField() const { return m_search; }
    QWidget* emptyText() const { return m_empty; }
    QWidget* closeButton() const { return m_close; }
    QWidget* manageEntry() const { return m_manage; }
    SheetHandle* handle() const { return m_handle; }
    // The titles of all entries, and the ids shown now (after the search).
    QStringList titles() const;
    QStringList shownIds() const;
    // Chooses the shown entry at `row` as a click on it does.
    void choose(int row);

    // Shows the sheet in the window of `context` and waits for its answer.
    static QCoro::Task<Answer> ask(QWidget* context, Options options);
    // Shows the sheet and returns at once (none without a window).
    static ChoiceSheet* open(QWidget* context, Options options);

private:
    static ChoiceSheet* create(QWidget* context, Options options, AppNavigator** nav);
    void buildList(QLayout* column, int windowHeight);
    void buildButtons(QLayout* column);
    void applyFilter(const QString& text);

    Options m_options;
    Answer m_answer;
    QList<int> m_shown;               // entry index per shown row
    QListView* m_list = nullptr;
    class ChoiceSheetModel* m_model = nullptr;
    QLineEdit* m_search = nullptr;
    QWidget* m_empty = nullptr;
    QWidget* m_close = nullptr;
    QWidget* m_manage = nullptr;
    SheetHandle* m_handle = nullptr;
};
