// bench_startup [runs]: starts the bare window and the console start-up
// benchmark alternately, `runs` times each (default 15), and prints the
// median time to the first painted frame of each and their ratio.
// Budget: the console within 2x of the bare window.
#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

static double runOnce(const QString& program, const QString& home)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    if (!env.contains(QStringLiteral("DISPLAY")) && !env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.start(program, {});
    if (!process.waitForFinished(30000))
        return -1;
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    const int at = out.indexOf(QStringLiteral("first_frame_ms="));
    return at < 0 ? -1 : out.mid(at + 15).trimmed().section(QLatin1Char('\n'), 0, 0).toDouble();
}

static double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 15;
    const QString dir = QCoreApplication::applicationDirPath();
    const QString bare = QDir(dir).filePath(QStringLiteral("bench_bare_window"));
    const QString console = QDir(dir).filePath(QStringLiteral("bench_console_startup"));
    QTemporaryDir home;
    std::vector<double> bareTimes, consoleTimes;
    for (int i = 0; i < runs; ++i) {
        bareTimes.push_back(runOnce(bare, home.path()));
        consoleTimes.push_back(runOnce(console, home.path()));
    }
    const double b = median(bareTimes), c = median(consoleTimes);
    std::printf("bare window first frame:     %.1f ms (median of %d)\n", b, runs);
    std::printf("console sign-in first frame: %.1f ms (median of %d)\n", c, runs);
    std::printf("ratio: %.2fx (budget 2.00x)\n", b > 0 ? c / b : 0.0);
    return 0;
}
