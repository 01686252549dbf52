#include "support/run_task.h"
#include "support/screen_fixture.h"
#include "support/temp_home.h"
#include "support/test_registry.h"
#include "support/widget_driving.h"

#include "screens/shell/screen_registry.h"
#include "services/admin_access.h"
#include "services/branch_service.h"
#include "services/form_model.h"
#include "services/screen_state.h"
#include "widgets/app_buttons.h"
#include "widgets/chip_tab_bar.h"
#include "widgets/elided_label.h"
#include "widgets/confirm_dialog.h"
#include "widgets/form_field.h"
#include "widgets/load_failure_view.h"
#include "widgets/message_state.h"
#include "widgets/spinner.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QLineEdit>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

using namespace testsupport;

namespace {

// Runs `task` without waiting and records its answer.
struct AskResult {
    bool done = false;
    bool confirmed = false;
};

QCoro::Task<void> askInto(QWidget* context, ConfirmOptions options, std::shared_ptr<AskResult> out)
{
    const bool confirmed = co_await ConfirmDialog::ask(context, options);
    out->confirmed = confirmed;
    out->done = true;
}

// A page's state whose load fails until its Retry runs. One that holds its
// failure while the load runs says so (LoadFailure::loading) until it ends.
class KitFailingState : public ScreenState {
public:
    int retries = 0;
    bool holdsFailureWhileLoading = false;
    void fail(const LoadFailure& failure)
    {
        setLoadFailure(failure);
        emit changed();
    }
    void recover()
    {
        clearLoadFailure();
        emit changed();
    }
    QCoro::Task<void> retryLoad() override
    {
        ++retries;
        if (holdsFailureWhileLoading) {
            LoadFailure running = *loadFailure();
            running.loading = true;
            setLoadFailure(running);
        } else {
            clearLoadFailure();
        }
        emit changed();
        co_return;
    }
};

// A state whose load, once it ends, reads a member of its own and reports.
class KitLoadState : public ScreenState {
public:
    QCoro::Task<void> fetch(std::shared_ptr<bool> ended)
    {
        QPointer self = this;
        const auto steps = [this]() -> QCoro::Task<void> {
            const auto call = [] { return BranchService::instance().getBranchActiveHours(admin_seed::branchId); };
            co_await scoped(call);
        };
        const bool loaded = co_await runLoad(m_loading, steps);
        *ended = true;
        if (!self || !loaded)
            co_return;
        reportInfo(m_text);
    }

private:
    bool m_loading = false;
    QString m_text = QStringLiteral("Loaded.");
};

} // namespace

