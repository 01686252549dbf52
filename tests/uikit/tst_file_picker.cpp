/*
 * Tests the file picker through FilePicker::current(). The real picker opens a non-native,
 * window-modal QFileDialog inside the given window and hands the choice back through an awaited
 * task without blocking the event loop. The result is nullopt when the dialog is cancelled or the
 * window is destroyed. FakeFilePicker takes over current() once constructed, returns queued
 * answers in order and records every request. TempHome gives each test its own home folder.
 */
#include "support/fake_file_picker.h"
#include "support/run_task.h"
#include "support/temp_home.h"
#include "support/test_registry.h"

#include "platform/file_picker.h"

#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

using namespace testsupport;

class TestFilePicker : public QObject {
    Q_OBJECT
private slots:
    // The real picker opens Qt's dialog inside the window without blocking:
    // timers keep running while it is up, and the choice comes back awaited.
    void saveAndOpenInsideTheWindow_data()
    {
        QTest::addColumn<bool>("save");
        QTest::addColumn<bool>("accept");
        QTest::newRow("save, chosen") << true << true;
        QTest::newRow("save, cancelled") << true << false;
        QTest::newRow("open, chosen") << false << true;
    }
    void saveAndOpenInsideTheWindow()
    {
        QFETCH(bool, save);
        QFETCH(bool, accept);
        TempHome home;
        const QString folder = home.filePath("exports");
        // The folder and a real CSV file are created so that open mode has an existing file to
        // select; the inner block closes the file before the picker runs.
        QDir().mkpath(folder);
        const QString existing = QDir(folder).filePath("menu.csv");
        {
            QFile f(existing);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("a,b\n");
        }
        QWidget window;
        window.resize(900, 600);
        window.show();

        FilePickerOptions options;
        options.title = save ? "Save receipt" : "Choose a file";
        options.directory = folder;
        options.suggestedName = save ? "order-1042.pdf" : "menu.csv";
        options.nameFilters = {save ? "PDF files (*.pdf)" : "CSV files (*.csv)", "All files (*)"};
        // The task is held in a SharedTask so its progress can be checked while the dialog is
        // still up.
        SharedTask<std::optional<QString>> picked(save ? FilePicker::current().pickSaveFile(&window, options)
                                                       : FilePicker::current().pickOpenFile(&window, options));
        // Not done yet: the picker has suspended and returned to the caller instead of running a
        // nested event loop.
        QVERIFY(!picked.isDone()); // awaited, not run in a nested loop

        auto* dialog = window.findChild<QFileDialog*>();
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        // A non-native dialog is an ordinary child widget, which is why findChild can reach it and
        // the test can accept or reject it.
        QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
        // Window-modal blocks input only to the parent window, not to the whole application.
        QCOMPARE(dialog->windowModality(), Qt::WindowModal);
        QCOMPARE(dialog->acceptMode(), save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        int ticks = 0;
        QTimer timer;
        connect(&timer, &QTimer::timeout, [&] { ++ticks; });
        timer.start(5);
        // Three 5 ms timeouts firing while the dialog is up show that the event loop keeps running
        // during the pick.
        QVERIFY(spinUntil([&] { return ticks >= 3; }));

        if (accept)
            static_cast<QDialog*>(dialog)->accept(); // as the "Save"/"Open" button does
        else
            dialog->reject();
        QVERIFY(spinUntil([&] { return picked.isDone(); }));
        // Saving returns the suggested name inside the chosen folder; opening returns the existing
        // file named by suggestedName; cancelling gives nullopt.
        const std::optional<QString> expected = accept
            ? std::optional<QString>(save ? QDir(folder).filePath("order-1042.pdf") : existing)
            : std::nullopt;
        QCOMPARE(picked.resultNow(), expected);
        // After answering, the dialog is removed from the window, which the test waits for.
        QVERIFY(spinUntil([&] { return !window.findChild<QFileDialog*>(); }));
    }

    void closingTheWindowCancels()
    {
        TempHome home;
        auto window = std::make_unique<QWidget>();
        window->show();
        FilePickerOptions options;
        SharedTask<std::optional<QString>> picked(FilePicker::current().pickSaveFile(window.get(), options));
        // Destroying the window also destroys its child dialog, and the pending pick must then
        // finish with nullopt.
        window.reset();
        QVERIFY(spinUntil([&] { return picked.isDone(); }));
        QCOMPARE(picked.resultNow(), std::nullopt);
    }

    void doubleAnswersInOrderAndRecords()
    {
        FakeFilePicker fake;
        // Two answers are queued; a third call has nothing waiting and must fall back to nullopt.
        fake.answer(QStringLiteral("/tmp/a.pdf"));
        fake.answer(std::nullopt);
        FilePickerOptions options;
        options.suggestedName = "a.pdf";
        // The fake accepts a null parent window, since no dialog is shown.
        QCOMPARE(runTask(FilePicker::current().pickSaveFile(nullptr, options)), std::optional<QString>("/tmp/a.pdf"));
        QCOMPARE(runTask(FilePicker::current().pickOpenFile(nullptr, options)), std::nullopt);
        QCOMPARE(runTask(FilePicker::current().pickOpenFile(nullptr, options)), std::nullopt); // nothing queued
        // All three calls are recorded, including the one that had no answer queued.
        QCOMPARE(fake.requests().size(), 3);
        // Each record keeps whether it was a save and the options it was given, so the first save
        // and the later open can be told apart.
        QVERIFY(fake.requests()[0].save);
        QCOMPARE(fake.requests()[0].options.suggestedName, QStringLiteral("a.pdf"));
        QVERIFY(!fake.requests()[1].save);
    }
};
OVENLARK_TEST(TestFilePicker)
#include "tst_file_picker.moc"
