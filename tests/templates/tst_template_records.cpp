// Reading the template lists and options, and planning a save.

#include "templates/templates_fixture.h"

#include "screens/templates/template_save_plan.h"

#include <QTest>

namespace {

// Collects names in list order, so a test can check both which entries were kept and how they were
// sorted.
QStringList names(const QList<VariationTemplateSummary>& list)
{
    QStringList out;
    for (const auto& t : list)
        out << t.name;
    return out;
}
QStringList names(const QList<AddonTemplateSummary>& list)
{
    QStringList out;
    for (const auto& t : list)
        out << t.name;
    return out;
}

// Starts from EditableTemplateOption::empty(1) and overwrites only the id, name and price text;
// every other field keeps the value empty(1) gives it.
EditableTemplateOption typed(const QString& id, const QString& name, const QString& price)
{
    EditableTemplateOption o = EditableTemplateOption::empty(1);
    o.id = id;
    o.name = name;
    o.priceText = price;
    return o;
}

// A valid add-on save input (name Dips, min 0, max 1, one option Ranch at 60); each test changes
// just the fields it is about.
TemplateSaveInput addonInput()
{
    TemplateSaveInput input;
    input.kind = TemplateKind::addonGroup;
    input.name = QStringLiteral("Dips");
    input.minSelectText = QStringLiteral("0");
    input.maxSelectText = QStringLiteral("1");
    input.options = {typed({}, QStringLiteral("Ranch"), QStringLiteral("60"))};
    return input;
}

} // namespace

class TemplateRecordsTest : public QObject {
    Q_OBJECT
private slots:
    void listsDropEntriesWithoutIdAndSort()
    {
        // Ids that are blank, missing or null are dropped, and the numeric id 7 is kept as the
        // text "7".
        const QList<Json> templates = {Json{{"id", "t1"}, {"name", "beta"}}, Json{{"id", " "}, {"name", "Blank"}},
            Json{{"name", "Missing"}}, Json{{"id", nullptr}, {"name", "Null"}}, Json{{"id", 7}, {"name", "Alpha"}}};
        const auto variation = template_records::variationTemplatesFrom(templates);
        // Only Alpha and beta survive, in name order.
        QCOMPARE(names(variation), (QStringList{"Alpha", "beta"}));
        QCOMPARE(variation.first().id, QStringLiteral("7"));

        // Groups are sorted by sortOrder, then by name: z (0) comes first, then A and b (both 1).
        // The empty-id "gone" is dropped despite its lowest sortOrder of -5.
        const QList<Json> groups = {Json{{"id", "g1"}, {"name", "b"}, {"sortOrder", 1}},
            Json{{"id", "g2"}, {"name", "A"}, {"sortOrder", 1}}, Json{{"id", "g3"}, {"name", "z"}, {"sortOrder", 0}},
            Json{{"id", ""}, {"name", "gone"}, {"sortOrder", -5}}};
        QCOMPARE(names(template_records::addonTemplatesFrom(groups)), (QStringList{"z", "A", "b"}));
    }

    // Group rows fall back to 0 and 1 when min or max is missing or null. A whole-number text "2"
    // is read, a number 2.9 becomes 2, but the text "2.9" is not read and gives 0. Variation rows
    // show the trimmed selection title, else the trimmed description, else "".
    void pillTexts_data()
    {
        QTest::addColumn<bool>("group");
        QTest::addColumn<QByteArray>("map");
        QTest::addColumn<QString>("pill");
        QTest::newRow("no min or max") << true << QByteArray(R"({"id":"g"})") << "Min 0 | Max 1";
        QTest::newRow("min as text") << true << QByteArray(R"({"id":"g","minSelect":"2","maxSelect":3})")
                                     << "Min 2 | Max 3";
        QTest::newRow("min as decimal") << true << QByteArray(R"({"id":"g","minSelect":2.9,"maxSelect":null})")
                                        << "Min 2 | Max 1";
        QTest::newRow("min as decimal text") << true << QByteArray(R"({"id":"g","minSelect":"2.9"})")
                                             << "Min 0 | Max 1";
        QTest::newRow("title") << false << QByteArray(R"({"id":"v","selectionTitle":" Size ","description":"D"})")
                               << "Size";
        QTest::newRow("description") << false
                                     << QByteArray(R"({"id":"v","selectionTitle":"  ","description":" D "})") << "D";
        QTest::newRow("neither") << false << QByteArray(R"({"id":"v","selectionTitle":null})") << "";
    }
    void pillTexts()
    {
        QFETCH(bool, group);
        QFETCH(QByteArray, map);
        QFETCH(QString, pill);
        // Every row holds well-formed JSON, so the parse result is dereferenced without a check.
        const Json parsed = *json::parse(map);
        QCOMPARE(group ? AddonTemplateSummary::fromMap(parsed).pillText()
                       : VariationTemplateSummary::fromMap(parsed).pillText(),
            pill);
    }

