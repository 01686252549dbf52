/*
 * Tests the on-disk preference store and the secret sealer that keeps its key file beside it. Each
 * test builds a TempHome so the store file and key file start fresh. It then drives the store's
 * singleton and checks both its answers and the raw JSON on disk. The concurrency test starts this
 * same executable again, with TESTCLASS naming TestPreferenceStoreChild and a write count in the
 * environment, so two processes write the file at once while the parent keeps parsing it. The
 * protector tests call resetKey to act like a new run that loads the key from disk again.
 */
#include "support/preference_write_failure.h"
#include "support/temp_home.h"
#include "support/test_registry.h"

#include "platform/data_protector.h"
#include "platform/preference_store.h"
#include "helpers/app_logger.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <sys/stat.h>

namespace {

// Environment variable that carries the child's write count. The child skips when it is unset or
// not positive, so only the process started by the concurrency test writes.
const char* kChildWrites = "OVENLARK_TEST_PREF_CHILD_WRITES";

// Returns an empty array when the file cannot be opened, so a missing file looks the same to
// callers as an empty one.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Writes bytes straight to the store's path, going around the store, to act as another writer or a
// damaged file. The parent folder is made first because the store may not have written anything
// yet.
void writeRaw(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Parses the file as it is on disk. An unreadable or invalid file gives a default Json, so the
// contains() checks on it fail rather than crash.
Json fileJson()
{
    const auto parsed = json::parse(readAll(PreferenceStore::filePath()));
    return parsed ? *parsed : Json();
}

// A value large enough that a file written in place would be seen half done.
std::string bigValue(const char* who, int i)
{
    // Each value is about 64 KiB. The fill letter cycles with i: for i = 27 it is 'b', since 27 %
    // 26 = 1. The who-plus-number prefix keeps each write different from the one before.
    return std::string(who) + std::to_string(i) + std::string(64 * 1024, char('a' + i % 26));
}

} // namespace

class TestPreferenceStore : public QObject {
    Q_OBJECT
private slots:
    // Checks both the get* and read* accessors for a string with a non-ASCII character, a false
    // bool and a large integer that must come back exactly as a qint64.
    void roundTripOfTheThreeTypes()
    {
        testsupport::TempHome home;
        auto& store = PreferenceStore::instance();
        QVERIFY(store.setString(QStringLiteral("admin_selected_branch_id"), QStringLiteral("branch-7 ✓")));
        QVERIFY(store.setBool(QStringLiteral("admin_order_alerts_user_enabled"), false));
        QVERIFY(store.setInt(QStringLiteral("admin_token_expiry"), 9007199254740993));

        // Runs once on the warm store and once after invalidate(), so the same answers must come
        // both from memory and from the file.
        const auto check = [&] {
            QCOMPARE(store.getString(QStringLiteral("admin_selected_branch_id")), QStringLiteral("branch-7 ✓"));
            QCOMPARE(store.getBool(QStringLiteral("admin_order_alerts_user_enabled")), std::optional<bool>(false));
            QCOMPARE(store.getInt(QStringLiteral("admin_token_expiry")), std::optional<qint64>(9007199254740993));
            QCOMPARE(store.readString(QStringLiteral("admin_selected_branch_id")), QStringLiteral("branch-7 ✓"));
            QCOMPARE(store.readBool(QStringLiteral("admin_order_alerts_user_enabled")), std::optional<bool>(false));
            QCOMPARE(store.readInt(QStringLiteral("admin_token_expiry")), std::optional<qint64>(9007199254740993));
        };
        check();
        store.invalidate(); // as after a restart: everything comes from the file
        check();

        // Stored under the prefix; a value of another type reads as none.
        const Json file = fileJson();
        // Keys are written to the file under the "ovenlark." prefix and never bare.
        QVERIFY(file.contains("ovenlark.admin_selected_branch_id"));
        QVERIFY(!file.contains("admin_selected_branch_id"));
        // A lookup of the wrong type gives nullopt instead of converting the stored value.
        QCOMPARE(store.getBool(QStringLiteral("admin_selected_branch_id")), std::nullopt);
        QCOMPARE(store.getString(QStringLiteral("admin_token_expiry")), std::nullopt);
        QCOMPARE(store.getString(QStringLiteral("missing")), std::nullopt);
        // Only the three keys that were set count. Lookups of a missing key add nothing.
        QCOMPARE(store.keys().size(), 3);

        // remove must take the key out of both the in-memory view and the file.
        QVERIFY(store.remove(QStringLiteral("admin_token_expiry")));
        QVERIFY(!store.containsKey(QStringLiteral("admin_token_expiry")));
        QVERIFY(!fileJson().contains("ovenlark.admin_token_expiry"));
    }

