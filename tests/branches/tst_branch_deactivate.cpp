/*
 * Drives the branch deactivation dialog as a user would and checks what it returns. OpenDialog
 * starts the dialog from a detached coroutine over a navigator window and keeps the coroutine's
 * result: an empty outer optional means still open, an empty inner one means Back, and a string is
 * the chosen reason. The tests pick presets and "Other", type into the custom field and check the
 * answer, the 40-character limit counted in visible characters, which inputs close the dialog, the
 * button layout on each side of 768 wide, the dialog's maximum width and saved renders.
 * ReasonPickerDialog's static length helpers and CancelReasonDialog are checked alongside for the
 * same limit.
 */
#include "branches/branches_fixture.h"
#include "support/test_registry.h"

#include "screens/branches/branch_deactivate_dialog.h"
#include "screens/orders/cancel_reason_dialog.h"
#include "widgets/app_buttons.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTest>

using testsupport::click;
using testsupport::flushEvents;
using testsupport::spin;
using testsupport::spinUntil;

namespace {

// The preset already selected when the dialog opens, and so the answer when Deactivate is clicked
// at once.
const QString kFirstPreset =
    QStringLiteral("The branch is temporarily closed due to a public gathering in the area.");
const QString kStaffPreset = QStringLiteral("The branch is temporarily closed due to staff shortage.");
// Label of the option that reveals the custom text field.
const QString kOther = QStringLiteral("Other (custom reason)");

// The dialog open over a window of `width`, its answer landing in `result`.
struct OpenDialog {
    testsupport::NavigatorWindow win;
    // Stays empty until the coroutine finishes; the inner value is empty when Back was used.
    std::optional<std::optional<QString>> result;
    // Stays null when the dialog never became the top dialog; each test checks it before use.
    BranchDeactivateDialog* dialog = nullptr;

    // run is spawned first, then the constructor waits until the navigator's top dialog is a
    // BranchDeactivateDialog.
    OpenDialog(int width, int height = 900)
        : win(width, height)
    {
        spawnDetached(run());
        if (spinUntil([&] { return qobject_cast<BranchDeactivateDialog*>(win.nav->topDialog()); }))
            dialog = qobject_cast<BranchDeactivateDialog*>(win.nav->topDialog());
    }
    QCoro::Task<void> run()
    {
        // The name passed here is what drivenWithClicksAndKeys finds in the dialog's message.
        result = co_await showBranchDeactivateDialog(win.nav->currentPage(), QStringLiteral("Gulberg"));
    }
    // Waits with a limit of 2000 for the coroutine to set result, which happens only once the
    // dialog closes.
    bool closed() { return spinUntil([&] { return result.has_value(); }, 2000); }
};

// Types `text` as one key event per character the user sees (an emoji is one key).
void typeVisible(QWidget* field, const QStringList& keys)
{
    // Each string goes in one key event with Key_unknown, so a surrogate pair arrives as one typed
    // character instead of the two halves QTest::keyClicks would send one by one.
    for (const QString& key : keys)
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, key, Qt::NoModifier);
}

} // namespace

