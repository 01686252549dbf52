// The item editor's sections without their widgets: groups from variation
// and add-on templates, the template manager's way back, the category
// picker and category management, the picture's checks, and the page
// arrangement.

#include "menu/item_editor_fixture.h"

#include "support/fake_file_picker.h"
#include "support/test_metatypes.h"
#include "support/test_registry.h"

#include "screens/menu/edit_menu_item_screen.h"
#include "screens/menu/item_editor_layout.h"
#include "screens/menu/manage_category_state.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>

using namespace itemtest;

namespace {

// Answers every chooser with `answer` and counts the questions.
struct ScriptedPrompts {
    // Returned by all three choosers (variation template, add-on template and category), so one
    // test scripts one kind of answer at a time.
    QVariant answer = 0;
    // Counts calls to the three choosers only; opening the template manager or category management
    // does not raise it.
    int asked = 0;
    // Holds the tab index each openTemplates call received, in call order. The manager test
    // expects 0 from the variation chooser and 1 from the add-on chooser.
    QList<int> templateTabs;
    // What openManageCategories hands back. The category tests use true to make the state read
    // categories again and false to change nothing.
    QVariant managementResult;
    int managementOpened = 0;
    // Keeps every ManageCategoryArgs passed in, so a test can check which categories management
    // was given.
    QList<ManageCategoryArgs> managementArgs;
    // Names of the categories the chooser was last offered. It is cleared on each call, so it
    // never mixes lists from two picks.
    QStringList offeredCategories;

    // Each callback captures this, so the ScriptedPrompts must outlive every call the state makes
    // through them. That is why each test keeps the script beside the state it opens.
    ItemEditorPrompts prompts()
    {
        ItemEditorPrompts p;
        // The offered list is ignored here; only the category chooser records what it was shown.
        p.chooseVariationTemplate = [this](QList<VariationTemplateSummary>) { return answerNow(); };
        p.chooseAddOnTemplate = [this](QList<AddonGroupDraft>) { return answerNow(); };
        p.chooseCategory = [this](QList<MenuCategory> offered, QString) {
            offeredCategories.clear();
            for (const MenuCategory& c : offered)
                offeredCategories << c.name;
            return answerNow();
        };
        p.openTemplates = [this](int tab) {
            templateTabs << tab;
            return nothingNow();
        };
        p.openManageCategories = [this](ManageCategoryArgs args) {
            ++managementOpened;
            managementArgs << args;
            return resultNow(managementResult);
        };
        return p;
    }

private:
    QCoro::Task<QVariant> answerNow()
    {
        ++asked;
        // A copy: the member must survive the co_return.
        const QVariant copy = answer;
        co_return copy;
    }
    // Neither helper touches members, and resultNow keeps its own copy of the result as a
    // parameter, so their results do not depend on the script staying unchanged.
    static QCoro::Task<void> nothingNow() { co_return; }
    static QCoro::Task<QVariant> resultNow(QVariant result) { co_return result; }
};

// Serves one template list and one options answer for every template id through the "*" pattern.
// The literal "500" makes the options request fail instead of being parsed. Any other text must be
// valid JSON, because the parse result is dereferenced unchecked.
void serveVariationTemplates(World& w, const char* templates, const char* options)
{
    w.backend.on("GET", "/api/v1/menu/variation-templates",
        FakeResponse::json(200, {{"templates", *json::parse(QString::fromUtf8(templates))}}));
    if (QByteArray(options) == "500")
        w.backend.on("GET", "/api/v1/menu/variation-templates/*/options", FakeResponse::json(500, {{"message", "x"}}));
    else
        w.backend.on("GET", "/api/v1/menu/variation-templates/*/options",
            FakeResponse::json(200, {{"options", *json::parse(QString::fromUtf8(options))}}));
}

// A state opened on a new item, its add-on templates read.
std::unique_ptr<EditMenuItemState> openedState(ScriptedPrompts& script, EditMenuItemArgs args = argsFor(std::nullopt))
{
    // The default arguments open a new item with the fixture's defaults. Tests pass their own
    // arguments to add items or replace the categories.
    auto state = std::make_unique<EditMenuItemState>(std::move(args));
    state->setPrompts(script.prompts());
    // start reads the add-on groups and variations at once. The wait until both loads end lets
    // each test begin from a settled state, and lets request counts include that first read.
    state->start();
    spinUntil([&] { return !state->loadingAddOnGroups() && !state->loadingVariations(); });
    return state;
}

// Writes the image into an in-memory byte array in the given format, giving the raw file bytes
// item_image::prepare expects.
QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A single flat colour, so tests that use it depend only on the size.
QImage filled(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(30, 120, 200));
    return image;
}

} // namespace

