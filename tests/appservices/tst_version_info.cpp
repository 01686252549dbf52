/*
 * Checks how AdminAppVersionInfo reads a version record from JSON and how UpdateService turns a
 * record into an update demand, a download file name and allowed URLs. Each data-driven slot pairs
 * a `_data` table with a slot that fetches one row. The fromMap and merge tests parse the record
 * with parse and flatten the result into seven strings through fieldsOf, so a whole record is
 * compared in one QCOMPARE. init saves the global BuildConfig and resets the update service before
 * each test, and cleanup writes the config back, so the version and build number that updateDemand
 * sets do not carry into later tests.
 */
#include "support/test_registry.h"

#include "helpers/build_config.h"
#include "models/admin_app_version_info.h"
#include "services/update_service.h"

#include <QTest>

namespace {

// Dereferences the result of json::parse directly, so every record in these tables is written as
// valid JSON.
Json parse(const char* text) { return *json::parse(QByteArray(text)); }

// Flattens a record into the column order the fromMap table uses; the force flag becomes "forced"
// or "-" so it fits in the same QStringList as the text fields.
QStringList fieldsOf(const AdminAppVersionInfo& i)
{
    return {i.minimumVersion(), i.latestVersion(), i.downloadUrl(), i.websiteUrl(), i.releaseNotes(), i.fileName(),
            i.forceUpdate() ? "forced" : "-"};
}

} // namespace

// saved holds the BuildConfig taken in init and restored in cleanup.
class TestVersionInfo : public QObject {
    Q_OBJECT
    BuildConfig saved;

private slots:
    void init()
    {
        saved = BuildConfig::current();
        // Each test starts from a freshly reset update service singleton rather than one left over
        // from an earlier test.
        UpdateService::resetForTests();
    }
    // BuildConfig::current() is assignable here, so writing saved back undoes the versionName and
    // buildNumber that updateDemand changes.
    void cleanup() { BuildConfig::current() = saved; }