class TestBranchDeactivate : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { Timings::reset(); }

    // What "Deactivate Branch" and "Back" return for what was chosen and typed.
    void answers_data()
    {
        QTest::addColumn<QString>("typed");   // typed after choosing "Other" ("" = Other not chosen)
        QTest::addColumn<QString>("preset");  // chosen last ("" = none)
        QTest::addColumn<bool>("back");
        QTest::addColumn<QString>("answer");  // "<none>" = no reason; "<open>" = the dialog stays
        // Confirming at once gives the preset selected on opening.
        QTest::newRow("at once") << "" << "" << false << kFirstPreset;
        QTest::newRow("another preset") << "" << kStaffPreset << false << kStaffPreset;
        // Custom text is trimmed before it is returned.
        QTest::newRow("custom trimmed") << "  late start  " << "" << false << "late start";
        // Choosing a preset after typing replaces the custom text as the answer.
        QTest::newRow("custom then preset") << "late start" << kStaffPreset << false << kStaffPreset;
        // Whitespace-only custom text keeps the dialog open instead of returning a reason.
        QTest::newRow("blank custom") << "   " << "" << false << "<open>";
        // Back returns no reason, whatever was chosen or typed.
        QTest::newRow("back after preset") << "" << kStaffPreset << true << "<none>";
        QTest::newRow("back after typing") << "late start" << "" << true << "<none>";
    }
    void answers()
    {
        QFETCH(QString, typed);
        QFETCH(QString, preset);
        QFETCH(bool, back);
        QFETCH(QString, answer);
        OpenDialog open(1440);
        BranchDeactivateDialog* dialog = open.dialog;
        QVERIFY(dialog);
        QCOMPARE(dialog->selectedReason(), kFirstPreset);
        QVERIFY(!dialog->customField()->isVisible());
        if (!typed.isEmpty()) {
            click(dialog->optionButton(kOther));
            QVERIFY(dialog->customField()->isVisible());
            testsupport::typeInto(dialog->customField(), typed);
        }
        if (!preset.isEmpty())
            click(dialog->optionButton(preset));
        // Confirm stays enabled even with blank custom text; the refusal happens only when it is
        // clicked.
        QVERIFY(dialog->confirmButton()->isEnabled()); // always enabled
        click(back ? dialog->backButton() : dialog->confirmButton());
        // After a blank and then an emptied field are both refused, Back still closes the dialog
        // with no reason.
        if (answer == "<open>") {
            flushEvents();
            QVERIFY(!open.result.has_value());
            QCOMPARE(open.win.nav->topDialog(), dialog);
            // An empty field does not close it either.
            dialog->customField()->selectAll();
            QTest::keyClick(dialog->customField(), Qt::Key_Backspace);
            click(dialog->confirmButton());
            flushEvents();
            QVERIFY(!open.result.has_value());
            click(dialog->backButton());
            QVERIFY(open.closed());
            QVERIFY(!open.result->has_value());
            return;
        }
        QVERIFY(open.closed());
        QCOMPARE(open.result->value_or("<none>"), answer);
        // Nothing is left open on the navigator once the dialog has answered.
        QCOMPARE(open.win.nav->openDialogCount(), 0);
    }

    // Escape and a click outside leave it open.
    void onlyItsButtonsCloseIt()
    {
        OpenDialog open(1000);
        QVERIFY(open.dialog);
        QTest::keyClick(open.dialog, Qt::Key_Escape);
        // Clicks the navigator at (5, 5), a spot the dialog does not cover at this width.
        QTest::mouseClick(open.win.nav.get(), Qt::LeftButton, {}, QPoint(5, 5));
        flushEvents();
        QCOMPARE(open.win.nav->topDialog(), open.dialog);
        QVERIFY(!open.result.has_value());
        click(open.dialog->backButton());
        QVERIFY(open.closed());
    }

    // The field takes 40 characters as the user sees them; the counter counts them.
    void customFieldLimit()
    {
        OpenDialog open(1440);
        QVERIFY(open.dialog);
        QPlainTextEdit* field = open.dialog->customField();
        click(open.dialog->optionButton(kOther));
        testsupport::typeInto(field, QStringLiteral("Closed today"));
        // "Closed today" is 12 characters.
        QCOMPARE(open.dialog->counterLabel()->text(), QStringLiteral("12/40"));
        // 12 + 27 = 39, one short of the limit.
        QTest::keyClicks(field, QString(27, 'x'));
        QCOMPARE(open.dialog->counterLabel()->text(), QStringLiteral("39/40"));
        // Two UTF-16 code units but one visible character, so it brings the count to 40, not 41.
        const QString emoji = QString::fromUtf8("\xF0\x9F\x8D\x95"); // a surrogate pair
        typeVisible(field, {emoji});
        QCOMPARE(field->toPlainText(), QStringLiteral("Closed today") + QString(27, 'x') + emoji);
        QCOMPARE(open.dialog->counterLabel()->text(), QStringLiteral("40/40"));
        // At 40 both the plain "y" and a second emoji are refused.
        typeVisible(field, {QStringLiteral("y"), emoji});
        QCOMPARE(field->toPlainText(), QStringLiteral("Closed today") + QString(27, 'x') + emoji); // 41st refused
        click(open.dialog->confirmButton());
        QVERIFY(open.closed());
        QCOMPARE(open.result->value_or("<none>"), QStringLiteral("Closed today") + QString(27, 'x') + emoji);
    }

    // A paste that passes the limit is cut whole characters at a time, in both dialogs.
    void pasteIsCutByVisibleCharacters()
    {
        const QString emoji = QString::fromUtf8("\xF0\x9F\x8D\x95");
        const QString combined = QStringLiteral("e") + QChar(0x0301); // e with a combining accent
        const QString pasted = QString(39, 'a') + emoji + QStringLiteral("tail");
        // 39 + 1 + 4 = 44: the surrogate pair counts once.
        QCOMPARE(ReasonPickerDialog::visibleLength(pasted), 44);
        // Cutting at 40 keeps the emoji whole instead of splitting its pair.
        QCOMPARE(ReasonPickerDialog::leftVisible(pasted, 40), QString(39, 'a') + emoji);
        // The e and its combining accent count as one, so the 40th character keeps its accent and
        // the "b" is cut.
        QCOMPARE(ReasonPickerDialog::leftVisible(QString(39, 'a') + combined + "b", 40), QString(39, 'a') + combined);
        // One combined letter plus one emoji is two visible characters.
        QCOMPARE(ReasonPickerDialog::visibleLength(combined + emoji), 2);

        testsupport::NavigatorWindow win(1440, 900);
        std::optional<std::optional<QString>> result;
        auto run = [&]() -> QCoro::Task<void> { result = co_await CancelReasonDialog::prompt(win.nav->currentPage(), QStringLiteral("1040")); };
        spawnDetached(run());
        QVERIFY(spinUntil([&] { return qobject_cast<CancelReasonDialog*>(win.nav->topDialog()); }));
        auto* dialog = qobject_cast<CancelReasonDialog*>(win.nav->topDialog());
        click(dialog->optionButton(CancelReasonDialog::customReason));
        testsupport::typeInto(dialog->customField(), QString(39, 'a'));
        // The emoji fills the field to 40 and the "b" is refused, as in the deactivation dialog.
        typeVisible(dialog->customField(), {emoji, QStringLiteral("b")});
        QCOMPARE(dialog->customField()->toPlainText(), QString(39, 'a') + emoji);
        QCOMPARE(dialog->counterLabel()->text(), QStringLiteral("40/40"));
        click(dialog->confirmButton());
        QVERIFY(spinUntil([&] { return result.has_value(); }));
        QCOMPARE(result->value_or("<none>"), QString(39, 'a') + emoji);
    }

    // Side by side with half the width each from 768, stacked with Back on top below;
    // the reasons' share of the height; the dialog's width.
    void layout_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("sideBySide");
        QTest::addColumn<double>("share");
        // At 768 wide the buttons sit side by side and the reasons take 0.52 of the height; at 767
        // they stack and take 0.45.
        QTest::newRow("768") << 768 << true << 0.52;
        QTest::newRow("767") << 767 << false << 0.45;
        QTest::newRow("1440") << 1440 << true << 0.52;
    }
    void layout()
    {
        QFETCH(int, width);
        QFETCH(bool, sideBySide);
        QFETCH(double, share);
        // A height of 300 is short enough for the reasons to reach their cap.
        OpenDialog open(width, 300); // short enough for the reasons to hit their cap
        QVERIFY(open.dialog);
        QVERIFY(testsupport::waitDialogStill(open.win.nav.get()));
        AppButtonBase* back = open.dialog->backButton();
        AppButtonBase* confirm = open.dialog->confirmButton();
        QCOMPARE(back->y() == confirm->y(), sideBySide);
        if (sideBySide) {
            QVERIFY(back->x() < confirm->x());
            QVERIFY(qAbs(back->width() - confirm->width()) <= 1);
            // The two buttons plus a 10-pixel gap fill the parent's width minus 18 on each side,
            // within one pixel.
            QVERIFY(back->width() + confirm->width() + 10 >= back->parentWidget()->width() - 2 * 18 - 1);
        } else {
            QVERIFY(back->y() < confirm->y());
            QCOMPARE(back->width(), confirm->width());
        }
        // With 300 high: floor(300 × 0.52) = 156 and floor(300 × 0.45) = 135.
        QCOMPARE(open.dialog->body()->height(), int(std::floor(300 * share)));
        click(back);
        QVERIFY(open.closed());

        // A dialog built directly, outside any navigator, is only used to query maxWidthFor.
        BranchDeactivateDialog probe(QStringLiteral("x"), 1180, 900);
        // Worked cases: 1180 wide gives 460, 800 gives 420, 700 gives 520.
        QCOMPARE(probe.maxWidthFor(1180), 460.0);
        QCOMPARE(probe.maxWidthFor(800), 420.0);
        QCOMPARE(probe.maxWidthFor(700), 520.0);
    }

    // A user opens it, picks "Other", types a reason and deactivates.
    void drivenWithClicksAndKeys()
    {
        OpenDialog open(1280, 720);
        QVERIFY(open.dialog);
        QVERIFY(open.dialog->findChildren<QLabel*>().size() > 0);
        bool messageShown = false;
        for (QLabel* l : open.dialog->findChildren<QLabel*>())
            messageShown = messageShown || l->text() == QStringLiteral("Select a reason for deactivating Gulberg.");
        QVERIFY(messageShown);
        click(open.dialog->optionButton(kOther));
        testsupport::typeInto(open.dialog->customField(), QStringLiteral("Water supply cut"));
        click(open.dialog->confirmButton());
        QVERIFY(open.closed());
        QCOMPARE(open.result->value_or("<none>"), QStringLiteral("Water supply cut"));
    }

    void renders_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("1440") << 1440;
        QTest::newRow("700") << 700;
    }
    void renders()
    {
        QFETCH(int, width);
        OpenDialog open(width, 900);
        QVERIFY(open.dialog);
        click(open.dialog->optionButton(kStaffPreset));
        QVERIFY(testsupport::waitStill(open.win.nav.get()));
        // One image per width with a preset chosen, then one with custom text typed.
        testsupport::saveRender(open.win.nav.get(), QStringLiteral("deactivate_dialog_preset_%1").arg(width));
        click(open.dialog->optionButton(kOther));
        QTest::keyClicks(open.dialog->customField(), QStringLiteral("Water supply cut"));
        QVERIFY(testsupport::waitStill(open.win.nav.get()));
        testsupport::saveRender(open.win.nav.get(), QStringLiteral("deactivate_dialog_custom_%1").arg(width));
        click(open.dialog->backButton());
        QVERIFY(open.closed());
    }
};

OVENLARK_TEST(TestBranchDeactivate)
#include "tst_branch_deactivate.moc"
