// The item editor's group drafts: reading them from their maps, the
// template rules, the option maps and the snapshots of linked groups.

#include "support/test_metatypes.h"
#include "support/test_registry.h"

#include "screens/menu/item_drafts.h"

#include <QTest>

namespace {

// Parses a JSON literal for the fromMap calls and dereferences the result directly, so each
// literal here has to be valid JSON.
Json draftMap(const char* text) { return *json::parse(QByteArray(text)); }

// Flattens each option to "name=price" and adds "*" to the default, so a whole list can be checked
// in one QCOMPARE. Names keep their text exactly as read, so " Small " shows as " Small =0*".
QStringList optionNames(const QList<VariationOptionDraft>& options)
{
    QStringList out;
    for (const auto& o : options)
        out << o.name + '=' + o.priceText + (o.isDefault ? "*" : "");
    return out;
}

} // namespace

class ItemDraftsTest : public QObject {
    Q_OBJECT
private slots:
    // Each row holds a raw group map, the selection type and limit texts the draft should read
    // from it, and the three template flags. Together the rows cover the type defaults, the limit
    // clamping, and when a group counts as linked.
    void variationFromMap_data()
    {
        QTest::addColumn<QString>("map");
        QTest::addColumn<QString>("selectionType");
        QTest::addColumn<QString>("minSelect");
        QTest::addColumn<QString>("maxSelect");
        QTest::addColumn<bool>("usesTemplate");
        QTest::addColumn<bool>("local");
        QTest::addColumn<bool>("linked");
        // With no selectionType the group is single with limits 1/1, so the 7 in maxSelect is
        // ignored.
        QTest::newRow("no type: single whatever maxSelect says")
            << R"({"title":"Size","maxSelect":7})" << "single" << "1" << "1" << false << false << false;
        // Upper-case "MULTI" reads as "multi", a multi group's minimum text is "0", and a
        // maxSelect of 0 reads as "1".
        QTest::newRow("MULTI with 0") << R"({"selectionType":"MULTI","maxSelect":0})" << "multi" << "0" << "1" << false
                                      << false << false;
        // A maxSelect over the ceiling clamps to 999 (5000 -> "999").
        QTest::newRow("multi with 5000") << R"({"selectionType":"multi","maxSelect":5000})" << "multi" << "0" << "999"
                                         << false << false << false;
        // A maxSelect given as text is read as its number, so "4" becomes "4".
        QTest::newRow("multi with text 4") << R"({"selectionType":"multi","maxSelect":"4"})" << "multi" << "0" << "4"
                                           << false << false << false;
        // For a variation group a templateName with no templateId already counts as using a
        // template, and the group is linked because nothing unlinks it.
        QTest::newRow("template name alone uses a template")
            << R"({"templateName":"Crust"})" << "single" << "1" << "1" << true << false << true;
        // _unlinkTemplate is read from text after trimming and ignoring case, so " TRUE " unlinks.
        QTest::newRow("linked unless unlinked (text true)")
            << R"({"templateId":"t-1","_unlinkTemplate":" TRUE "})" << "single" << "1" << "1" << true << false << false;
        QTest::newRow("unlink false stays linked")
            << R"({"templateId":"t-1","_unlinkTemplate":false})" << "single" << "1" << "1" << true << false << true;
        // The templateId is trimmed before its local_ prefix is checked, so " local_9" counts as a
        // local template and is never linked, even with _unlinkTemplate false.
        QTest::newRow("local_ id is never linked")
            << R"({"templateId":" local_9","_unlinkTemplate":false})" << "single" << "1" << "1" << true << true
            << false;
        // A group with no template is never linked, whatever _unlinkTemplate holds.
        QTest::newRow("no template: unlinked whatever it says")
            << R"({"_unlinkTemplate":false})" << "single" << "1" << "1" << false << false << false;
    }
    // Reads each row's map and compares the fields. It also checks that a freshly read draft has
    // no linked snapshot and does not hide its price.
    void variationFromMap()
    {
        QFETCH(QString, map);
        const VariationDraft d = VariationDraft::fromMap(*json::parse(map));
        QTEST(d.selectionType, "selectionType");
        QTEST(d.minSelectText, "minSelect");
        QTEST(d.maxSelectText, "maxSelect");
        QTEST(d.usesTemplate(), "usesTemplate");
        QTEST(d.isLocalTemplate(), "local");
        QTEST(d.isLinked(), "linked");
        QVERIFY(!d.linkedSnapshot);
        QVERIFY(!d.hidePrice);
    }

