#pragma once

// Where the item editor's cards go for a window and body width, and the
// preparation of a chosen picture. Both are plain functions: nothing here
// draws or calls the backend.

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

#include <optional>

// The editor's page arrangement.
//
// Below a 768 pixel window everything stacks in one column. From 768 (the
// `compact` cards): with a body of 780 or more, "Item Details" over the meta
// panel stand beside the picture column; below 780 the cards stack. The
// variation and add-on sections stand side by side from a body of 860.
struct ItemEditorArrangement {
    // The meta panel's form: the pricing, category and scope cards.
    enum class MetaForm {
        ownerWide,   // pricing, category, scope in a row, 5 : 4 : 4
        ownerNarrow, // pricing beside category over scope, 6 : 5
        pair,        // pricing and category, 1 : 1 (no scope)
    };

    bool compact = false;            // window of 768 or more
    bool detailsBesideImage = false; // details and meta panel left, picture column right
    int imageColumnWidth = 0;        // 232, 250 or 264 when beside; 0 otherwise
    bool groupsSideBySide = false;   // variations beside add-ons
    MetaForm metaForm = MetaForm::pair;
    QList<int> metaStretch;          // the meta panel's column ratio
    bool showScope = false;          // the scope card (tenant owners only)

    bool operator==(const ItemEditorArrangement&) const = default;
};

ItemEditorArrangement arrangeItemEditor(int windowWidth, int bodyWidth, bool tenantOwner);

namespace item_image {

inline constexpr int side = 720;

inline const QString invalidText = QStringLiteral("Invalid image file.");
inline const QString notSquareText = QStringLiteral("Please select a square image (1:1).");

// A chosen picture made ready for the upload, or why it was refused.
struct Prepared {
    std::optional<QByteArray> png;
    QString refusal;
};

// Decodes `bytes` (any raster format Qt reads, within its allocation
// limit), refuses a picture that is not square, resamples it to 720 x 720
// by area averaging (up or down) and encodes it as PNG.
Prepared prepare(const QByteArray& bytes);

// `source` resampled to `width` x `height`: every target pixel is the mean
// of the source area it covers, weighted by coverage (enlarging too, where
// it keeps hard edges that bilinear filtering would blur).
QImage areaAverage(const QImage& source, int width, int height);

} // namespace item_image
