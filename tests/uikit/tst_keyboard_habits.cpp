// Keyboard habits of the kit: Return and Enter press a focused button, a
// drawer entry and a dialog's button as Space does; the focus is drawn
// wherever it sits, a dialog opens with it on no action, and every page
// change hands it on by one rule.

#include "session/session_fixture.h"
#include "support/run_task.h"
#include "support/temp_home.h"
#include "support/test_registry.h"
#include "support/widget_driving.h"

#include "widgets/active_toggle_pill.h"
#include "widgets/adaptive_admin_scaffold.h"
#include "widgets/adaptive_dialog.h"
#include "widgets/app_buttons.h"
#include "widgets/app_navigator.h"
#include "widgets/app_drawer.h"
#include "widgets/confirm_dialog.h"
#include "widgets/keyboard_habits.h"
#include "widgets/message_state.h"
#include "widgets/screen_body.h"
#include "services/admin_session.h"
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

// A drawer destination's page for the page-change table: "Open" pushes a
// page of its own (with Back), "Other" follows it. While `failing`, the
// failure's Retry stands in their place: it builds the page anew, or
// (`inPlace`) shows them above it as it hides, as a list loaded over its
// failure does. Every press of a control of the page is counted.
class ChangePage : public QWidget {
public:
    enum class Failing { no, rebuilt, inPlace };

    ChangePage(DrawerDest dest, Failing failing, int* acts)
        : m_acts(acts)
        , m_failing(failing)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        m_body = new ScreenBody(AppDrawer::labelFor(dest), dest);
        layout->addWidget(m_body);
        m_body->setRebuild([this] { build(); });
        build();
    }
    ScreenBody* body() const { return m_body; }
    AppOutlinedButton* open() const { return m_open; }
    AppOutlinedButton* other() const { return m_other; }
    QAbstractButton* retry() const { return m_retry; }
    QWidget* inner = nullptr; // the pushed page's own button

private:
    void build()
    {
        QVBoxLayout* column = m_body->resetContent();
        m_open = m_other = nullptr;
        m_retry = nullptr;
        if (m_failing == Failing::rebuilt) {
            auto* failure = new MessageState;
            failure->showError(QStringLiteral("Could not load."));
            connect(failure, &MessageState::retryRequested, this, [this] {
                m_failing = Failing::no;
                m_body->scheduleRebuild();
            });
            m_retry = failure->retryButton();
            column->addWidget(failure);
            return;
        }
        m_open = new AppOutlinedButton(QStringLiteral("Open"), [this] {
            ++*m_acts;
            auto* pushed = new ScreenBody(QStringLiteral("Inner"));
            inner = new AppOutlinedButton(QStringLiteral("Inner"), [this] { ++*m_acts; });
            pushed->contentLayout()->addWidget(inner);
            spawnDetached(AppNav::pushWithTransition(this, pushed));
        });
        column->addWidget(m_open);
        m_other = new AppOutlinedButton(QStringLiteral("Other"), [this] { ++*m_acts; });
        column->addWidget(m_other);
        if (m_failing == Failing::inPlace) {
            m_open->hide();
            m_other->hide();
            auto* failure = new MessageState;
            failure->showError(QStringLiteral("Could not load."));
            connect(failure, &MessageState::retryRequested, this, [this, failure] {
                m_failing = Failing::no;
                m_open->show();
                m_other->show();
                failure->clear();
            });
            m_retry = failure->retryButton();
            column->addWidget(failure);
        }
    }

    ScreenBody* m_body = nullptr;
    int* m_acts;
    Failing m_failing;
    QPointer<AppOutlinedButton> m_open;
    QPointer<AppOutlinedButton> m_other;
    QPointer<QAbstractButton> m_retry;
};

// The owner's console of ChangePages, on a navigator of the given size.
struct ChangeWorld {
    TempHome home;
    NavigatorWindow window;
    int acts = 0;
    ChangePage::Failing failing = ChangePage::Failing::no;

