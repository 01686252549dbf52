/*
 * Checks WhatsAppReceiptService in several areas: turning a phone into a WhatsApp number, the
 * exact text of a receipt message and its fifteen-item limit, and opening the message through the
 * app link and then the web link. It also checks that customer text stays inside the encoded text
 * parameter, and covers the cached auto-send switch stored in the preference file. Each test gets
 * a fresh temporary home and resets the service before and after, which clears the remembered
 * switch. FakeUrlLauncher records each URL it is asked to open. The preference tests block the
 * file with a folder or with a scoped write failure to drive the error paths.
 */
#include "support/config_guard.h"
#include "support/fake_url_launcher.h"
#include "support/preference_write_failure.h"
#include "support/run_task.h"
#include "support/temp_home.h"
#include "support/test_registry.h"

#include "platform/preference_store.h"
#include "receipt_fixture.h"
#include "services/preference_write.h"
#include "services/whatsapp_receipt_service.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QUrlQuery>

using namespace receipttest;
using testsupport::FakeUrlLauncher;
using testsupport::runTask;

namespace {

// The message's separator line: twenty heavy horizontal box-drawing characters.
const QString sep = QString(20, QChar(0x2501));

// The values of `name` in a link's query, decoded as a form decodes them.
QStringList formValues(const QUrl& url, const QString& name)
{
    QStringList values;
    // Works on the fully encoded form, so a %26 or %2B inside the text is still encoded when the
    // pairs are split.
    const QByteArray query = url.toString(QUrl::FullyEncoded).section(QLatin1Char('?'), 1).toLatin1();
    for (QByteArray pair : query.split('&')) {
        // Turns + into a space before percent-decoding, as form encoding does, so a literal +
        // survives only if it was sent as %2B.
        pair.replace('+', ' ');
        // A pair without = gives -1, so left(-1) and mid(0) both take the whole pair, as key and
        // as value.
        const qsizetype eq = pair.indexOf('=');
        const QString key = QString::fromUtf8(QByteArray::fromPercentEncoding(pair.left(eq)));
        // Repeated keys are all collected, which lets callers check that a parameter appears only
        // once.
        if (key == name)
            values << QString::fromUtf8(QByteArray::fromPercentEncoding(pair.mid(eq + 1)));
    }
    return values;
}

OrderReceiptData fullReceipt()
{
    // The fields carry the untidy whitespace each message rule must clean: a padded number, a line
    // break inside the restaurant name, doubled inner spaces, blank and CRLF lines in the address,
    // and blank lines around the notes.
    OrderReceiptData r;
    r.orderId = QStringLiteral("9b1c");
    r.orderNumber = QStringLiteral(" 1045 ");
    r.createdAt = QDateTime(QDate(2026, 1, 15), QTime(9, 30), Qt::UTC);
    r.paymentLabel = QStringLiteral("Cash on Delivery");
    r.restaurantName = QStringLiteral("Ovenlark\n  Kitchen ");
    r.branchName = QStringLiteral("Gulberg");
    r.customerName = QStringLiteral("Ali  Raza");
    r.customerPhone = QStringLiteral("0300-1234567");
    r.address = QStringLiteral("House 12\n\n  Street 4 \r\nLahore");
    r.notes = QStringLiteral("\n Ring twice \n\n");
    // The first item has selections, a 20% discount and an original unit price of 1050, which
    // prints as 2 x 1050 = 2,100. The second has only a padded name.
    r.items = {item(QStringLiteral("Beef Burger"), 2, 850, QStringLiteral("Add Ons: Coke, Fries\nSize: Large"), 20, 1050),
               item(QStringLiteral("  Tea\t"), 1, 100)};
    r.subtotal = 1800;
    r.deliveryFee = 150;
    r.discount = 150;
    r.total = 1800;
    return r;
}

// Writes straight to the preference file and bypasses the service, so the service's cache is not
// updated.
void writePreferences(const Json& object) { QVERIFY(PreferenceStore::writeFileObject(PreferenceStore::filePath(), object)); }

Json switchValue(const Json& value)
{
    Json object = Json::object();
    // The stored key is the store's prefix followed by the service's auto-send key.
    object[(PreferenceStore::keyPrefix + WhatsAppReceiptService::autoSendKey).toStdString()] = value;
    return object;
}

// Puts a folder where the preference file belongs: neither read nor written.
void blockPreferenceFile()
{
    QFile::remove(PreferenceStore::filePath());
    // With no file left, mkpath creates a folder at the file's own path.
    QVERIFY(QDir().mkpath(PreferenceStore::filePath()));
}

// Removes that folder so that the next writePreferences can create the file.
void unblockPreferenceFile() { QVERIFY(QDir(PreferenceStore::filePath()).removeRecursively()); }

} // namespace

