// One gesture, one change; keys only on what is on top. A double click on
// any kind of switch or tap control is one tap; a page's F5 does nothing
// under a dialog; Tab reads the side panel before the page's header; a click
// on a chip, a button, a switch or a tile draws no focus ring (a field keeps
// its focus); the wheel over the margins beside a page's column scrolls the
// page.

#include "support/run_task.h"
#include "support/test_registry.h"
#include "support/widget_driving.h"

#include "widgets/active_toggle_pill.h"
#include "widgets/adaptive_admin_scaffold.h"
#include "widgets/app_buttons.h"
#include "widgets/app_navigator.h"
#include "widgets/chip_tab_bar.h"
#include "widgets/dialog_grace.h"
#include "widgets/gesture_lock.h"
#include "widgets/reason_picker_dialog.h"
#include "widgets/screen_body.h"
#include "widgets/tap_tile.h"
#include "theme/glyphs/actions_glyphs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>

#include <map>

using namespace testsupport;

namespace {

// A line that acts on a tap anywhere on it (a label inside), as the payment
// card's "Apply to all branches" line and the charge editor's branch panel do.
class TapLineForGesture final : public QWidget {
public:
    explicit TapLineForGesture(int* taps)
        : m_taps(taps)
    {
        setObjectName(QStringLiteral("tapLine"));
        DoubleClickAsOneTap::markTapControl(this);
        auto* row = new QHBoxLayout(this);
        auto* label = new QLabel(QStringLiteral("Apply to all branches"));
        label->setObjectName(QStringLiteral("tapLineLabel"));
        row->addWidget(label);
        setMinimumSize(240, 40);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            ++*m_taps;
        QWidget::mouseReleaseEvent(event);
    }

private:
    int* m_taps;
};

// One of each kind of control that changes a setting on a tap.
struct GestureControls {
    QWidget* page = new QWidget;
    std::map<QString, int> taps; // stable places: the tap lines count into them
    QHash<QString, QWidget*> aimAt;

