/*
 * Tests the printer settings service and AdminPrinter without any UI: reading stored JSON text,
 * normalisation in create and fromJson, the order of upsert's validation rules, the five-printer
 * limit, deleting, auto-print, the cache, listing system printers through the printing double, and
 * printing one PDF to several printers with a result and log entry for each. init gives every test
 * a fresh temporary home and clears the process caches, the preference store and the service, so
 * stored text never carries over between tests. writeStoredText edits the preference file
 * directly, outside the service, to stand for changes the service did not make.
 */
#include "support/fake_printing.h"
#include "support/log_text.h"
#include "support/run_task.h"
#include "support/temp_home.h"
#include "support/test_registry.h"

#include "platform/preference_store.h"
#include "services/printer_settings_service.h"

#include <QFile>
#include <QTest>

using testsupport::FakePrinting;
using testsupport::runTask;

namespace {

// Raw strings stay out of macros (moc cannot read them there).
QString S(const char* text) { return QString::fromUtf8(text); }

// The service's own storage key; in the file it is stored under PreferenceStore::keyPrefix
// prepended to it.
const QString key = PrinterSettingsService::storageKey;

// Writes the stored text straight into the preference file, as another
// process or an older build would.
void writeStoredText(const std::optional<QString>& text)
{
    // The whole file object is read and written back, so other keys survive; a file that is
    // missing or is not an object starts as an empty object.
    Json file = PreferenceStore::readFileObject(PreferenceStore::filePath());
    if (!file.is_object())
        file = Json::object();
    const std::string k = (PreferenceStore::keyPrefix + key).toStdString();
    // A nullopt erases the key, giving the "missing" case, as opposed to storing empty or blank
    // text.
    if (text)
        file[k] = text->toStdString();
    else
        file.erase(k);
    QVERIFY(PreferenceStore::writeFileObject(PreferenceStore::filePath(), file));
}

QString storedText()
{
    // Reads through the preference store; an absent key reads as an empty string.
    return PreferenceStore::instance().readString(key).value_or(QString());
}

AdminPrinter savedPrinter(const QString& id, const QString& name, const QString& url, bool autoPrint = false)
{
    // The system name is the URL plus " name": savedPrinter("2", "Good", "ok") stores "ok name",
    // which printToPrinters later expects as the printer's display name.
    return AdminPrinter::create(id, name, url + QStringLiteral(" name"), url, autoPrint);
}

QStringList names(const QList<AdminPrinter>& printers)
{
    QStringList out;
    for (const auto& p : printers)
        out << p.shortName;
    return out;
}

QStringList names(const QList<SystemPrinter>& printers)
{
    QStringList out;
    for (const auto& p : printers)
        out << p.displayName;
    return out;
}

QPageLayout receiptFormat()
{
    // A 216 by 724 point page with 10-point margins; printToPrinters checks that this size reaches
    // the printing call unchanged.
    return QPageLayout(QPageSize(QSizeF(216, 724), QPageSize::Point, QString(), QPageSize::ExactMatch),
                       QPageLayout::Portrait, QMarginsF(10, 10, 10, 10), QPageLayout::Point);
}

} // namespace

class TestPrinterSettings : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::TempHome> m_home;
    PrinterSettingsService& service() { return PrinterSettingsService::instance(); }