class ItemEditorSectionsTest : public QObject {
    Q_OBJECT
private slots:
    // One row per case: the templates served, their options, how many times "Add From Template" is
    // pressed, and the expected group summaries and messages. In the summaries, "*" marks the
    // default option. In the first row B is the first option at priceDelta 0, so B is the default
    // even though A comes first.
    void variationGroupFromTemplate_data()
    {
        QTest::addColumn<QString>("templates");
        QTest::addColumn<QString>("options"); // "500": the options request fails
        QTest::addColumn<int>("times");
        QTest::addColumn<QStringList>("groups");
        QTest::addColumn<QStringList>("messages");
        const QString sizes = R"([{"id":"t1","name":"Sizes","selectionTitle":"Pick one"}])";
        const QString plain = R"([{"id":"t1","name":"Sizes"}])";
        // The selection title, when present, becomes the group's title in place of the template
        // name.
        QTest::newRow("selection title; the first at 0 is the default")
            << sizes << R"([{"name":"A","priceDelta":100},{"name":"B","priceDelta":0},{"name":"C","priceDelta":0}])" << 1
            << QStringList{"Pick one{/t1/Sizes linked}: A=100, B=0*, C=0"} << QStringList{};
        QTest::newRow("no selection title; none at 0: the first")
            << plain << R"([{"name":"A","priceDelta":50},{"name":"B","priceDelta":100}])" << 1
            << QStringList{"Sizes{/t1/Sizes linked}: A=50*, B=100"} << QStringList{};
        // Options sort by displayOrder, and the one without it sorts ahead of 1 and 2.
        QTest::newRow("by display order, a missing one first")
            << plain
            << R"([{"name":"Two","priceDelta":0,"displayOrder":2},{"name":"One","priceDelta":0,"displayOrder":1},{"name":"None","priceDelta":0}])"
            << 1 << QStringList{"Sizes{/t1/Sizes linked}: None=0*, One=0, Two=0"} << QStringList{};
        // The blank name is dropped, and priceDelta given as the string "20" still reads as 20.
        QTest::newRow("blank names left out")
            << plain << R"([{"name":" ","priceDelta":0},{"name":"A","priceDelta":"20"}])" << 1
            << QStringList{"Sizes{/t1/Sizes linked}: A=20*"} << QStringList{};
        QTest::newRow("one template twice: two groups")
            << plain << R"([{"name":"A","priceDelta":0}])" << 2
            << QStringList{"Sizes{/t1/Sizes linked}: A=0*", "Sizes{/t1/Sizes linked}: A=0*"} << QStringList{};
        // Options that are all blank add no group and give the invalid-options message, not the
        // empty-options one.
        QTest::newRow("all names blank") << plain << R"([{"name":""},{"name":"  "}])" << 1 << QStringList{}
                                         << QStringList{ItemVariationsState::templateInvalidOptionsText};
        QTest::newRow("no options") << plain << "[]" << 1 << QStringList{}
                                    << QStringList{ItemVariationsState::templateWithoutOptionsText};
        QTest::newRow("no templates") << "[]" << "[]" << 1 << QStringList{}
                                      << QStringList{ItemVariationsState::noVariationTemplatesText};
        QTest::newRow("failing options request") << plain << "500" << 1 << QStringList{}
                                                 << QStringList{EditMenuItemState::genericFailureText};
    }
    // The loop presses the button `times` times against the same served answers. The last check
    // expects every added group to start collapsed and carry a linked snapshot.
    void variationGroupFromTemplate()
    {
        QFETCH(QString, templates);
        QFETCH(QString, options);
        QFETCH(int, times);
        World w;
        serveVariationTemplates(w, templates.toUtf8().constData(), options.toUtf8().constData());
        ScriptedPrompts script;
        auto state = openedState(script);
        Messages messages(*state);
        for (int i = 0; i < times; ++i)
            runTask(state->variationGroups().addVariationFromTemplate());
        QTEST(summaries(state->variations()), "groups");
        QTEST(messages.texts(), "messages");
        for (const VariationDraft& d : state->variations())
            QVERIFY(!d.optionsExpanded && d.linkedSnapshot);
    }