class TestScreenKit : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { Timings::reset(); }

    // Confirm stays disabled until the exact name is typed; a near miss
    // (other case, a blank more) does not enable it.
    void typedNameGatesConfirm()
    {
        NavigatorWindow window(1280, 720);
        ConfirmOptions options;
        options.title = QStringLiteral("Delete Branch");
        options.message = QStringLiteral("This removes the branch and its menu.");
        options.confirmText = QStringLiteral("Delete");
        options.danger = true;
        options.typedName = QStringLiteral("Main Street");
        auto result = std::make_shared<AskResult>();
        spawnDetached(askInto(window.nav->currentPage(), options, result));
        QVERIFY(spinUntil([&] { return qobject_cast<ConfirmDialog*>(window.nav->topDialog()) != nullptr; }));
        auto* dialog = qobject_cast<ConfirmDialog*>(window.nav->topDialog());
        QVERIFY(!dialog->confirmButton()->isEnabled());

        typeInto(dialog->nameField(), QStringLiteral("main street"));
        QVERIFY(!dialog->confirmButton()->isEnabled());
        dialog->nameField()->clear();
        typeInto(dialog->nameField(), QStringLiteral("Main Street "));
        QVERIFY(!dialog->confirmButton()->isEnabled());
        QTest::keyClick(dialog->nameField(), Qt::Key_Return); // refused while it does not match
        QVERIFY(!result->done);
        QTest::keyClick(dialog->nameField(), Qt::Key_Backspace);
        QVERIFY(dialog->confirmButton()->isEnabled());

        click(dialog->confirmButton());
        QVERIFY(spinUntil([&] { return result->done; }));
        QVERIFY(result->confirmed);
    }

    void cancelAndDismissAnswerNo()
    {
        NavigatorWindow window(700, 720);
        ConfirmOptions options;
        options.title = QStringLiteral("Remove Printer");
        options.message = QStringLiteral("Remove \"Kitchen\" from this device?");
        auto result = std::make_shared<AskResult>();
        spawnDetached(askInto(window.nav->currentPage(), options, result));
        QVERIFY(spinUntil([&] { return qobject_cast<ConfirmDialog*>(window.nav->topDialog()) != nullptr; }));
        auto* dialog = qobject_cast<ConfirmDialog*>(window.nav->topDialog());
        QVERIFY(dialog->confirmButton()->isEnabled()); // no name to type
        click(dialog->cancelButton());
        QVERIFY(spinUntil([&] { return result->done; }));
        QVERIFY(!result->confirmed);
    }

    // Rules run in the order they were added, across fields; each field
    // keeps its first failure.
    // A label set to break between words only never splits a word: a word
    // too wide for the line is cut with an ellipsis and nothing follows it.
    void labelBreaksBetweenWordsOnly_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("fits");    // the widest text one line must hold
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("two words") << "Chocolate Cheesecake" << "Cheesecake" << QStringList{"Chocolate", "Cheesecake"};
        QTest::newRow("long word cut") << "Chocolate Cheesecake" << "Chocolate" << QStringList{"Chocolate", "Cheese…"};
        QTest::newRow("first word cut, rest dropped") << "Cheesecake Deluxe" << "Cheese" << QStringList{"Chees…"};
    }
    void labelBreaksBetweenWordsOnly()
    {
        QFETCH(QString, text);
        QFETCH(QString, fits);
        QFETCH(QStringList, lines);
        ui::ElidedLabel label(appFont(14, 800), AppColors::text, 2);
        label.setLineBreaks(LineBreaks::betweenWordsOnly);
        label.setFullText(text);
        const int width = QFontMetrics(label.font()).horizontalAdvance(fits) + 2;
        const QStringList shown = label.linesFor(width);
        for (const QString& line : shown)
            QVERIFY2(QFontMetricsF(label.font()).horizontalAdvance(line) <= width, qPrintable(line));
        // Each line is whole words, but for the one cut at its end.
        for (const QString& line : shown) {
            const QString words = line.endsWith(QChar(0x2026)) ? line.chopped(1) : line;
            QVERIFY2(text.startsWith(words) || text.contains(QLatin1Char(' ') + words), qPrintable(line));
        }
        if (!lines.last().endsWith(QChar(0x2026)))
            QCOMPARE(shown, lines);
        else {
            QCOMPARE(shown.size(), lines.size());
            QVERIFY(shown.last().endsWith(QChar(0x2026)));
            QVERIFY(!shown.last().contains(QLatin1Char(' ')));
        }
    }

    void formRulesRunInOrder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("copies");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("nameError");
        QTest::addColumn<QString>("copiesError");
        QTest::newRow("blank name, bad copies") << "   " << "x" << "name" << "Name is required." << "Copies: 1 to 5.";
        QTest::newRow("long name") << "Kitchen printer long" << "2" << "name" << "At most 19 characters." << "";
        QTest::newRow("copies too many") << "Bar" << "6" << "copies" << "" << "Copies: 1 to 5.";
        QTest::newRow("copies blank") << "Bar" << "" << "copies" << "" << "Copies are required.";
        // Nineteen characters, the last an emoji of two UTF-16 units.
        QTest::newRow("emoji counts once") << QStringLiteral("Kitchen printer 12\U0001F355") << "1" << "" << "" << "";
        QTest::newRow("flag counts once") << QStringLiteral("Kitchen printer 12\U0001F1EE\U0001F1F9") << "1" << "" << ""
                                          << "";
        QTest::newRow("all good") << "Bar" << " 5 " << "" << "" << "";
    }
    void formRulesRunInOrder()
    {
        QFETCH(QString, name);
        QFETCH(QString, copies);
        QFETCH(QString, first);
        QFETCH(QString, nameError);
        QFETCH(QString, copiesError);
        FormModel form;
        form.addRule("name", form_rules::required("Name is required."));
        form.addRule("name", form_rules::maxLength(19, "At most 19 characters."));
        form.addRule("copies", form_rules::required("Copies are required."));
        form.addRule("copies", form_rules::integerRange(1, 5, "Copies: 1 to 5."));
        // Set in the other order: the rule list decides, not the values.
        form.setValue("copies", copies);
        form.setValue("name", name);
        QCOMPARE(form.validate(), first.isEmpty());
        QCOMPARE(form.firstError() ? form.firstError()->field : QString(), first);
        QCOMPARE(form.error("name"), nameError);
        QCOMPARE(form.error("copies"), copiesError);
        QVERIFY(form.isRequired("name"));
    }

    // Typing into a bound field reaches the model; a failed validation shows
    // under the field and goes once the field passes.
    void formFieldShowsItsError()
    {
        NavigatorWindow window(900, 600);
        auto* page = new QWidget;
        auto* form = new FormModel(page);
        form->addRule("name", form_rules::required("Name is required."));
        auto* field = new FormField("Short name", new QLineEdit, page);
        field->bind(form, "name");
        window.pushPage(page);
        field->show();
        QVERIFY(field->requiredMark()->isVisible());
        QVERIFY(!form->validate());
        QCOMPARE(field->error(), QStringLiteral("Name is required."));
        QVERIFY(field->errorLabel()->isVisible());
        typeInto(field->input(), "Bar");
        QCOMPARE(form->text("name"), QStringLiteral("Bar"));
        QVERIFY(form->validate());
        QVERIFY(field->error().isEmpty());
    }

    void messageStateRetry()
    {
        NavigatorWindow window(900, 600);
        auto* state = new MessageState;
        window.pushPage(state);
        QSignalSpy retry(state, &MessageState::retryRequested);
        state->showError("Could not load the orders.");
        QCOMPARE(state->kind(), MessageState::Kind::error);
        click(state->retryButton());
        QCOMPARE(retry.count(), 1);

        state->showError("Not allowed.", false);
        QVERIFY(!state->isRetryShown());
        state->showEmpty("No orders yet.");
        QVERIFY(state->retryButton()->isHidden());
        QCOMPARE(state->text(), QStringLiteral("No orders yet."));
        state->showLoading();
        QVERIFY(state->spinner()->isVisible());
        QVERIFY(!state->textLabel()->isVisible());
        state->clear();
        QVERIFY(!state->isVisible());
        QCOMPARE(retry.count(), 1);
    }

    // The failure view follows its state by itself: it shows the state's
    // failure (text, heading, Retry or none) and hides the page's content
    // while it does, Retry runs the state's load once per failure, a load of
    // what failed shows the spinner without Retry, and when the failure goes
    // the view hides and the content comes back. A view made while its state
    // has already failed (a page built again) shows the failure at once.
    void loadFailureViewFollowsItsState_data()
    {
        QTest::addColumn<QString>("heading");
        QTest::addColumn<bool>("retry");
        QTest::addColumn<bool>("holds");
        QTest::newRow("text and Retry") << QString() << true << false;
        QTest::newRow("heading, held while the load runs")
            << QStringLiteral("Access not available") << true << true;
        QTest::newRow("keeps trying: no Retry") << QStringLiteral("No orders available right now.") << false << false;
    }
    void loadFailureViewFollowsItsState()
    {
        QFETCH(QString, heading);
        QFETCH(bool, retry);
        QFETCH(bool, holds);
        NavigatorWindow window(900, 600);
        KitFailingState state;
        state.holdsFailureWhileLoading = holds;
        auto* page = new QWidget;
        auto* col = new QVBoxLayout(page);
        auto* view = new LoadFailureView(&state);
        auto* content = new QWidget;
        content->setMinimumHeight(40);
        col->addWidget(view);
        col->addWidget(content);
        view->addContent(content);
        window.pushPage(page);
        QVERIFY(!view->isVisible() && !view->showsFailure());
        QVERIFY(content->isVisible());

        const QString text = QStringLiteral("Could not load the menu.");
        state.fail(ScreenState::LoadFailure(text, heading, retry));
        QVERIFY(view->isVisible() && view->showsFailure());
        QCOMPARE(view->kind(), MessageState::Kind::error);
        QCOMPARE(view->text(), text);
        QCOMPARE(view->heading(), heading);
        QCOMPARE(view->isRetryShown(), retry);
        QVERIFY(!content->isVisible());

        // Built again while failed: shown at once, its content hidden.
        auto* again = new LoadFailureView(&state);
        auto* againContent = new QWidget;
        col->addWidget(again);
        col->addWidget(againContent);
        again->addContent(againContent);
        QVERIFY(spinUntil([&] { return again->isVisible(); }));
        QVERIFY(!againContent->isVisible());
        QCOMPARE(again->text(), text);

        if (retry) {
            click(view->retryButton());
            QCOMPARE(state.retries, 1);
            if (holds) {
                // The load runs and the failure stands: the spinner, no Retry,
                // and a second press changes nothing.
                QVERIFY(view->isVisible() && view->kind() == MessageState::Kind::loading);
                QVERIFY(!view->isRetryShown() && !content->isVisible());
                emit view->retryRequested();
                QCOMPARE(state.retries, 1);
                state.recover();
            }
        } else {
            emit view->retryRequested();
            QCOMPARE(state.retries, 0);
            state.recover();
        }
        QVERIFY(!view->isVisible() && !view->showsFailure() && !again->isVisible());
        QVERIFY(content->isVisible() && againContent->isVisible());

        // The next failure shows again.
        state.fail(ScreenState::LoadFailure(text, heading, retry));
        QVERIFY(view->isVisible() && !content->isVisible());
    }

    // A state filled before a layout takes it (as the pages build them) opens
    // no window of its own, so the console's window stays active; it shows
    // once placed, and one cleared before it is placed stays hidden.
    void messageStateFilledBeforeItIsPlaced()
    {
        NavigatorWindow window(900, 600);
        QVERIFY(QTest::qWaitForWindowActive(window.nav.get()));
        auto* page = new QWidget;
        auto* col = new QVBoxLayout(page);
        auto* loading = new MessageState;
        loading->showLoading();
        auto* empty = new MessageState;
        empty->showEmpty("No records found.");
        auto* cleared = new MessageState;
        cleared->showError("Could not load the riders.");
        cleared->clear();
        for (QWidget* w : {static_cast<QWidget*>(loading), static_cast<QWidget*>(empty), static_cast<QWidget*>(cleared)})
            QVERIFY(!w->windowHandle());
        QCOMPARE(QGuiApplication::focusWindow(), window.nav->windowHandle());
        col->addWidget(loading);
        col->addWidget(empty);
        col->addWidget(cleared);
        window.pushPage(page);
        QVERIFY(spinUntil([&] { return loading->isVisible() && empty->isVisible(); }));
        QVERIFY(loading->spinner()->isVisible());
        QVERIFY(empty->textLabel()->isVisible());
        QVERIFY(!cleared->isVisible());
        QVERIFY(QTest::qWaitForWindowActive(window.nav.get()));
    }

    void chipClickChangesIndex()
    {
        NavigatorWindow window(900, 600);
        auto* bar = new ChipTabBar;
        bar->setTabs({"Today", "Week", "Month"});
        bar->setCount(1, 12);
        window.pushPage(bar);
        QSignalSpy changed(bar, &ChipTabBar::currentChanged);
        QCOMPARE(bar->currentIndex(), 0);
        click(bar->chip(2));
        QCOMPARE(bar->currentIndex(), 2);
        QVERIFY(bar->chip(2)->isSelected() && !bar->chip(0)->isSelected());
        click(bar->chip(2)); // already current: nothing
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().toInt(), 2);
        QCOMPARE(bar->chip(1)->count(), std::optional<int>(12));
    }

    // A row of chips wider than its space scrolls with the wheel (down moves
    // along it) and marks the end with more beyond; at its end, or when the
    // row fits, the wheel scrolls the page around it.
    void chipRowScrollsWithTheWheel()
    {
        NavigatorWindow window(900, 600);
        auto* page = new QScrollArea;
        page->setWidgetResizable(true);
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        auto* row = new QWidget;
        auto* chips = new QHBoxLayout(row);
        for (int i = 0; i < 12; ++i)
            chips->addWidget(new ChipTab(QStringLiteral("Branch %1").arg(i)));
        auto* scroll = new ChipRowScroll(row);
        scroll->setFixedSize(320, 70);
        column->addWidget(scroll);
        auto* fits = new QWidget;
        auto* few = new QHBoxLayout(fits);
        few->addWidget(new ChipTab(QStringLiteral("One")));
        auto* fitting = new ChipRowScroll(fits);
        fitting->setFixedSize(320, 70);
        column->addWidget(fitting);
        auto* tall = new QWidget;
        tall->setMinimumHeight(2000);
        column->addWidget(tall);
        page->setWidget(content);
        window.pushPage(page);
        QVERIFY(spinUntil([&] { return scroll->horizontalScrollBar()->maximum() > 0; }));
        QVERIFY(scroll->endMark()->isVisible() && !scroll->startMark()->isVisible());
        ChipTab* first = qobject_cast<ChipTab*>(chips->itemAt(0)->widget());
        wheelOver(first);
        QCOMPARE(scroll->horizontalScrollBar()->value(), ChipRowScroll::wheelStepPx);
        QCOMPARE(page->verticalScrollBar()->value(), 0);
        QVERIFY(scroll->startMark()->isVisible());
        // At the row's end the page takes the wheel.
        scroll->horizontalScrollBar()->setValue(scroll->horizontalScrollBar()->maximum());
        QVERIFY(!scroll->endMark()->isVisible());
        wheelOver(scroll->viewport());
        QVERIFY(page->verticalScrollBar()->value() > 0);
        // A row that fits leaves the wheel to the page.
        const int before = page->verticalScrollBar()->value();
        wheelOver(fitting->viewport());
        QVERIFY(page->verticalScrollBar()->value() > before);
        QVERIFY(!fitting->startMark()->isVisible() && !fitting->endMark()->isVisible());
    }

    // A state's message reaches the window of its view as a toast.
    void feedbackFollowsState()
    {
        NavigatorWindow window(900, 600);
        auto* page = new QWidget;
        auto* state = new ScreenState(page);
        AppFeedback::follow(page, state);
        window.pushPage(page);
        state->reportSuccess("Printer added.");
        QCOMPARE(toastText(), QStringLiteral("Printer added."));
        QCOMPARE(toastType(), AppToastType::success);
    }

    // A state destroyed without close() while a load runs: the load is
    // aborted as its base goes, finds the state closed and reports nothing.
    void destroyedStateDropsItsLoad()
    {
        ScreenFixture world(900);
        const QByteArray path = "/api/v1/admin/branches/" + admin_seed::branchId.toUtf8() + "/opening-slots";
        world.backend.on("GET", path, FakeResponse::hang());
        int messages = 0;
        auto ended = std::make_shared<bool>(false);
        auto* state = new KitLoadState;
        QObject::connect(state, &ScreenState::message, [&messages](const UserMessage&) { ++messages; });
        spawnDetached(state->fetch(ended));
        QVERIFY(spinUntil([&] { return world.backend.requestsTo("GET", path).size() == 1; }));
        delete state;
        QVERIFY(*ended);
        QCOMPARE(messages, 0);
    }

    // Every row of the registry is reachable by its route, and its roles are
    // the access rules' answer for that route.
    void registryRowsAgreeWithAccess()
    {
        QSet<QString> routes, classes;
        for (const ScreenEntry& e : screenTable()) {
            QCOMPARE(screenOfRoute(e.route), std::optional<ScreenId>(e.id));
            routes.insert(e.route);
            classes.insert(e.className);
        }
        QCOMPARE(routes.size(), screenTable().size());
        QCOMPARE(classes.size(), screenTable().size());
        const std::unique_ptr<QWidget> page(createScreen(ScreenId::feedback));
        QCOMPARE(page->objectName(), QStringLiteral("FeedbackScreen"));
    }

    void registryRolesAgreeWithAccess_data()
    {
        QTest::addColumn<QString>("role");
        for (const char* role : {"TENANT_OWNER", "BRANCH_MANAGER", "DISPATCHER", "CUSTOMER"})
            QTest::newRow(role) << QString::fromLatin1(role);
    }
    void registryRolesAgreeWithAccess()
    {
        QFETCH(QString, role);
        ScreenFixtureOptions options;
        options.role = role;
        ScreenFixture world(800, options);
        const std::optional<AdminRole> current = AdminSession::instance().profile()->role;
        for (const ScreenEntry& e : screenTable())
            QVERIFY2(screenAllows(e.id, current) == AdminAccess::canAccessRoute(e.route), qPrintable(e.route));
    }
};

OVENLARK_TEST(TestScreenKit)
#include "tst_kit.moc"
