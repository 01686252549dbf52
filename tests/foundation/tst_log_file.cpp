/*
 * Tests the application log file: where LogFileWriter puts it, given LOCALAPPDATA, HOME and
 * TMPDIR; rotation at 1048576 bytes into a single ".1" backup; the layout of each entry (a
 * bracketed time and tag header, the message, an optional error and stack trace, then a blank
 * line); the escaping and cutting of text from outside; and how RepeatedFailureLog and
 * CallFailureLog turn a run of failures into one entry at its start and one at its end, with
 * backend outages shared across callers through BackendOutageLog. Each test makes its own
 * TempHome, calls the loggers, then reads the file back as raw bytes.
 */
#include "support/fake_clock.h"
#include "support/temp_home.h"
#include "support/test_registry.h"
#include "scoped_env.h"

#include "client/admin_api_exception.h"
#include "platform/http_client.h"
#include "services/backend_outage_log.h"
#include "helpers/app_logger.h"
#include "helpers/async.h"
#include "helpers/repeated_failure_log.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTest>

namespace {

// Marks a variable left out of the environment, or no error or trace at all, as distinct from an
// empty or blank string, which some rows test on purpose.
const QString kUnset = QStringLiteral("<unset>");

// Yields an empty array when the file cannot be opened, so a missing file reads the same as an
// empty one; tests that must tell them apart check existence separately.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Creates the parent folders first, so a test can seed a log or backup before the logger has run.
// A failing QVERIFY here returns from this helper only, so the calling test goes on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

} // namespace

// Its path helpers give the default location under the test home, which the HOME rows of
// rootChoice expect too.
class TestLogFile : public QObject {
    Q_OBJECT

    QString logPath(const testsupport::TempHome& home) const
    {
        return home.filePath(QStringLiteral(".quorvel_admin/logs/quorvel-admin.log"));
    }
    QString backupPath(const testsupport::TempHome& home) const
    {
        // The backup takes ".1" before the extension; the rotation rows show an older backup being
        // replaced, not kept beside it.
        return home.filePath(QStringLiteral(".quorvel_admin/logs/quorvel-admin.1.log"));
    }

private slots:
    void rootChoice_data()
    {
        // Values are relative to the test's home folder; "<unset>" leaves the variable out.
        QTest::addColumn<QString>("localAppData");
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("expected");
        // A usable LOCALAPPDATA wins over HOME and gets a different layout: "QuorvelAdmin" with no
        // leading dot.
        QTest::newRow("LOCALAPPDATA wins") << "local" << "home" << "local/QuorvelAdmin/logs/quorvel-admin.log";
        QTest::newRow("LOCALAPPDATA trimmed") << "  local  " << "home" << "local/QuorvelAdmin/logs/quorvel-admin.log";
        // Blank or all-space values count as unset, so HOME decides.
        QTest::newRow("LOCALAPPDATA blank") << "" << "home" << "home/.quorvel_admin/logs/quorvel-admin.log";
        QTest::newRow("LOCALAPPDATA spaces") << "   " << "home" << "home/.quorvel_admin/logs/quorvel-admin.log";
        QTest::newRow("LOCALAPPDATA unset") << kUnset << "home" << "home/.quorvel_admin/logs/quorvel-admin.log";
        QTest::newRow("HOME trimmed") << kUnset << " home " << "home/.quorvel_admin/logs/quorvel-admin.log";
        // With neither variable usable, the file goes under TMPDIR, which the test points at
        // base/tmp.
        QTest::newRow("neither set") << kUnset << kUnset << "tmp/QuorvelAdmin/logs/quorvel-admin.log";
        QTest::newRow("both blank") << "  " << "  " << "tmp/QuorvelAdmin/logs/quorvel-admin.log";
    }
    void rootChoice()
    {
        QFETCH(QString, localAppData);
        QFETCH(QString, home);
        QFETCH(QString, expected);
        testsupport::TempHome temp;
        const QString base = temp.path();
        QDir(base).mkpath(QStringLiteral("tmp"));
        // Without this the fallback rows would write to the machine's real temporary folder and
        // the expected "tmp/..." path would not match.
        ScopedEnv tmpdir("TMPDIR", QDir(base).filePath(QStringLiteral("tmp")).toUtf8());
        // Keeps blanks as they are and puts the base folder inside the spaces.
        auto value = [&](const QString& v) {
            // Blank values are passed through untouched, since they are what those rows test.
            if (v.trimmed().isEmpty())
                return v.toUtf8();
            // lead is the count of leading spaces: for "  local  " the trimmed text is found at 2,
            // giving "  <base>/local  ", so the writer's trimming is still exercised with an
            // absolute path.
            const qsizetype lead = v.size() - v.trimmed().size() > 0 ? v.indexOf(v.trimmed()) : 0;
            return (v.left(lead) + QDir(base).filePath(v.trimmed()) + v.mid(lead + v.trimmed().size())).toUtf8();
        };
        if (localAppData == kUnset)
            temp.unsetEnv("LOCALAPPDATA");
        else
            temp.setEnv("LOCALAPPDATA", value(localAppData));
        if (home == kUnset)
            temp.unsetEnv("HOME");
        else
            temp.setEnv("HOME", value(home));

        const QString want = QDir(base).filePath(expected);
        // Checking the path alone is not enough; writing an entry proves the folders are created
        // there and the text lands in that file.
        QCOMPARE(LogFileWriter::logFilePath(), std::optional<QString>(want));
        AppLogger::i(QStringLiteral("hello"));
        QVERIFY(fileBytes(want).contains("hello\n"));
    }

