// Keyboard habits of the kit: Return and Enter press a focused button, a
// drawer entry and a dialog's button as Space does; the focus is drawn
// wherever it sits, and a dialog opens with it on no action.

#include "support/run_task.h"
#include "support/temp_home.h"
#include "support/test_registry.h"
#include "support/widget_driving.h"

#include "widgets/adaptive_admin_scaffold.h"
#include "widgets/adaptive_dialog.h"
#include "widgets/app_buttons.h"
#include "widgets/app_navigator.h"
#include "widgets/app_drawer.h"
#include "widgets/confirm_dialog.h"
#include "widgets/keyboard_habits.h"
#include "helpers/async.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace testsupport;

namespace {

struct ReturnAnswer {
    bool done = false;
    bool confirmed = false;
};

QCoro::Task<void> askForReturn(QWidget* context, std::shared_ptr<ReturnAnswer> out)
{
    ConfirmOptions options;
    options.title = QStringLiteral("Remove Printer");
    options.message = QStringLiteral("Remove \"Kitchen\" from this device?");
    const bool confirmed = co_await ConfirmDialog::ask(context, options);
    out->confirmed = confirmed;
    out->done = true;
}

// Moves the focus with Tab, as the keyboard does, until `target` holds it.
bool tabToForReturn(QWidget* target)
{
    QApplication::setActiveWindow(target->window());
    for (int i = 0; i < 40 && !target->hasFocus(); ++i) {
        QWidget* from = QApplication::focusWidget() ? QApplication::focusWidget() : target->window();
        QTest::keyClick(from, Qt::Key_Tab);
    }
    return target->hasFocus();
}

// A dialog of the kit: a close button first, then `withField` a field to
// type in, and an OK button.
class FirstFocusDialog : public AppDialog {
public:
    FirstFocusDialog(bool withField, int* pressed)
    {
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        auto* close = new AppIconButton(AppIcon(), [this, pressed] {
            ++*pressed;
            reject();
        });
        close->setObjectName(QStringLiteral("close"));
        column->addWidget(close);
        if (withField) {
            field = new QLineEdit;
            column->addWidget(field);
        }
        auto* ok = new AppElevatedButton(QStringLiteral("OK"), [this, pressed] {
            ++*pressed;
            accept();
        });
        ok->setObjectName(QStringLiteral("ok"));
        column->addWidget(ok);
        setContent(content);
    }
    QLineEdit* field = nullptr;
};

// A page of three records, each with its button (whose action is "OPEN"),
// in a list whose place a stage tab stands in for while it is hidden; the
// record "order-1"'s button holds the focus, reached with Tab.
struct RecordsPage {
    AppNavigator nav;
    QWidget* list = nullptr;
    AppOutlinedButton* standIn = nullptr;
    QList<QWidget*> records;
    QList<AppOutlinedButton*> buttons;
    int presses = 0;

    bool open()
    {
        nav.resize(800, 600);
        nav.show();
        if (!QTest::qWaitForWindowExposed(&nav))
            return false;
        QApplication::setActiveWindow(&nav);
        auto* body = new QWidget;
        auto* column = new QVBoxLayout(body);
        column->addWidget(new AppOutlinedButton(QStringLiteral("First"), [this] { ++presses; }));
        list = new QWidget;
        auto* rows = new QVBoxLayout(list);
        for (int i = 0; i < 3; ++i) {
            auto* record = new QWidget;
            auto* line = new QHBoxLayout(record);
            auto* button = new AppOutlinedButton(QStringLiteral("Order %1").arg(i), [this] { ++presses; });
            line->addWidget(button);
            keyboard_habits::showsRecord(record, QStringLiteral("order-%1").arg(i));
            keyboard_habits::showsAction(button, QStringLiteral("OPEN"));
            rows->addWidget(record);
            records << record;
            buttons << button;
        }
        column->addWidget(list);
        // The stage's own tab, say: pressing it changes nothing.
        standIn = new AppOutlinedButton(QStringLiteral("Stage"), [] {});
        column->addWidget(standIn);
        keyboard_habits::holdsPlace(list, [this] { return standIn; });
        spawnDetached(nav.push(new AdaptiveAdminScaffold(body)));
        return spinUntil([&] { return buttons.at(1)->isVisible(); }) && tabTo(buttons.at(1));
    }
};

} // namespace