    void optionsAreReadInEditingOrder()
    {
        // Order may come from displayOrder or sortOrder, and the text "3" counts as 3. Ids c and b
        // tie at 2; the option named "  " is blank.
        const QList<Json> maps = {
            Json{{"id", "c"}, {"name", "cheese"}, {"displayOrder", 2}, {"price", 90}},
            Json{{"id", "b"}, {"name", "Cheese"}, {"displayOrder", 2}, {"priceDelta", nullptr}, {"price", 80}},
            Json{{"id", "a"}, {"name", "Small"}, {"sortOrder", 1}, {"priceDelta", "40"}},
            Json{{"id", "x"}, {"name", "  "}, {"displayOrder", 0}},
            Json{{"id", "d"}, {"name", "Large"}, {"displayOrder", "3"}, {"attributes", {{"cm", 35}}}},
            Json{{"name", "No id"}, {"displayOrder", 4}, {"attributes", "not an object"}},
        };
        const QList<EditableTemplateOption> options = template_records::optionsFrom(maps);
        QStringList seen;
        for (const auto& o : options)
            seen << QStringLiteral("%1:%2:%3:%4").arg(o.id, o.name, o.priceText).arg(o.sortOrder);
        // The blank option x is dropped, and b comes before c although the input has c first.
        // priceDelta is used when set, and a null priceDelta falls back to price (80). An option
        // with neither price gives 0. sortOrder is renumbered 1 to 5 in the output order, and the
        // option without an id is kept with an empty id.
        QCOMPARE(seen, (QStringList{"a:Small:40:1", "b:Cheese:80:2", "c:cheese:90:3", "d:Large:0:4", ":No id:0:5"}));
        QCOMPARE(options.at(3).attributes, (Json{{"cm", 35}}));
        // An attributes value that is not an object becomes an empty object.
        QCOMPARE(options.at(4).attributes, Json::object());
        // A list whose only option has a blank name reads as no options at all.
        QVERIFY(template_records::optionsFrom({Json{{"id", "x"}, {"name", ""}}}).isEmpty());
    }