    // "Manage Templates" opens the manager on the chooser's tab, the add-on
    // templates are read again after it, and the chooser does not come back.
    void manageTemplatesFromEitherChooser()
    {
        World w;
        ScriptedPrompts script;
        // Both choosers get the manage answer, so each press should open the manager instead of
        // adding a group.
        script.answer = EditMenuItemState::manageTemplatesChoice;
        auto state = openedState(script);
        // Baseline for the add-on reads made while opening; each visit to the manager should add
        // exactly one.
        const int reads = w.count("GET", "/api/v1/menu/addon-groups");
        runTask(state->variationGroups().addVariationFromTemplate());
        QCOMPARE(script.templateTabs, QList<int>{0});
        QCOMPARE(w.count("GET", "/api/v1/menu/addon-groups"), reads + 1);
        runTask(state->addOnGroups().addAddOnFromTemplate());
        QCOMPARE(script.templateTabs, (QList<int>{0, 1}));
        QCOMPARE(w.count("GET", "/api/v1/menu/addon-groups"), reads + 2);
        // Each chooser was asked exactly once, which shows it is not shown again after the manager
        // closes.
        QCOMPARE(script.asked, 2);
        QVERIFY(state->variations().isEmpty() && state->addOns().isEmpty());
    }

    void customAddOnGroups()
    {
        World w;
        ScriptedPrompts script;
        auto state = openedState(script);
        state->addOnGroups().addCustomAddOnGroup();
        state->addOnGroups().addCustomAddOnGroup();
        // Two presses give two groups.
        QCOMPARE(summaries(state->addOns()).size(), 2);
        for (const ItemAddOnDraft& d : state->addOns()) {
            // Custom groups get local ids with this prefix, and none uses a template.
            QVERIFY2(d.id.startsWith("local_group_"), qPrintable(d.id));
            QVERIFY(d.optionsExpanded && d.options.isEmpty() && !d.usesTemplate());
            // A new custom group starts open and empty, with the selection texts min 0 and max 1.
            QCOMPARE(d.minSelectText + "-" + d.maxSelectText, QStringLiteral("0-1"));
        }
        // Out of range does nothing; an option opens the group's options.
        state->addOnGroups().removeAddOnGroup(5);
        // Collapsed first, so the next step shows that adding an option opens the group again.
        state->addOns()[1].optionsExpanded = false;
        state->addOnGroups().addAddOnOption(1);
        QVERIFY(state->addOns()[1].optionsExpanded);
        QCOMPARE(state->addOns()[1].options.size(), 1);
    }

    void addOnGroupFromTemplate_data()
    {
        QTest::addColumn<QString>("groups");
        QTest::addColumn<bool>("optionsFail");
        QTest::addColumn<QStringList>("added");
        QTest::addColumn<QStringList>("messages");
        // No maxSelect reads as 0, giving "0-0". The two options come from the fixture's default
        // add-on options endpoint.
        QTest::newRow("without maxSelect: Max 0")
            << R"([{"id":"g1","name":"Dips","minSelect":0}])" << false
            << QStringList{"Dips{/g1 0-0 linked}: Olives=120, Jalapenos=100"} << QStringList{};
        // A failing options request still adds the group, with its required flag and limits but an
        // empty option list and no message.
        QTest::newRow("options failed: offered without them")
            << R"([{"id":"g1","name":"Dips","minSelect":1,"maxSelect":2,"isRequired":true}])" << true
            << QStringList{"Dips{/g1 1-2 req linked}: "} << QStringList{};
        QTest::newRow("none on the backend") << "[]" << false << QStringList{}
                                             << QStringList{ItemAddOnsState::noAddOnTemplatesText};
    }
    void addOnGroupFromTemplate()
    {
        QFETCH(QString, groups);
        QFETCH(bool, optionsFail);
        // The sequence gives one answer per read. The count of 2 checked below means "Add From
        // Template" read exactly once more than opening did.
        World w;
        // The first read (at opening) finds nothing; "Add From Template" reads again.
        w.backend.onSequence("GET", "/api/v1/menu/addon-groups",
            {FakeResponse::json(200, {{"groups", Json::array()}}),
                FakeResponse::json(200, {{"groups", *json::parse(groups)}})});
        if (optionsFail)
            w.backend.on("GET", "/api/v1/menu/addon-groups/*/options", FakeResponse::json(500, {{"message", "x"}}));
        ScriptedPrompts script;
        auto state = openedState(script);
        // Opening found no templates, so the button must read again.
        QVERIFY(state->addOnTemplates().isEmpty());
        Messages messages(*state);
        runTask(state->addOnGroups().addAddOnFromTemplate());
        QCOMPARE(w.count("GET", "/api/v1/menu/addon-groups"), 2);
        QTEST(summaries(state->addOns()), "added");
        QTEST(messages.texts(), "messages");
        // Groups from a template are added collapsed, unlike custom groups.
        for (const ItemAddOnDraft& d : state->addOns())
            QVERIFY(!d.optionsExpanded);
    }