    explicit ChangeWorld(int width)
        : window(width, 720)
    {
        sessiontest::resetSingletons();
        sessiontest::storeSession(QStringLiteral("access-1"), QStringLiteral("refresh-1"),
            QDateTime::currentMSecsSinceEpoch() + 3600 * 1000, sessiontest::profileJsonFor(QStringLiteral("TENANT_OWNER")));
        runTask(AdminSession::instance().hydrateIfNeeded());
        window.nav->setRouteFactory([this](const RouteSettings& settings) -> QWidget* {
            for (DrawerDest dest : kAllDrawerDests) {
                if (AppDrawer::routeFor(dest) == settings.name)
                    return new ChangePage(dest, failing, &acts);
            }
            return nullptr;
        });
        QApplication::setActiveWindow(window.nav.get());
    }
    ~ChangeWorld()
    {
        window.closeNavigator();
        sessiontest::resetSingletons();
    }
    AppNavigator* nav() const { return window.nav.get(); }
    QWidget* top() const { return nav()->currentPage(); }
    ChangePage* page() const { return dynamic_cast<ChangePage*>(top()); }
    AdaptiveAdminScaffold* frame() const { return top()->findChild<AdaptiveAdminScaffold*>(); }
    AppDrawer* panel() const { return frame() ? qobject_cast<AppDrawer*>(frame()->sidePanel()) : nullptr; }
    QWidget* menuButton() const
    {
        for (auto* b : top()->findChildren<AppIconButton*>())
            if (b->isVisible() && !qobject_cast<AppDrawer*>(b->parentWidget()))
                return b;
        return nullptr;
    }
    QWidget* backButton() const
    {
        for (auto* b : top()->findChildren<AppIconButton*>())
            if (b->isVisible() && b->toolTip() == QLatin1String("Back"))
                return b;
        return nullptr;
    }

    bool openRoute(const QString& route)
    {
        spawnDetached(nav()->pushNamed(route));
        return settle();
    }
    // Waits until the pages stand still: no transition, no drawer moving.
    bool settle()
    {
        return spinUntil([&] { return !nav()->isTransitionRunning(); }) && waitStill(nav());
    }
    // Whether a focus ring shows anywhere: the window's look with the focus
    // where it is, against its look without it.
    bool ringShown()
    {
        QWidget* focused = QApplication::focusWidget();
        if (!focused)
            return false;
        const QImage with = nav()->grab().toImage();
        focused->clearFocus();
        const QImage without = nav()->grab().toImage();
        focused->setFocus(Qt::OtherFocusReason);
        return with != without;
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

    // A dialog opened by a click (a card's Cancel) leaves the place the
    // pointer chose holding the keys, with no ring: nothing acts on Space or
    // Return, and the next Tab reads on from there, to the record that took
    // the gone record's place, never back to the page's first stop.
    void dialogOpenedByAClickKeepsThePlace_data()
    {
        QTest::addColumn<bool>("recordGoes");
        QTest::addColumn<int>("nextTab");
        QTest::newRow("its record goes") << true << 2;
        QTest::newRow("its record stays") << false << 1;
    }
    void dialogOpenedByAClickKeepsThePlace()
    {
        QFETCH(bool, recordGoes);
        QFETCH(int, nextTab);
        RecordsPage page;
        QVERIFY(page.open());
        click(page.buttons.at(1));
        QCOMPARE(page.presses, 1);
        QVERIFY(!QApplication::focusWidget());
        auto answer = std::make_shared<ReturnAnswer>();
        spawnDetached(askForReturn(page.nav.currentPage(), answer));
        QVERIFY(spinUntil([&] { return qobject_cast<ConfirmDialog*>(page.nav.topDialog()) != nullptr; }));
        auto* dialog = qobject_cast<ConfirmDialog*>(page.nav.topDialog());
        QVERIFY(spinUntil([&] { return dialog->confirmButton()->isEnabled(); }));
        click(dialog->confirmButton());
        QVERIFY(spinUntil([&] { return answer->done && !page.nav.topDialog(); }));
        if (recordGoes)
            delete page.records.at(1);
        flushEvents();
        QCOMPARE(QApplication::focusWidget(), page.list);
        QTest::keyClick(page.list, Qt::Key_Space);
        QTest::keyClick(page.list, Qt::Key_Return);
        QCOMPARE(page.presses, 1);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(page.buttons.at(nextTab)));
    }

