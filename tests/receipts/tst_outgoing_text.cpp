// Texts that leave the console for a print server or a customer carry no
// control characters and stay within their lengths, whatever the backend sent.

#include "support/test_registry.h"

#include "helpers/text_helper.h"
#include "receipt_fixture.h"
#include "services/order_receipt_service.h"
#include "services/whatsapp_receipt_service.h"

#include <QTest>

using namespace receipttest;

namespace {

// Scans each UTF-16 unit for C0 controls, DEL, the C1 range and the Unicode line and paragraph
// separators. When line breaks are allowed only LF passes, so a CR still counts.
bool hasControlCharacter(const QString& text, bool lineBreaksAllowed)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (lineBreaksAllowed && u == u'\n')
            continue;
        if (u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0) || u == 0x2028 || u == 0x2029)
            return true;
    }
    return false;
}

// Mixes CR LF, ESC and BEL among printable text. The printable parts survive in every expected
// value below.
const QString injected = QStringLiteral("55\r\nX-Injected: 1\x1b]0;title\x07");

} // namespace

class TestOutgoingText : public QObject {
    Q_OBJECT
private slots:
    void controlCharactersDropped_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("keepLineBreaks");
        QTest::addColumn<QString>("expected");
        // Only the control characters themselves go: ESC and BEL are removed, but the "]0;title"
        // that followed ESC stays as plain text.
        QTest::newRow("CR LF, ESC and BEL") << injected << false << "55X-Injected: 1]0;title";
        QTest::newRow("line breaks kept") << injected << true << "55\nX-Injected: 1]0;title";
        // A lone CR and a CR LF pair each become one LF, while the LF after the pair stays a break
        // of its own, so b and c remain two lines apart.
        QTest::newRow("lone CR is a line break") << "a\rb\r\n\nc" << true << "a\nb\n\nc";
        QTest::newRow("NUL, DEL, C1, separators") << QString(QChar(0)) + "a\x7f" + QChar(0x85) + "b" + QChar(0x2028) + "c"
                                                  << true << "abc";
        QTest::newRow("tab dropped") << "a\tb" << false << "ab";
        QTest::newRow("ordinary text kept") << "Café #12 – ✓ 😀" << false << "Café #12 – ✓ 😀";
    }
    void controlCharactersDropped()
    {
        QFETCH(QString, text);
        QFETCH(bool, keepLineBreaks);
        QFETCH(QString, expected);
        QCOMPARE(text_helper::withoutControlCharacters(text, keepLineBreaks), expected);
    }

    void cutToLimit_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("expected");
        QTest::newRow("shorter") << "abc" << 5 << "abc";
        QTest::newRow("exact") << "abcde" << 5 << "abcde";
        // Over the limit, limit minus one characters are kept and an ellipsis takes the last
        // place: "abcdef" at 5 gives "abcd" plus the ellipsis.
        QTest::newRow("cut with an ellipsis") << "abcdef" << 5 << QString("abcd") + QChar(0x2026);
        // The emoji is two UTF-16 units. Keeping only its first unit would split the pair, so the
        // cut falls before it and the result is four units, within the limit.
        QTest::newRow("surrogate pair not split") << QString("abc😀x") << 5 << QString("abc") + QChar(0x2026);
    }
    void cutToLimit()
    {
        QFETCH(QString, text);
        QFETCH(int, limit);
        QFETCH(QString, expected);
        const QString cut = text_helper::cutTo(text, limit);
        QCOMPARE(cut, expected);
        QVERIFY(cut.size() <= limit);
    }

    void printJobNames_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "1042" << "Receipt_1042.pdf";
        QTest::newRow("injected header and title") << injected << "Receipt_55X-Injected: 1]0;title.pdf";
        // "Receipt_" (8) and ".pdf" (4) leave 52 of the 64 characters, so the number keeps 51
        // nines plus the ellipsis.
        QTest::newRow("long number cut to 64")
            << QString(500, QLatin1Char('9')) << "Receipt_" + QString(51, QLatin1Char('9')) + QChar(0x2026) + ".pdf";
    }
    void printJobNames()
    {
        QFETCH(QString, number);
        QFETCH(QString, expected);
        OrderReceiptData r = shortReceipt();
        r.orderNumber = number;
        const QString name = OrderReceiptService::jobNameFor(r);
        QCOMPARE(name, expected);
        QVERIFY(name.size() <= 64);
        QVERIFY(text_helper::printJobName(injected).size() <= 64);
        QVERIFY(!hasControlCharacter(text_helper::printJobName(injected), false));
    }

    // Every outside text of the WhatsApp message: no ESC or other control
    // character reaches the customer; the format's own line breaks stay.
    void whatsAppMessageWithoutControlCharacters()
    {
        OrderReceiptData r = shortReceipt();
        r.orderNumber = injected;
        r.customerName = QStringLiteral("Ali\x1b[2J\x1b]0;owned\x07");
        r.customerPhone = QStringLiteral("0300\x1b 1234567");
        r.branchName = QString::fromUtf8("Gulberg\0\x1b", 9);
        r.paymentLabel = QStringLiteral("Cash\x1b[31m");
        r.address = QStringLiteral("Street 4\x1b\r\nLahore\x07");
        r.notes = QStringLiteral("ring\x1b bell\x07\nthen wait") + QString(100000, QLatin1Char('z'));
        r.items = {item(QStringLiteral("Karahi\x1b[5m"), 1, 1450, QStringLiteral("Size: Large\x1b\nSpice: hot\x07"))};
        const QString message = WhatsAppReceiptService::instance().buildReceiptMessage(r);
        QVERIFY(!hasControlCharacter(message, true));
        // CR LF in the order number turns into a blank here rather than vanishing, unlike
        // withoutControlCharacters without line breaks.
        QVERIFY(message.contains(QStringLiteral("*Order #:* 55 X-Injected: 1]0;title")));
        // The address's CR LF becomes a single line break, and the ESC before it is gone.
        QVERIFY(message.contains(QStringLiteral("Street 4\nLahore")));
        QVERIFY(message.contains(QStringLiteral("ring bell\nthen wait")));
        // Only the ESC goes; the "[5m" after it is ordinary text and stays.
        QVERIFY(message.contains(QStringLiteral("Karahi[5m")));
        // The 100000 z's in the notes are cut, which keeps the whole message below 3000
        // characters.
        QVERIFY2(message.size() < 3000, qPrintable(QString::number(message.size())));
    }
};
OVENLARK_TEST(TestOutgoingText)

#include "tst_outgoing_text.moc"
