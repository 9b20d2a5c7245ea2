// libFuzzer entry point over the checks every picture from data passes: the address rule and the
// decoder's limits. The bytes are read as an address (in text) and as a picture. Anything else
// than these outcomes is a bug: an accepted address that is not http or https with a host, an
// address's log form that is long or keeps a query, a picture decoded past the pixel limit
// or the side, a picture refused for no named reason, or an allocation the sanitizer's memory
// limit catches (a picture that declares many pixels must be refused before it is decoded).
#include <cstdint>
#include <cstdlib>

#include <QByteArray>
#include <QCoreApplication>
#include <QUrl>

#include "presentation/widgets/image_loader.h"
#include "presentation/widgets/web_address.h"

using namespace pylo::hub;

namespace {

constexpr qint64 kBytes = qint64{1024} * 1024;
constexpr qint64 kPixels = qint64{4} * 1000 * 1000;
constexpr int kSide = 512;

void checkAddress(const QByteArray &bytes) {
    for (const QUrl &url : {QUrl(QString::fromUtf8(bytes)), QUrl::fromEncoded(bytes)}) {
        if (isWebAddress(url)) {
            const QString scheme = url.scheme().toLower();
            if ((scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
                std::abort();
        }
        // Bounded, and never the query (where tokens travel) of an address that has one.
        const QString shown = addressForLog(url);
        if (shown.size() > 201 || (url.hasQuery() && QUrl(shown).hasQuery() && !shown.endsWith(QStringLiteral("…"))))
            std::abort();
    }
}

void checkPicture(const QByteArray &bytes) {
    const DecodedPicture picture = decodePicture(bytes, kBytes, kPixels, kSide);
    if (picture.image.isNull()) {
        if (picture.failure == PictureFailure::None)
            std::abort();
        return;
    }
    if (picture.failure != PictureFailure::None)
        std::abort();
    if (std::max(picture.image.width(), picture.image.height()) > kSide)
        std::abort();
    if (qint64(picture.declared.width()) * picture.declared.height() > kPixels)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    // The image plugins (JPEG, GIF, WebP, SVG) are found through the application's library paths.
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    checkAddress(bytes.left(4096));
    checkPicture(bytes);
    return 0;
}