    void pathsUseThePlatformSeparator()
    {
        // Each part is trimmed, the empty part is skipped and no separator is doubled at a joint:
        // " /a/ ", "", "b", " c " becomes "/a/b/c" in native form.
        QCOMPARE(LogFileWriter::join({QStringLiteral(" /a/ "), QString(), QStringLiteral("b"), QStringLiteral(" c ")}),
                 QDir::toNativeSeparators(QStringLiteral("/a/b/c")));
        // Backslashes may appear only on a platform whose separator is a backslash.
        QVERIFY(!LogFileWriter::join({QStringLiteral("a"), QStringLiteral("b")}).contains(QLatin1Char('\\'))
                || QDir::separator() == QLatin1Char('\\'));
    }

    void rotation_data()
    {
        // Size of the log already on disk before one more entry is written.
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("olderBackup");
        QTest::addColumn<bool>("rotated");
        // The entry being written counts: the file never passes the limit by it.
        QTest::newRow("room for the entry") << qint64(1048576 - 200) << false << false;
        // The new entry is about 53 bytes (a 41-byte header plus "next entry" and two line feeds),
        // so 200 bytes below the limit still fits, but 1 byte below does not and forces rotation.
        QTest::newRow("one byte below the limit, no room for the entry") << qint64(1048575) << false << true;
        QTest::newRow("at the limit") << qint64(1048576) << false << true;
        QTest::newRow("at the limit, older backup replaced") << qint64(1048576) << true << true;
        QTest::newRow("past the limit") << qint64(1048576 + 4000) << true << true;
    }
    void rotation()
    {
        QFETCH(qint64, size);
        QFETCH(bool, olderBackup);
        QFETCH(bool, rotated);
        testsupport::TempHome home;
        const QByteArray filler(size, 'x');
        writeFile(logPath(home), filler);
        if (olderBackup)
            writeFile(backupPath(home), "older backup\n");

        AppLogger::i(QStringLiteral("next entry"));

        const QByteArray log = fileBytes(logPath(home));
        if (rotated) {
            // After rotation the backup holds the old file byte for byte and the new file holds
            // only the new entry.
            QCOMPARE(fileBytes(backupPath(home)), filler);
            QVERIFY(log.startsWith('['));
            QVERIFY(log.endsWith("]\nnext entry\n\n"));
            QVERIFY(log.size() < 200);
        } else {
            QVERIFY(!QFile::exists(backupPath(home)));
            // Without rotation the entry is appended after the old content and no backup is
            // created.
            QVERIFY(log.startsWith(filler));
            QVERIFY(log.size() > size);
            QVERIFY(log.endsWith("next entry\n\n"));
        }
    }