    GestureControls()
    {
        auto* col = new QVBoxLayout(page);
        for (const char* kind : {"switch", "tick box", "checkable chip", "printer chip", "plain button", "tap line",
                                 "label inside a tap line"})
            taps[QString::fromLatin1(kind)] = 0;
        auto* pill = new ActiveTogglePill(52, 30);
        pill->setOnTap([this, pill] {
            ++taps["switch"];
            pill->setActive(!pill->isActive());
        });
        col->addWidget(pill);
        auto* tick = new QCheckBox(QStringLiteral("Apply to all branches"));
        QObject::connect(tick, &QCheckBox::clicked, page, [this] { ++taps["tick box"]; });
        col->addWidget(tick, 0, Qt::AlignLeft); // a click anywhere on it hits it
        auto* chip = new QPushButton(QStringLiteral("Gulberg"));
        chip->setCheckable(true);
        QObject::connect(chip, &QPushButton::clicked, page, [this] { ++taps["checkable chip"]; });
        col->addWidget(chip);
        auto* printer = new ChipTab(QStringLiteral("Front Desk"));
        QObject::connect(printer, &QAbstractButton::clicked, page, [this] { ++taps["printer chip"]; });
        col->addWidget(printer);
        auto* button = new AppOutlinedButton(QStringLiteral("Add"), [this] { ++taps["plain button"]; });
        col->addWidget(button);
        auto* line = new TapLineForGesture(&taps["tap line"]);
        col->addWidget(line);
        auto* line2 = new TapLineForGesture(&taps["label inside a tap line"]);
        col->addWidget(line2);
        aimAt = {{"switch", pill}, {"tick box", tick}, {"checkable chip", chip}, {"printer chip", printer},
                 {"plain button", button}, {"tap line", line},
                 {"label inside a tap line", line2->findChild<QLabel*>(QStringLiteral("tapLineLabel"))}};
    }
};

// Turns the wheel one notch down with the pointer at `at` (window
// coordinates), delivered to what lies under it, as the window system does.
void wheelAtForGesture(QWidget* window, const QPoint& at)
{
    QWidget* target = window->childAt(at);
    if (!target)
        target = window;
    QWheelEvent wheel(QPointF(target->mapFrom(window, at)), QPointF(window->mapToGlobal(at)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    qApp->notify(target, &wheel);
}

} // namespace

class TestOneGesture : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { Timings::reset(); }

    // Qt delivers a double click as press, release, double-click, release:
    // every kind of control that acts on a tap takes it as one tap; two
    // separate clicks stay two taps.
    void doubleClickIsOneTap_data()
    {
        QTest::addColumn<QString>("kind");
        for (const char* kind : {"switch", "tick box", "checkable chip", "printer chip", "plain button", "tap line",
                                 "label inside a tap line"})
            QTest::newRow(kind) << QString::fromLatin1(kind);
    }
    void doubleClickIsOneTap()
    {
        QFETCH(QString, kind);
        NavigatorWindow window(800, 600);
        GestureControls controls;
        window.pushPage(controls.page);
        QWidget* target = controls.aimAt.value(kind);
        QVERIFY(target && target->isVisible());
        doubleClick(target);
        flushEvents();
        QCOMPARE(controls.taps.at(kind), 1);
        click(target);
        click(target);
        flushEvents();
        QCOMPARE(controls.taps.at(kind), 3);
        for (const auto& [other, count] : controls.taps) {
            if (other != kind)
                QVERIFY2(count == 0, qPrintable(other)); // nothing else took the gesture
        }
    }

    // F5 reloads the page; under a dialog (the person's, or one that opened
    // by itself and is in its grace) it does nothing.
    void f5UnderADialogDoesNothing()
    {
        NavigatorWindow window(1280, 720);
        auto* body = new ScreenBody(QStringLiteral("Feedback"));
        int reloads = 0;
        body->addRefreshAction([&reloads]() -> QCoro::Task<void> {
            ++reloads;
            co_return;
        });
        window.pushPage(body);
        QApplication::setActiveWindow(window.nav.get());
        QVERIFY(QTest::qWaitForWindowActive(window.nav.get()));
        const auto pressF5 = [&] {
            QWidget* at = QApplication::focusWidget() ? QApplication::focusWidget() : window.nav.get();
            QTest::keyClick(at, Qt::Key_F5);
            flushEvents();
        };
        pressF5();
        QCOMPARE(reloads, 1);

        for (DialogOpening opening : {DialogOpening::byPerson, DialogOpening::byItself}) {
            auto* dialog = new QDialog;
            dialog->resize(320, 200);
            SharedTask<int> shown(window.nav->showDialog(dialog, true, DialogPlacement::centred, opening));
            QVERIFY(spinUntil([&] { return dialog->isVisible(); }));
            QCOMPARE(dialog_grace::isRunning(dialog), opening == DialogOpening::byItself);
            QVERIFY(dialog_grace::isCoveredByDialog(body));
            pressF5();
            QCOMPARE(reloads, 1);
            dialog->done(QDialog::Rejected);
            QVERIFY(spinUntil([&] { return shown.isDone(); }));
        }
        QVERIFY(!dialog_grace::isCoveredByDialog(body));
        pressF5();
        QCOMPARE(reloads, 2);
    }

    // With the side panel, Tab reads the panel first (the window's left
    // column, from the top), then the page's column: its header's Refresh.
    void tabReadsThePanelBeforeTheHeader()
    {
        NavigatorWindow window(1280, 720);
        auto* body = new ScreenBody(QStringLiteral("Feedback"), DrawerDest::feedback);
        AppIconButton* refresh = body->addRefreshAction([]() -> QCoro::Task<void> { co_return; });
        window.pushPage(body);
        QWidget* panel = body->scaffold()->sidePanel();
        QVERIFY(panel && panel->isVisible());
        QApplication::setActiveWindow(window.nav.get());
        QVERIFY(QTest::qWaitForWindowActive(window.nav.get()));
        if (QWidget* f = QApplication::focusWidget())
            f->clearFocus();
        QList<QWidget*> before;
        for (int i = 0; i < 30 && !refresh->hasFocus(); ++i) {
            QWidget* from = QApplication::focusWidget() ? QApplication::focusWidget() : window.nav.get();
            QTest::keyClick(from, Qt::Key_Tab);
            if (!refresh->hasFocus())
                before << QApplication::focusWidget();
        }
        QVERIFY(refresh->hasFocus());
        QVERIFY(!before.isEmpty()); // the panel's stops came first
        for (QWidget* w : std::as_const(before))
            QVERIFY2(w && panel->isAncestorOf(w), w ? qPrintable(w->objectName()) : "no focus");
    }

    // A click on a chip (a stage of the live orders, a category) chooses it
    // and leaves no focus ring on it; Tab still reaches it.
    void aClickOnAChipDrawsNoRing()
    {
        NavigatorWindow window(1280, 720);
        auto* page = new QWidget;
        auto* col = new QVBoxLayout(page);
        auto* bar = new ChipTabBar;
        bar->setTabs({QStringLiteral("New"), QStringLiteral("Cooking"), QStringLiteral("Ready")});
        col->addWidget(bar);
        col->addStretch(1);
        window.pushPage(page);
        QApplication::setActiveWindow(window.nav.get());
        QVERIFY(QTest::qWaitForWindowActive(window.nav.get()));
        ChipTab* cooking = bar->chip(1);
        click(cooking);
        QCOMPARE(bar->currentIndex(), 1);
        QVERIFY(!cooking->hasFocus());
        for (int i = 0; i < 6 && !cooking->hasFocus(); ++i) {
            QWidget* from = QApplication::focusWidget() ? QApplication::focusWidget() : window.nav.get();
            QTest::keyClick(from, Qt::Key_Tab);
        }
        QVERIFY(cooking->hasFocus());
    }

    // A click on a kit button, switch, option or tile presses it and leaves
    // no focus on it, so the Space and Return that follow act on nothing; a
    // field, a combo box and a spin box keep the focus a click gives them.
    void aClickFocusesFieldsOnly_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("takesFocus");
        // "plain button": a button that takes a click's focus by its own
        // policy, as a list's own buttons (a card's Accept) do.
        for (const char* kind : {"filled button", "outlined button", "icon button", "switch", "reason option", "tile",
                                 "plain button"})
            QTest::newRow(kind) << QString::fromLatin1(kind) << false;
        for (const char* kind : {"text field", "combo box", "spin box"})
            QTest::newRow(kind) << QString::fromLatin1(kind) << true;
    }
    void aClickFocusesFieldsOnly()
    {
        QFETCH(QString, kind);
        QFETCH(bool, takesFocus);
        NavigatorWindow window(1280, 720);
        auto* page = new QWidget;
        auto* col = new QVBoxLayout(page);
        int presses = 0;
        QWidget* control = nullptr;
        if (kind == QLatin1String("filled button"))
            control = new AppElevatedButton(QStringLiteral("Save"), [&presses] { ++presses; });
        else if (kind == QLatin1String("outlined button"))
            control = new AppOutlinedButton(QStringLiteral("Cancel"), [&presses] { ++presses; });
        else if (kind == QLatin1String("icon button"))
            control = new AppIconButton(glyph::Refresh, [&presses] { ++presses; });
        else if (kind == QLatin1String("switch")) {
            auto* pill = new ActiveTogglePill(52, 30);
            pill->setOnTap([&presses] { ++presses; });
            control = pill;
        } else if (kind == QLatin1String("reason option") || kind == QLatin1String("tile")) {
            QAbstractButton* button = kind == QLatin1String("tile")
                ? static_cast<QAbstractButton*>(new TapTile)
                : new ReasonOption(QStringLiteral("Customer cancelled"), false);
            if (auto* tile = qobject_cast<TapTile*>(button))
                tile->bodyLayout()->addWidget(new QLabel(QStringLiteral("GST")));
            QObject::connect(button, &QAbstractButton::clicked, page, [&presses] { ++presses; });
            control = button;
        } else if (kind == QLatin1String("plain button")) {
            auto* button = new QPushButton(QStringLiteral("Accept"));
            button->setFocusPolicy(Qt::StrongFocus);
            QObject::connect(button, &QAbstractButton::clicked, page, [&presses] { ++presses; });
            control = button;
        } else if (kind == QLatin1String("text field"))
            control = new QLineEdit;
        else if (kind == QLatin1String("combo box")) {
            auto* combo = new QComboBox;
            combo->addItems({QStringLiteral("Cash"), QStringLiteral("Card")});
            control = combo;
        } else
            control = new QSpinBox;
        col->addWidget(control, 0, Qt::AlignLeft);
        col->addStretch(1);
        window.pushPage(page);
        QApplication::setActiveWindow(window.nav.get());
        QVERIFY(QTest::qWaitForWindowActive(window.nav.get()));
        if (QWidget* f = QApplication::focusWidget())
            f->clearFocus();
        click(control);
        flushEvents();
        if (auto* combo = qobject_cast<QComboBox*>(control))
            combo->hidePopup(); // the click opened its list
        QCOMPARE(control->hasFocus(), takesFocus);
        if (takesFocus)
            return;
        QCOMPARE(presses, 1);
        for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) {
            QWidget* at = QApplication::focusWidget() ? QApplication::focusWidget() : window.nav.get();
            QTest::keyClick(at, key);
        }
        flushEvents();
        QCOMPARE(presses, 1);
        QVERIFY(tabTo(control, 10)); // the keys still reach it
    }

    // The wheel over the margins beside a column held narrower than the
    // window scrolls the page, as it does over the column.
    void wheelOverTheMarginsScrollsThePage()
    {
        NavigatorWindow window(1280, 720);
        auto* body = new ScreenBody(QStringLiteral("Edit Menu Item"));
        body->setMaxContentWidth(700, 700);
        auto* tall = new QWidget;
        tall->setFixedHeight(3000);
        body->contentLayout()->addWidget(tall);
        window.pushPage(body);
        flushLayouts();
        QScrollBar* bar = body->scrollArea()->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        QWidget* top = window.nav.get();
        const QRect column(body->scrollArea()->mapTo(top, QPoint(0, 0)), body->scrollArea()->size());
        QVERIFY(column.left() > 100); // margins on both sides
        wheelAtForGesture(top, QPoint(column.left() / 2, column.center().y()));
        QVERIFY(bar->value() > 0);
        const int afterLeft = bar->value();
        wheelAtForGesture(top, QPoint((column.right() + top->width()) / 2, column.center().y()));
        QVERIFY(bar->value() > afterLeft);
        const int afterRight = bar->value();
        wheelAtForGesture(top, column.center());
        QVERIFY(bar->value() > afterRight);
    }
};

OVENLARK_TEST(TestOneGesture)
#include "tst_one_gesture.moc"
