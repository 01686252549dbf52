/*
 * Checks how UrlLauncher decides whether a custom URL scheme has a registered handler by reading
 * freedesktop MIME association files. Each row writes at most one such file under a temporary home
 * whose XDG config and data dirs point inside it, then asks about the whatsapp scheme.
 * ProbeLauncher records every URL that reaches launch, so the test can see whether openUrl passed
 * the link on, and https links are passed on in every row.
 */
#include "support/temp_home.h"
#include "support/test_registry.h"

#include "platform/url_launcher.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

// The real launcher with the system's opener replaced, to see whether it was reached.
class ProbeLauncher : public UrlLauncher {
public:
    // URLs that got through openUrl to the opener, in call order.
    QList<QUrl> launched;

protected:
    bool launch(const QUrl& url) override
    {
        launched << url;
        // Reports success, so openUrl's result depends only on its own scheme check.
        return true;
    }
};

} // namespace

class TestUrlHandler : public QObject {
    Q_OBJECT

private slots:
    void schemeHandlerLookup_data()
    {
        QTest::addColumn<QString>("file"); // relative to the temporary home; "" for none
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("handled");
        // A default entry naming a desktop file for the whatsapp scheme, reused by two rows.
        const QByteArray defaultEntry = "[Default Applications]\nx-scheme-handler/whatsapp=whatsapp-desktop.desktop\n";
        QTest::newRow("no handler anywhere") << "" << QByteArray() << false;
        QTest::newRow("default in the user's mimeapps.list")
            << ".config/mimeapps.list" << QByteArray("# user\n[Added Associations]\ntext/plain=gedit.desktop;\n\n") + defaultEntry
            << true;
        QTest::newRow("association in a system mimeapps.list")
            << "etc-xdg/mimeapps.list" << QByteArray("[Added Associations]\nx-scheme-handler/whatsapp=wa.desktop;\n") << true;
        QTest::newRow("association in the user's applications folder")
            << ".local/share/applications/mimeapps.list" << defaultEntry << true;
        QTest::newRow("association in mimeinfo.cache")
            << "usr-share/applications/mimeinfo.cache"
            << QByteArray("[MIME Cache]\nx-scheme-handler/mailto=thunderbird.desktop;\nx-scheme-handler/whatsapp=wa.desktop;\n")
            << true;
        // An association listed only under Removed Associations does not count as a handler.
        QTest::newRow("only a removed association")
            << ".config/mimeapps.list" << QByteArray("[Removed Associations]\nx-scheme-handler/whatsapp=wa.desktop;\n") << false;
        QTest::newRow("an empty value") << ".config/mimeapps.list" << QByteArray("[Default Applications]\nx-scheme-handler/whatsapp=\n")
                                        << false;
        // The key must match the scheme exactly, and whatsappx is not whatsapp.
        QTest::newRow("another scheme's handler")
            << "usr-share/applications/mimeinfo.cache" << QByteArray("[MIME Cache]\nx-scheme-handler/whatsappx=wa.desktop;\n")
            << false;
    }
    void schemeHandlerLookup()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(bool, handled);
        testsupport::TempHome home;
        // Config and data dirs point into the temporary home, so handler files outside it do not
        // decide the result.
        home.setEnv("XDG_CONFIG_DIRS", home.filePath("etc-xdg").toUtf8());
        home.setEnv("XDG_DATA_DIRS", home.filePath("usr-share").toUtf8());
        home.unsetEnv("XDG_CURRENT_DESKTOP");
        if (!file.isEmpty()) {
            // Parent folders are created first because the rows name nested paths.
            QVERIFY(QDir().mkpath(QFileInfo(home.filePath(file)).absolutePath()));
            QFile f(home.filePath(file));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        ProbeLauncher launcher;
        const QUrl link(QStringLiteral("whatsapp://send?phone=923001234567&text=Hi"));
        QCOMPARE(UrlLauncher::hasSchemeHandler(QStringLiteral("whatsapp")), handled);
        // When no handler is found, openUrl returns false without launching anything.
        QCOMPARE(launcher.openUrl(link), handled);
        QCOMPARE(launcher.launched, handled ? QList<QUrl>{link} : QList<QUrl>{});

        // Web links always go to the opener.
        QVERIFY(launcher.openUrl(QUrl(QStringLiteral("https://wa.me/923001234567?text=Hi"))));
        // The https link adds one launch in every row.
        QCOMPARE(launcher.launched.size(), handled ? 2 : 1);
    }
};

OVENLARK_TEST(TestUrlHandler)
#include "tst_url_handler.moc"