private slots:
    // The home is created first, so the cleared caches and the invalidated store reload from the
    // new, empty home.
    void init()
    {
        m_home = std::make_unique<testsupport::TempHome>();
        testsupport::resetProcessCaches();
        PreferenceStore::instance().invalidate();
        service().resetForTests();
    }
    void cleanup() { m_home.reset(); }

    // Stored text that is missing, blank, not JSON, or a single object rather than an array all
    // load as no printers. Seven usable records load as only the first five, so the limit applies
    // on load too.
    void loadReadsStoredText_data()
    {
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<QStringList>("expected");
        const auto usable = [](int i) {
            return S("{\"id\":\"%1\",\"shortName\":\"P%1\",\"systemName\":\"N%1\",\"systemUrl\":\"u%1\"}").arg(i);
        };
        QStringList seven;
        for (int i = 1; i <= 7; ++i)
            seven << usable(i);
        QTest::newRow("missing") << std::optional<QString>() << QStringList{};
        QTest::newRow("blank") << std::optional<QString>(QStringLiteral("   ")) << QStringList{};
        QTest::newRow("not json") << std::optional<QString>(QStringLiteral("[{oops")) << QStringList{};
        QTest::newRow("object") << std::optional<QString>(S("{\"id\":\"1\",\"shortName\":\"A\",\"systemUrl\":\"u\"}"))
                                << QStringList{};
        QTest::newRow("seven usable: first five")
            << std::optional<QString>(QStringLiteral("[%1]").arg(seven.join(',')))
            << QStringList{"P1", "P2", "P3", "P4", "P5"};
        // The number, string, null and the record without systemUrl are dropped before counting,
        // so they use up none of the five places.
        QTest::newRow("unusable and non-objects dropped before the limit")
            << std::optional<QString>(S("[1,\"x\",null,{\"id\":\"a\",\"shortName\":\"NoUrl\",\"systemName\":\"n\"},%1,%2]")
                                          .arg(usable(1), usable(2)))
            << QStringList{"P1", "P2"};
    }
    void loadReadsStoredText()
    {
        QFETCH(std::optional<QString>, stored);
        QFETCH(QStringList, expected);
        // Each row writes its text straight to the file; the service was reset in init, so the
        // first load reads that file.
        writeStoredText(stored);
        QCOMPARE(names(service().loadPrinters()), expected);
    }

    // The alternate keys name, printerName and printerUrl are read; every value is trimmed and
    // inner runs of spaces collapse. Auto-print is set only by a JSON boolean, so the string
    // "true" leaves it off.
    void fromJsonReadsAlternateKeysAndStrictFlag()
    {
        const auto p = AdminPrinter::fromJson(*json::parse(S(
            "{\"id\":\" 7 \",\"name\":\"  Front   desk \",\"printerName\":\" Epson \",\"printerUrl\":\" ipp://x \",\"autoPrint\":\"true\"}")));
        QCOMPARE(p.id, QStringLiteral("7"));
        QCOMPARE(p.shortName, QStringLiteral("Front desk"));
        QCOMPARE(p.systemName, QStringLiteral("Epson"));
        QCOMPARE(p.systemUrl, QStringLiteral("ipp://x"));
        QVERIFY(!p.autoPrint);
        // The main keys win over the alternates; null main keys fall back.
        const auto q = AdminPrinter::fromJson(*json::parse(S(
            "{\"shortName\":\"Main\",\"name\":\"Alt\",\"systemName\":null,\"printerName\":\"AltName\",\"systemUrl\":\"u\",\"autoPrint\":true}")));
        QCOMPARE(q.shortName, QStringLiteral("Main"));
        QCOMPARE(q.systemName, QStringLiteral("AltName"));
        QVERIFY(q.autoPrint);
        QVERIFY(q.id.isEmpty());
    }

    // A null or blank id gets a generated numeric id, and two creates get different ones; a given
    // id is trimmed and kept. Names and URL are trimmed, and tabs or runs of spaces inside become
    // one space.
    void createGivesUniqueIdsAndNormalises()
    {
        const auto a = AdminPrinter::create(std::nullopt, QStringLiteral("  Kitchen \t  Left  "), QStringLiteral(" N "),
                                            QStringLiteral(" U "), false);
        const auto b = AdminPrinter::create(QStringLiteral("  "), QStringLiteral("x"), QStringLiteral("n"),
                                            QStringLiteral("u"), false);
        QCOMPARE(a.shortName, QStringLiteral("Kitchen Left"));
        QCOMPARE(a.systemName, QStringLiteral("N"));
        QCOMPARE(a.systemUrl, QStringLiteral("U"));
        bool ok = false;
        QVERIFY(a.id.toLongLong(&ok) > 1'600'000'000'000'000LL && ok);
        QVERIFY(a.id != b.id);
        QCOMPARE(AdminPrinter::create(QStringLiteral(" id-9 "), "x", "n", "u", false).id, QStringLiteral("id-9"));
    }

    // The stored array writes keys in the order id, shortName, systemName, systemUrl, autoPrint,
    // with the name already normalised.
    void upsertWritesOrderedJsonAndNormalisedName()
    {
        service().upsertPrinter(AdminPrinter::create(QStringLiteral("1"), QStringLiteral("  Front   Desk "),
                                                     QStringLiteral("Receipt PDF"), QStringLiteral("ReceiptPDF"), true));
        QCOMPARE(storedText(),
                 S("[{\"id\":\"1\",\"shortName\":\"Front Desk\",\"systemName\":\"Receipt PDF\",\"systemUrl\":\"ReceiptPDF\",\"autoPrint\":true}]"));
    }

    // The rules are checked in this order: short name present, short name length (19 accepted, 20
    // refused), then system name and URL present, then clashes. Clashes are found record by record
    // in saved order, name before address within each record, trimmed and ignoring case. Example:
    // "Counter" with URL "K" matches record 2 by name, but record 1 by address comes first, so the
    // address error wins.
    void upsertRules_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("shortName");
        QTest::addColumn<QString>("systemName");
        QTest::addColumn<QString>("systemUrl");
        QTest::addColumn<QString>("error"); // empty: accepted
        // Saved: {1, Kitchen, k}, {2, Counter, c}.
        QTest::newRow("19 characters") << "3" << QString(19, 'a') << "n" << "x" << "";
        QTest::newRow("20 characters") << "3" << QString(20, 'a') << "n" << "x"
                                       << PrinterSettingsService::shortNameTooLongText;
        QTest::newRow("blank name first, though printer missing too")
            << "3" << "   " << "" << "" << PrinterSettingsService::shortNameRequiredText;
        QTest::newRow("too long before missing printer") << "3" << QString(25, 'a') << "" << ""
                                                         << PrinterSettingsService::shortNameTooLongText;
        QTest::newRow("no system name") << "3" << "Bar" << " " << "x" << PrinterSettingsService::selectPrinterText;
        QTest::newRow("no address") << "3" << "Bar" << "n" << " " << PrinterSettingsService::selectPrinterText;
        QTest::newRow("name of another in other case") << "3" << "kITCHEN" << "n" << "x"
                                                       << PrinterSettingsService::duplicateNameText;
        QTest::newRow("address of another in other case") << "3" << "Bar" << "n" << " C "
                                                          << PrinterSettingsService::duplicatePrinterText;
        QTest::newRow("first saved record decides: name of 1 beats address of 1")
            << "3" << "Kitchen" << "n" << "k" << PrinterSettingsService::duplicateNameText;
        QTest::newRow("list order decides: address of 1 before name of 2")
            << "3" << "Counter" << "n" << "K" << PrinterSettingsService::duplicatePrinterText;
        // A record clashes only with the other records, not with itself, so an unchanged edit of
        // id 1 is accepted.
        QTest::newRow("editing itself unchanged") << "1" << "Kitchen" << "n" << "k" << "";
        QTest::newRow("renaming itself to another's name") << "1" << "counter" << "n" << "k"
                                                           << PrinterSettingsService::duplicateNameText;
    }
    void upsertRules()
    {
        QFETCH(QString, id);
        QFETCH(QString, shortName);
        QFETCH(QString, systemName);
        QFETCH(QString, systemUrl);
        QFETCH(QString, error);
        // Each row starts from the same two saved printers, Kitchen with URL "k" and Counter with
        // URL "c".
        service().upsertPrinter(savedPrinter("1", "Kitchen", "k"));
        service().upsertPrinter(savedPrinter("2", "Counter", "c"));
        const QString before = storedText();
        AdminPrinter p = AdminPrinter::create(id, shortName, systemName, systemUrl, false);
        try {
            service().upsertPrinter(p);
            QVERIFY2(error.isEmpty(), "accepted a record that should be refused");
        } catch (const PrinterSettingsError& e) {
            QCOMPARE(e.message(), error);
            QCOMPARE(e.kind(), PrinterSettingsError::Kind::invalidArgument);
            QCOMPARE(storedText(), before);
        }
    }

    // A sixth new id is refused with kind state, not invalidArgument, and nothing is written; an
    // edit of id 3 while five are saved still succeeds and keeps its place in the list.
    void limitRefusesSixthButEditsStillWork()
    {
        for (int i = 1; i <= 5; ++i)
            service().upsertPrinter(savedPrinter(QString::number(i), QStringLiteral("P%1").arg(i), QStringLiteral("u%1").arg(i)));
        const QString five = storedText();
        try {
            service().upsertPrinter(savedPrinter("6", "P6", "u6"));
            QFAIL("a sixth printer was added");
        } catch (const PrinterSettingsError& e) {
            QCOMPARE(e.kind(), PrinterSettingsError::Kind::state);
            QCOMPARE(e.message(), QStringLiteral("You can add up to 5 printers."));
        }
        QCOMPARE(storedText(), five);
        service().upsertPrinter(savedPrinter("3", "Renamed", "u3"));
        QCOMPARE(names(service().loadPrinters(true)), (QStringList{"P1", "P2", "Renamed", "P4", "P5"}));
    }

    // autoPrintPrinters follows list order, not the order the switches were set: A comes before C
    // although C was switched on first.
    void deleteAndAutoPrint()
    {
        service().upsertPrinter(savedPrinter("1", "A", "a"));
        service().upsertPrinter(savedPrinter("2", "B", "b"));
        service().upsertPrinter(savedPrinter("3", "C", "c"));
        service().setAutoPrint("3", true);
        service().setAutoPrint("1", true);
        QCOMPARE(names(service().autoPrintPrinters()), (QStringList{"A", "C"}));
        service().setAutoPrint("1", false);
        QCOMPARE(names(service().autoPrintPrinters()), (QStringList{"C"}));

        // An unknown id writes nothing: not even an outside change is overwritten.
        writeStoredText(QStringLiteral("not json"));
        service().setAutoPrint("nobody", true);
        QCOMPARE(storedText(), QStringLiteral("not json"));

        writeStoredText(S(
            "[{\"id\":\"1\",\"shortName\":\"A\",\"systemName\":\"a\",\"systemUrl\":\"a\"},{\"id\":\"2\",\"shortName\":\"B\",\"systemName\":\"b\",\"systemUrl\":\"b\"},{\"id\":\"1\",\"shortName\":\"A2\",\"systemName\":\"a2\",\"systemUrl\":\"a2\"},{\"id\":\"9\",\"shortName\":\"Bad\"}]"));
        // Deleting id 1 removes both records with that id, and the rewrite also drops record 9,
        // which has no usable URL; autoPrint is written out as false.
        service().deletePrinter("1");
        QCOMPARE(storedText(), S("[{\"id\":\"2\",\"shortName\":\"B\",\"systemName\":\"b\",\"systemUrl\":\"b\",\"autoPrint\":false}]"));
        // A delete of nothing still rewrites the list (dropping unreadable text).
        writeStoredText(QStringLiteral("{}"));
        // Deleting an id that does not exist still rewrites the list: "{}" is read as no printers
        // and written back as "[]".
        service().deletePrinter("none");
        QCOMPARE(storedText(), QStringLiteral("[]"));
    }

    // After the service's own write, outside text is not seen by plain loads or by
    // autoPrintPrinters, which answer from the cache (A has auto-print off, hence empty). A forced
    // load reads the outside text and refreshes the cache, so the next plain load sees it too.
    void cacheAnswersUntilForced()
    {
        service().upsertPrinter(savedPrinter("1", "A", "a"));
        writeStoredText(S("[{\"id\":\"2\",\"shortName\":\"Outside\",\"systemName\":\"o\",\"systemUrl\":\"o\"}]"));
        QCOMPARE(names(service().loadPrinters()), QStringList{"A"});
        QCOMPARE(names(service().autoPrintPrinters()), QStringList{});
        QCOMPARE(names(service().loadPrinters(true)), QStringList{"Outside"});
        QCOMPARE(names(service().loadPrinters()), QStringList{"Outside"});
    }

    void listSystemPrinters_data()
    {
        QTest::addColumn<QList<SystemPrinter>>("reported");
        QTest::addColumn<bool>("canList");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QStringList>("expected");
        using F = FakePrinting;
        // The default printer comes first, then the rest by lower-cased name, so "alpha" precedes
        // "Beta"; Zed, made with both flags false, is left out.
        QTest::newRow("default first, then by lower-cased name")
            << QList<SystemPrinter>{F::printer("b", "Beta"), F::printer("o", "Office", true), F::printer("a", "alpha"),
                                    F::printer("z", "Zed", false, false)}
            << true << false << QStringList{"Office", "alpha", "Beta"};
        // Printers are keyed by trimmed address, or by name when the address is blank: " q " and
        // "q" share a key, so Second replaces First; a printer blank in both is skipped.
        QTest::newRow("key: address, else name; later same key replaces; blank key skipped")
            << QList<SystemPrinter>{F::printer(" q ", "First"), F::printer("", "NameOnly"), F::printer("", " "),
                                    F::printer("q", "Second")}
            << true << false << QStringList{"NameOnly", "Second"};
        // When the platform cannot list, the result is empty, and listCalls is checked to be zero:
        // the printing double is never asked.
        QTest::newRow("cannot list") << QList<SystemPrinter>{F::printer("a", "A")} << false << false << QStringList{};
        QTest::newRow("listing fails") << QList<SystemPrinter>{F::printer("a", "A")} << true << true << QStringList{};
    }
    void listSystemPrinters()
    {
        QFETCH(QList<SystemPrinter>, reported);
        QFETCH(bool, canList);
        QFETCH(bool, fails);
        QFETCH(QStringList, expected);
        FakePrinting printing;
        printing.printers = reported;
        printing.canList = canList;
        printing.listFails = fails;
        QCOMPARE(names(runTask(service().listSystemPrinters())), expected);
        if (!canList)
            QCOMPARE(printing.listCalls, 0);
    }

    // Records with a blank URL are skipped entirely, with no result and no call. The rest give one
    // result each in input order: a failure passes its reason through, a success reads "Sent" and
    // a refusal reads "Cancelled".
    void printToPrinters()
    {
        FakePrinting printing;
        printing.answer("bad", FakePrinting::Answer::fail, "Printer offline");
        printing.answer("no", FakePrinting::Answer::refuse);
        AdminPrinter unusable = savedPrinter("9", "Unusable", "");
        const QByteArray pdf("%PDF-1.4 fake");
        const auto results = runTask(service().printPdfToPrinters(
            "Receipt_42.pdf", receiptFormat(), pdf,
            {savedPrinter("1", "Bad", "bad"), unusable, savedPrinter("2", "Good", "ok"), savedPrinter("3", "No", "no")}));
        QCOMPARE(results, (QList<PrinterPrintResult>{{false, "Printer offline"}, {true, "Sent"}, {false, "Cancelled"}}));
        QCOMPARE(printing.directCalls.size(), 3);
        // The second call belongs to Good: the printer is built from the record, with its URL as
        // address and its system name as display name, marked available and not default.
        const auto& call = printing.directCalls[1];
        QCOMPARE(call.printer.address, QStringLiteral("ok"));
        QCOMPARE(call.printer.displayName, QStringLiteral("ok name"));
        QVERIFY(!call.printer.isDefault);
        QVERIFY(call.printer.isAvailable);
        QCOMPARE(call.jobName, QStringLiteral("Receipt_42.pdf"));
        QCOMPARE(call.pdf, pdf);
        QCOMPARE(call.pageFormat.fullRectPoints().size(), QSizeF(216, 724));

        // An empty list, or one holding only unusable records, prints nothing and makes no further
        // calls.
        QVERIFY(runTask(service().printPdfToPrinters("J", receiptFormat(), pdf, {})).isEmpty());
        QVERIFY(runTask(service().printPdfToPrinters("J", receiptFormat(), pdf, {unusable})).isEmpty());
        QCOMPARE(printing.directCalls.size(), 3);
    }

    // Each printer that did not print leaves one entry in the log: which
    // printer, and why.
    void failedPrintIsLoggedWithItsReason()
    {
        FakePrinting printing;
        printing.answer("bad", FakePrinting::Answer::fail, "Printer offline");
        printing.answer("no", FakePrinting::Answer::refuse);
        const QByteArray pdf("%PDF-1.4 fake");
        runTask(service().printPdfToPrinters("J", receiptFormat(), pdf,
                                             {savedPrinter("1", "Bad", "bad"), savedPrinter("2", "Good", "ok"),
                                              savedPrinter("3", "No", "no")}));
        const QString log = testsupport::logText();
        // One entry for each failed printer, counted by the tag that ends each entry's first line.
        // A refusal is logged with a fixed sentence, although its result text is "Cancelled".
        QCOMPARE(log.count(QStringLiteral("][QuorvelAdmin]\n")), qsizetype(2));
        QVERIFY(log.contains(S("Receipt not printed on \"Bad\" (bad)\nerror: Printer offline\n")));
        QVERIFY(log.contains(S("Receipt not printed on \"No\" (no)\nerror: The printer did not take the job.\n")));
        QVERIFY(!log.contains(QStringLiteral("\"Good\"")));
    }

    // The system's printers are named after the system on Windows only.
    void systemPrinterWords()
    {
        // forSystem(true) gives the Windows wording; the other wording has no blank text and never
        // names Windows.
        const SystemPrinterWords windows = SystemPrinterWords::forSystem(true);
        QCOMPARE(windows.noneDetected, QStringLiteral("No Windows printers detected."));
        QCOMPARE(windows.nameRequired, QStringLiteral("Windows printer name is required."));
        QCOMPARE(windows.selectPrinter, QStringLiteral("Select a Windows printer."));
        QCOMPARE(windows.emptyHint, QStringLiteral("Add a Windows printer to print order receipts from Live Orders."));
        const SystemPrinterWords other = SystemPrinterWords::forSystem(false);
        const QStringList otherTexts{other.noneDetected, other.emptyHint,    other.choiceLabel,   other.nameLabel,
                                     other.nameHint,     other.nameRequired, other.selectPrinter, other.alreadyAdded};
        for (const QString& text : otherTexts) {
            QVERIFY(!text.trimmed().isEmpty());
            QVERIFY2(!text.contains(QStringLiteral("Windows")), qPrintable(text));
        }
#ifdef Q_OS_WIN
        QCOMPARE(PrinterSettingsService::selectPrinterText, windows.selectPrinter);
#else
        QCOMPARE(PrinterSettingsService::selectPrinterText, other.selectPrinter);
        QCOMPARE(PrinterSettingsService::duplicatePrinterText, other.alreadyAdded);
#endif
    }
};

OVENLARK_TEST(TestPrinterSettings)
#include "tst_printer_settings.moc"