    // Tab after a click (which lets the focus go) reads on from where the
    // pointer chose, never from the page's first stop.
    void tabAfterAClickReadsOnFromThere()
    {
        RecordsPage page;
        QVERIFY(page.open());
        click(page.buttons.at(1));
        QVERIFY(!QApplication::focusWidget());
        QTest::keyClick(&page.nav, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(page.buttons.at(1)));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(page.buttons.at(2)));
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

    // Every page change hands the focus on by one rule, decided before the
    // page that goes hides: a page that comes on top holds the focus with no
    // ring; going back, the control that opened the page by key takes it
    // back with its ring, if it still shows what it showed, else the page
    // holds it; a panel entry chosen by key keeps its ring on the new page;
    // a Retry that hides leaves the page holding it. Where nothing is ringed,
    // Space and Return then act on nothing, and Tab reads into the page's
    // content (never back to the side panel's first entry, Back or the menu
    // button), or on from the opener.
    void pageChangesHandTheFocusOn_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("holder"); // "entry", "frame" or "opener"
        QTest::addColumn<QString>("tabLands"); // where the next Tab lands
        QTest::newRow("panel entry by key") << 1280 << "panel key" << "entry" << "next entry";
        QTest::newRow("panel entry by pointer") << 1280 << "panel pointer" << "frame" << "open";
        QTest::newRow("drawer entry by key, 700") << 700 << "drawer key" << "frame" << "open";
        QTest::newRow("drawer entry by pointer, 700") << 700 << "drawer pointer" << "frame" << "open";
        QTest::newRow("push by key") << 1280 << "push key" << "frame" << "inner";
        QTest::newRow("push by pointer") << 1280 << "push pointer" << "frame" << "inner";
        QTest::newRow("pop by key") << 1280 << "pop key" << "opener" << "other";
        QTest::newRow("pop by pointer") << 1280 << "pop pointer" << "frame" << "other";
        QTest::newRow("pop by key, the opener changed") << 1280 << "pop changed" << "frame" << "other";
        QTest::newRow("pop by key, 700") << 700 << "pop key" << "opener" << "other";
        QTest::newRow("a Retry that hides") << 1280 << "retry" << "frame" << "open";
        QTest::newRow("a Retry that hides, 700") << 700 << "retry" << "frame" << "open";
        QTest::newRow("a Retry that hides under what it loaded") << 1280 << "retry in place" << "frame" << "open";
    }
    void pageChangesHandTheFocusOn()
    {
        QFETCH(int, width);
        QFETCH(QString, change);
        QFETCH(QString, holder);
        QFETCH(QString, tabLands);
        ChangeWorld w(width);
        w.failing = change == QLatin1String("retry")            ? ChangePage::Failing::rebuilt
                  : change == QLatin1String("retry in place") ? ChangePage::Failing::inPlace
                                                              : ChangePage::Failing::no;
        QVERIFY(w.openRoute(AppDrawer::routeFor(DrawerDest::editMenu)));
        ChangePage* start = w.page();
        QVERIFY(start);
        const bool byKey = change.endsWith(QLatin1String("key")) || change == QLatin1String("pop changed")
                        || change.startsWith(QLatin1String("retry"));
        QPointer<QWidget> expected; // the control that should hold the ring
        if (change.startsWith(QLatin1String("panel"))) {
            QWidget* entry = w.panel()->entryFor(DrawerDest::settings);
            if (byKey) {
                QVERIFY(tabTo(entry));
                QTest::keyClick(entry, Qt::Key_Return);
            } else {
                click(entry);
            }
        } else if (change.startsWith(QLatin1String("drawer"))) {
            QVERIFY(w.menuButton());
            if (byKey) {
                QVERIFY(tabTo(w.menuButton()));
                QTest::keyClick(w.menuButton(), Qt::Key_Space);
            } else {
                click(w.menuButton());
            }
            QVERIFY(w.settle());
            auto* drawer = qobject_cast<AppDrawer*>(w.frame()->slideInDrawer());
            QVERIFY(drawer && w.frame()->isDrawerOpen());
            // Opened by key, its first entry has the ring; by the pointer, none.
            QCOMPARE(w.ringShown(), byKey);
            QVERIFY(drawer->isAncestorOf(QApplication::focusWidget()));
            QWidget* entry = drawer->entryFor(DrawerDest::settings);
            if (byKey) {
                QVERIFY(tabTo(entry));
                QTest::keyClick(entry, Qt::Key_Return);
            } else {
                click(entry);
            }
        } else if (change.startsWith(QLatin1String("retry"))) {
            QVERIFY(start->retry());
            QVERIFY(tabTo(start->retry()));
            QTest::keyClick(start->retry(), Qt::Key_Space);
            QVERIFY(spinUntil([&] { return start->open() && start->open()->isVisible(); }));
        } else {
            // A push, and for a pop the way back from it.
            if (byKey) {
                QVERIFY(tabTo(start->open()));
                QTest::keyClick(start->open(), Qt::Key_Space);
            } else {
                click(start->open());
            }
            QVERIFY(spinUntil([&] { return w.top() != start; }));
            QVERIFY(w.settle());
            QCOMPARE(w.acts, 1);
            if (change.startsWith(QLatin1String("pop"))) {
                if (change == QLatin1String("pop changed"))
                    start->open()->setText(QStringLiteral("Opened"));
                if (byKey) {
                    QVERIFY(tabTo(w.backButton()));
                    QTest::keyClick(w.backButton(), Qt::Key_Return);
                } else {
                    click(w.backButton());
                }
                QVERIFY(spinUntil([&] { return w.top() == start; }));
                expected = start->open();
            }
            w.acts = 0;
        }
        QVERIFY(w.settle());
        ChangePage* shown = w.page();
        QWidget* focused = QApplication::focusWidget();
        QVERIFY(focused);
        if (holder == QLatin1String("entry")) {
            QVERIFY(shown != start);
            QCOMPARE(focused, static_cast<QWidget*>(w.panel()->entryFor(DrawerDest::settings)));
            expected = focused;
        } else if (holder == QLatin1String("opener")) {
            QCOMPARE(focused, expected.data());
        } else {
            QVERIFY2(focused == w.frame(), focused->metaObject()->className());
        }
        QCOMPARE(w.ringShown(), holder != QLatin1String("frame"));

        // Space and Return act on nothing, except on the ringed opener, whose
        // action they are. The current page's entry only stays where it is.
        const int depth = w.nav()->depth();
        QWidget* top = w.top();
        if (holder != QLatin1String("opener")) {
            QTest::keyClick(focused, Qt::Key_Space);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QVERIFY(w.settle());
            QCOMPARE(w.acts, 0);
            QCOMPARE(w.nav()->depth(), depth);
            QCOMPARE(w.top(), top);
            QVERIFY(!w.frame()->isDrawerOpen());
            QCOMPARE(QApplication::focusWidget(), focused);
        }

        // The next Tab reads on in the page.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* next = QApplication::focusWidget();
        QWidget* want = nullptr;
        if (tabLands == QLatin1String("next entry"))
            want = w.panel()->logoutEntry();
        else if (tabLands == QLatin1String("open"))
            want = w.page()->open();
        else if (tabLands == QLatin1String("other"))
            want = w.page()->other();
        else if (tabLands == QLatin1String("inner"))
            want = start->inner;
        QVERIFY(want);
        QVERIFY2(next == want, next ? qPrintable(QString::fromLatin1(next->metaObject()->className()) + QLatin1Char(' ')
                                                 + (qobject_cast<QAbstractButton*>(next) ? qobject_cast<QAbstractButton*>(next)->text() : QString()))
                                    : "nothing");
        QCOMPARE(w.acts, 0);
    }

    // A control whose meaning changes while the dialog it opened is open (a
    // switch turned by another console, a button relabelled) is another
    // control to the person, for dialogs as for pages: closed by key, the
    // dialog leaves the page holding the focus with no ring, so Space acts
    // on nothing, and the next Tab reads on past it. Unchanged, it takes
    // the focus back with its ring.
    void aControlWhoseMeaningChangedDoesNotTakeTheFocusBack_data()
    {
        QTest::addColumn<QString>("control"); // "switch" or "button"
        QTest::addColumn<bool>("changed");
        QTest::newRow("a switch turned meanwhile") << "switch" << true;
        QTest::newRow("a button relabelled meanwhile") << "button" << true;
        QTest::newRow("a switch as it was") << "switch" << false;
        QTest::newRow("a button as it was") << "button" << false;
    }
    void aControlWhoseMeaningChangedDoesNotTakeTheFocusBack()
    {
        QFETCH(QString, control);
        QFETCH(bool, changed);
        NavigatorWindow window(1280, 720);
        QApplication::setActiveWindow(window.nav.get());
        int acts = 0;
        auto answer = std::make_shared<ReturnAnswer>();
        auto* body = new QWidget;
        auto* column = new QVBoxLayout(body);
        column->addWidget(new AppOutlinedButton(QStringLiteral("First"), [&acts] { ++acts; }));
        auto* toggle = new ActiveTogglePill;
        toggle->setActive(true);
        QWidget* page = nullptr;
        toggle->setOnTap([&] { spawnDetached(askForReturn(page, answer)); });
        column->addWidget(toggle);
        auto* deactivate = new AppOutlinedButton(QStringLiteral("Deactivate"), [&] { spawnDetached(askForReturn(page, answer)); });
        column->addWidget(deactivate);
        auto* after = new AppOutlinedButton(QStringLiteral("After"), [&acts] { ++acts; });
        column->addWidget(after);
        page = window.pushPage(new AdaptiveAdminScaffold(body));
        QWidget* opener = control == QLatin1String("switch") ? static_cast<QWidget*>(toggle) : deactivate;
        QVERIFY(spinUntil([&] { return opener->isVisible(); }));
        QVERIFY(tabTo(opener));
        QTest::keyClick(opener, Qt::Key_Space);
        QVERIFY(spinUntil([&] { return qobject_cast<ConfirmDialog*>(window.nav->topDialog()) != nullptr; }));
        auto* dialog = qobject_cast<ConfirmDialog*>(window.nav->topDialog());
        if (changed) {
            // What the page learns meanwhile: the switch is off, the button's action reads otherwise.
            toggle->setActive(false);
            deactivate->setText(QStringLiteral("Activate"));
        }
        QVERIFY(tabToForReturn(dialog->cancelButton()));
        QTest::keyClick(dialog->cancelButton(), Qt::Key_Return);
        QVERIFY(spinUntil([&] { return answer->done && !window.nav->topDialog(); }));
        QVERIFY(!answer->confirmed);
        flushEvents();
        QWidget* focused = QApplication::focusWidget();
        if (changed) {
            QCOMPARE(focused, page);
            QTest::keyClick(focused, Qt::Key_Space);
            QTest::keyClick(focused, Qt::Key_Return);
            flushEvents();
            QCOMPARE(window.nav->topDialog(), nullptr);
            QCOMPARE(toggle->isActive(), false);
            QCOMPARE(acts, 0);
        } else {
            QCOMPARE(focused, opener);
        }
        // On past it: the next stop in reading order.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), opener == toggle ? static_cast<QWidget*>(deactivate) : after);
        QCOMPARE(acts, 0);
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
        const keyboard_habits::Place back = keyboard_habits::Place::here();
        control->setEnabled(false);
        flushEvents();
        using Wait = keyboard_habits::Place::GiveBack::Wait;
        QVERIFY(back.giveBack({.wait = meanwhile == QLatin1String("acted") ? Wait::never : Wait::whileOff}));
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
