// The item editor's building blocks: the option chip, the folded options'
// summary, the unlink tile and the section buttons under real clicks, and
// renders of every block in its states at both widths.

#include "support/test_registry.h"
#include "support/widget_driving.h"

#include "screens/menu/item_editor_widgets.h"
#include "widgets/active_toggle_pill.h"
#include "widgets/card_panel.h"
#include "widgets/labels.h"
#include "widgets/sheet_handle.h"
#include "theme/glyphs/kit_glyphs.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A shown window holding `content` at `width`.
struct Stage {
    // Owns the top-level window. The layout reparents the content into it, so the content is
    // destroyed together with the Stage.
    QWidget window;
    // Shows the window before sizing it to its content, because the layout reports its real height
    // only after the window is exposed and laid out at the given width.
    explicit Stage(QWidget* content, int width)
    {
        // The app theme is applied before the window is shown, so the first paint already uses it.
        applyAppTheme(buildAppTheme());
        // The selector names the object, so only the stage window gets this background and its
        // children keep their own.
        window.setStyleSheet(QStringLiteral("QWidget#stage { background: #F8F9FA; }"));
        window.setObjectName(QStringLiteral("stage"));
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(16, 16, 16, 16);
        column->addWidget(content);
        column->addStretch(1);
        // This height is only a starting size; it is replaced once the layout reports its hint.
        window.resize(width, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        (void)QTest::qWaitForWindowActive(&window);
        // Keeps the width and takes the height the laid-out content asks for, so the window fits
        // its content.
        window.resize(width, window.sizeHint().height());
        // Lets the resize and the relayout run before the caller reads geometry or takes a render.
        QCoreApplication::processEvents();
    }
};

// Every block in its states, as one section of the editor would hold them.
QWidget* gallery(bool compact, bool saving)
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    // Only the name field follows the saving flag for read-only, so a saving render shows one
    // field of each kind.
    auto* name = new EditorTextField("Item name", {.compact = compact});
    name->setText("Chicken Tikka (Large)");
    name->setReadOnly(saving);
    column->addWidget(name);
    // A line limit makes this a multi-line field, the kind that fieldsAndLayout reaches through
    // textEdit().
    auto* description = new EditorTextField("Description", {.compact = compact, .maxLines = 4, .minLines = 2});
    description->setText("Charred chicken, mint chutney and onions on a thin crust.");
    column->addWidget(description);
    // Read-only comes from its options here, so this field renders locked in every row, saving or
    // not.
    auto* template_ = new EditorTextField("Template", {.compact = compact, .readOnly = true});
    template_->setText("Pizza size");
    column->addWidget(template_);

    auto* minis = new QWidget;
    auto* miniRow = new QHBoxLayout(minis);
    miniRow->setContentsMargins(0, 0, 0, 0);
    // Only this mini field's second argument follows the saving flag; the price passes false and
    // Min passes true, so each form is drawn.
    auto* option = new EditorMiniField("Option name", saving);
    option->setText("Large");
    auto* price = new EditorMiniField("Price (+Rs)", false, true);
    price->setText("300");
    // renders() finds this field by its object name to give it focus.
    price->setObjectName("focusedMini");
    auto* locked = new EditorMiniField("Min", true, true);
    locked->setText("1");
    // Stretch factors 2, 1 and 1 give the name half the row and each number a quarter.
    miniRow->addWidget(option, 2);
    miniRow->addWidget(price, 1);
    miniRow->addWidget(locked, 1);
    column->addWidget(minis);

    auto* badges = new QWidget;
    auto* badgeRow = new QHBoxLayout(badges);
    badgeRow->setContentsMargins(0, 0, 0, 0);
    badgeRow->addWidget(item_editor_ui::badge("Template", compact));
    badgeRow->addWidget(item_editor_ui::badge("Required", compact));
    // One expanded chip with a small count and one collapsed chip past 99, where optionChip shows
    // that from 100 on the text reads 99+.
    badgeRow->addWidget(new OptionsChevronChip(5, true));
    badgeRow->addWidget(new OptionsChevronChip(140, false));
    badgeRow->addStretch(1);
    column->addWidget(badges);

