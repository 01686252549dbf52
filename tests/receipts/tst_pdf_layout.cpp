/*
 * Checks the pdf_layout layer end to end. A column of centred text, a row with an expanded cell
 * and a natural-width cell, a row with a fixed 62-point key and a wrapping value, a bar and a
 * closing line is measured at 196 points. It is then rendered on a 216-point page with 10-point
 * margins. The result is read back with QPdfDocument to compare where each text really landed with
 * the measured layout.
 */
#include "support/pdf_fixtures.h"
#include "support/test_registry.h"

#include "platform/pdf_layout.h"

#include <QPdfDocument>
#include <QPdfSelection>
#include <QTest>

using namespace pdf_layout;

namespace {

TextStyle sized(qreal size)
{
    TextStyle style;
    style.size = size;
    return style;
}

// Finds the first occurrence of needle in page 0's text and returns the box of that character
// range. It returns an empty rect when the text is absent, which makes the isValid checks fail.
QRectF boundsOf(QPdfDocument& doc, const QString& needle)
{
    const QString text = doc.getAllText(0).text();
    const qsizetype at = text.indexOf(needle);
    if (at < 0)
        return {};
    return doc.getSelectionAtIndex(0, int(at), int(needle.size())).boundingRectangle();
}

} // namespace

class TestPdfLayout : public QObject {
    Q_OBJECT

private slots:
    // Where the layer puts boxes, read back from the document: the page keeps
    // its exact size, centred text is centred, a row's natural-width text ends
    // at the right edge, and wrapped text stays inside its measured height.
    void placesBoxesWhereItMeasuresThem()
    {
        const QString longText = QStringLiteral("Wrapped words keep going well past the width of one line here");
        const BoxPtr content = column({
            centered(text(QStringLiteral("Centred"), sized(12), Qt::AlignHCenter)),
            row({expanded(text(QStringLiteral("Left"), sized(10))), text(QStringLiteral("Right"), sized(10))},
                CrossAlign::center),
            row({fixedWidth(62, text(QStringLiteral("Key"), sized(9.5))), expanded(text(longText, sized(9.5)))}),
            bar(1.2),
            text(QStringLiteral("After"), sized(9)),
        });
        Document document;
        // 196 is the page width of 216 less two 10-point margins.
        const qreal width = 196;
        const qreal height = document.measureHeight(*content, width);
        const qreal oneLine = document.measureHeight(*text(QStringLiteral("Key"), sized(9.5)), width);
        // The long value wraps within the width its row leaves it.
        const qreal valueHeight = document.measureHeight(*text(longText, sized(9.5)), width - 62);
        QVERIFY2(valueHeight > 2.5 * oneLine, qPrintable(QString::number(valueHeight)));
        // At 2000 points the long text fits on one line, so its height equals one line of the
        // 9.5-point key.
        QCOMPARE(document.measureHeight(*text(longText, sized(9.5)), 2000), oneLine);

        const QPageLayout page = pageLayoutInPoints(QSizeF(216, 611.5), QMarginsF(10, 10, 10, 10));
        QPdfDocument doc;
        QVERIFY(testsupport::loadPdf(doc, document.render(page, *content)));
        QCOMPARE(doc.pageCount(), 1);
        QCOMPARE(doc.pagePointSize(0), QSizeF(216, 612)); // whole points, rounded up

        const QRectF centred = boundsOf(doc, QStringLiteral("Centred"));
        QVERIFY(centred.isValid());
        // 108 is the page centre, half of 216.
        QVERIFY2(qAbs(centred.center().x() - 108) < 1.5, qPrintable(QString::number(centred.center().x())));
        const QRectF left = boundsOf(doc, QStringLiteral("Left"));
        const QRectF right = boundsOf(doc, QStringLiteral("Right"));
        QVERIFY(qAbs(left.left() - 10) < 1.5);
        // The right-hand text must end no later than the right margin at 206, and within three
        // points of it.
        QVERIFY2(right.right() <= 206.01 && right.right() > 203, qPrintable(QString::number(right.right())));
        const QRectF value = boundsOf(doc, QStringLiteral("Wrapped"));
        // The value starts after the 10-point margin plus the 62-point key cell, which puts it at
        // 72.
        QVERIFY(qAbs(value.left() - 72) < 1.5);
        const QRectF after = boundsOf(doc, QStringLiteral("After"));
        QVERIFY(after.isValid());
        // The last line must end inside the measured height below the top margin and start no more
        // than about one line above that end, so measuring and rendering agree.
        QVERIFY2(after.bottom() <= 10 + height + 0.5, qPrintable(QStringLiteral("%1 > %2").arg(after.bottom()).arg(10 + height)));
        QVERIFY(after.top() >= 10 + height - oneLine - 1.5);
    }
};

OVENLARK_TEST(TestPdfLayout)
#include "tst_pdf_layout.moc"
