// The Linux launcher: copied into a temporary folder with a module that
// records its arguments, and the real application module as built.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Each test builds a throwaway install folder, starts the launcher copied into it as a child
// process with the recording variables set, and checks its exit code, its standard error and the
// lines the module wrote.
class TestLauncher : public QObject {
    Q_OBJECT

    struct Run {
        // Stays -1 when the child timed out or did not exit normally.
        int exitCode = -1;
        QByteArray stdErr;
        // Lines of the record file, without the empty piece after the final newline; empty when
        // the module never wrote it.
        QList<QByteArray> recorded;
    };

    // A folder holding a copy of the launcher and, when given, data/app.so.
    static QString makeInstall(const QTemporaryDir& dir, const QString& module)
    {
        // The launcher looks for data/app.so beside itself, so the module is copied into this same
        // folder.
        const QString launcher = dir.filePath("ovenlark_admin");
        if (!QFile::copy(QStringLiteral(LAUNCHER_PATH), launcher))
            return {};
        // Gives the copy the source's permissions so it can still be started as a program.
        QFile::setPermissions(launcher, QFile::permissions(QStringLiteral(LAUNCHER_PATH)));
        // An empty module leaves data/app.so absent, which the load-failure tests rely on.
        if (!module.isEmpty()) {
            QDir(dir.path()).mkpath("data");
            if (!QFile::copy(module, dir.filePath("data/app.so")))
                return {};
        }
        return launcher;
    }

    static Run run(const QString& program, const QStringList& arguments, const QString& workingFolder,
                   int exitCode = 0)
    {
        // The record sits in its own temporary folder, removed when run returns, so no run can
        // read an earlier run's file.
        QTemporaryDir recordDir;
        const QString record = recordDir.filePath("args.txt");
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("LAUNCHER_TEST_RECORD", record);
        env.insert("LAUNCHER_TEST_EXIT_CODE", QString::number(exitCode));
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(workingFolder);
        process.start(program, arguments);
        Run result;
        // After 20 seconds the child is killed and the default Run, exit code -1 and nothing
        // recorded, is returned.
        if (!process.waitForFinished(20000)) {
            process.kill();
            return result;
        }
        result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result.stdErr = process.readAllStandardError();
        QFile file(record);
        if (file.open(QIODevice::ReadOnly)) {
            // A record "module real\nx\n" splits into three pieces; the empty third is dropped so
            // the size counts lines.
            result.recorded = file.readAll().split('\n');
            if (!result.recorded.isEmpty() && result.recorded.last().isEmpty())
                result.recorded.removeLast();
        }
        return result;
    }

private slots:
    void passesArgumentsAndReturnsTheModulesResult()
    {
        QTemporaryDir dir;
        const QString launcher = makeInstall(dir, QStringLiteral(TEST_MODULE_PATH));
        QVERIFY(!launcher.isEmpty());
        // A space, non-ASCII text and an empty string check that each argument arrives unchanged.
        const QStringList arguments{"a", "b c", "Zürich", "東京", ""};
        const Run result = run(launcher, arguments, dir.path(), 7);
        QCOMPARE(result.exitCode, 7);
        QCOMPARE(result.stdErr, QByteArray());
        // The marker line, argv[0], then one line per argument: 2 + 5 = 7.
        QCOMPARE(result.recorded.size(), 2 + arguments.size());
        QCOMPARE(result.recorded.at(0), QByteArray("module real"));
        QCOMPARE(result.recorded.at(1), launcher.toUtf8()); // argv[0] as the launcher got it
        for (int i = 0; i < arguments.size(); ++i)
            QCOMPARE(QString::fromUtf8(result.recorded.at(2 + i)), arguments.at(i));

        // With no arguments the launcher still runs the module and passes its 0 through.
        QCOMPARE(run(launcher, {}, dir.path(), 0).exitCode, 0);
    }

    void failedLoadExitsWithOneLine_data()
    {
        QTest::addColumn<QString>("module");
        QTest::addColumn<QByteArray>("expected");
        // Without the module the message says the load failed; a module without the entry gets a
        // message naming the missing symbol.
        QTest::newRow("no data/app.so") << QString() << QByteArray("cannot load");
        QTest::newRow("no entry") << QStringLiteral(TEST_MODULE_NO_ENTRY_PATH) << QByteArray("ovenlark_app_main");
    }

