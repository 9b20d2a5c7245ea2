#pragma once

#include <optional>

#include <QByteArray>
#include <QSize>

#include "presentation/widgets/image_loader.h"

namespace pylo::hub {

// A vector picture has no pixels until it is drawn: it is drawn with its longer side between
// these two. Its bytes and the pixels it is drawn at stay within kPictureBytes and kPicturePixels,
// and its elements nest at most kVectorPictureDepth deep (utils/input_limits.h).
inline constexpr int kVectorPictureSmallestSide = 512;
inline constexpr int kVectorPictureLargestSide = 2048;

// SVG from outside is a document, not a picture: Qt's SVG reader loads what its `<image>`
// elements and its `xml-stylesheet` instruction name from this computer's files (a device such
// as /dev/zero read to its end included) and decodes every inline picture whole. What reaches the
// reader is therefore rewritten first: instructions, the document type and comments are dropped;
// a reference (`href` under any prefix) stays only when it points into the document ("#id") or,
// on `<image>`, is an inline raster picture whose declared pixels, added up over the document,
// stay within `maxPixels`; an `<image>` with any other reference is dropped with its content.
// No answer for a compressed SVG (its inflated size is not known before inflating it), a document
// that does not parse, or one nested deeper than limits::kVectorPictureDepth.
std::optional<QByteArray> safeSvgDocument(const QByteArray &bytes, qint64 maxPixels);

// The size a vector picture is drawn at: its own size (or a square where it gives none) scaled,
// aspect kept, so that its longer side lies between kVectorPictureSmallestSide and
// min(kVectorPictureLargestSide, maxSide) and its pixels stay within `maxPixels`.
QSize vectorPictureSize(QSize declared, int maxSide, qint64 maxPixels);

// Decodes SVG `bytes` through safeSvgDocument, drawn at vectorPictureSize.
DecodedPicture decodeVectorPicture(const QByteArray &bytes, qint64 maxPixels, int maxSide);

} // namespace pylo::hub