    auto* on = new UnlinkTemplateTile("Edit this group's options for this item only, without changing the template", true);
    // The switch is disabled in the saving rows only.
    on->setSwitchEnabled(!saving);
    column->addWidget(on);
    column->addWidget(new UnlinkTemplateTile("Following the template Pizza size", false));
    // This has the same shape as the collapsedPreview row with a blank name: the blank is skipped
    // in the summary but the count stays 5, so it shows three names and +2 more.
    column->addWidget(new CollapsedOptionsPreview({"Small", " ", "Medium", "Large", "Family"}, 5));
    // The empty case: 0 options and no summary.
    column->addWidget(new CollapsedOptionsPreview({}, 0));
    auto* buttons = new EditorActionButtons(compact, "Create Variation");
    buttons->setOnCreate([] {});
    buttons->setOnFromTemplate([] {});
    // Saving disables both buttons, as the click test checks.
    buttons->setSaving(saving);
    column->addWidget(buttons);

    auto* badgeTrailing = item_editor_ui::badge("3 groups", compact);
    // The card wraps the whole column and adds its glyph, the title and a trailing badge.
    auto* card = item_editor_ui::sectionCard(content, compact, glyph::Restaurant, "Variations", badgeTrailing);

    auto* sheetBody = new QWidget;
    auto* sheetColumn = new QVBoxLayout(sheetBody);
    sheetColumn->setContentsMargins(0, 0, 0, 0);
    sheetColumn->addWidget(item_editor_ui::sheetHandle(), 0, Qt::AlignHCenter);
    sheetColumn->addWidget(ui::label("Choose a template", ui::cardTitleStyle()));
    auto* sheet = new SheetShell(sheetBody);

    auto* page = new QWidget;
    auto* pageColumn = new QVBoxLayout(page);
    pageColumn->setContentsMargins(0, 0, 0, 0);
    pageColumn->setSpacing(16);
    pageColumn->addWidget(card);
    // The page stacks the card over the sheet. It is returned without a parent, and the Stage's
    // layout takes it.
    pageColumn->addWidget(sheet);
    return page;
}

} // namespace

class ItemEditorWidgetsTest : public QObject {
    Q_OBJECT
private slots:
    // A count of 99 shows as is, while 100 shows as 99+. The tap handler toggles the expansion
    // itself, so the tooltip switching to hideText proves the click reached it.
    void optionChip()
    {
        auto* chip = new OptionsChevronChip(99, false);
        Stage stage(chip, 300);
        QCOMPARE(chip->text(), QStringLiteral("99"));
        QCOMPARE(chip->toolTip(), OptionsChevronChip::showText);
        chip->setCount(100);
        QCOMPARE(chip->text(), QStringLiteral("99+"));
        int taps = 0;
        chip->setOnTap([&] {
            ++taps;
            chip->setExpanded(!chip->isExpanded());
        });
        testsupport::click(chip);
        QCOMPARE(taps, 1);
        QCOMPARE(chip->toolTip(), OptionsChevronChip::hideText);
        // With no handler, a click counts nothing and leaves the chip expanded.
        chip->setOnTap(nullptr); // what a section gives it while a save runs
        testsupport::click(chip);
        QCOMPARE(taps, 1);
        QVERIFY(chip->isExpanded());
    }

