#pragma once

// Small PDF documents for printing tests, and a comparison of two documents'
// pages as rendered by QtPdf.

#include <QBuffer>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QTemporaryFile>

#include <cmath>

namespace testsupport {

inline QPageLayout pointPageLayout(qreal width, qreal height, qreal margin = 10)
{
    return QPageLayout(QPageSize(QSizeF(width, height), QPageSize::Point, QString(), QPageSize::ExactMatch),
                       QPageLayout::Portrait, QMarginsF(margin, margin, margin, margin), QPageLayout::Point);
}

// A receipt-like document: `pages` pages of width x height points with
// bold text rows, rules and a frame, different on every row so a shifted or
// stretched band shows.
inline QByteArray receiptLikePdf(qreal width, qreal height, int pages = 1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(72);
    writer.setPageLayout(pointPageLayout(width, height, 0));
    QPainter p(&writer);
    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            writer.newPage();
        p.setPen(QPen(Qt::black, 2));
        p.drawRect(QRectF(4, 4, width - 8, height - 8));
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(11);
        f.setBold(true);
        p.setFont(f);
        int row = 0;
        for (qreal y = 24; y < height - 20; y += 22, ++row) {
            p.drawText(QPointF(12, y), QStringLiteral("Row %1 page %2 item x%3").arg(row).arg(page + 1).arg(row % 7));
            p.drawLine(QPointF(12 + (row % 5) * 20, y + 6), QPointF(width - 12, y + 6));
        }
        p.fillRect(QRectF(width - 60, height - 60, 40, 40), Qt::black);
    }
    p.end();
    return bytes;
}

// Loads PDF bytes (through a file: a synchronous load).
inline bool loadPdf(QPdfDocument& doc, const QByteArray& bytes)
{
    QTemporaryFile file;
    if (!file.open() || file.write(bytes) != bytes.size())
        return false;
    file.close();
    return doc.load(file.fileName()) == QPdfDocument::Error::None;
}

// A page rendered at `dpi`, grey, on white.
inline QImage renderPage(QPdfDocument& doc, int page, qreal dpi)
{
    const QSizeF pt = doc.pagePointSize(page);
    const QSize px(int(std::lround(pt.width() * dpi / 72)), int(std::lround(pt.height() * dpi / 72)));
    const QImage rendered = doc.render(page, px);
    QImage out(px, QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter(&out).drawImage(0, 0, rendered);
    return out.convertToFormat(QImage::Format_Grayscale8);
}

// A page rendered at 200 dpi and scaled down smoothly to one pixel per
// point: a printed raster and the vector original compare without aliasing.
inline QImage comparablePage(QPdfDocument& doc, int page)
{
    const QSizeF pt = doc.pagePointSize(page);
    return renderPage(doc, page, 200)
        .scaled(QSize(int(std::lround(pt.width())), int(std::lround(pt.height()))), Qt::IgnoreAspectRatio,
                Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_Grayscale8);
}

// The mean absolute difference (0..255) of two grey images of one size; -1 when the sizes differ.
inline double meanDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return -1;
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        const uchar* la = a.constScanLine(y);
        const uchar* lb = b.constScanLine(y);
        for (int x = 0; x < a.width(); ++x)
            sum += std::abs(int(la[x]) - int(lb[x]));
    }
    return sum / (double(a.width()) * a.height());
}

} // namespace testsupport