    // A write that does not reach the disk changes nothing that is read later,
    // from memory or from the file.
    void failedWriteLeavesReadsAtTheOldValue()
    {
        testsupport::TempHome home;
        auto& store = PreferenceStore::instance();
        const QString ringing = QStringLiteral("admin_order_alerts_user_enabled");
        const QString name = QStringLiteral("admin_restaurant_name");
        QVERIFY(store.setBool(ringing, true));
        QVERIFY(store.setString(name, QStringLiteral("Saffron")));
        {
            // While this guard lives, every set and remove must report false. The two values were
            // stored before the guard so there is something to keep.
            testsupport::ScopedPreferenceWriteFailure failing;
            QVERIFY(!store.setBool(ringing, false));
            QVERIFY(!store.remove(name));
            QVERIFY(!store.setInt(QStringLiteral("admin_new"), 1));
            // The in-memory view still shows the old values and has no trace of the failed new
            // key.
            QCOMPARE(store.getBool(ringing), std::optional<bool>(true));
            QCOMPARE(store.getString(name), std::optional<QString>(QStringLiteral("Saffron")));
            QVERIFY(!store.containsKey(QStringLiteral("admin_new")));
            QCOMPARE(store.readBool(ringing), std::optional<bool>(true)); // reads still work
        }
        // Dropping the cache makes the next read come from disk, which shows the old value also
        // survived in the file.
        store.invalidate();
        QCOMPARE(store.getBool(ringing), std::optional<bool>(true));
        QVERIFY(store.setBool(ringing, false)); // writes work again once the hook is gone
        QCOMPARE(store.readBool(ringing), std::optional<bool>(false));
    }

