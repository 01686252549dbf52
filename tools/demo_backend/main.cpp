// ovenlark_demo_backend [--port N] [--tenant UUID] [--state FOLDER] [--order-interval SECONDS] [--latency-ms MS]
//                       [--map-key KEY] [--token-seconds SECONDS] [--fail-reads PATTERN]...
// Serves the demo restaurant on 127.0.0.1 and prints "DEMO_BACKEND_PORT=<port>".
#include "demo_backend.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QDir>
#include <QRegularExpression>
#include <QFile>
#include <QStandardPaths>
#include <QTextStream>

// Reads and checks every option, applies them all to the backend before it starts listening, then
// prints the port, a sample picture and the demo accounts, and serves until the event loop ends;
// any bad option value writes a message to stderr and returns 1 before the server starts.
int main(int argc, char** argv)
{
    // Banner pictures are drawn with QPainter (fonts need a GUI application);
    // the server shows no window, so it needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform variable must be set before this constructor runs, since the application picks
    // its platform plugin here.
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    // With the default 0 the system picks the port, so the printed port is the only way a client
    // learns it.
    QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1 (0 = any free port)."),
                                  QStringLiteral("port"), QStringLiteral("0"));
    QCommandLineOption tenantOption(QStringLiteral("tenant"), QStringLiteral("Tenant id of the demo restaurant."),
                                    QStringLiteral("uuid"), QStringLiteral("3f6b2c1e-8d4a-4f7b-9c2e-5a1d0e7b6c48"));
    QCommandLineOption stateOption(QStringLiteral("state"),
                                   QStringLiteral("Folder that keeps the token signing key across restarts."),
                                   QStringLiteral("folder"));
    QCommandLineOption intervalOption(QStringLiteral("order-interval"),
                                      QStringLiteral("Seconds between new orders in a random branch (0 = none)."),
                                      QStringLiteral("seconds"), QStringLiteral("45"));
    QCommandLineOption latencyOption(QStringLiteral("latency-ms"),
                                     QStringLiteral("Milliseconds by which every order status answer is held back."),
                                     QStringLiteral("ms"), QStringLiteral("0"));
    QCommandLineOption mapKeyOption(QStringLiteral("map-key"),
                                    QStringLiteral("Key that the static map route accepts (none: it refuses all)."),
                                    QStringLiteral("key"));
    QCommandLineOption tokenOption(QStringLiteral("token-seconds"),
                                   QStringLiteral("Life of an access token in seconds (a short one shows the renewal)."),
                                   QStringLiteral("seconds"), QStringLiteral("900"));
    QCommandLineOption failReadsOption(QStringLiteral("fail-reads"),
        QStringLiteral("Answers every GET whose whole path matches this regular expression with a server error "
                       "(may be given more than once)."),
        QStringLiteral("pattern"));
    parser.addOption(failReadsOption);
    parser.addOption(mapKeyOption);
    parser.addOption(tokenOption);
    parser.addOption(intervalOption);
    parser.addOption(latencyOption);
    parser.addOption(portOption);
    parser.addOption(stateOption);
    parser.addOption(tenantOption);
    // On --help or an unknown option, process() prints the text and exits the program here.
    parser.process(app);

    // Without --state, the signing key goes under the user's generic cache folder, so tokens can
    // outlive a restart there too.
    QString state = parser.value(stateOption);
    if (state.isEmpty())
        state = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation))
                    .filePath(QStringLiteral("ovenlark_demo_backend"));
    demo::DemoBackend backend(parser.value(tenantOption), state);
    bool intervalOk = false;
    // A non-number such as "abc" fails the check below, while "0" passes and turns random orders
    // off.
    const int interval = parser.value(intervalOption).toInt(&intervalOk);
    if (!intervalOk || interval < 0) {
        QTextStream(stderr) << "demo backend: --order-interval takes a number of seconds (0 = none)\n";
        return 1;
    }
    backend.setOrderIntervalSeconds(interval);
    bool latencyOk = false;
    const int latency = parser.value(latencyOption).toInt(&latencyOk);
    if (!latencyOk || latency < 0) {
        QTextStream(stderr) << "demo backend: --latency-ms takes a number of milliseconds\n";
        return 1;
    }
    backend.setStatusLatencyMs(latency);
    bool tokenOk = false;
    const int tokenSeconds = parser.value(tokenOption).toInt(&tokenOk);
    // A zero is refused, so every token lives at least one second.
    if (!tokenOk || tokenSeconds < 1) {
        QTextStream(stderr) << "demo backend: --token-seconds takes a number of seconds (1 or more)\n";
        return 1;
    }
    // These store fields are set before start(), so the very first request already sees the token
    // life and map key.
    backend.store().accessTokenSeconds = tokenSeconds;
    backend.store().mapKey = parser.value(mapKeyOption);
    for (const QString& pattern : parser.values(failReadsOption)) {
        // Each pattern is checked before any is registered, so an unbalanced one such as "(" stops
        // the program without a half-built list.
        if (!QRegularExpression(pattern).isValid()) {
            QTextStream(stderr) << "demo backend: --fail-reads takes a regular expression; not one: " << pattern << "\n";
            return 1;
        }
        backend.failReads(pattern);
    }
    // start() returns the port it bound, and 0 when it could not listen.
    const quint16 port = backend.start(quint16(parser.value(portOption).toUInt()));
    QTextStream out(stdout);
    if (port == 0) {
        QTextStream(stderr) << "demo backend: cannot listen on port " << parser.value(portOption) << "\n";
        return 1;
    }
    // This line is written only after listening succeeded, so a launcher that reads it knows the
    // server is up.
    out << "DEMO_BACKEND_PORT=" << port << "\n";
    // A picture that passes the promotion editor's checks, to try an upload with.
    const QString samplePath = QDir(QDir::tempPath()).filePath(QStringLiteral("ovenlark_sample_banner.png"));
    QFile sample(samplePath);
    // The sample line appears only when the file opened and some bytes were written; a failure
    // here is silent and does not stop the server.
    if (sample.open(QIODevice::WriteOnly) && sample.write(demo::DemoStore::sampleBannerPng()) > 0)
        out << "Sample banner picture (1536x1024 PNG): " << samplePath << "\n";
    out << "Demo accounts (password demo1234):\n";
    for (const auto& account : backend.store().accounts())
        out << "  " << account.email << "  " << QString::fromStdString(account.user.value("role", "")) << "\n";
    // Flushing now lets a process reading stdout see the port before exec() blocks.
    out.flush();
    return app.exec();
}