    // Unlinked edits are the item's own; linking again restores the template's.
    void addOnUnlinkEditRelink()
    {
        World w;
        ScriptedPrompts script;
        auto state = openedState(script);
        // Uses the fixture's default add-on templates; the chooser's default answer picks the
        // first one.
        runTask(state->addOnGroups().addAddOnFromTemplate());
        QCOMPARE(summaries(state->addOns()), QStringList{"Extra toppings{/addon-group-1 0-3 linked}: Olives=120, Jalapenos=100"});
        // While linked, the group cannot be edited.
        QVERIFY(!state->isEditable(state->addOns()[0]));
        state->addOnGroups().toggleAddOnTemplateLink(0);
        QVERIFY(state->isEditable(state->addOns()[0]));
        state->addOns()[0].title = "Mine";
        state->addOns()[0].isRequired = true;
        // Removes Olives, the first option.
        state->addOnGroups().removeAddOnOption(0, 0);
        // The edits show and "linked" is gone, but the template id stays on the group.
        QCOMPARE(summaries(state->addOns()), QStringList{"Mine{/addon-group-1 0-3 req}: Jalapenos=100"});
        state->addOnGroups().toggleAddOnTemplateLink(0);
        // Linking again throws away the title, the required flag and the removed option, and
        // restores the template's values.
        QCOMPARE(summaries(state->addOns()), QStringList{"Extra toppings{/addon-group-1 0-3 linked}: Olives=120, Jalapenos=100"});
    }

