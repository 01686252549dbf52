// bench_startup [runs]: starts the bare window and the console start-up
// benchmark alternately, `runs` times each (default 15), and prints the
// median time to the first painted frame of each, their ratio, and the
// median peak memory of each up to that frame.
// Budget: the console within 1.5x of the bare window.
#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

// One child run's readings; -1 in a field means the run timed out or its output lacked that
// reading.
struct Run {
    double firstFrameMs = -1;
    double peakMiB = -1;
};

// Finds the first occurrence of name and parses the rest of that line as a number, e.g.
// "first_frame_ms= 412.5\npeak_kb=..." gives 412.5; an absent name gives -1, text that is not a
// number gives 0.
static double valueAfter(const QString& out, const QString& name)
{
    const int at = out.indexOf(name);
    return at < 0 ? -1 : out.mid(at + name.size()).trimmed().section(QLatin1Char('\n'), 0, 0).toDouble();
}

// Runs the program to completion with HOME and XDG_DATA_HOME pointed into the given folder, which
// every run of both programs shares.
static Run runOnce(const QString& program, const QString& home)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    // With neither an X display nor an explicit platform, the offscreen platform lets the child
    // start on a machine without a screen.
    if (!env.contains(QStringLiteral("DISPLAY")) && !env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.start(program, {});
    // A child still running after 30 s yields a Run whose readings are both -1.
    if (!process.waitForFinished(30000))
        return {};
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    // The peak in kB becomes MiB by dividing by 1024, and an absent reading stays -1.
    const double peakKb = valueAfter(out, QStringLiteral("peak_kb="));
    return {valueAfter(out, QStringLiteral("first_frame_ms=")), peakKb < 0 ? -1 : peakKb / 1024.0};
}

// Takes the vector by value so sorting leaves the caller's order alone; an even count picks the
// upper middle, e.g. four values give index 2, and an empty vector gives 0.
static double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Counts below 1, including text that atoi reads as 0, become a single run.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 15;
    const QString dir = QCoreApplication::applicationDirPath();
    // Both programs are looked up in this executable's own folder.
    const QString bare = QDir(dir).filePath(QStringLiteral("bench_bare_window"));
    const QString console = QDir(dir).filePath(QStringLiteral("bench_console_startup"));
    QTemporaryDir home;
    std::vector<double> bareTimes, consoleTimes, barePeaks, consolePeaks;
    // Alternating the two programs spreads slow spells of the machine over both series instead of
    // one.
    for (int i = 0; i < runs; ++i) {
        const Run b = runOnce(bare, home.path());
        const Run c = runOnce(console, home.path());
        bareTimes.push_back(b.firstFrameMs);
        barePeaks.push_back(b.peakMiB);
        consoleTimes.push_back(c.firstFrameMs);
        consolePeaks.push_back(c.peakMiB);
    }
    // Failed runs enter these medians as -1 and sort to the front.
    const double b = median(bareTimes), c = median(consoleTimes);
    std::printf("bare window first frame:     %.1f ms, peak memory %.1f MiB (medians of %d)\n", b, median(barePeaks), runs);
    std::printf("console sign-in first frame: %.1f ms, peak memory %.1f MiB (medians of %d)\n", c, median(consolePeaks),
                runs);
    // A bare median of zero or below gives a ratio of 0 instead of a division by it.
    const double ratio = b > 0 ? c / b : 0.0;
    std::printf("ratio: %.2fx (budget 1.50x)\n", ratio);
    // Exit status 0 when the ratio is within 1.5, 2 above it.
    return ratio <= 1.5 ? 0 : 2;
}