class TestKeyboardHabits : public QObject {
    Q_OBJECT
private slots:
    void returnPressesTheFocusedControl_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("key");
        for (const char* control : {"button", "drawer entry", "dialog confirm", "dialog cancel"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1, Return").arg(control))) << control << int(Qt::Key_Return);
            QTest::newRow(qPrintable(QStringLiteral("%1, Enter").arg(control))) << control << int(Qt::Key_Enter);
        }
    }
    void returnPressesTheFocusedControl()
    {
        QFETCH(QString, control);
        QFETCH(int, key);
        const Qt::KeyboardModifiers modifiers = key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
        TempHome home;

        if (control == QLatin1String("button")) {
            QWidget window;
            auto* column = new QVBoxLayout(&window);
            auto* field = new QLineEdit;
            column->addWidget(field);
            int pressed = 0;
            auto* button = new AppElevatedButton(QStringLiteral("Save"), [&pressed] { ++pressed; });
            column->addWidget(button);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            QVERIFY(tabToForReturn(button));
            QTest::keyClick(button, Qt::Key(key), modifiers);
            QCOMPARE(pressed, 1);
            // Return in a field is the field's own, not the button's.
            QVERIFY(tabToForReturn(field));
            QTest::keyClick(field, Qt::Key(key), modifiers);
            QCOMPARE(pressed, 1);
            return;
        }

        if (control == QLatin1String("drawer entry")) {
            QList<DrawerDest> chosen;
            AppDrawer drawer(DrawerDest::dashboard, [&chosen](DrawerDest dest) { chosen << dest; },
                {DrawerDest::dashboard, DrawerDest::liveOrders, DrawerDest::settings}, nullptr, true);
            drawer.resize(238, 700);
            drawer.show();
            QVERIFY(QTest::qWaitForWindowExposed(&drawer));
            QAbstractButton* entry = drawer.entryFor(DrawerDest::settings);
            QVERIFY(entry);
            QVERIFY(tabToForReturn(entry));
            QTest::keyClick(entry, Qt::Key(key), modifiers);
            QCOMPARE(chosen, QList<DrawerDest>{DrawerDest::settings});
            return;
        }

        NavigatorWindow window(1280, 720);
        auto answer = std::make_shared<ReturnAnswer>();
        spawnDetached(askForReturn(window.nav->currentPage(), answer));
        QVERIFY(spinUntil([&] { return qobject_cast<ConfirmDialog*>(window.nav->topDialog()) != nullptr; }));
        auto* dialog = qobject_cast<ConfirmDialog*>(window.nav->topDialog());
        const bool confirm = control == QLatin1String("dialog confirm");
        AppButtonBase* button = confirm ? dialog->confirmButton() : dialog->cancelButton();
        QVERIFY(spinUntil([&] { return button->isEnabled() && button->isVisible(); }));
        QVERIFY(tabToForReturn(button));
        // Every stop Tab reaches in the dialog is a control that draws its focus,
        // never the scrolling area around the content.
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY2(!qobject_cast<QAbstractScrollArea*>(QApplication::focusWidget()),
                     QApplication::focusWidget()->metaObject()->className());
        }
        QVERIFY(tabToForReturn(button));
        QTest::keyClick(button, Qt::Key(key), modifiers);
        QVERIFY(spinUntil([&] { return answer->done; }));
        QCOMPARE(answer->confirmed, confirm);
    }

    // A dialog opens with the focus on its first field to type in, when it
    // has one; otherwise on the dialog itself, so Return, Enter and Space
    // press none of its buttons until the person chooses one with Tab.
    void dialogOpensWithTheFocusOnNoAction_data()
    {
        QTest::addColumn<bool>("withField");
        QTest::newRow("buttons only") << false;
        QTest::newRow("with a field") << true;
    }
    void dialogOpensWithTheFocusOnNoAction()
    {
        QFETCH(bool, withField);
        NavigatorWindow window(1280, 720);
        int pressed = 0;
        auto* dialog = new FirstFocusDialog(withField, &pressed);
        SharedTask<int> asked(AppDialog::ask(window.nav->currentPage(), dialog));
        QVERIFY(spinUntil([&] { return window.nav->topDialog() == dialog && dialog->isVisible(); }));
        QWidget* first = withField ? static_cast<QWidget*>(dialog->field) : static_cast<QWidget*>(dialog);
        QCOMPARE(window.nav->window()->focusWidget(), first);
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space})
            QTest::keyClick(first, key);
        flushEvents();
        QCOMPARE(pressed, 0);
        QVERIFY(!asked.isDone());
        // Tab goes on to a button, which draws its focus; Return presses it.
        auto* ok = dialog->findChild<AppButtonBase*>(QStringLiteral("ok"));
        QVERIFY(tabToForReturn(ok));
        QTest::keyClick(ok, Qt::Key_Return);
        QVERIFY(spinUntil([&] { return asked.isDone(); }));
        QCOMPARE(pressed, 1);
        QCOMPARE(asked.resultNow(), int(QDialog::Accepted));
    }

    // However a button came to hold the focus (Tab, code that placed it),
    // its ring shows it: Return and Space press that button. (A click gives
    // a button no focus: TestOneGesture::aClickFocusesFieldsOnly.)
    void aFocusedButtonDrawsItsRing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Tab") << "tab";
        QTest::newRow("placed") << "placed";
    }
    void aFocusedButtonDrawsItsRing()
    {
        QFETCH(QString, how);
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* field = new QLineEdit;
        column->addWidget(field);
        auto* button = new AppOutlinedButton(QStringLiteral("Save"), [] {});
        column->addWidget(button);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QApplication::setActiveWindow(&window);
        field->setFocus(Qt::OtherFocusReason);
        if (how == QLatin1String("tab"))
            QVERIFY(tabToForReturn(button));
        else
            button->setFocus(Qt::OtherFocusReason);
        QVERIFY(button->hasFocus());
        const QImage focused = button->grab().toImage();
        // The same button, under the pointer as before, without the focus.
        field->setFocus(Qt::OtherFocusReason);
        QVERIFY(focused != button->grab().toImage());
    }

    // A focused control that goes away, or whose action changes, hands the
    // focus to the container that holds the person's place (no ring,
    // nothing for Space to press), and the next Tab reads on from where the
    // control stood: the control itself when it stands there again (with
    // its new action, ringed), else the record that took its record's
    // place; Shift+Tab the record before. A list that hides passes the focus
    // to its stand-in. Never stop 1.
    void focusOfAControlThatGoesAway_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("holder"); // "list" or "standIn"
        QTest::addColumn<bool>("backwards"); // the next key is Shift+Tab
        QTest::addColumn<int>("nextTab");    // the row whose button the next Tab reaches; -1: the stand-in
        QTest::newRow("hidden") << "hidden" << "list" << false << 2;
        QTest::newRow("hidden, Shift+Tab") << "hidden" << "list" << true << 0;
        QTest::newRow("disabled") << "disabled" << "list" << false << 2;
        QTest::newRow("deleted") << "deleted" << "list" << false << 2;
        QTest::newRow("deleted, Shift+Tab") << "deleted" << "list" << true << 0;
        QTest::newRow("reused for another record") << "reused" << "list" << false << 1;
        QTest::newRow("shows another action") << "action" << "list" << false << 1;
        QTest::newRow("the list hidden") << "listHidden" << "standIn" << false << -1;
    }
    void focusOfAControlThatGoesAway()
    {
        QFETCH(QString, how);
        QFETCH(QString, holder);
        QFETCH(bool, backwards);
        QFETCH(int, nextTab);
        RecordsPage page;
        QVERIFY(page.open());
        QList<QWidget*>& records = page.records;
        QList<AppOutlinedButton*>& buttons = page.buttons;
        QWidget* list = page.list;
        QWidget* standIn = page.standIn;
        int& presses = page.presses;
        if (how == QLatin1String("hidden"))
            records.at(1)->hide();
        else if (how == QLatin1String("disabled"))
            buttons.at(1)->setEnabled(false);
        else if (how == QLatin1String("deleted"))
            delete records.at(1);
        else if (how == QLatin1String("reused"))
            keyboard_habits::showsRecord(records.at(1), QStringLiteral("order-9"));
        else if (how == QLatin1String("action"))
            keyboard_habits::showsAction(buttons.at(1), QStringLiteral("START"));
        else
            list->hide();
        flushEvents();
        QWidget* expected = holder == QLatin1String("list") ? list : standIn;
        QCOMPARE(QApplication::focusWidget(), expected);
        QTest::keyClick(expected, Qt::Key_Space);
        QTest::keyClick(expected, Qt::Key_Return);
        QCOMPARE(presses, 0);
        if (how == QLatin1String("listHidden"))
            return;
        QTest::keyClick(expected, backwards ? Qt::Key_Backtab : Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(buttons.at(nextTab)));
    }

    // The focus given back when a dialog closes goes to a control the page
    // has meanwhile scrolled half below its edge (a card's Details): the
    // page brings it into view with it, so its ring shows whole.
    void focusComesBackIntoView()
    {
        NavigatorWindow window(800, 600);
        auto* area = new QScrollArea;
        area->setWidgetResizable(true);
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->addSpacing(900);
        auto* details = new AppOutlinedButton(QStringLiteral("Details"), [] {});
        column->addWidget(details);
        column->addSpacing(1600);
        area->setWidget(content);
        window.pushPage(new AdaptiveAdminScaffold(area));
        QVERIFY(spinUntil([&] { return details->isVisible(); }));
        QVERIFY(tabTo(details));
        // The list moves on under the focus (a poll, the wheel): the button
        // ends half below the page's edge.
        const int top = details->mapTo(content, QPoint(0, 0)).y();
        area->verticalScrollBar()->setValue(top + details->height() / 2 - area->viewport()->height());
        QVERIFY(details->visibleRegion().boundingRect() != details->rect());
        QVERIFY(!details->visibleRegion().isEmpty());

        auto answer = std::make_shared<ReturnAnswer>();
        spawnDetached(askForReturn(window.nav->currentPage(), answer));
        QVERIFY(spinUntil([&] { return qobject_cast<ConfirmDialog*>(window.nav->topDialog()) != nullptr; }));
        auto* dialog = qobject_cast<ConfirmDialog*>(window.nav->topDialog());
        QVERIFY(tabToForReturn(dialog->cancelButton()));
        QTest::keyClick(dialog->cancelButton(), Qt::Key_Return);
        QVERIFY(spinUntil([&] { return answer->done && !window.nav->topDialog(); }));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(details));
        QCOMPARE(details->visibleRegion().boundingRect(), details->rect());
    }

    // A control switched off while the dialog it opened answers (a card's
    // Cancel after Back): its place holds the focus until it is on again,
    // whenever that is, and then it takes the focus back; not when the
    // dialog acted (the record moves on), when the focus moved on meanwhile,
    // or when the control shows another record by then.
    void focusComesBackWhenItsControlIsOnAgain_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<bool>("comesBack");
        QTest::newRow("nothing") << "" << true;
        QTest::newRow("the dialog acted") << "acted" << false;
        QTest::newRow("the focus moved on") << "moved" << false;
        QTest::newRow("reused for another record") << "reused" << false;
        QTest::newRow("shows another action") << "action" << false;
    }
    void focusComesBackWhenItsControlIsOnAgain()
    {
        QFETCH(QString, meanwhile);
        QFETCH(bool, comesBack);
        RecordsPage page;
        QVERIFY(page.open());
        AppOutlinedButton* control = page.buttons.at(1);
        const keyboard_habits::FocusReturn back = keyboard_habits::FocusReturn::here();
        control->setEnabled(false);
        flushEvents();
        QVERIFY(back.giveBack(nullptr, meanwhile != QLatin1String("acted")));
        QCOMPARE(QApplication::focusWidget(), page.list);
        flushEvents(); // a few turns pass before the work ends
        QCOMPARE(QApplication::focusWidget(), page.list);
        if (meanwhile == QLatin1String("moved"))
            page.buttons.at(2)->setFocus(Qt::TabFocusReason);
        else if (meanwhile == QLatin1String("reused"))
            keyboard_habits::showsRecord(page.records.at(1), QStringLiteral("order-9"));
        else if (meanwhile == QLatin1String("action"))
            keyboard_habits::showsAction(control, QStringLiteral("START"));
        QWidget* before = QApplication::focusWidget();
        control->setEnabled(true);
        flushEvents();
        QCOMPARE(QApplication::focusWidget(), comesBack ? static_cast<QWidget*>(control) : before);
        QCOMPARE(page.presses, 0);
    }
};

OVENLARK_TEST(TestKeyboardHabits)
#include "tst_keyboard_habits.moc"