    // Categories: only real ones are offered; "__manage__" and an empty list
    // lead to management; true reads them again, anything else changes nothing.
    void categoryPickerAndManagement()
    {
        World w;
        ScriptedPrompts script;
        // The chooser answers with the Drinks id, and the state stores the key
        // menu_catalog::categoryKey builds from it.
        script.answer = drinksId;
        auto state = openedState(script);
        runTask(state->pickCategory());
        QCOMPARE(script.offeredCategories, (QStringList{"Pizzas", "Drinks"}));
        QCOMPARE(state->category(), menu_catalog::categoryKey(drinksId));

        // "__manage__", answered false: nothing is read.
        w.backend.clearRequests();
        script.answer = EditMenuItemState::manageCategoriesChoice;
        script.managementResult = false;
        runTask(state->pickCategory());
        QCOMPARE(script.managementOpened, 1);
        QCOMPARE(w.count("GET", "/api/v1/menu/categories"), 0);
        // Management gets the two categories currently offered.
        QCOMPARE(script.managementArgs.first().categories.size(), 2);

        // True: read again; Drinks is gone and no item uses it, so the default takes over.
        w.serveCategories(Json::array({Json{{"id", pizzasId.toStdString()}, {"name", "Pizzas"}, {"displayOrder", 1}},
            Json{{"id", "8d7f1c2e-3b4a-4c5d-9e6f-7a8b9c0d1e2f"}, {"name", "Sides"}, {"displayOrder", 2}}}));
        script.managementResult = true;
        // The chooser still answers manageCategoriesChoice; management now returns true.
        runTask(state->pickCategory());
        QCOMPARE(w.count("GET", "/api/v1/menu/categories"), 1);
        QStringList names;
        for (const MenuCategory& c : state->selectableCategories())
            names << c.name;
        QCOMPARE(names, (QStringList{"Pizzas", "Sides"}));
        // The new list has no Drinks, so the selection falls back to Pizzas.
        QCOMPARE(state->category(), menu_catalog::categoryKey(pizzasId));

        // A failed reload keeps the lists and says so, its detail kept out of sight.
        Messages messages(*state);
        // From here on category reads fail with status 500.
        w.backend.on("GET", "/api/v1/menu/categories", FakeResponse::json(500, {{"message", "x"}}));
        runTask(state->openManageCategories());
        // Exactly one message: a failure whose text starts with the load-failed prefix and is
        // marked hidden.
        QCOMPARE(messages.list.size(), 1);
        QVERIFY(messages.list.first().text.startsWith(ManageCategoryState::loadFailedPrefix));
        QVERIFY(messages.list.first().hideText && messages.list.first().isFailure());
        // The two categories from the last good read remain.
        QCOMPARE(state->selectableCategories().size(), 2);

        // Nothing selectable: the box leads straight to management.
        ScriptedPrompts bare;
        // Neither of these two categories counts as selectable: the new item starts with no
        // category, and picking goes straight to management without asking the chooser.
        auto empty = openedState(bare, EditMenuItemArgs{std::nullopt, {}, {category("", "Other"), category("mains", "Mains")}});
        QCOMPARE(empty->category(), QString());
        runTask(empty->pickCategory());
        QCOMPARE(bare.asked, 0);
        QCOMPARE(bare.managementOpened, 1);
    }

    // A vanished category that items still use stays; none left gives "".
    void categoryReloadFallsBack()
    {
        World w;
        ScriptedPrompts script;
        // Management reports a change each time, so each openManageCategories reads the categories
        // again.
        script.managementResult = true;
        // Cola uses Drinks, which keeps Drinks selectable after it disappears from the backend.
        const MenuItemRecord drink = MenuItemRecord::fromMap(
            Json{{"id", "i2"}, {"name", "Cola"}, {"categoryId", drinksId.toStdString()}});
        auto state = openedState(script, argsFor(std::nullopt, {drink}));
        state->setCategory(menu_catalog::categoryKey(drinksId));
        // From now on the backend serves no categories.
        w.serveCategories(Json::array());
        runTask(state->openManageCategories());
        // Both reads came back empty: Drinks lives on through Cola.
        QCOMPARE(w.count("GET", "/api/v1/menu/categories"), 2);
        QCOMPARE(state->category(), menu_catalog::categoryKey(drinksId));

        // Without an item that uses Drinks, the same empty reload leaves no category at all.
        auto bare = openedState(script);
        runTask(bare->openManageCategories());
        QCOMPARE(bare->category(), QString());
    }

    void scopeTexts_data()
    {
        QTest::addColumn<bool>("on");
        QTest::addColumn<bool>("isNew");
        QTest::addColumn<QString>("compact");
        QTest::addColumn<QString>("wider");
        // In the compact text, a new and an existing item differ only when the option is on. When
        // off, both read "Selected branch only.".
        QTest::newRow("on, existing") << true << false << "Updates tenant-level item."
                                      << "Changes will update the tenant item and apply to every branch.";
        QTest::newRow("on, new") << true << true << "Creates tenant-level item."
                                 << "Item will be created at tenant level for every branch.";
        QTest::newRow("off, existing") << false << false << "Selected branch only."
                                       << "Changes will be saved only for selected branch.";
        QTest::newRow("off, new") << false << true << "Selected branch only."
                                  << "Item will be created only for selected branch.";
    }
    void scopeTexts()
    {
        QFETCH(bool, on);
        QFETCH(bool, isNew);
        // The third argument asks for the compact text, false for the wider one.
        QTEST(EditMenuItemScreen::scopeText(on, isNew, true), "compact");
        QTEST(EditMenuItemScreen::scopeText(on, isNew, false), "wider");
    }