    // Each row gives the field changed, what was typed and the number the plan sends. Prices must
    // be whole numbers, or 0 is sent. A variation's first option always sends 0. min is at least
    // 0, and max runs from 1 to 999. max keeps its value even below min, and min keeps its value
    // even above max. A new template sends sortOrder 0; an existing one is capped at 999999.
    void savedValues_data()
    {
        QTest::addColumn<bool>("variation");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("sent");
        QTest::newRow("add-on price 12.5") << false << "price" << "12.5" << qint64(0);
        QTest::newRow("add-on price abc") << false << "price" << "abc" << qint64(0);
        QTest::newRow("add-on price -20") << false << "price" << " -20 " << qint64(-20);
        QTest::newRow("variation second price -20") << true << "second price" << "-20" << qint64(-20);
        QTest::newRow("variation second price 12.5") << true << "second price" << "12.5" << qint64(0);
        QTest::newRow("variation default price") << true << "first price" << "250" << qint64(0);
        QTest::newRow("min empty") << false << "min" << "" << qint64(0);
        QTest::newRow("min x") << false << "min" << "x" << qint64(0);
        QTest::newRow("min -3") << false << "min" << "-3" << qint64(0);
        QTest::newRow("min 5 above max 2") << false << "min" << "5" << qint64(5);
        QTest::newRow("max 0") << false << "max" << "0" << qint64(1);
        QTest::newRow("max 5000") << false << "max" << "5000" << qint64(999);
        QTest::newRow("max 2 below min 5") << false << "max" << "2" << qint64(2);
        QTest::newRow("sort order new") << false << "new sort" << "77" << qint64(0);
        QTest::newRow("sort order existing") << false << "existing sort" << "1234567" << qint64(999999);
    }
    void savedValues()
    {
        QFETCH(bool, variation);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(qint64, sent);
        TemplateSaveInput input = addonInput();
        // min is 5 for the max rows, so the "max 2 below min 5" row really sits below min; the
        // other rows keep min at 0.
        input.minSelectText = field == "max" ? QStringLiteral("5") : QStringLiteral("0");
        if (variation) {
            input.kind = TemplateKind::variation;
            // Two zero-priced options, so the first and second prices can be checked apart.
            input.options = {::typed({}, "Small", "0"), ::typed({}, "Large", "0")};
        }
        if (field == "price")
            input.options[0].priceText = typed;
        else if (field == "first price")
            input.options[0].priceText = typed;
        else if (field == "second price")
            input.options[1].priceText = typed;
        else if (field == "min")
            input.minSelectText = typed, input.maxSelectText = QStringLiteral("2");
        else if (field == "max")
            input.maxSelectText = typed;
        else if (field == "new sort")
            input.initialSortOrder = typed.toLongLong();
        else if (field == "existing sort")
            input.isNew = false, input.templateId = QStringLiteral("g1"), input.initialSortOrder = typed.toLongLong();

        const TemplateSavePlan plan = template_save::plan(input);
        // Prints the refusal if the plan is refused, since every row here is valid.
        QVERIFY2(plan.refusal.isEmpty(), qPrintable(plan.refusal));
        const TemplateSaveStep& head = plan.steps.first();
        // Prices come from the last step's new options; min, max and sort order come from the
        // group in the first step.
        const Json& added = plan.steps.last().newOptions.value(field == "second price" ? 1 : 0);
        qint64 actual = -1;
        if (field.contains("price"))
            actual = added.at("priceDelta").get<qint64>();
        else if (field == "min")
            actual = head.group.minSelect;
        else if (field == "max")
            actual = head.group.maxSelect;
        else
            actual = head.group.sortOrder;
        QCOMPARE(actual, sent);
    }

    // Each row breaks several rules at once and expects only the first refusal. The name is
    // checked first, then unread options, then whether any option exists, then blank option names.
    void refusalsComeInOrder_data()
    {
        QTest::addColumn<bool>("variation");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("optionNames");
        QTest::addColumn<bool>("unread");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("blank name first") << true << "  " << QStringList{} << false << "Template name is required.";
        QTest::newRow("no variation option") << true << "Size" << QStringList{} << false
                                             << "At least one variation option is required.";
        QTest::newRow("no add-on option") << false << "Dips" << QStringList{} << false
                                          << "At least one add-on option is required.";
        // " " counts as blank, and the first blank option is reported by its 1-based position, 2.
        QTest::newRow("second option blank") << true << "Size" << QStringList{"Small", " ", ""} << false
                                             << "Option 2 name is required.";
        // The option's blank name goes unreported because the unread check comes before the option
        // checks.
        QTest::newRow("options unread") << false << "Dips" << QStringList{""} << true
                                        << "Template options could not be loaded. Retry before saving.";
        QTest::newRow("name before unread") << false << "" << QStringList{} << true << "Template name is required.";
    }
    void refusalsComeInOrder()
    {
        QFETCH(bool, variation);
        QFETCH(QString, name);
        QFETCH(QStringList, optionNames);
        QFETCH(bool, unread);
        QFETCH(QString, refusal);
        TemplateSaveInput input = addonInput();
        input.kind = variation ? TemplateKind::variation : TemplateKind::addonGroup;
        input.name = name;
        input.optionsUnread = unread;
        input.options.clear();
        for (const QString& n : optionNames)
            input.options << typed({}, n, "0");
        const TemplateSavePlan plan = template_save::plan(input);
        QCOMPARE(plan.refusal, refusal);
        // A refused plan has no steps.
        QVERIFY(plan.steps.isEmpty());
    }
};

OVENLARK_TEST(TemplateRecordsTest)
#include "tst_template_records.moc"