    void fileIsPrivate()
    {
        testsupport::TempHome home;
        QVERIFY(PreferenceStore::instance().setString(QStringLiteral("admin_api_profile_json"), QStringLiteral("{}")));
        struct stat st {};
        // The file must exist once a value is set. Only the permission bits are compared: owner
        // read and write, nothing for group or others.
        QCOMPARE(::stat(QFile::encodeName(PreferenceStore::filePath()).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, mode_t(0600));
    }

    void unknownEntriesSurviveAWrite()
    {
        testsupport::TempHome home;
        // Seeds the file with a key that has no prefix, a foreign-prefixed array mixing an integer
        // and a decimal, and one prefixed key that is removed below.
        writeRaw(PreferenceStore::filePath(),
                 R"({"admin_signed_out_marker":true,"flutter.other":[1,2.0],"ovenlark.receipt_printers":"[]"})");
        auto& store = PreferenceStore::instance();
        QVERIFY(store.setString(QStringLiteral("admin_selected_branch_id"), QStringLiteral("b1")));
        // removeMany succeeds even when one of the names was never stored.
        QVERIFY(store.removeMany({QStringLiteral("receipt_printers"), QStringLiteral("never_there")}));

        const Json file = fileJson();
        QCOMPARE(file.value("admin_signed_out_marker", false), true);
        // The untouched array is written back with "2.0" intact, so foreign numbers keep their
        // form through a rewrite.
        QCOMPARE(json::dump(file["flutter.other"]), QStringLiteral("[1,2.0]"));
        QCOMPARE(file.value("ovenlark.admin_selected_branch_id", ""), std::string("b1"));
        QVERIFY(!file.contains("ovenlark.receipt_printers"));
    }

    void fileRewrittenBehindTheStoreIsNotUndone()
    {
        testsupport::TempHome home;
        auto& store = PreferenceStore::instance();
        QVERIFY(store.setString(QStringLiteral("admin_access_token"), QStringLiteral("sealed")));
        QVERIFY(store.getString(QStringLiteral("admin_access_token"))); // now cached

        // Another writer removes the token and sets a marker.
        writeRaw(PreferenceStore::filePath(), R"({"ovenlark.admin_signed_out_marker":true})");
        // This write must merge into what is on disk now, not into the cached copy, or the removed
        // token would come back.
        QVERIFY(store.setBool(QStringLiteral("admin_alerts"), true));

        const Json file = fileJson();
        QVERIFY(!file.contains("ovenlark.admin_access_token"));
        QCOMPARE(file.value("ovenlark.admin_signed_out_marker", false), true);
        QCOMPARE(file.value("ovenlark.admin_alerts", false), true);
        // The cache follows the file after a write, and reload() picks up direct rewrites.
        QCOMPARE(store.getString(QStringLiteral("admin_access_token")), std::nullopt);
        writeRaw(PreferenceStore::filePath(), R"({"ovenlark.x":"y"})");
        // reload() re-reads a file that was changed without any store write.
        store.reload();
        QCOMPARE(store.getString(QStringLiteral("x")), QStringLiteral("y"));
    }

    // Invalid JSON, a non-object, an empty file and a blank file all read as having no entries. A
    // leading UTF-8 byte-order mark, even when followed by whitespace, is skipped and "a" still
    // reads as "x".
    void damagedFiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("existing"); // value of "a" read before the write, "" for none
        QTest::newRow("invalid JSON") << QByteArray("{\"ovenlark.a\": \"x\",") << "";
        QTest::newRow("not an object") << QByteArray("[\"ovenlark.a\"]") << "";
        QTest::newRow("empty file") << QByteArray() << "";
        QTest::newRow("blank file") << QByteArray(" \n") << "";
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF{\"ovenlark.a\":\"x\"}") << "x";
        QTest::newRow("byte-order mark, spaces") << QByteArray("\xEF\xBB\xBF \n{\"ovenlark.a\":\"x\"}\n") << "x";
    }
    // Whatever the damage, the next write must produce a parseable object with no byte-order mark,
    // and must keep "a" only when it was readable before.
    void damagedFiles()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, existing);
        testsupport::TempHome home;
        writeRaw(PreferenceStore::filePath(), content);
        auto& store = PreferenceStore::instance();
        QCOMPARE(store.getString(QStringLiteral("a")).value_or(QString()), existing);
        QVERIFY(store.setString(QStringLiteral("b"), QStringLiteral("y")));

        const QByteArray written = readAll(PreferenceStore::filePath());
        QVERIFY(!written.startsWith("\xEF\xBB\xBF"));
        const auto parsed = json::parse(written);
        QVERIFY(parsed && parsed->is_object());
        QCOMPARE(parsed->value("ovenlark.b", ""), std::string("y"));
        QCOMPARE(QString::fromStdString(parsed->value("ovenlark.a", "")), existing);
    }

    void concurrentWritersNeverTearTheFile()
    {
        testsupport::TempHome home;
        auto& store = PreferenceStore::instance();
        // The parent writes first so the file exists before the child starts.
        QVERIFY(store.setString(QStringLiteral("parent"), QString::fromStdString(bigValue("parent", 0))));

        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TESTCLASS"), QStringLiteral("TestPreferenceStoreChild"));
        // The child makes 150 passes, each with two writes: a big string, then a counter.
        env.insert(QString::fromLatin1(kChildWrites), QStringLiteral("150"));
        child.setProcessEnvironment(env);
        child.setStandardOutputFile(QProcess::nullDevice());
        child.setStandardErrorFile(QProcess::nullDevice());
        // Starts this same test executable. The TESTCLASS value names the child class for it.
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForStarted(10000));

        int reads = 0;
        int writes = 0;
        int torn = 0;
        QElapsedTimer limit;
        limit.start();
        // Runs until the child exits or 60 seconds pass. Each pass makes one parent write (at most
        // 150) and five full reads. Any read that does not parse as a JSON object counts as torn.
        while (child.state() != QProcess::NotRunning && limit.elapsed() < 60000) {
            if (writes < 150)
                store.setString(QStringLiteral("parent"), QString::fromStdString(bigValue("parent", ++writes)));
            for (int r = 0; r < 5; ++r) {
                const QByteArray bytes = readAll(PreferenceStore::filePath());
                ++reads;
                const auto parsed = json::parse(bytes);
                if (!parsed || !parsed->is_object())
                    ++torn;
            }
            // A zero timeout lets QProcess update the child's state without blocking the loop.
            child.waitForFinished(0);
        }
        QVERIFY(child.state() == QProcess::NotRunning || child.waitForFinished(60000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        QCOMPARE(torn, 0);
        // Makes sure the two processes actually overlapped enough: more than 100 reads and more
        // than 20 parent writes, with the counts shown on failure.
        QVERIFY2(reads > 100 && writes > 20, qPrintable(QStringLiteral("%1 reads, %2 writes").arg(reads).arg(writes)));

        const Json file = fileJson();
        QVERIFY(file.is_object());
        // Only one writer's key is required, because either process may have written last.
        QVERIFY(file.contains("ovenlark.child.count") || file.contains("ovenlark.parent"));
        // No temporary files are left beside the store.
        const QStringList left = QDir(PreferenceStore::folderPath()).entryList(QDir::Files);
        QCOMPARE(left, QStringList{QStringLiteral("preferences.json")});
    }
};
OVENLARK_TEST(TestPreferenceStore)

