// Card shadows: a large box's shadow is drawn in pieces from one small cached
// image; it must look the same as the shadow blurred at full size.
#include "support/test_registry.h"

#include "theme/app_paint.h"

#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QTest>

namespace {

constexpr qreal kShadowRadius = 16;
constexpr qreal kShadowBlur = 18;
constexpr int kShadowMargin = 40;

QImage shadowOf(const QSizeF& box, const QPointF& offset = {})
{
    QImage img(QSize(int(std::ceil(box.width())), int(std::ceil(box.height()))) + QSize(2, 2) * kShadowMargin,
        QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    paintBoxShadow(&p, QRectF(QPointF(kShadowMargin, kShadowMargin), box), kShadowRadius, QColor(20, 30, 40, 90),
        offset, kShadowBlur);
    return img;
}

int alphaAt(const QImage& img, int x, int y) { return qAlpha(img.pixel(x, y)); }

} // namespace

class TestBoxShadow : public QObject {
    Q_OBJECT
private slots:
    void init() { QPixmapCache::clear(); }

    // The smallest box drawn in pieces against the largest drawn whole, one
    // pixel narrower and lower: every pixel agrees once the extra middle line
    // is skipped.
    void piecesMatchTheWholeShadow()
    {
        // The size where drawing switches to pieces (see paintBoxShadow).
        const int pieces = 2 * (int(std::ceil(kShadowRadius + kShadowBlur)) + 2) + 4;
        const QImage whole = shadowOf(QSizeF(pieces - 1, pieces - 1));
        const QImage nine = shadowOf(QSizeF(pieces, pieces));
        const int split = kShadowMargin + pieces / 2;
        int worst = 0;
        for (int y = 0; y < whole.height(); ++y) {
            for (int x = 0; x < whole.width(); ++x) {
                const int nx = x < split ? x : x + 1, ny = y < split ? y : y + 1;
                worst = qMax(worst, qAbs(alphaAt(whole, x, y) - alphaAt(nine, nx, ny)));
            }
        }
        QVERIFY2(worst <= 2, qPrintable(QStringLiteral("largest difference %1").arg(worst)));
        QVERIFY(alphaAt(nine, split, split) > 80); // under the box: the shadow's full colour
    }

    // A large box at a fractional position: along each side the shadow is
    // the same from corner to corner (no seam where the pieces meet), and it
    // fades out the same at every side.
    // One row per depth into the shadow, in pixels from the box's edge.
    void largeBoxHasNoSeams_data()
    {
        QTest::addColumn<int>("depth");
        for (int depth : {4, 14, 28, 40})
            QTest::addRow("%d px out", depth) << depth;
    }
    void largeBoxHasNoSeams()
    {
        QFETCH(int, depth);
        const QImage img = shadowOf(QSizeF(600.4, 300.7), QPointF(0.3, 2.6));
        const int top = kShadowMargin - depth + 3; // the offset moves it 2.6 down
        const int reference = alphaAt(img, img.width() / 2, top);
        for (int x = kShadowMargin + 60; x < img.width() - kShadowMargin - 60; ++x)
            QVERIFY2(qAbs(alphaAt(img, x, top) - reference) <= 1,
                qPrintable(QStringLiteral("row %1, column %2").arg(top).arg(x)));
        const int side = kShadowMargin - depth;
        const int sideReference = alphaAt(img, side, img.height() / 2);
        for (int y = kShadowMargin + 60; y < img.height() - kShadowMargin - 60; ++y)
            QVERIFY2(qAbs(alphaAt(img, side, y) - sideReference) <= 1,
                qPrintable(QStringLiteral("column %1, row %2").arg(side).arg(y)));
        QCOMPARE(alphaAt(img, 0, img.height() / 2), 0);
        QVERIFY(alphaAt(img, kShadowMargin - 4, img.height() / 2) > alphaAt(img, kShadowMargin - 14, img.height() / 2));
    }
};
OVENLARK_TEST(TestBoxShadow)
#include "tst_box_shadow.moc"
