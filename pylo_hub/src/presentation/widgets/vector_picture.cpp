/*
 * Turns the bytes of an SVG into a raster picture in two passes. The document is first copied
 * token by token, with its href attributes filtered, and only that copy reaches Qt's SVG reader.
 * The drawing size is then worked out from the size the copy declares. One pixel limit is applied
 * twice: to the inline pictures added together, and to the drawn result.
 */
#include "presentation/widgets/vector_picture.h"

#include <algorithm>
#include <cmath>

#include <QBuffer>
#include <QImageReader>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include "utils/input_limits.h"

namespace pylo::hub {

namespace {

// The prefix has to be cut by hand because the reader runs without namespace processing:
// "xlink:href" gives "href", and a name with no colon comes back whole.
QStringView localName(QStringView qualified) {
    const qsizetype colon = qualified.lastIndexOf(QLatin1Char(':'));
    return colon < 0 ? qualified : qualified.mid(colon + 1);
}

bool isReference(QStringView qualifiedAttribute) {
    return localName(qualifiedAttribute).compare(QLatin1String("href"), Qt::CaseInsensitive) == 0;
}

// The pixels of an inline raster picture as Qt's SVG reader would decode it (the bytes after the
// last "base64,"), or -1 when it is not one.
qint64 inlinePicturePixels(QStringView address) {
    if (!address.startsWith(QLatin1String("data:image/")))
        return -1;
    const qsizetype at = address.lastIndexOf(QLatin1String("base64,"));
    if (at < 0)
        return -1;
    QByteArray bytes = QByteArray::fromBase64(address.mid(at + 7).toLatin1());
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    static const QByteArrayList kRaster{"png", "jpeg", "jpg", "gif", "webp", "bmp"};
    // The format is detected from the decoded bytes, not from the type the address claims, so an
    // SVG nested in a data address is turned down here.
    if (!reader.canRead() || !kRaster.contains(reader.format().toLower()))
        return -1;
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return -1;
    // Widened before multiplying: 65536 x 65536 would overflow a 32-bit int.
    return qint64(size.width()) * qint64(size.height());
}

} // namespace

std::optional<QByteArray> safeSvgDocument(const QByteArray &bytes, qint64 maxPixels) {
    if (bytes.startsWith("\x1f\x8b"))
        return std::nullopt;
    QXmlStreamReader in(bytes);
    // Prefixes and their declarations are copied as they are written, whatever they are bound to.
    in.setNamespaceProcessing(false);
    QByteArray out;
    QXmlStreamWriter writer(&out);
    int depth = 0;
    int skipping = 0; // the depth of a dropped element's content still being read
    qint64 inlinePixels = 0;
    while (!in.atEnd()) {
        switch (in.readNext()) {
        case QXmlStreamReader::StartElement: {
            // Counted for dropped content too, since the end of every element lowers it again.
            if (++depth > core::limits::kVectorPictureDepth)
                return std::nullopt;
            if (skipping > 0) {
                ++skipping;
                break;
            }
            const QStringView name = in.qualifiedName();
            const bool image = localName(name) == QLatin1String("image");
            const QXmlStreamAttributes attributes = in.attributes();
            QXmlStreamAttributes kept;
            bool dropElement = false;
            for (const QXmlStreamAttribute &a : attributes) {
                if (!isReference(a.qualifiedName())) {
                    kept.append(a);
                    continue;
                }
                const QStringView value = a.value().trimmed();
                if (image) {
                    const qint64 pixels = inlinePicturePixels(value);
                    // Compared with what is left of the budget: with a limit of 1,000,000 and
                    // 600,000 already used, a picture of 500,000 pixels drops its element.
                    if (pixels < 0 || pixels > maxPixels - inlinePixels) {
                        dropElement = true;
                        break;
                    }
                    inlinePixels += pixels;
                    kept.append(a);
                } else if (value.startsWith(QLatin1Char('#'))) {
                    // Outside an image, a reference that does not start with '#' loses only the
                    // attribute; the element stays.
                    kept.append(a);
                }
            }
            if (dropElement) {
                // Starts at 1 for the element itself: a child raises it to 2 and lowers it back,
                // and the element's own end brings it to 0, so no end tag is written without its
                // start.
                skipping = 1;
                break;
            }
            writer.writeStartElement(name.toString());
            for (const QXmlStreamAttribute &a : kept)
                writer.writeAttribute(a.qualifiedName().toString(), a.value().toString());
            break;
        }
        case QXmlStreamReader::EndElement:
            --depth;
            if (skipping > 0) {
                --skipping;
                break;
            }
            writer.writeEndElement();
            break;
        case QXmlStreamReader::Characters:
            if (skipping > 0 || depth == 0)
                break;
            if (in.isCDATA())
                writer.writeCDATA(in.text().toString());
            else
                writer.writeCharacters(in.text().toString());
            break;
        default:
            // The declaration, the document type (an entity it declares outside the document is
            // never read: its references are dropped here), instructions and comments.
            break;
        }
    }
    // The loop also ends on a parse error, when the copy is cut short. The copy is empty when the
    // root itself was dropped.
    if (in.hasError() || out.isEmpty())
        return std::nullopt;
    return out;
}

QSize vectorPictureSize(QSize declared, int maxSide, qint64 maxPixels) {
    const double largest = std::max(1, std::min(maxSide, kVectorPictureLargestSide));
    // Keeps the lower bound from passing the upper one, which std::clamp requires.
    const double smallest = std::min<double>(kVectorPictureSmallestSide, largest);
    const double width = declared.isValid() && !declared.isEmpty() ? declared.width() : smallest;
    const double height = declared.isValid() && !declared.isEmpty() ? declared.height() : smallest;
    const double longer = std::max(width, height);
    double scale = std::clamp(longer, smallest, largest) / longer;
    // The pixel limit wins over the smallest side. For 4000 x 1000 at scale 1 and a limit of
    // 1,000,000, the scale becomes 0.5 and the result 2000 x 500.
    if (width * scale * height * scale > double(maxPixels))
        scale = std::sqrt(double(maxPixels) / (width * height));
    return {std::max(1, int(std::floor(width * scale))), std::max(1, int(std::floor(height * scale)))};
}

DecodedPicture decodeVectorPicture(const QByteArray &bytes, qint64 maxPixels, int maxSide) {
    std::optional<QByteArray> document = safeSvgDocument(bytes, maxPixels);
    if (!document)
        return {{}, PictureFailure::NotAPicture, {}};
    QBuffer buffer(&*document);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "svg");
    const QSize declared = reader.size();
    // Must be set before read(), so that the drawing is rendered at this size.
    reader.setScaledSize(vectorPictureSize(declared, maxSide, maxPixels));
    QImage image = reader.read();
    if (image.isNull())
        return {{}, PictureFailure::NotAPicture, declared};
    return {std::move(image), PictureFailure::None, declared};
}

} // namespace pylo::hub