// Runs only as the second writer started by concurrentWritersNeverTearTheFile.
class TestPreferenceStoreChild : public QObject {
    Q_OBJECT
private slots:
    void writeLoop()
    {
        // qEnvironmentVariableIntValue gives 0 when the variable is unset or not a number, so an
        // ordinary run of this class skips.
        const int writes = qEnvironmentVariableIntValue(kChildWrites);
        if (writes <= 0)
            QSKIP("second writer of TestPreferenceStore, started by that test");
        auto& store = PreferenceStore::instance();
        for (int i = 1; i <= writes; ++i) {
            QVERIFY(store.setString(QStringLiteral("child.value"), QString::fromStdString(bigValue("child", i))));
            QVERIFY(store.setInt(QStringLiteral("child.count"), i));
        }
    }
};
OVENLARK_TEST(TestPreferenceStoreChild)

class TestDataProtector : public QObject {
    Q_OBJECT
private slots:
    void sealAndUnseal()
    {
        testsupport::TempHome home;
        auto& protector = DataProtector::instance();
        const QString secret = QStringLiteral("eyJhbGciOiJIUzI1NiJ9.token-ü");
        // The sealed text is base64, as the decoding check below relies on.
        const auto sealed = protector.sealToText(secret);
        QVERIFY(sealed);
        // Neither the sealed text nor its decoded bytes may contain any part of the secret.
        QVERIFY(!sealed->contains(QStringLiteral("eyJhbGci")));
        QVERIFY(!QByteArray::fromBase64(sealed->toLatin1()).contains("token"));
        QCOMPARE(protector.unsealText(*sealed), std::optional<QString>(secret));
        QVERIFY(protector.sealToText(secret) != sealed); // fresh nonce every time

        // A new run loads the same key from its file.
        protector.resetKey();
        // After resetKey the key is read back from its file, so older sealed text still opens.
        QCOMPARE(protector.unsealText(*sealed), std::optional<QString>(secret));
        // An empty string seals and unseals to an empty string, not to nullopt.
        QCOMPARE(protector.unsealText(*protector.sealToText(QString())), std::optional<QString>(QString()));
    }