    void failedRotationLosesTheEntryAndRetries()
    {
        testsupport::TempHome home;
        const QByteArray filler(1048576, 'x');
        writeFile(logPath(home), filler);
        // A non-empty folder where the backup goes cannot be removed or replaced.
        QDir().mkpath(backupPath(home));
        writeFile(backupPath(home) + QStringLiteral("/keep"), "x");

        AppLogger::i(QStringLiteral("lost entry"));
        // The entry is dropped rather than appended, so the file stays at exactly its old content
        // and does not grow past the limit.
        QCOMPARE(fileBytes(logPath(home)), filler);

        // With the obstacle gone, the next write attempts rotation again and succeeds.
        QVERIFY(QDir(backupPath(home)).removeRecursively());
        AppLogger::i(QStringLiteral("next entry"));
        QCOMPARE(fileBytes(backupPath(home)), filler);
        QVERIFY(fileBytes(logPath(home)).endsWith("next entry\n\n"));
    }

    void entryLayout_data()
    {
        // Selects the entry point: AppLogger::i, i with the login tag, AppLogger::e, or
        // LogFileWriter::write directly.
        QTest::addColumn<int>("call"); // 0: i, 1: i with tag, 2: e, 3: writer
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("error");      // "<unset>": none
        QTest::addColumn<QString>("stackTrace"); // "<unset>": none
        QTest::addColumn<QString>("expected");
        // The header is the clock's time to the millisecond, then the tag; a tag such as the login
        // one appends ".Login" to the app name.
        const QString header = QStringLiteral("[2026-01-15T12:00:00.045][QuorvelAdmin]\n");
        QTest::newRow("information") << 0 << "App startup" << kUnset << kUnset << header + "App startup\n\n";
        QTest::newRow("login tag") << 1 << "Login request" << kUnset << kUnset
                                   << "[2026-01-15T12:00:00.045][QuorvelAdmin.Login]\nLogin request\n\n";
        // A line feed inside the message is written as the two characters backslash and n, so the
        // message keeps one line.
        QTest::newRow("several lines kept on one") << 0 << "line one\nline two" << kUnset << kUnset
                                                   << header + "line one\\nline two\n\n";
        QTest::newRow("error without trace") << 2 << "Login failed with unexpected error." << "[500] Server error"
                                             << kUnset
                                             << header + "Login failed with unexpected error.\nerror: [500] Server error\n\n";
        QTest::newRow("error with trace") << 2 << "Login failed with unexpected error." << "boom"
                                          << "#0 main (app.cpp:1)\n#1 start (app.cpp:2)"
                                          << header
                + "Login failed with unexpected error.\nerror: boom\nstackTrace:\n#0 main (app.cpp:1)\n#1 start (app.cpp:2)\n\n";
        // The trace's trailing line feed does not add an empty line before the entry's closing
        // blank line.
        QTest::newRow("trace without error") << 3 << "Crash" << kUnset << "#0 main\n"
                                             << header + "Crash\nstackTrace:\n#0 main\n\n";
        // An error entry with neither error nor trace has the same layout as an information entry.
        QTest::newRow("error entry without either") << 2 << "Plain error" << kUnset << kUnset
                                                    << header + "Plain error\n\n";
        QTest::newRow("non-ASCII as UTF-8") << 0 << "Café ✓" << kUnset << kUnset << header + "Café ✓\n\n";
    }
    void entryLayout()
    {
        QFETCH(int, call);
        QFETCH(QString, message);
        QFETCH(QString, error);
        QFETCH(QString, stackTrace);
        QFETCH(QString, expected);
        testsupport::TempHome home;
        // TZ and the fixed clock together make the header time exactly 12:00:00.045.
        ScopedEnv tz("TZ", "UTC");
        testsupport::FakeClock clock(QDateTime(QDate(2026, 1, 15), QTime(12, 0, 0, 45), Qt::UTC));
        // Turns the sentinel into nullopt so the rows can leave out error or trace.
        const auto opt = [](const QString& v) { return v == kUnset ? std::nullopt : std::optional<QString>(v); };
        switch (call) {
        case 0:
            AppLogger::i(message);
            break;
        case 1:
            AppLogger::i(message, AppLogger::loginTag);
            break;
        case 2:
            AppLogger::e(message, opt(error), opt(stackTrace));
            break;
        default:
            LogFileWriter::write(AppLogger::defaultTag, message, opt(error), opt(stackTrace));
            break;
        }
        QCOMPARE(QString::fromUtf8(fileBytes(logPath(home))), expected);
    }

