// Reading picked pictures: the kit's reader keeps its limits to itself, so a
// banner's check never changes what the item editor accepts.

#include "support/temp_home.h"
#include "support/test_registry.h"

#include "screens/menu/item_editor_layout.h"
#include "screens/promotions/promotion_edit_state.h"
#include "widgets/picture_reading.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Builds a sound PNG of the given size filled with one colour, encoded into memory through a
// QBuffer so no file is touched.
QByteArray readingPng(int width, int height, QColor colour = QColor(200, 80, 40))
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return out;
}

// Computes the reflected CRC-32 that ends each PNG chunk, bit by bit, over the chunk's type and
// data; a wrong value here would make readers refuse the header itself instead of the picture
// data.
quint32 readingCrc32(const QByteArray& bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A PNG whose header chunk names `width` x `height` soundly, followed by a
// picture-data chunk that holds damage: its size reads, its picture does not.
QByteArray damagedReadingPng(int width, int height)
{
    // Only the 8-byte signature and the header chunk's layout are taken from this 4x4 picture; its
    // own picture data is discarded.
    const QByteArray sound = readingPng(4, 4);
    // Skips the 8-byte signature and the 4-byte length, keeping the type plus its 13 data bytes,
    // since the CRC covers both.
    QByteArray ihdr = sound.mid(12, 17); // "IHDR" and its 13 bytes
    for (int i = 0; i < 4; ++i) {
        // Width and height are written big-endian after the 4 type bytes, e.g. 8000 becomes the
        // bytes 00 00 1F 40 at offsets 4 to 7.
        ihdr[4 + i] = char((quint32(width) >> (24 - 8 * i)) & 0xFF);
        ihdr[8 + i] = char((quint32(height) >> (24 - 8 * i)) & 0xFF);
    }
    const auto bigEndian = [](quint32 value) {
        QByteArray out(4, '\0');
        for (int i = 0; i < 4; ++i)
            out[i] = char((value >> (24 - 8 * i)) & 0xFF);
        return out;
    };
    const QByteArray idat = QByteArray("IDAT") + QByteArray(16, '\x5a');
    // Signature, then header chunk, then the filler data chunk, each as length, type and data,
    // then CRC; no end chunk follows.
    return sound.left(8) + bigEndian(13) + ihdr + bigEndian(readingCrc32(ihdr)) + bigEndian(16) + idat
        + bigEndian(readingCrc32(idat));
}

} // namespace

class TestPictureReading : public QObject {
    Q_OBJECT
private slots:
    void bannerCheckThenLargeItemPicture()
    {
        const int limitBefore = QImageReader::allocationLimit();
        QVERIFY(!PromotionEditState::validateImageBytes(readingPng(1536, 1024)));
        // A banner whose header names a picture beyond the banner's own
        // decode limit is refused by its size, without decoding it.
        QCOMPARE(PromotionEditState::validateImageBytes(damagedReadingPng(8000, 8000)).value_or(QString()),
                 PromotionEditState::wrongSizeMessage);
        // The size comes from the header alone, so it reads even though the picture data cannot be
        // decoded.
        QCOMPARE(picture_reading::headerSize(damagedReadingPng(8000, 8000), "png"), QSize(8000, 8000));
        // The banner check must leave the process-wide decode limit as it found it, or the item
        // picture below could be refused.
        QCOMPARE(QImageReader::allocationLimit(), limitBefore);

        // A 4300x4300 picture must decode under the item editor's own limits and come out scaled
        // to its square side.
        const item_image::Prepared prepared = item_image::prepare(readingPng(4300, 4300));
        QCOMPARE(prepared.refusal, QString());
        QVERIFY(prepared.png);
        QImage out;
        QVERIFY(out.loadFromData(*prepared.png, "PNG"));
        QCOMPARE(out.size(), QSize(item_image::side, item_image::side));
    }

    void bannerChecks_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message"); // "" = passes
        QTest::newRow("sound banner") << readingPng(1536, 1024) << QString();
        // One pixel short of the banner size is refused by its size, not as unreadable.
        QTest::newRow("sound picture, other size") << readingPng(1536, 1023) << PromotionEditState::wrongSizeMessage;
        QTest::newRow("damaged, header names the banner size")
            << damagedReadingPng(1536, 1024) << PromotionEditState::invalidImageMessage;
        QTest::newRow("damaged, header names another size")
            << damagedReadingPng(1200, 900) << PromotionEditState::invalidImageMessage;
        // The 8-byte signature alone has no header, so no size can be read.
        QTest::newRow("signature only") << readingPng(4, 4).left(8) << PromotionEditState::invalidImageMessage;
    }
    void bannerChecks()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        QCOMPARE(PromotionEditState::validateImageBytes(bytes).value_or(QString()), message);
    }

    void fileReadLimits_data()
    {
        QTest::addColumn<qint64>("fileSize");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<int>("outcome");
        QTest::newRow("under") << qint64(1000) << qint64(1001) << int(picture_reading::FileRead::Outcome::read);
        // A file exactly at the limit is still read, so the limit is inclusive.
        QTest::newRow("at") << qint64(1000) << qint64(1000) << int(picture_reading::FileRead::Outcome::read);
        QTest::newRow("over") << qint64(1001) << qint64(1000) << int(picture_reading::FileRead::Outcome::tooLarge);
        // A negative size means no file is written at all.
        QTest::newRow("missing") << qint64(-1) << qint64(1000) << int(picture_reading::FileRead::Outcome::unreadable);
    }
    void fileReadLimits()
    {
        QFETCH(qint64, fileSize);
        QFETCH(qint64, limit);
        QFETCH(int, outcome);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("picked.png"));
        if (fileSize >= 0) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(fileSize, 'p'));
        }
        const picture_reading::FileRead read = picture_reading::readFile(path, limit);
        QCOMPARE(int(read.outcome), outcome);
        // Bytes are handed back only on a successful read; a refused or failed read yields none.
        QCOMPARE(read.bytes.size(), outcome == int(picture_reading::FileRead::Outcome::read) ? fileSize : 0);
    }
};

OVENLARK_TEST(TestPictureReading)
#include "tst_picture_reading.moc"