    void keyFileIsPrivate()
    {
        testsupport::TempHome home;
        QVERIFY(DataProtector::instance().sealToText(QStringLiteral("x")));
        const QString path = DataProtector::keyFilePath();
        // The key file lives in the same folder as the preference file. It is owner-only and
        // exactly 32 bytes.
        QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(PreferenceStore::filePath()).absolutePath());
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, mode_t(0600));
        QCOMPARE(QFileInfo(path).size(), qint64(32));
    }

    // A key file of the wrong size or that cannot be read is moved aside,
    // logged, and replaced by a new key; values sealed under the old key then
    // no longer open.
    void damagedKeyFileIsReplaced_data()
    {
        // Short and long are 31 and 33 bytes, one either side of the valid 32. Empty is zero
        // bytes. Unreadable replaces the file with a folder.
        QTest::addColumn<QString>("damage");
        QTest::newRow("too short") << "short";
        QTest::newRow("too long") << "long";
        QTest::newRow("empty") << "empty";
        QTest::newRow("unreadable") << "unreadable";
    }
    void damagedKeyFileIsReplaced()
    {
        QFETCH(QString, damage);
        testsupport::TempHome home;
        auto& protector = DataProtector::instance();
        const auto sealed = protector.sealToText(QStringLiteral("refresh-token"));
        QVERIFY(sealed);
        const QString path = DataProtector::keyFilePath();
        // The real key is deleted first so the damaged content stands alone at the key path.
        QVERIFY(QFile::remove(path));
        if (damage == "unreadable") {
            QVERIFY(QDir().mkpath(path)); // a folder in its place cannot be read as a file
        } else {
            QFile key(path);
            QVERIFY(key.open(QIODevice::WriteOnly));
            key.write(damage == "short" ? QByteArray(31, 'k') : damage == "long" ? QByteArray(33, 'k') : QByteArray());
        }
        // Forces the next seal to load the damaged file.
        protector.resetKey();

        const auto fresh = protector.sealToText(QStringLiteral("new-token"));
        QVERIFY(fresh);
        QCOMPARE(protector.unsealText(*fresh), std::optional<QString>(QStringLiteral("new-token")));
        // The old value no longer opens, yet it still has the shape of sealed text, so looksSealed
        // does not depend on the key.
        QCOMPARE(protector.unsealText(*sealed), std::nullopt);
        QVERIFY(DataProtector::looksSealed(*sealed));
        // The damaged file is kept at its own path, and a regular 32-byte, owner-only key file
        // takes its place.
        QVERIFY(QFileInfo::exists(DataProtector::damagedKeyFilePath()));
        QVERIFY(QFileInfo(path).isFile());
        QCOMPARE(QFileInfo(path).size(), qint64(32));
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, mode_t(0600));
        // The log path is optional, so it is checked before the damage message is searched for.
        const auto log = LogFileWriter::logFilePath();
        QVERIFY(log);
        QVERIFY(readAll(*log).contains("Secret key file is damaged"));
        // The next run keeps the new key.
        protector.resetKey();
        // The key made during recovery is the one a later run loads.
        QCOMPARE(protector.unsealText(*fresh), std::optional<QString>(QStringLiteral("new-token")));
    }

    void foreignOrDamagedValuesFailCleanly()
    {
        testsupport::TempHome home;
        auto& protector = DataProtector::instance();
        const auto sealed = protector.sealToText(QStringLiteral("refresh-token"));
        QVERIFY(sealed);

        // Another key (another user or machine).
        protector.resetKey();
        // With the key file gone after a reset, the next use works under a different key.
        QVERIFY(QFile::remove(DataProtector::keyFilePath()));
        QCOMPARE(protector.unsealText(*sealed), std::nullopt);

        // Flips the lowest bit of the last byte of a good sealed value, so the integrity check
        // must reject it.
        QByteArray flipped = QByteArray::fromBase64(protector.sealToText(QStringLiteral("abc"))->toLatin1());
        flipped[flipped.size() - 1] = char(flipped[flipped.size() - 1] ^ 1);
        QCOMPARE(protector.unsealText(QString::fromLatin1(flipped.toBase64())), std::nullopt);
        // Empty text, text that is not base64, and plain text all give nullopt instead of an
        // error.
        QCOMPARE(protector.unsealText(QString()), std::nullopt);
        QCOMPARE(protector.unsealText(QStringLiteral("not base64 at all!")), std::nullopt);
        QCOMPARE(protector.unsealText(QStringLiteral("AAAA")), std::nullopt); // shorter than a nonce
        QCOMPARE(protector.unsealText(QStringLiteral("refresh-token")), std::nullopt);
    }
};
OVENLARK_TEST(TestDataProtector)

#include "tst_preference_store.moc"