    void failedLoadExitsWithOneLine()
    {
        QFETCH(QString, module);
        QFETCH(QByteArray, expected);
        QTemporaryDir dir;
        const QString launcher = makeInstall(dir, module);
        QVERIFY(!launcher.isEmpty());
        const Run result = run(launcher, {"x"}, dir.path());
        QCOMPARE(result.exitCode, 1);
        QVERIFY(result.recorded.isEmpty());
        // Exactly one line on standard error, holding both the reason and the full path inside the
        // install folder.
        QCOMPARE(result.stdErr.count('\n'), 1);
        QVERIFY2(result.stdErr.contains(expected), result.stdErr.constData());
        QVERIFY2(result.stdErr.contains((dir.path() + "/data/app.so").toUtf8()), result.stdErr.constData());
    }

    void decoyInCurrentFolderIsIgnored()
    {
        QTemporaryDir install;
        QTemporaryDir current;
        const QString launcher = makeInstall(install, QStringLiteral(TEST_MODULE_PATH));
        QVERIFY(!launcher.isEmpty());
        // A library without the entry: loading it would end the launcher with 1.
        QDir(current.path()).mkpath("data");
        QVERIFY(QFile::copy(QStringLiteral(TEST_MODULE_NO_ENTRY_PATH), current.filePath("data/app.so")));
        // The working folder holds the decoy; exit code 3 and the "module real" marker show the
        // install's own module ran instead.
        const Run result = run(launcher, {"z"}, current.path(), 3);
        QCOMPARE(result.exitCode, 3);
        QCOMPARE(result.recorded.value(0), QByteArray("module real"));

        // Nor does a launcher without its own data/app.so fall back to it.
        QTemporaryDir bare;
        const QString bareLauncher = makeInstall(bare, {});
        const Run fallback = run(bareLauncher, {}, current.path());
        QCOMPARE(fallback.exitCode, 1);
        // The message names the bare install's path, so the current folder was never tried.
        QVERIFY(fallback.stdErr.contains((bare.path() + "/data/app.so").toUtf8()));
    }

    void realModuleExportsOnlyTheEntry()
    {
        QProcess nm;
        nm.start("nm", {"-D", "--defined-only", QStringLiteral(APP_MODULE_PATH)});
        QVERIFY(nm.waitForFinished(20000));
        QCOMPARE(nm.exitCode(), 0);
        QStringList names;
        for (const QByteArray& line : nm.readAllStandardOutput().split('\n')) {
            // simplified collapses the blanks, so a defined symbol's line gives address, type and
            // name; shorter lines are skipped.
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() >= 3)
                names << QString::fromUtf8(fields.at(2));
        }
        names.removeAll(QString()); // version nodes carry no name of their own
        QCOMPARE(names, QStringList{"ovenlark_app_main"});
    }

    void realModuleStartsOffscreen()
    {
        QTemporaryDir home;
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // With the XDG_ variables and LOCALAPPDATA removed and HOME set to a temporary folder, the
        // application's log is expected under that folder.
        for (const QString& name : env.keys()) {
            if (name.startsWith("XDG_") || name == "LOCALAPPDATA")
                env.remove(name);
        }
        env.insert("HOME", home.path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(home.path());
        process.start(QStringLiteral(LAUNCHER_PATH), {});
        QVERIFY(process.waitForStarted(10000));
        const QString log = home.filePath(".quorvel_admin/logs/quorvel-admin.log");
        QByteArray text;
        // Polls every 100 ms for at most 300 rounds (30 s), stopping early once the platform line
        // is logged or the process ends.
        for (int i = 0; i < 300 && !text.contains("platform=linux"); ++i) {
            QTest::qWait(100);
            QFile file(log);
            if (file.open(QIODevice::ReadOnly))
                text = file.readAll();
            if (process.state() == QProcess::NotRunning)
                break;
        }
        // The application keeps running after start-up, so it is killed once the log has been
        // read.
        process.kill();
        process.waitForFinished(5000);
        // On failure the application's standard error is shown as the message.
        QVERIFY2(text.contains("App startup: release="), process.readAllStandardError().constData());
        QVERIFY(text.contains("platform=linux"));
    }
};

QTEST_GUILESS_MAIN(TestLauncher)
#include "tst_launcher.moc"