    // Each row gives the names, the stated count and the expected texts. Blank names drop out of
    // the summary and names are trimmed. The +N tail counts against the stated total: five stated
    // and three shown give +2 more, even though four names are non-blank.
    void collapsedPreview_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("countText");
        QTest::addColumn<QString>("summary");
        QTest::newRow("five with a blank one") << QStringList{"A", " ", "B", "C", "D"} << 5 << "5 options"
                                               << "A, B, C  +2 more";
        QTest::newRow("one") << QStringList{" Large "} << 1 << "1 option" << "Large";
        QTest::newRow("none") << QStringList{} << 0 << "0 options" << "";
        QTest::newRow("only blanks") << QStringList{"", " "} << 2 << "2 options" << "";
    }
    void collapsedPreview()
    {
        QFETCH(QStringList, names);
        QFETCH(int, count);
        CollapsedOptionsPreview preview(names, count);
        QTEST(preview.countText(), "countText");
        QTEST(preview.summaryText(), "summary");
    }

    // Each control answers one click, and the tile's handler flips its own value, so it ends on.
    // Next, with the switch off and a save running, clicks on the disabled controls must leave
    // every counter unchanged. Ending the save lets create answer again.
    void unlinkTileAndButtonsAnswerClicksExceptWhileSaving()
    {
        auto* box = new QWidget;
        auto* column = new QVBoxLayout(box);
        auto* tile = new UnlinkTemplateTile("Following the template", false);
        auto* buttons = new EditorActionButtons(true, "Create Add-on Group");
        column->addWidget(tile);
        column->addWidget(buttons);
        Stage stage(box, 700);
        int changes = 0, creates = 0, fromTemplates = 0;
        tile->setOnChanged([&] {
            ++changes;
            tile->setValue(!tile->value());
        });
        buttons->setOnCreate([&] { ++creates; });
        buttons->setOnFromTemplate([&] { ++fromTemplates; });
        testsupport::click(tile->pill());
        testsupport::click(buttons->createButton());
        testsupport::click(buttons->fromTemplateButton());
        QCOMPARE(changes, 1);
        QVERIFY(tile->value());
        QCOMPARE(creates, 1);
        QCOMPARE(fromTemplates, 1);

        tile->setSwitchEnabled(false);
        buttons->setSaving(true);
        QVERIFY(!buttons->createButton()->isEnabled());
        QVERIFY(!buttons->fromTemplateButton()->isEnabled());
        // Clicks go straight to the centre of each disabled widget; no counter may move.
        QTest::mouseClick(tile->pill(), Qt::LeftButton, {}, tile->pill()->rect().center());
        QTest::mouseClick(buttons->createButton(), Qt::LeftButton, {}, buttons->createButton()->rect().center());
        QTest::mouseClick(buttons->fromTemplateButton(), Qt::LeftButton, {}, buttons->fromTemplateButton()->rect().center());
        QCOMPARE(changes, 1);
        QCOMPARE(creates + fromTemplates, 2);

        buttons->setSaving(false);
        testsupport::click(buttons->createButton());
        QCOMPARE(creates, 2);
    }

    // Compact buttons sit side by side at 40 pixels high; regular ones stack at 46.
    void fieldsAndLayout()
    {
        auto* compactButtons = new EditorActionButtons(true, "Create");
        auto* regularButtons = new EditorActionButtons(false, "Create");
        auto* box = new QWidget;
        auto* column = new QVBoxLayout(box);
        column->addWidget(compactButtons);
        column->addWidget(regularButtons);
        Stage stage(box, 700);
        // Side by side when compact, one above the other otherwise.
        QCOMPARE(compactButtons->createButton()->y(), compactButtons->fromTemplateButton()->y());
        QCOMPARE(compactButtons->createButton()->height(), 40);
        QVERIFY(regularButtons->fromTemplateButton()->y() > regularButtons->createButton()->y());
        QCOMPARE(regularButtons->createButton()->height(), 46);

        // setReadOnly reaches the inner line edit, and a line limit gives the field a text edit
        // instead.
        EditorTextField field("Price", {.numeric = true});
        field.setReadOnly(true);
        QVERIFY(field.lineEdit()->isReadOnly());
        EditorTextField notes("Notes", {.maxLines = 3});
        QVERIFY(notes.textEdit());
        // The editor's sheet handle has a 46-wide bar and does not resize.
        QCOMPARE(item_editor_ui::sheetHandle()->barWidth(), 46.0);
        QVERIFY(!item_editor_ui::sheetHandle()->canResize());
    }

    // Both widths, each with and without a save running.
    void renders_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("saving");
        QTest::newRow("1440") << 1440 << false;
        QTest::newRow("1440 saving") << 1440 << true;
        QTest::newRow("700") << 700 << false;
        QTest::newRow("700 saving") << 700 << true;
    }
    void renders()
    {
        QFETCH(int, width);
        QFETCH(bool, saving);
        // Compact is the wide windows' form.
        QWidget* page = gallery(width >= 768, saving);
        // The window is capped at 1040 wide, so the 1440 rows render at 1040 while their file name
        // keeps 1440; 700 is used as is.
        Stage stage(page, std::min(width, 1040));
        if (!saving) {
            // Focus is given only outside a save and then awaited, so the render shows the focused
            // mini field.
            auto* focused = stage.window.findChild<EditorMiniField*>("focusedMini");
            focused->lineEdit()->setFocus();
            QVERIFY(testsupport::spinUntil([&] { return focused->isFocused(); }));
        }
        // The file name comes from the row, for example item_editor_blocks_700_saving.
        testsupport::saveRender(&stage.window,
            QStringLiteral("item_editor_blocks_%1%2").arg(width).arg(saving ? "_saving" : ""));
    }
};

OVENLARK_TEST(ItemEditorWidgetsTest)
#include "tst_item_editor_widgets.moc"
