/*
 * Builds one page holding a sample of each screen-kit widget and saves a screenshot of it at three
 * window widths. It then opens a danger confirm dialog over the page, types part of the required
 * name, and saves a second screenshot. kitPage assembles the widgets inside a ScreenBody. renders
 * shows that page through a ScreenFixture and waits for it to settle before each save. cleanup
 * resets the shared Timings after every data row.
 */
#include "support/run_task.h"
#include "support/screen_fixture.h"
#include "support/test_registry.h"
#include "support/widget_driving.h"

#include "services/form_model.h"
#include "widgets/app_buttons.h"
#include "widgets/card_panel.h"
#include "widgets/chip_tab_bar.h"
#include "widgets/confirm_dialog.h"
#include "widgets/form_field.h"
#include "widgets/labels.h"
#include "widgets/message_state.h"
#include "widgets/screen_body.h"

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

using namespace testsupport;

namespace {

// A page of every kit piece in a screen frame.
QWidget* kitPage()
{
    auto* body = new ScreenBody(QStringLiteral("Screen kit"), DrawerDest::settings);
    QVBoxLayout* col = body->contentLayout();

    auto* card = new CardPanel;
    card->setTitle(QStringLiteral("Printers"));
    card->setSubtitle(QStringLiteral("Receipts print on the printers of this device."));
    card->setHeaderWidget(new AppElevatedButton(QStringLiteral("Add Printer"), [] {}));
    card->setHeaderWrapWidth(560);
    card->bodyLayout()->addWidget(ui::wrappedLabel(QStringLiteral("Kitchen: EPSON TM-T20"), ui::bodyStyle()));
    col->addWidget(card);

    auto* tabs = new ChipTabBar;
    tabs->setTabs({QStringLiteral("New"), QStringLiteral("Preparing"), QStringLiteral("Ready"),
                   QStringLiteral("Dispatched"), QStringLiteral("Delivered")});
    // Counts are given to only three of the five tabs, and the third is given zero, so the capture
    // shows tabs with a count, a zero count and no count at all.
    tabs->setCount(0, 3);
    tabs->setCount(1, 12);
    tabs->setCount(2, 0);
    tabs->setCurrentIndex(1);
    col->addWidget(tabs);

    auto* formCard = new CardPanel(CardPanel::Tone::raised);
    formCard->setTitle(QStringLiteral("Add Printer"));
    auto* form = new FormModel(formCard);
    form->addRule(QStringLiteral("name"), form_rules::required(QStringLiteral("Printer short name is required.")));
    auto* field = new FormField(QStringLiteral("Short name"), new QLineEdit);
    field->setHint(QStringLiteral("Max 19 chars"));
    field->bind(form, QStringLiteral("name"));
    // validate is called once here while the line edit is still empty, so the field is captured
    // after the required rule has been checked against no text.
    form->validate();
    formCard->bodyLayout()->addWidget(field);
    col->addWidget(formCard);

    auto* tones = new QHBoxLayout;
    for (auto tone : {CardPanel::Tone::muted, CardPanel::Tone::accent, CardPanel::Tone::success,
                      CardPanel::Tone::warning, CardPanel::Tone::danger}) {
        auto* c = new CardPanel(tone);
        c->setPadding(12);
        c->bodyLayout()->addWidget(ui::label(QStringLiteral("Tone"), ui::strongStyle()));
        tones->addWidget(c);
    }
    col->addLayout(tones);

    auto* loading = new MessageState;
    loading->showLoading();
    col->addWidget(loading);
    auto* skeleton = new MessageState;
    // The two loading states differ only in this call, so the page shows a plain loading state
    // beside one set up with two skeleton rows.
    skeleton->setSkeletonRows(2, 56);
    skeleton->showLoading();
    col->addWidget(skeleton);
    auto* empty = new MessageState;
    empty->showEmpty(QStringLiteral("No orders in this stage yet."));
    col->addWidget(empty);
    auto* error = new MessageState;
    error->showError(QStringLiteral("Could not load the orders. Check the connection and try again."));
    col->addWidget(error);
    return body;
}

} // namespace

class TestScreenKitRenders : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { Timings::reset(); }

    void renders_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("1440") << 1440;
        QTest::newRow("1280") << 1280;
        QTest::newRow("700") << 700;
    }
    void renders()
    {
        QFETCH(int, width);
        ScreenFixtureOptions options;
        // Only the 1280 row uses a 720-high window; the 1440 and 700 rows are captured 1500 high.
        options.height = width == 1280 ? 720 : 1500;
        ScreenFixture world(width, options);
        QWidget* page = world.show(kitPage());
        // save runs only after waitStill reports true; a false result fails the row before any
        // image is written.
        QVERIFY(world.waitStill());
        world.save(QStringLiteral("kit_%1").arg(width));

        ConfirmOptions confirm;
        confirm.title = QStringLiteral("Delete Branch");
        confirm.message = QStringLiteral("This removes the branch, its menu prices and its opening hours.");
        confirm.confirmText = QStringLiteral("Delete");
        confirm.danger = true;
        confirm.typedName = QStringLiteral("Main Street");
        // ask is awaited inside a detached coroutine, so this line returns while the dialog is
        // still open and the test can drive the dialog directly. The lambda takes page and options
        // by value, so the coroutine frame keeps its own copies after this statement ends.
        spawnDetached([](QWidget* context, ConfirmOptions o) -> QCoro::Task<void> {
            co_await ConfirmDialog::ask(context, o);
        }(page, confirm));
        auto* dialog = world.topDialog<ConfirmDialog>();
        QVERIFY(dialog);
        // Only "Main" of the required "Main Street" is typed, so the second capture shows a partly
        // entered name.
        typeInto(dialog->nameField(), QStringLiteral("Main"));
        QVERIFY(world.waitStill());
        world.save(QStringLiteral("kit_confirm_%1").arg(width));
        // Rejecting the dialog answers the pending ask, so the detached task can finish before the
        // fixture goes out of scope.
        dialog->reject();
    }
};

OVENLARK_TEST(TestScreenKitRenders)
#include "tst_kit_renders.moc"