    // fields: minimum, latest, download, website, notes, file name, forced
    void fromMap_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QStringList>("fields");
        // Values are trimmed, so " 1.0.0 " becomes "1.0.0" and " Fixes " becomes "Fixes"; with no
        // force key the flag stays off.
        QTest::newRow("plain keys, trimmed")
            << QByteArray("{\"minimumVersion\":\" 1.0.0 \",\"latestVersion\":\"1.2.0\",\"downloadUrl\":\"https://x/a.msi\","
                          "\"websiteUrl\":\"https://x\",\"releaseNotes\":\" Fixes \",\"fileName\":\"a.msi\"}")
            << QStringList{"1.0.0", "1.2.0", "https://x/a.msi", "https://x", "Fixes", "a.msi", "-"};
        // A non-empty "windows" object is read in place of the top-level keys, so its 2.0 replaces
        // the top-level 1.0.
        QTest::newRow("windows object wins over the top level")
            << QByteArray("{\"latestVersion\":\"1.0\",\"windows\":{\"latestVersion\":\"2.0\"}}")
            << QStringList{"", "2.0", "", "", "", "", "-"};
        // An empty "windows" object counts as absent, and the lookup falls to platforms.Windows,
        // where "minVersion" fills the minimum.
        QTest::newRow("empty windows object falls to platforms.Windows")
            << QByteArray("{\"windows\":{},\"platforms\":{\"Windows\":{\"minVersion\":\"3.1\"}}}")
            << QStringList{"3.1", "", "", "", "", "", "-"};
        // The order in which keys are tried decides, not where they sit in the record: top-level
        // "WindowsLatestVersion" 5.0 is taken before "version" 4.0 inside "windows".
        QTest::newRow("key order beats source order")
            << QByteArray("{\"WindowsLatestVersion\":\"5.0\",\"windows\":{\"version\":\"4.0\"}}")
            << QStringList{"", "5.0", "", "", "", "", "-"};
        // A whitespace-only value and a null are both skipped, so the lookup reaches
        // "currentVersion" and trims " 1.3 " to "1.3".
        QTest::newRow("blank values do not count")
            << QByteArray("{\"WindowsLatestVersion\":\"  \",\"latestVersion\":null,\"currentVersion\":\" 1.3 \"}")
            << QStringList{"", "1.3", "", "", "", "", "-"};
        // The number 42 becomes the text "42"; "version" fills the latest version and "url" fills
        // the download address.
        QTest::newRow("numbers are read as text") << QByteArray("{\"version\":42,\"url\":\"https://x/i.exe\"}")
                                                 << QStringList{"", "42", "https://x/i.exe", "", "", "", "-"};
        QTest::newRow("mandatory text yes forces") << QByteArray("{\"mandatory\":\"yes\"}")
                                                   << QStringList{"", "", "", "", "", "", "forced"};
        // A real boolean false ends the search for the flag, so the later "mandatory": true is
        // never read.
        QTest::newRow("boolean false decides first")
            << QByteArray("{\"forceUpdate\":false,\"mandatory\":true}") << QStringList{"", "", "", "", "", "", "-"};
        // The text "no" is not understood, so the search goes on to "required", whose 1 forces the
        // update.
        QTest::newRow("unknown text moves on") << QByteArray("{\"forceUpdate\":\"no\",\"required\":1}")
                                               << QStringList{"", "", "", "", "", "", "forced"};
        // The platform map supplies the flag too: its false overrides the top-level true; the
        // extra "x" key keeps the map non-empty.
        QTest::newRow("platform map holds the flag")
            << QByteArray("{\"forceUpdate\":true,\"windows\":{\"forceUpdate\":false,\"x\":1}}")
            << QStringList{"", "", "", "", "", "", "-"};
        // A JSON array gives a record with every text field empty and no forced update.
        QTest::newRow("not an object") << QByteArray("[1,2]") << QStringList{"", "", "", "", "", "", "-"};
    }
    void fromMap()
    {
        QFETCH(QByteArray, record);
        QFETCH(QStringList, fields);
        QCOMPARE(fieldsOf(AdminAppVersionInfo::fromMap(parse(record.constData()))), fields);
    }

    void mergeLetsTheManifestWinFieldByField()
    {
        const auto backend = AdminAppVersionInfo::fromMap(parse(
            "{\"minimumVersion\":\"1.0.0\",\"latestVersion\":\"1.2.0\",\"downloadUrl\":\"https://b/old.msi\",\"releaseNotes\":\"b\",\"forceUpdate\":true}"));
        const auto manifest = AdminAppVersionInfo::fromMap(
            parse("{\"windows\":{\"latestVersion\":\"1.3.0\",\"downloadUrl\":\"https://m/new.msi\"},\"forceUpdate\":false}"));
        // Non-empty fields of the argument replace the receiver's: latest and download come from
        // the manifest, minimum and notes stay from the backend, and the backend's forced flag
        // holds although the manifest says false.
        QCOMPARE(fieldsOf(backend.merge(manifest)),
                 (QStringList{"1.0.0", "1.3.0", "https://m/new.msi", "", "b", "", "forced"}));
        // The forced flag survives when either side sets it, whichever way round the records are
        // merged.
        QVERIFY(AdminAppVersionInfo().merge(manifest.merge(backend)).forceUpdate());
        // A default-constructed record has no version rule.
        QVERIFY(!AdminAppVersionInfo().hasVersionRule());
        // Neither record gives a website, so the merged one has none.
        QVERIFY(!backend.merge(manifest).websiteUrl().size());
    }

    // demand: "none", "offered" or "forced"
    void updateDemand_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("build");
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QString>("demand");
        // Both rules allow 1.0.0 up to 1.2.0; forcedRule also sets the force flag.
        const QByteArray rule = "{\"minimumVersion\":\"1.0.0\",\"latestVersion\":\"1.2.0\"}";
        const QByteArray forcedRule = "{\"minimumVersion\":\"1.0.0\",\"latestVersion\":\"1.2.0\",\"forceUpdate\":true}";
        // 1.1.0 is at or above the 1.0.0 minimum but below the 1.2.0 latest, so an update is
        // offered.
        QTest::newRow("between minimum and latest") << "1.1.0" << "1" << rule << "offered";
        // Below the minimum the update is forced even without the flag.
        QTest::newRow("below minimum") << "0.9.0" << "1" << rule << "forced";
        QTest::newRow("latest already") << "1.2.0" << "1" << rule << "none";
        // With the flag set, any version below latest is forced; at latest nothing is asked.
        QTest::newRow("forced flag below latest") << "1.1.0" << "1" << forcedRule << "forced";
        QTest::newRow("forced flag at latest") << "1.2.0" << "1" << forcedRule << "none";
        // A bare number as latest is compared with the build number: 41 < 42 offers, 42 == 42 does
        // not.
        QTest::newRow("build number below") << "1.0.0" << "41" << QByteArray("{\"latestVersion\":\"42\"}") << "offered";
        QTest::newRow("build number equal") << "1.0.0" << "42" << QByteArray("{\"latestVersion\":\"42\"}") << "none";
        // An unreadable build number "x" still gets the update offered.
        QTest::newRow("build number unreadable") << "1.0.0" << "x" << QByteArray("{\"latestVersion\":\"42\"}") << "offered";
        // A latest value that is neither a version nor a number never counts as newer.
        QTest::newRow("other text never below") << "1.0.0" << "1" << QByteArray("{\"latestVersion\":\"beta\"}") << "none";
        // Without a minimum or latest version there is no rule, so even 0.1.0 gets nothing.
        QTest::newRow("no rule") << "0.1.0" << "1" << QByteArray("{\"downloadUrl\":\"https://x/a.msi\"}") << "none";
    }
    void updateDemand()
    {
        QFETCH(QString, version);
        QFETCH(QString, build);
        QFETCH(QByteArray, record);
        QFETCH(QString, demand);
        BuildConfig::current().versionName = version;
        BuildConfig::current().buildNumber = build;
        const auto d = UpdateService::instance().updateDemand(AdminAppVersionInfo::fromMap(parse(record.constData())));
        // An empty result means no update; otherwise its value tells forced from offered.
        QCOMPARE(QString(!d ? "none" : *d ? "forced" : "offered"), demand);
    }

    void safeFileName_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("expected");
        // The last path segment is percent-decoded and its spaces become underscores.
        QTest::newRow("last segment, encoded spaces") << "" << "https://x/dl/Admin%20Setup%201.2.msi" << "Admin_Setup_1.2.msi";
        // A given file name is used before the address, with ':' and '?' replaced.
        QTest::newRow("given name wins") << "a:b?.exe" << "https://x/other.msi" << "a_b_.exe";
        QTest::newRow("unsafe characters") << "x<y>\"z|w*.exe" << "https://x/" << "x_y__z_w_.exe";
        // Slashes become underscores, so ".." stays only as text inside one name.
        QTest::newRow("separators cannot climb") << "../../evil.exe" << "https://x/" << ".._.._evil.exe";
        // Encoded slash and backslash are decoded first and then replaced like plain ones.
        QTest::newRow("encoded separators") << "" << "https://x/a%2F..%5Cb.msi" << "a_.._b.msi";
        // Rows from here down fall back to the fixed name: no segment, "..", a trailing dot, or a
        // device name with or without an extension.
        QTest::newRow("no segment") << "" << "https://x/" << "quorvel_admin_update.exe";
        QTest::newRow("dot dot") << ".." << "https://x/" << "quorvel_admin_update.exe";
        QTest::newRow("trailing dot") << "setup." << "https://x/" << "quorvel_admin_update.exe";
        QTest::newRow("device name") << "CON.exe" << "https://x/" << "quorvel_admin_update.exe";
        QTest::newRow("device name bare") << "" << "https://x/nul" << "quorvel_admin_update.exe";
        // The literal is split after \x01 so the following b is not read as another hex digit of
        // the escape.
        QTest::newRow("control characters") << "a\x01" "b.exe" << "https://x/" << "a_b.exe";
    }
    void safeFileName()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, address);
        QFETCH(QString, expected);
        // Only the file name is set, so the address alone supplies any other name.
        const AdminAppVersionInfo info({}, {}, {}, {}, {}, fileName, false);
        QCOMPARE(UpdateService::safeUpdateFileName(info, QUrl(address)), expected);
    }

    void onlyHttpsInstallersCount_data()
    {
        QTest::addColumn<QString>("download");
        QTest::addColumn<QString>("website");
        QTest::addColumn<bool>("installer");
        QTest::addColumn<bool>("target");
        // The installer must use https; the website may be http or https, and either one is enough
        // for a launch target.
        QTest::newRow("https installer") << "https://x/a.msi" << "" << true << true;
        QTest::newRow("http installer") << "http://x/a.msi" << "" << false << false;
        QTest::newRow("file installer") << "file:///C:/a.msi" << "" << false << false;
        QTest::newRow("no scheme") << "x/a.msi" << "" << false << false;
        QTest::newRow("http website") << "" << "http://x" << false << true;
        QTest::newRow("javascript website") << "" << "javascript:alert(1)" << false << false;
        // The file installer is refused, but the https website still gives a launch target.
        QTest::newRow("file installer, https website") << "file:///a.msi" << "https://x" << false << true;
    }
    void onlyHttpsInstallersCount()
    {
        QFETCH(QString, download);
        QFETCH(QString, website);
        QFETCH(bool, installer);
        QFETCH(bool, target);
        // Version strings are fixed; only the two addresses vary per row.
        const AdminAppVersionInfo info("1", "2", download, website, {}, {}, false);
        QCOMPARE(UpdateService::instance().installerUrl(info).has_value(), installer);
        QCOMPARE(UpdateService::instance().hasLaunchTarget(info), target);
    }
};
OVENLARK_TEST(TestVersionInfo)
#include "tst_version_info.moc"