class TestWhatsAppReceipts : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TempHome> home;
    WhatsAppReceiptService& service = WhatsAppReceiptService::instance();

private slots:
    void init()
    {
        home = std::make_unique<testsupport::TempHome>();
        // Clears the remembered switch so that each test reads the preference file afresh.
        service.resetForTests();
    }
    void cleanup()
    {
        service.resetForTests();
        home.reset();
    }

    void numbers_data()
    {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("number");
        // A 0 followed by ten digits becomes 92 followed by those ten digits, once separators are
        // stripped.
        QTest::newRow("0 and ten digits, spaces") << "0300 123 4567" << "923001234567";
        QTest::newRow("0 and ten digits, hyphens") << " 0300-12-34-567 " << "923001234567";
        QTest::newRow("plus, local code") << "+92 300 1234567" << "923001234567";
        QTest::newRow("plus, any country") << "+1 (415) 555-0100" << "14155550100";
        // A 00 prefix is dropped when more than ten digits follow it; a number of ten digits in
        // all is left alone.
        QTest::newRow("00 and more than ten digits") << "0092 300 1234567" << "923001234567";
        QTest::newRow("00 and ten digits stays") << "0012345678" << "0012345678";
        // Fewer than eight digits give an empty number, and then no link can be made.
        QTest::newRow("seven digits") << "123-4567" << "";
        QTest::newRow("eight digits") << "12345678" << "12345678";
        QTest::newRow("blanks only") << "   " << "";
        // Exactly ten digits that start with 0 do not match the 0-plus-ten rule, so they stay as
        // they are.
        QTest::newRow("ten digits with a leading 0") << "0300123456" << "0300123456";
        QTest::newRow("ten digits without") << "3001234567" << "3001234567";
        QTest::newRow("brackets and dots") << "(0300) 123.4567" << "923001234567";
        // A plus after non-digit text still marks an international number. A plus after a digit is
        // dropped, and the 0 rule then applies to 03001234567.
        QTest::newRow("plus after other characters") << "tel: +92 300 1234567" << "923001234567";
        QTest::newRow("plus after a digit is dropped") << "0300+1234567" << "923001234567";
    }
    void numbers()
    {
        QFETCH(QString, phone);
        QFETCH(QString, number);
        QCOMPARE(WhatsAppReceiptService::whatsAppNumberFor(phone), number);
    }

    void fullMessage()
    {
        // Applies every rule to fullReceipt. The restaurant name is uppercased with its whitespace
        // collapsed and the number is trimmed. The time is shown in 12-hour form, the customer
        // name's inner spaces are collapsed, blank address lines are dropped and the rest trimmed,
        // and the notes and item names are trimmed. Selections become bullets, and a non-zero bill
        // discount gets a minus sign.
        const QString expected = QStringList{
            "*OVENLARK KITCHEN*", "*ORDER RECEIPT*", sep, "*Order #:* 1045", "*Created:* 15 Jan 2026, 09:30 AM",
            "*Payment:* Cash on Delivery", "*Branch:* Gulberg", sep, "*CUSTOMER*", "Name: Ali Raza",
            "Phone: 0300-1234567", "", "*ADDRESS*", "House 12", "Street 4", "Lahore", "", "*NOTES*", "Ring twice", sep,
            "*ITEMS*", "1. *2 x Beef Burger*", "   Unit: PKR 850", "   Line total: *PKR 1,700*",
            "   • Add Ons: Coke, Fries", "   • Size: Large", "   Discount: 20% off (PKR 2,100)", "", "2. *1 x Tea*",
            "   Unit: PKR 100", "   Line total: *PKR 100*", sep, "*BILL SUMMARY*", "Subtotal: PKR 1,800",
            "Delivery: PKR 150", "Discount: - PKR 150", "", "*TOTAL: PKR 1,800*", sep,
            "_Thank you for your order._"}.join('\n');
        QCOMPARE(service.buildReceiptMessage(fullReceipt()), expected);
    }

    void emptyMessage()
    {
        OrderReceiptData r;
        r.orderId = QStringLiteral("a1");
        r.restaurantName = QStringLiteral(" \n ");
        r.paymentLabel = QStringLiteral("--");
        r.notes = QStringLiteral("\n \n\t\n");
        // For an empty record, a blank restaurant name prints as RESTAURANT and the number falls
        // back to the id. Date and payment print "--". The name, branch and notes lines are left
        // out while phone and address show "--", and no items give one "• --" line.
        const QString expected = QStringList{
            "*RESTAURANT*", "*ORDER RECEIPT*", sep, "*Order #:* a1", "*Created:* --", "*Payment:* --", sep,
            "*CUSTOMER*", "Phone: --", "", "*ADDRESS*", "--", sep, "*ITEMS*", "• --", sep, "*BILL SUMMARY*",
            "Subtotal: PKR 0", "Delivery: PKR 0", "Discount: PKR 0", "", "*TOTAL: PKR 0*", sep,
            "_Thank you for your order._"}.join('\n');
        QCOMPARE(service.buildReceiptMessage(r), expected);
    }

    void itemLimit_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("written");
        QTest::addColumn<QString>("moreLine");
        QTest::newRow("15") << 15 << 15 << "";
        // Only fifteen items are written, and the rest are counted in a "+N more" bullet, with
        // "item" singular for one.
        QTest::newRow("16") << 16 << 15 << "• +1 more item";
        QTest::newRow("17") << 17 << 15 << "• +2 more items";
    }
    void itemLimit()
    {
        QFETCH(int, count);
        QFETCH(int, written);
        QFETCH(QString, moreLine);
        OrderReceiptData r = fullReceipt();
        r.items.clear();
        for (int i = 0; i < count; ++i)
            r.items << item(QStringLiteral("Tea"), 1, 100);
        const QString message = service.buildReceiptMessage(r);
        QCOMPARE(message.count(QStringLiteral(" x Tea*")), written);
        const QString lastItem = QStringLiteral("15. *1 x Tea*\n   Unit: PKR 100\n   Line total: *PKR 100*\n");
        // Without extra items the fifteenth item runs straight into the separator. Otherwise a
        // blank line and the more-line come between them.
        const QString tail = moreLine.isEmpty() ? lastItem + sep : lastItem + "\n" + moreLine + "\n" + sep;
        QVERIFY2(message.contains(tail), qPrintable(message));
        QVERIFY(!message.contains(QStringLiteral("16. ")));
    }

    void openingNeedsANumber()
    {
        FakeUrlLauncher launcher;
        OrderReceiptData r = fullReceipt();
        // Seven digits give no WhatsApp number, so the call fails before any link is opened.
        r.customerPhone = QStringLiteral("123-4567");
        const WhatsAppReceiptResult result = runTask(service.openFormattedReceiptForCustomer(r));
        QCOMPARE(result.ok, false);
        QCOMPARE(result.message, QStringLiteral("Customer WhatsApp number is not available."));
        QVERIFY(launcher.opened.isEmpty());
    }

    void openingTriesTheAppThenTheWeb_data()
    {
        using A = FakeUrlLauncher::Answer;
        QTest::addColumn<int>("app");
        QTest::addColumn<int>("web");
        QTest::addColumn<int>("asked");
        QTest::addColumn<bool>("ok");
        // asked counts the links handed to the launcher, and the web link is tried only when the
        // app link is refused or throws.
        QTest::newRow("app opens") << int(A::open) << int(A::open) << 1 << true;
        QTest::newRow("app refused, web opens") << int(A::refuse) << int(A::open) << 2 << true;
        // A throwing app attempt is treated like a refusal.
        QTest::newRow("app throws, web opens") << int(A::raise) << int(A::open) << 2 << true;
        QTest::newRow("both refused") << int(A::refuse) << int(A::refuse) << 2 << false;
        // A throwing web attempt ends in the same failure result as a refusal instead of an
        // exception.
        QTest::newRow("app refused, web throws") << int(A::refuse) << int(A::raise) << 2 << false;
    }
    void openingTriesTheAppThenTheWeb()
    {
        QFETCH(int, app);
        QFETCH(int, web);
        QFETCH(int, asked);
        QFETCH(bool, ok);
        testsupport::ConfigGuard config;
        BuildConfig::current().whatsAppWebHost = QStringLiteral("chat.example.test");
        FakeUrlLauncher launcher;
        // Answers are chosen by scheme prefix, so the app link and the web link can fail
        // independently.
        launcher.answer(QStringLiteral("whatsapp:"), FakeUrlLauncher::Answer(app));
        launcher.answer(QStringLiteral("https:"), FakeUrlLauncher::Answer(web));

        const OrderReceiptData r = fullReceipt();
        const WhatsAppReceiptResult result = runTask(service.openFormattedReceiptForCustomer(r));
        QCOMPARE(result.ok, ok);
        QCOMPARE(result.message, ok ? QStringLiteral("Formatted WhatsApp receipt opened for customer.")
                                    : QStringLiteral("Unable to open WhatsApp for this customer."));
        QCOMPARE(launcher.opened.size(), asked);

        // The app link always comes first and carries the phone as a query parameter, while the
        // web link puts the number in its path.
        const QUrl appLink = launcher.opened[0];
        QCOMPARE(appLink.scheme(), QStringLiteral("whatsapp"));
        QCOMPARE(appLink.host(), QStringLiteral("send"));
        QVERIFY(appLink.toString(QUrl::FullyEncoded).startsWith(QStringLiteral("whatsapp://send?phone=923001234567&text=")));
        // Decoding must give back the exact message, in exactly one text value.
        QCOMPARE(formValues(appLink, "text"), QStringList{service.buildReceiptMessage(r)});
        if (asked == 2) {
            const QUrl webLink = launcher.opened[1];
            QVERIFY(webLink.toString(QUrl::FullyEncoded).startsWith(QStringLiteral("https://chat.example.test/923001234567?text=")));
            QCOMPARE(formValues(webLink, "text"), QStringList{service.buildReceiptMessage(r)});
        }
    }

    // Customer text can neither add nor override a parameter, and a "+" stays a "+".
    void customerTextStaysInsideTheMessage()
    {
        FakeUrlLauncher launcher;
        // Every open is refused, so both the app link and the web link are produced and checked.
        launcher.defaultAnswer = FakeUrlLauncher::Answer::refuse;
        OrderReceiptData r = fullReceipt();
        r.customerName = QStringLiteral("A&B #1 = C+D");
        r.notes = QStringLiteral("call first&text=x&phone=1\n#gate+2 %20 ok");
        r.address = QStringLiteral("Street 4?x=1\nLahore/Cantt");
        const QString message = service.buildReceiptMessage(r);
        // The message keeps the special characters of the notes unchanged; only the links encode
        // them.
        QVERIFY(message.contains(QStringLiteral("call first&text=x&phone=1\n#gate+2 %20 ok")));
        runTask(service.openFormattedReceiptForCustomer(r));
        QCOMPARE(launcher.opened.size(), 2);
        for (const QUrl& link : launcher.opened) {
            QCOMPARE(formValues(link, "text"), QStringList{message});
            // A # in customer text must be encoded, or the link would gain a fragment.
            QVERIFY(link.fragment().isNull());
            const QStringList phones = formValues(link, "phone");
            // The web link has no phone parameter, and the app link's phone must be the real
            // number alone, never one added through the notes.
            QVERIFY(phones.isEmpty() || phones == QStringList{"923001234567"});
        }
        QCOMPARE(formValues(launcher.opened[0], "phone"), QStringList{"923001234567"});
    }

    void autoSendReadOnceAndCached()
    {
        // With no preference the first read gives false, and that value is cached, so the true
        // written next is not seen until resetForTests.
        QCOMPARE(runTask(service.isAutoSendEnabled()), false);
        writePreferences(switchValue(true));
        QCOMPARE(runTask(service.isAutoSendEnabled()), false); // remembered

        service.resetForTests();
        QCOMPARE(runTask(service.isAutoSendEnabled()), true);
        writePreferences(switchValue(false));
        // After the reset the stored true is read and cached, so writing false behind the
        // service's back changes nothing.
        QCOMPARE(runTask(service.isAutoSendEnabled()), true);
    }

    void autoSendUnreadableIsOffAndCached_data()
    {
        QTest::addColumn<bool>("folder");
        QTest::addColumn<QByteArray>("stored");
        // Only a JSON boolean counts; a text or a number reads as off.
        QTest::newRow("a text") << false << QByteArray(R"("true")");
        QTest::newRow("a number") << false << QByteArray("1");
        QTest::newRow("a folder in place of the file") << true << QByteArray();
    }
    void autoSendUnreadableIsOffAndCached()
    {
        QFETCH(bool, folder);
        QFETCH(QByteArray, stored);
        if (folder)
            blockPreferenceFile();
        else
            writePreferences(switchValue(parse(stored)));
        QCOMPARE(runTask(service.isAutoSendEnabled()), false);
        if (folder)
            unblockPreferenceFile();
        writePreferences(switchValue(true));
        // The off from an unreadable value is cached too, so a valid true written afterwards is
        // not read.
        QCOMPARE(runTask(service.isAutoSendEnabled()), false);
    }

    void autoSendWrites()
    {
        runTask(service.setAutoSendEnabled(true));
        // setAutoSendEnabled writes the store and updates the cache, so the next read agrees
        // without a reset.
        QCOMPARE(PreferenceStore::instance().readBool(WhatsAppReceiptService::autoSendKey), std::optional<bool>(true));
        QCOMPARE(runTask(service.isAutoSendEnabled()), true);
        runTask(service.setAutoSendEnabled(false));
        QCOMPARE(PreferenceStore::instance().readBool(WhatsAppReceiptService::autoSendKey), std::optional<bool>(false));
        QCOMPARE(runTask(service.isAutoSendEnabled()), false);
    }

    void autoSendWriteFailureKeepsTheCache()
    {
        runTask(service.setAutoSendEnabled(true));
        blockPreferenceFile();
        // The failed write throws PreferenceWriteError and leaves the cached true in place.
        QVERIFY_THROWS_EXCEPTION(PreferenceWriteError, runTask(service.setAutoSendEnabled(false)));
        QCOMPARE(runTask(service.isAutoSendEnabled()), true);

        // Nothing remembered yet: the failed write leaves nothing behind either.
        service.resetForTests();
        QVERIFY_THROWS_EXCEPTION(PreferenceWriteError, runTask(service.setAutoSendEnabled(true)));
        // The folder is still there, so this read finds nothing usable and gives off.
        QCOMPARE(runTask(service.isAutoSendEnabled()), false);
    }

    // Writes fail while reads work (a full disk): the switch stays as stored.
    void autoSendWriteFailureWithReadableFile()
    {
        writePreferences(switchValue(true));
        {
            // Writes throw inside this scope while the file stays readable.
            testsupport::ScopedPreferenceWriteFailure failing;
            QVERIFY_THROWS_EXCEPTION(PreferenceWriteError, runTask(service.setAutoSendEnabled(false)));
            QCOMPARE(runTask(service.isAutoSendEnabled()), true); // read after the failure: the file's value
            QVERIFY_THROWS_EXCEPTION(PreferenceWriteError, runTask(service.setAutoSendEnabled(false)));
            QCOMPARE(runTask(service.isAutoSendEnabled()), true); // remembered value unchanged
        }
        // Once the scope ends the stored value is still true, so the failed writes left the file
        // untouched.
        QCOMPARE(PreferenceStore::instance().readBool(WhatsAppReceiptService::autoSendKey), std::optional<bool>(true));
    }
};

OVENLARK_TEST(TestWhatsAppReceipts)
#include "tst_whatsapp_receipts.moc"