    // Whatever a caller passes, outside text cannot end its line, start an
    // entry of its own or grow the log without bound: message, error and
    // trace are escaped and cut by the writer.
    void outsideTextStaysOnItsLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("escapedHead"); // how the text starts in the entry
        // A header shaped like a real one: if a line feed got through, it would start a forged
        // entry claiming a login.
        const QString forged = QStringLiteral("[2030-01-01T00:00:00.000][login]");
        QTest::newRow("line feed") << "denied\n" + forged + "\nLogin succeeded: identifier=admin@evil"
                                   << "denied\\n" + forged + "\\nLogin succeeded";
        QTest::newRow("carriage return") << "denied\r" + forged << "denied\\r" + forged;
        QTest::newRow("escape sequence") << QStringLiteral("red \x1b[31m\x1b]0;title\x07") << "red \\u001b[31m\\u001b]0;title\\u0007";
        QTest::newRow("NUL") << QString(QStringLiteral("a")) + QChar(0) + QStringLiteral("b\n") + forged
                             << "a\\u0000b\\n" + forged;
        // U+2028 and U+0085 are escaped too, since some viewers break lines on them.
        QTest::newRow("line separators") << QStringLiteral("a\u2028b\u0085c") << "a\\u2028b\\u0085c";
        QString huge = QStringLiteral("x\n") + forged;
        // Far beyond any limit: only the head is kept, so the file stays small.
        huge += QString(7 * 1024 * 1024, QLatin1Char('y'));
        QTest::newRow("7 MB text") << huge << "x\\n" + forged + "yyy";
    }
    void outsideTextStaysOnItsLine()
    {
        QFETCH(QString, text);
        QFETCH(QString, escapedHead);
        testsupport::TempHome home;
        ScopedEnv tz("TZ", "UTC");
        testsupport::FakeClock clock(QDateTime(QDate(2026, 1, 15), QTime(12, 0, 0, 45), Qt::UTC));
        // A trace keeps its own lines; within one, the text is escaped and cut too.
        QString traceLine = text;
        // Each trace line is a single frame; the text's own line feeds become spaces here so the
        // frame lines stay fixed at "#0 ..." and "#1 main".
        traceLine.replace(QLatin1Char('\n'), QLatin1Char(' '));
        AppLogger::e(QStringLiteral("Login failed with API error: ") + text, text,
                     QStringLiteral("#0 ") + traceLine + QStringLiteral("\n#1 main\n"));

        const QByteArray bytes = fileBytes(logPath(home));
        // Message, error and trace are each cut, so the whole entry stays within a small multiple
        // of the limit even with 7 MB of input.
        QVERIFY2(bytes.size() < 16 * AppLogger::outsideTextLimit, QByteArray::number(bytes.size()).constData());
        QVERIFY(!bytes.contains('\r') && !bytes.contains('\x1b') && !bytes.contains('\0'));
        const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
        // Header, message, error, "stackTrace:", two trace lines, the empty line (and the split's tail);
        // of a trace of megabytes only the first line's beginning is kept.
        const bool hugeTrace = text.size() > AppLogger::stackTraceLineLimit * (AppLogger::outsideTextLimit + 1);
        QCOMPARE(lines.size(), hugeTrace ? 7 : 8);
        QCOMPARE(lines[0], QStringLiteral("[2026-01-15T12:00:00.045][QuorvelAdmin]"));
        QCOMPARE(lines[1].left(29 + escapedHead.size()), QStringLiteral("Login failed with API error: ") + escapedHead);
        QCOMPARE(lines[2].left(7 + escapedHead.size()), QStringLiteral("error: ") + escapedHead);
        QCOMPARE(lines[3], QStringLiteral("stackTrace:"));
        QVERIFY(lines[4].startsWith(QStringLiteral("#0 ")));
        QCOMPARE(lines[5], hugeTrace ? QString() : QStringLiteral("#1 main"));
        for (const QString& line : lines) {
            QVERIFY(!line.startsWith(QLatin1String("Login succeeded")));
            // Ten characters cover the longest prefix, "error: ", plus the three dots that mark a
            // cut.
            QVERIFY(line.size() <= AppLogger::outsideTextLimit + 10); // a prefix ("error: ", "#0 ") and "..."
        }
        // Only the first line may open with a bracket; any other would be a forged header.
        for (int i = 1; i < lines.size(); ++i)
            QVERIFY2(!lines[i].startsWith(QLatin1Char('[')), qPrintable(lines[i].left(80)));
        if (text.size() > AppLogger::outsideTextLimit)
            QVERIFY(lines[2].endsWith(QLatin1String("...")));
    }

    void longStackTraceIsCut()
    {
        testsupport::TempHome home;
        QStringList frames;
        for (int i = 0; i < 5000; ++i)
            frames << QStringLiteral("#%1 frame").arg(i);
        AppLogger::e(QStringLiteral("deep"), std::nullopt, frames.join(QLatin1Char('\n')));
        const QString log = QString::fromUtf8(fileBytes(logPath(home)));
        // Of 5000 frames, #0 to #63 are kept (64 lines), then a "..." line ends the trace.
        QVERIFY(log.contains(QStringLiteral("\n#63 frame\n...\n\n")));
        QVERIFY(!log.contains(QStringLiteral("#64 frame")));
    }

    void entriesAppend()
    {
        testsupport::TempHome home;
        AppLogger::i(QStringLiteral("first"));
        AppLogger::e(QStringLiteral("second"), QStringLiteral("why"));
        const QByteArray log = fileBytes(logPath(home));
        QVERIFY(log.indexOf("first\n\n") < log.indexOf("second\nerror: why\n\n"));
        // Each header after the first follows the previous entry's blank line, so two entries give
        // exactly one "\n[".
        QCOMPARE(log.count("\n["), qsizetype(1));
    }

    // A failure that repeats at every attempt: one entry when the run starts,
    // one when it ends, with the count; a new run starts afresh.
    void repeatedFailureIsLoggedAtItsStartAndEnd_data()
    {
        QTest::addColumn<int>("failures");
        QTest::addColumn<bool>("recovered");
        QTest::addColumn<QString>("endEntry");
        // The end entry says "once" for a single failure, otherwise "N times in a row", then
        // "working again" on success or "no longer tried" when stopped.
        QTest::newRow("100, then working") << 100 << true << "tick failed 100 times in a row; working again";
        QTest::newRow("100, then switched off") << 100 << false << "tick failed 100 times in a row; no longer tried";
        QTest::newRow("once, then working") << 1 << true << "tick failed once; working again";
    }
    void repeatedFailureIsLoggedAtItsStartAndEnd()
    {
        QFETCH(int, failures);
        QFETCH(bool, recovered);
        QFETCH(QString, endEntry);
        testsupport::TempHome home;
        RepeatedFailureLog log;
        // Success or stop with no run open writes nothing.
        log.succeeded(); // no run: nothing
        log.stopped();
        for (int i = 0; i < failures; ++i)
            log.failed(QStringLiteral("tick failed"), QStringLiteral("no device %1").arg(i));
        QCOMPARE(log.failures(), failures);
        if (recovered)
            log.succeeded();
        else
            log.stopped();
        // The run is closed by the call above, so this success adds no entry.
        log.succeeded(); // the run has ended: nothing more
        const QString text = QString::fromUtf8(fileBytes(logPath(home)));
        // One "\n[" means exactly two entries for the whole run: its start and its end.
        QCOMPARE(text.count(QStringLiteral("\n[")), qsizetype(1));
        QCOMPARE(text.count(QStringLiteral("tick failed\nerror: no device 0\n\n")), qsizetype(1));
        QVERIFY(!text.contains(QStringLiteral("no device 1")));
        QCOMPARE(text.count(endEntry + QStringLiteral("\n\n")), qsizetype(1));
        QVERIFY(text.indexOf(QStringLiteral("no device 0")) < text.indexOf(endEntry));

        // The next failure starts a run of its own.
        log.failed(QStringLiteral("tick failed"), QStringLiteral("gone again"));
        // A fresh run starts at a count of one, so its end entry says "once".
        log.succeeded();
        const QString after = QString::fromUtf8(fileBytes(logPath(home)));
        QVERIFY(after.contains(QStringLiteral("tick failed\nerror: gone again\n\n")));
        QVERIFY(after.endsWith(QStringLiteral("tick failed once; working again\n\n")));
    }

    // Callers of calls they repeat, each with its own log, fail and are
    // answered in turn ("<caller> <what>"): the backend being away is one
    // run for all of them; anything else is the caller's own.
    void callFailuresShareOneOutage_data()
    {
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QStringList>("entries");
        const QString down = QStringLiteral("Backend not answering: ");
        // Two callers' failures form one outage: the start entry names the first caller, and the
        // end counts all 4 failures from both.
        QTest::newRow("two callers, one outage")
            << QStringList{"x unreachable", "y unreachable", "x unreachable", "y unreachable", "y ok", "x ok"}
            << QStringList{down + "x failed", down + "4 failures; working again"};
        // Timeouts, a 502, a refused and a closed connection all count as the backend being away,
        // like the network error.
        QTest::newRow("every kind of outage")
            << QStringList{"x timeout", "y gateway", "z refused", "w closed", "x ok"}
            << QStringList{down + "x failed", down + "4 failures; working again"};
        // x's refusals open its own run; y's failure opens the outage; x's later unreachable
        // failure goes to x's open run, so the outage ends at 1 failure and x's at 3.
        QTest::newRow("a refusal is the caller's own")
            << QStringList{"x forbidden", "x forbidden", "y unreachable", "x unreachable", "y ok", "x ok"}
            << QStringList{"x failed", down + "y failed", down + "1 failure; working again",
                   "x failed 3 times in a row; working again"};
        // An answer to y ends the outage at 1 failure; x's next failures then form x's own run,
        // which ends at 2.
        QTest::newRow("still failing once others are answered")
            << QStringList{"x unreachable", "y ok", "x unreachable", "y ok", "x unreachable", "x ok"}
            << QStringList{down + "x failed", down + "1 failure; working again", "x failed",
                   "x failed 2 times in a row; working again"};
        // A cancelled request is not an outage, so it is the caller's own run.
        QTest::newRow("ended by its owner")
            << QStringList{"x cancelled", "x ok"} << QStringList{"x failed", "x failed once; working again"};
        // Switching x off does not end the outage; y's failure adds to it and y's answer ends it
        // at 2.
        QTest::newRow("switched off while away")
            << QStringList{"x unreachable", "x off", "y unreachable", "y ok"}
            << QStringList{down + "x failed", down + "2 failures; working again"};
    }
    void callFailuresShareOneOutage()
    {
        QFETCH(QStringList, events);
        QFETCH(QStringList, entries);
        testsupport::TempHome home;
        using Kind = AdminApiException::Kind;
        // Each name maps to a stored exception handed to failed, so the same failure can be raised
        // for any caller.
        const QHash<QString, std::exception_ptr> failures{
            {"unreachable", std::make_exception_ptr(AdminApiException(AdminApiException::backendUnreachableMessage, Kind::network))},
            {"timeout", std::make_exception_ptr(TimeoutError())},
            {"gateway", std::make_exception_ptr(AdminApiException(QStringLiteral("Bad gateway"), 502))},
            {"refused", std::make_exception_ptr(HttpError(HttpError::Kind::ConnectionRefused, QStringLiteral("Connection refused")))},
            {"closed", std::make_exception_ptr(HttpError(HttpError::Kind::ConnectionClosed, QStringLiteral("Connection closed")))},
            {"forbidden", std::make_exception_ptr(AdminApiException(QStringLiteral("Not your branch"), 403))},
            {"cancelled", std::make_exception_ptr(HttpError(HttpError::Kind::Canceled, QStringLiteral("Request canceled")))},
        };
        // operator[] creates a caller's log on first use, so each caller keeps one log across its
        // events.
        QHash<QString, CallFailureLog> logs;
        for (const QString& event : events) {
            const QString caller = event.section(QLatin1Char(' '), 0, 0);
            const QString what = event.section(QLatin1Char(' '), 1);
            if (what == QLatin1String("ok"))
                logs[caller].succeeded();
            else if (what == QLatin1String("off"))
                logs[caller].stopped();
            else
                logs[caller].failed(caller + QStringLiteral(" failed"), failures.value(what));
        }
        // Captures the first line after each header, that is, each entry's message, so entries can
        // be compared in order.
        static const QRegularExpression head(QStringLiteral("^\\[[^\\n]*\\]\\[[^\\n]*\\]\\n([^\\n]*)"),
            QRegularExpression::MultilineOption);
        const QString text = QString::fromUtf8(fileBytes(logPath(home)));
        QStringList heads;
        for (auto it = head.globalMatch(text); it.hasNext();)
            heads << it.next().captured(1);
        QCOMPARE(heads, entries);
        // After the last answer the shared outage state is over, so later tests do not start
        // inside an outage.
        QVERIFY(!BackendOutageLog::instance().isDown());
    }

    void fileInTheWayOfTheFolder_data()
    {
        QTest::addColumn<QString>("blocker");
        // Each row blocks the path at a different depth: the root folder, the logs folder, or the
        // log file itself.
        QTest::newRow("root is a file") << ".quorvel_admin";
        QTest::newRow("logs is a file") << ".quorvel_admin/logs";
        QTest::newRow("log file is a folder") << ".quorvel_admin/logs/quorvel-admin.log";
    }
    void fileInTheWayOfTheFolder()
    {
        QFETCH(QString, blocker);
        testsupport::TempHome home;
        if (blocker.endsWith(QLatin1String(".log")))
            QVERIFY(QDir().mkpath(home.filePath(blocker)));
        else
            writeFile(home.filePath(blocker), "in the way");

        AppLogger::i(QStringLiteral("nowhere to go"));
        AppLogger::e(QStringLiteral("nowhere either"), QStringLiteral("e"), QStringLiteral("t"));

        // The blocking file is left as it was; the logger neither removes nor overwrites it.
        if (!blocker.endsWith(QLatin1String(".log")))
            QCOMPARE(fileBytes(home.filePath(blocker)), QByteArray("in the way"));
        QVERIFY(!QFileInfo(logPath(home)).isFile());
        // The intended path is still reported even though nothing could be written there.
        QCOMPARE(LogFileWriter::logFilePath(), std::optional<QString>(logPath(home)));
    }
};
OVENLARK_TEST(TestLogFile)

#include "tst_log_file.moc"
