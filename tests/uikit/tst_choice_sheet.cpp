// The kit's choice sheet: a click or Return on the focused choice answers it,
// the manage entry answers itself, the search filters by title or id, and
// dismissing answers nothing.

#include "support/screen_fixture.h"
#include "support/test_registry.h"

#include "helpers/async.h"
#include "widgets/choice_sheet.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QListView>
#include <QTest>

#include <memory>

using namespace testsupport;

namespace {

// Builds three entries, pizza, drink and side, with only Drinks carrying a subtitle. Callers add
// manage, search or close options before opening.
ChoiceSheet::Options sheetOf(ChoiceSheet::Look look)
{
    ChoiceSheet::Options options;
    options.title = QStringLiteral("Select Category");
    options.entries = {{QStringLiteral("pizza"), QStringLiteral("Pizzas"), QString(), true},
        {QStringLiteral("drink"), QStringLiteral("Drinks"), QStringLiteral("Cold and hot"), false},
        {QStringLiteral("side"), QStringLiteral("Sides"), QString(), false}};
    options.look = look;
    return options;
}

// Opens the sheet over a blank page and keeps its answer once it is given.
struct OpenSheet {
    // Shared with the coroutine, so the answer it writes can be read through this struct.
    std::shared_ptr<std::optional<ChoiceSheet::Answer>> answer = std::make_shared<std::optional<ChoiceSheet::Answer>>();
    ChoiceSheet* sheet = nullptr;

    OpenSheet(ScreenFixture& world, ChoiceSheet::Options options)
    {
        auto* page = world.show(new QWidget);
        // The context, options and answer pointer are parameters rather than captures, so they
        // live in the coroutine frame after the constructor returns.
        const auto ask = [](QWidget* context, ChoiceSheet::Options given,
                             std::shared_ptr<std::optional<ChoiceSheet::Answer>> out) -> QCoro::Task<void> {
            const ChoiceSheet::Answer got = co_await ChoiceSheet::ask(context, std::move(given));
            *out = got;
        };
        spawnDetached(ask(page, std::move(options), answer));
        // Read right after spawning, so tests rely on the sheet already being shown by then and
        // check it for null.
        sheet = world.topDialog<ChoiceSheet>();
    }
};

class TestChoiceSheet : public QObject {
    Q_OBJECT
private slots:
    void returnOnTheFocusedRowChoosesIt()
    {
        ScreenFixture world(1280, {.height = 720});
        // The rows look with a manage entry, shown after the three choices.
        ChoiceSheet::Options options = sheetOf(ChoiceSheet::Look::rows);
        options.manageText = QStringLiteral("Manage Categories");
        OpenSheet open(world, options);
        QVERIFY(open.sheet);
        QCOMPARE(open.sheet->titles(), (QStringList{"Pizzas", "Drinks", "Sides"}));
        QVERIFY(open.sheet->manageEntry());
        QVERIFY(world.waitStill()); // the sheet has slid in (render only)
        world.save("choice_sheet_rows_1280");

        QListView* list = open.sheet->list();
        list->setFocus(Qt::TabFocusReason);
        list->setCurrentIndex(list->model()->index(1, 0));
        QTest::keyClick(list, Qt::Key_Return);
        QVERIFY(spinUntil([&] { return open.answer->has_value(); }));
        // Return answers with the focused row's index and id, and without the manage flag.
        QCOMPARE((*open.answer)->index, std::optional<int>(1));
        QCOMPARE((*open.answer)->id, std::optional<QString>(QStringLiteral("drink")));
        QVERIFY(!(*open.answer)->manage);
    }

    void manageEntryAndDismissal()
    {
        ScreenFixture world(1280, {.height = 720});
        ChoiceSheet::Options options = sheetOf(ChoiceSheet::Look::rows);
        options.manageText = QStringLiteral("Manage Categories");
        {
            // Each block opens its own sheet with its own answer, over the same fixture.
            OpenSheet open(world, options);
            QVERIFY(open.sheet);
            world.click(open.sheet->manageEntry());
            QVERIFY(spinUntil([&] { return open.answer->has_value(); }));
            QVERIFY((*open.answer)->manage);
            // The manage entry answers with manage set and no index.
            QVERIFY(!(*open.answer)->index);
        }
        {
            options.closeButton = true;
            OpenSheet open(world, options);
            QVERIFY(open.sheet && open.sheet->closeButton());
            world.click(open.sheet->closeButton());
            QVERIFY(spinUntil([&] { return open.answer->has_value(); }));
            // The close button answers with nothing chosen and no manage flag.
            QVERIFY(!(*open.answer)->manage && !(*open.answer)->index && !(*open.answer)->id);
        }
    }

    void searchFiltersByTitleOrId()
    {
        ScreenFixture world(1280, {.height = 720});
        ChoiceSheet::Options options = sheetOf(ChoiceSheet::Look::cards);
        options.search = true;
        options.searchHint = QStringLiteral("Search category");
        options.emptyText = QStringLiteral("No results found.");
        options.selectedId = QStringLiteral("drink");
        options.heightShare = 0.82;
        OpenSheet open(world, options);
        QVERIFY(open.sheet && open.sheet->searchField());
        QVERIFY(world.waitStill());
        world.save("choice_sheet_cards_1280");
        // Matching ignores case: "DRI" finds drink through its title or id.
        world.typeInto(open.sheet->searchField(), "DRI");
        QCOMPARE(open.sheet->shownIds(), QStringList{"drink"});
        open.sheet->searchField()->clear();
        world.typeInto(open.sheet->searchField(), "sid");
        QCOMPARE(open.sheet->shownIds(), QStringList{"side"});
        open.sheet->searchField()->clear();
        world.typeInto(open.sheet->searchField(), "zzz");
        // With no match, the empty text replaces the list.
        QVERIFY(open.sheet->emptyText()->isVisible());
        QVERIFY(!open.sheet->list()->isVisible());
        open.sheet->searchField()->clear();
        // A click chooses the entry its row shows after the search.
        world.typeInto(open.sheet->searchField(), "side");
        QListView* list = open.sheet->list();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
        QVERIFY(spinUntil([&] { return open.answer->has_value(); }));
        QCOMPARE((*open.answer)->id, std::optional<QString>(QStringLiteral("side")));
        // Index 2 is the entry's position in the full list, not row 0 of the filtered view that
        // was clicked.
        QCOMPARE((*open.answer)->index, std::optional<int>(2));
    }

    void returnOnAFocusedButtonChoosesIt()
    {
        ScreenFixture world(1280, {.height = 720});
        ChoiceSheet::Options options = sheetOf(ChoiceSheet::Look::buttons);
        options.buttonNamePrefix = QStringLiteral("choice:");
        options.placement = DialogPlacement::centred;
        OpenSheet open(world, options);
        QVERIFY(open.sheet);
        // Each button's object name is the prefix followed by the entry's title.
        auto* sides = open.sheet->findChild<QAbstractButton*>("choice:Sides");
        QVERIFY(sides);
        sides->setFocus(Qt::TabFocusReason);
        QTest::keyClick(sides, Qt::Key_Return);
        QVERIFY(spinUntil([&] { return open.answer->has_value(); }));
        QCOMPARE((*open.answer)->id, std::optional<QString>(QStringLiteral("side")));
    }
};

} // namespace

OVENLARK_TEST(TestChoiceSheet)
#include "tst_choice_sheet.moc"