    // Reads options of mixed shapes from one group map, then checks how the draft keeps them and
    // how each option writes itself back out.
    void variationOptionsAndTheirMaps()
    {
        // The string entry "skipped" is not an object and is dropped, which leaves three options.
        // "Large" has priceAdjustment as text "12.5" and isDefault as text "true". "Medium" has no
        // price, so its price reads as "0".
        const VariationDraft d = VariationDraft::fromMap(draftMap(R"({"id":"g1","title":"Size","options":[
            {"id":"o1","name":" Small ","priceAdjustment":0,"isDefault":true},
            "skipped",
            {"name":"Large","priceAdjustment":"12.5","isDefault":"true","priceBy":{"a":3.9,"b":"7","c":"x"}},
            {"name":"Medium"}],"_optionsExpanded":true,"dependsOn":"Crust"})"));
        // The draft keeps names untrimmed. A default given as text "true" does not count, so only
        // Small carries "*". The price text "12.5" is kept as typed.
        QCOMPARE(optionNames(d.options), (QStringList{" Small =0*", "Large=12.5", "Medium=0"}));
        QVERIFY(d.optionsExpanded);
        QCOMPARE(d.dependsOn.value_or("<none>"), QStringLiteral("Crust"));
        // toMap trims the name and writes the price as an integer.
        QCOMPARE(json::dump(d.options.at(0).toMap()),
            QStringLiteral(R"({"id":"o1","name":"Small","priceAdjustment":0,"isDefault":true})"));
        // A missing id is written as "". The price text "12.5" is not a whole number and is
        // written as 0. isDefault becomes a real false. In priceBy, 3.9 is cut to 3, "7" is read
        // as 7, and "x" becomes 0.
        QCOMPARE(json::dump(d.options.at(1).toMap()),
            QStringLiteral(R"({"id":"","name":"Large","priceAdjustment":0,"isDefault":false,"priceBy":{"a":3,"b":7,"c":0}})"));
        // The price text is trimmed before it is read, so " 7 " is written as the integer 7.
        VariationOptionDraft seven = VariationOptionDraft::empty(false);
        seven.priceText = " 7 ";
        QCOMPARE(seven.toMap().at("priceAdjustment").get<qint64>(), 7);
    }

    // Add-on groups and their options: the blank group, how option and group maps are read,
    // previews, and a group built from a template together with its snapshot.
    void addOnDraftsAndTemplates()
    {
        // A blank add-on group starts with no options, unfolded, and unlinked.
        ItemAddOnDraft named = ItemAddOnDraft::empty("local-1");
        named.templateName = "Toppings";
        QVERIFY(!named.usesTemplate()); // a name alone is not a template for an add-on group
        QCOMPARE(named.options.size(), 0);
        QVERIFY(named.unlinkTemplate && named.optionsExpanded);

        // priceDelta is null here, so the option's price comes from "price" (150). Its id and name
        // are trimmed only in toMap, and toMap writes the price as priceDelta.
        const auto option = ItemAddOnOptionDraft::fromMap(draftMap(R"({"id":" a1 ","name":" Olives ","priceDelta":null,"price":150})"));
        QCOMPARE(option.priceText, QStringLiteral("150"));
        QCOMPARE(option.name, QStringLiteral(" Olives "));
        QCOMPARE(json::dump(option.toMap()), QStringLiteral(R"({"id":"a1","name":"Olives","priceDelta":150})"));
        // An empty map gives the price text "0".
        QCOMPARE(ItemAddOnOptionDraft::fromMap(draftMap("{}")).priceText, QStringLiteral("0"));

        // The group has no maxSelect, so it reads as 0. minSelect "2" is read from text, sortOrder
        // 1.8 is cut to 1, "required" fills isRequired, and the id " g " is trimmed.
        const AddonGroupDraft group = AddonGroupDraft::fromMap(
            draftMap(R"({"id":" g ","name":"Dips","minSelect":"2","sortOrder":1.8,"required":true})"));
        QCOMPARE(group.maxSelect, 0);
        QCOMPARE(group.minSelect, 2);
        QCOMPARE(group.sortOrder, 1);
        QVERIFY(group.isRequired);
        QCOMPARE(group.id, QStringLiteral("g"));

        // A preview trims its name and reads the text price "40" as 40.
        const auto preview = AddonOptionPreview::fromMap(draftMap(R"({"id":"p","name":" Mayo ","price":"40"})"));
        QCOMPARE(preview, (AddonOptionPreview{"p", "Mayo", 40}));
        // A priceDelta that is present but not a whole number gives 0. The preview does not fall
        // back to "price" (9) in that case.
        QCOMPARE(AddonOptionPreview::fromMap(draftMap(R"({"priceDelta":"12.5","price":9})")).priceDelta, 0);

        // The draft takes the template's id as its templateId and leaves its own id empty. Its
        // title comes from the group name and its limits from the group's minSelect and maxSelect.
        // It starts linked and folded, and it keeps a snapshot of title, limits as text, required
        // and the options, with each price written as priceDelta.
        const ItemAddOnDraft linked = ItemAddOnDraft::fromTemplate(group.copyWith({preview}));
        QCOMPARE(linked.templateId, QStringLiteral("g"));
        QCOMPARE(linked.id, QString());
        QCOMPARE(linked.title, QStringLiteral("Dips"));
        QCOMPARE(linked.minSelectText + "/" + linked.maxSelectText, QStringLiteral("2/0"));
        QVERIFY(linked.isLinked() && !linked.optionsExpanded && linked.isRequired);
        QCOMPARE(json::dump(*linked.linkedSnapshot),
            QStringLiteral(R"({"title":"Dips","min":"2","max":"0","required":true,"options":[{"id":"p","name":"Mayo","priceDelta":40}]})"));
    }

    // Restoring a linked snapshot puts back what the template fixes: title, options, and for
    // add-on groups the limits and required. The group's own identity and its fold and link state
    // stay as they are.
    void restoringSnapshots()
    {
        // Without a snapshot nothing changes.
        VariationDraft plain = VariationDraft::fromMap(draftMap(R"({"title":"Size","options":[{"name":"S"}]})"));
        // With no snapshot captured, restore returns without changing anything.
        plain.restoreLinkedSnapshot();
        QCOMPARE(plain.title, QStringLiteral("Size"));
        QCOMPARE(plain.options.size(), 1);

        VariationDraft v = VariationDraft::fromMap(draftMap(
            R"({"id":"g","title":" Size ","templateId":"t","templateName":"Sizes","_unlinkTemplate":false,
                "options":[{"id":"a","name":"Small","priceAdjustment":0,"isDefault":true},{"name":"Large","priceAdjustment":300}]})"));
        // The snapshot is taken before the edits below, so restore returns the group to this
        // point.
        v.captureLinkedSnapshot();
        v.title = "Mine";
        v.unlinkTemplate = true;
        v.optionsExpanded = true;
        v.options = {VariationOptionDraft::empty(false)};
        // Restore brings back the title trimmed (" Size " becomes "Size") and the original two
        // options. It leaves id, templateId and templateName alone, and it keeps the unlink and
        // the expanded state set just before it.
        v.restoreLinkedSnapshot();
        QCOMPARE(v.title, QStringLiteral("Size"));
        QCOMPARE(optionNames(v.options), (QStringList{"Small=0*", "Large=300"}));
        QCOMPARE(v.id + "|" + v.templateId + "|" + v.templateName, QStringLiteral("g|t|Sizes"));
        QVERIFY(v.optionsExpanded && v.unlinkTemplate);

        // As the checks below show, the arguments are: item type, id, required, max 3, min 1,
        // title, one option priced "40", templateId, and templateName. The draft comes back with
        // its snapshot already captured, so restore works here without calling
        // captureLinkedSnapshot.
        ItemAddOnDraft a = ItemAddOnDraft::fromExistingLinkedTemplate(
            "BURGER", "id-1", true, 3, 1, "Dips", {{"o", "Mayo", "40"}}, "tpl", "Dip template");
        a.title = "";
        a.minSelectText = "9";
        a.isRequired = false;
        a.optionsExpanded = true;
        a.options.clear();
        a.restoreLinkedSnapshot();
        // The restored minimum is 1 and the maximum 3, taken from the snapshot and not from the
        // edited "9".
        QCOMPARE(a.title + "|" + a.minSelectText + "|" + a.maxSelectText, QStringLiteral("Dips|1|3"));
        QVERIFY(a.isRequired);
        QCOMPARE(a.options.size(), 1);
        QCOMPARE(a.options.at(0).priceText, QStringLiteral("40"));
        QCOMPARE(a.id + "|" + a.templateId + "|" + a.templateName + "|" + a.applicableItemType,
            QStringLiteral("id-1|tpl|Dip template|BURGER"));
        QVERIFY(a.optionsExpanded);

        // A snapshot missing its limits restores the blank group's.
        a.linkedSnapshot = draftMap(R"({"title":"X","options":"none"})");
        // The options value "none" is not an array, so the restored option list is empty, and a
        // missing "required" restores as false.
        a.restoreLinkedSnapshot();
        QCOMPARE(a.minSelectText + "/" + a.maxSelectText, QStringLiteral("0/1"));
        QVERIFY(a.options.isEmpty());
        QVERIFY(!a.isRequired);

        // An existing custom group is unlinked, has no snapshot, and starts folded. A linked group
        // read the same way does keep a snapshot.
        const ItemAddOnDraft custom = ItemAddOnDraft::fromExistingCustom("PIZZA", "c", false, 2, 0, "Extras", {});
        QVERIFY(!custom.isLinked() && !custom.linkedSnapshot && !custom.optionsExpanded);
    }
};

OVENLARK_TEST(ItemDraftsTest)
#include "tst_item_drafts.moc"