    void arrangement_data()
    {
        // Columns are the window width, the body width W, whether the user is the owner, and the
        // arrangement flattened to text.
        QTest::addColumn<int>("window");
        QTest::addColumn<int>("body");
        QTest::addColumn<bool>("owner");
        QTest::addColumn<QString>("expected"); // compact beside column groups meta
        // Rows sit in pairs on each side of a limit. The window switches from stack to compact
        // between 767 and 768. W puts details beside the image at 780, pairs the groups at 860,
        // and widens the image column to 250 at 960 and to 264 at 1120. For owners, the meta
        // stretch moves from 6:5 to 5:4:4 at 900.
        QTest::newRow("767: one column") << 767 << 760 << true << "stack - 0 stacked 6:5";
        QTest::newRow("768, W 779: stacked cards") << 768 << 779 << true << "compact - 0 stacked 6:5";
        QTest::newRow("W 780: beside, 232") << 1024 << 780 << true << "compact beside 232 stacked 6:5";
        QTest::newRow("W 859: groups stacked") << 1024 << 859 << true << "compact beside 232 stacked 6:5";
        QTest::newRow("W 860: groups side by side") << 1024 << 860 << true << "compact beside 232 paired 6:5";
        QTest::newRow("W 899: owner narrow") << 1100 << 899 << true << "compact beside 232 paired 6:5";
        QTest::newRow("W 900: owner wide") << 1100 << 900 << true << "compact beside 232 paired 5:4:4";
        QTest::newRow("W 959: 232") << 1280 << 959 << true << "compact beside 232 paired 5:4:4";
        QTest::newRow("W 960: 250") << 1280 << 960 << true << "compact beside 250 paired 5:4:4";
        QTest::newRow("W 1119: 250") << 1440 << 1119 << true << "compact beside 250 paired 5:4:4";
        QTest::newRow("W 1120: 264") << 1440 << 1120 << true << "compact beside 264 paired 5:4:4";
        // A non-owner gets a 1:1 meta stretch and no scope line, at any width.
        QTest::newRow("manager: 1:1, no scope") << 1440 << 1000 << false << "compact beside 250 paired 1:1 noscope";
        QTest::newRow("manager narrow") << 700 << 680 << false << "stack - 0 stacked 1:1 noscope";
    }
    void arrangement()
    {
        QFETCH(int, window);
        QFETCH(int, body);
        QFETCH(bool, owner);
        // The result's fields are turned into one string so each row compares with a single QTEST.
        const ItemEditorArrangement a = arrangeItemEditor(window, body, owner);
        QStringList stretch;
        for (int s : a.metaStretch)
            stretch << QString::number(s);
        // The two-string arg fills %1 and %2. A stacked layout shows "-" and an image column width
        // of 0.
        QString text = QStringLiteral("%1 %2 %3 %4 %5")
                           .arg(a.compact ? "compact" : "stack", a.detailsBesideImage ? "beside" : "-")
                           .arg(a.imageColumnWidth)
                           .arg(a.groupsSideBySide ? "paired" : "stacked", stretch.join(':'));
        if (!a.showScope)
            text += " noscope";
        QTEST(text, "expected");
    }

    void picturePreparation_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("refusal");
        // An empty refusal means the picture is accepted. The 300 x 300 picture is accepted and
        // scaled up.
        QTest::newRow("1000 JPEG") << encoded(filled(1000, 1000), "JPEG") << "";
        QTest::newRow("720 PNG") << encoded(filled(720, 720), "PNG") << "";
        QTest::newRow("300 enlarged") << encoded(filled(300, 300), "PNG") << "";
        // Wide pictures are refused rather than cropped.
        QTest::newRow("1280 x 720") << encoded(filled(1280, 720), "PNG") << item_image::notSquareText;
        // Bytes that do not decode as an image get the invalid text.
        QTest::newRow("a text file") << QByteArray("just some words\n") << item_image::invalidText;
    }
    void picturePreparation()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, refusal);
        // prepare gives either a refusal or PNG bytes, never both; the next comparison checks this
        // both ways.
        const item_image::Prepared prepared = item_image::prepare(bytes);
        QCOMPARE(prepared.refusal, refusal);
        QCOMPARE(prepared.png.has_value(), refusal.isEmpty());
        if (prepared.png) {
            // The PNG signature, then a decode, confirm the output is a real PNG.
            QVERIFY(prepared.png->startsWith("\x89PNG"));
            QImage image;
            QVERIFY(image.loadFromData(*prepared.png, "PNG"));
            // Every accepted size comes out as 720 x 720, whether it was shrunk from 1000 or
            // enlarged from 300.
            QCOMPARE(image.size(), QSize(720, 720));
        }
    }

    // Enlarged by area, a 2 x 2 checker keeps four flat quadrants.
    void checkerEnlargesToFlatQuadrants()
    {
        QImage checker(2, 2, QImage::Format_RGB32);
        checker.setPixel(0, 0, qRgb(255, 255, 255));
        checker.setPixel(1, 0, qRgb(0, 0, 0));
        checker.setPixel(0, 1, qRgb(0, 0, 0));
        checker.setPixel(1, 1, qRgb(255, 255, 255));
        QImage out;
        // 2 x 2 to 720 x 720 gives each source pixel a 360 x 360 block.
        QVERIFY(out.loadFromData(*item_image::prepare(encoded(checker, "PNG")).png, "PNG"));
        for (int y = 0; y < 720; ++y) {
            for (int x = 0; x < 720; ++x) {
                // White is the top-left and bottom-right quadrants: x and y fall on the same side
                // of 360.
                const bool white = (x < 360) == (y < 360);
                if (out.pixel(x, y) != (white ? qRgb(255, 255, 255) : qRgb(0, 0, 0)))
                    QFAIL(qPrintable(QStringLiteral("pixel %1,%2 is blended").arg(x).arg(y)));
            }
        }
        // Shrinking averages: a 4-pixel stripe pair becomes grey.
        QImage stripes(4, 1, QImage::Format_RGB32);
        // Grey 200 at even x, black at odd x.
        for (int x = 0; x < 4; ++x)
            stripes.setPixel(x, 0, x % 2 ? qRgb(0, 0, 0) : qRgb(200, 200, 200));
        // Halving the width averages each grey and black pair: (200 + 0) / 2 = 100 per channel.
        QCOMPARE(item_image::areaAverage(stripes, 2, 1).pixel(0, 0), qRgb(100, 100, 100));
    }

    // The checks before the file picker, and a refused file keeps the picture.
    void pickingAPicture()
    {
        World w;
        testsupport::FakeFilePicker picker;
        QTemporaryDir dir;
        ScriptedPrompts script;
        // pizza() is an existing item, so its name counts as taken.
        auto state = openedState(script, argsFor(std::nullopt, {pizza()}));
        Messages messages(*state);
        // With no name yet, the pick stops at the name-first message.
        runTask(state->pickImage(nullptr));
        // With the padding and lower case, this name is still expected to match pizza() and give
        // the duplicate message.
        state->setName(" margherita ");
        runTask(state->pickImage(nullptr));
        QCOMPARE(messages.texts(), (QStringList{EditMenuItemState::nameFirstText, EditMenuItemState::duplicateNameText}));
        // Neither check reached the file picker.
        QVERIFY(picker.requests().isEmpty());

        state->setName("Calzone");
        const QString wide = dir.filePath("wide.png");
        filled(1280, 720).save(wide);
        const QString good = dir.filePath("good.png");
        filled(300, 300).save(good);
        // Queued answers are returned in order: the square file, then the wide one, then a cancel.
        picker.answer(good);
        picker.answer(wide);
        picker.answer(std::nullopt);
        // The 300 x 300 file is accepted, so picked bytes now exist.
        runTask(state->pickImage(nullptr));
        const QByteArray chosen = state->pickedImageBytes().value_or(QByteArray());
        QVERIFY(!chosen.isEmpty());
        // The wide file is refused as not square, and the cancel changes nothing. The picture
        // picked first stays.
        runTask(state->pickImage(nullptr));
        runTask(state->pickImage(nullptr));
        QCOMPARE(state->pickedImageBytes().value_or(QByteArray()), chosen);
        // The cancel adds no message, so the refusal is still the last one.
        QCOMPARE(messages.texts().last(), item_image::notSquareText);
        // All three picks reached the picker once the name passed its checks.
        QCOMPARE(picker.requests().size(), 3);
    }
};

OVENLARK_TEST(ItemEditorSectionsTest)
#include "tst_item_editor_sections.moc"
