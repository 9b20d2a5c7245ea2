/*
 * Carries picture requests through image ids and answers them asynchronously. iconSource() and
 * pictureSource() write an id, and parse() reads it back when the engine asks for the picture, so
 * the two sides must keep the same order of parts. A Response then moves to the application's
 * thread, has the ImageLoader fetch the address, and tints or scales the result. Whatever goes
 * wrong on the way, deliver() still ends the request with an image.
 */
#include "presentation/widgets/network_image_provider.h"

#include <QCoreApplication>
#include <QPointer>
#include <QQuickImageResponse>
#include <QQuickTextureFactory>

#include "presentation/widgets/image_loader.h"
#include "presentation/widgets/web_address.h"

namespace pylo::hub {

namespace {

constexpr int kIconPadding = 2;

// The URL-safe alphabet has no slash, so the encoded address stays a single part when parse()
// splits the id.
QString encodeAddress(const QUrl &url) {
    return QString::fromLatin1(url.toEncoded().toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

class Response : public QQuickImageResponse {
public:
    explicit Response(std::optional<NetworkImageProvider::Request> request) {
        // The loader lives on the application's thread; the engine may ask from its own.
        QPointer<Response> self(this);
        // Queued even if this already is the application's thread, so finished() is not emitted
        // before the constructor has returned.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, request = std::move(request)] {
                if (!self)
                    return;
                // A refused id has no request and takes the same way out as a missing loader: an
                // empty image to deliver().
                ImageLoader *loader = request ? ImageLoader::shared() : nullptr;
                if (!loader) {
                    self->deliver({});
                    return;
                }
                loader->load(request->url, nullptr, [self, request](const QImage &image) {
                    if (!self)
                        return;
                    if (image.isNull() || !request->icon) {
                        // Pictures are only ever shrunk: at size 600, one of 1200 x 800 becomes
                        // 600 x 400, while one 300 wide stays as it is. A null image has width 0
                        // and passes through to deliver().
                        self->deliver(request->size > 0 && image.width() > request->size
                                          ? image.scaledToWidth(request->size, Qt::SmoothTransformation)
                                          : image);
                        return;
                    }
                    self->deliver(tintedIcon(image, request->tint, request->size, kIconPadding));
                });
            },
            Qt::QueuedConnection);
    }

    QQuickTextureFactory *textureFactory() const override { return QQuickTextureFactory::textureFactoryForImage(m_image); }

private:
    void deliver(QImage image) {
        if (image.isNull()) {
            image = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
        }
        m_image = std::move(image);
        // Comes last: the engine takes this signal as leave to call textureFactory(), which reads
        // m_image.
        emit finished();
    }

    QImage m_image;
};

} // namespace

// The name of opaque red is "#ffff0000"; mid(1) drops the '#', which would begin a URL fragment,
// and parse() puts it back.
QString NetworkImageProvider::iconSource(const QUrl &url, const QColor &tint, int height) {
    return QStringLiteral("image://%1/icon/%2/%3/%4")
        .arg(QLatin1String(kName), tint.name(QColor::HexArgb).mid(1), QString::number(height), encodeAddress(url));
}

// A negative width is written as 0, meaning any width, since parse() refuses negative numbers.
QString NetworkImageProvider::pictureSource(const QUrl &url, int maxWidth) {
    return QStringLiteral("image://%1/plain/%2/%3")
        .arg(QLatin1String(kName), QString::number(std::max(0, maxWidth)), encodeAddress(url));
}

std::optional<NetworkImageProvider::Request> NetworkImageProvider::parse(const QString &id) {
    const QStringList parts = id.split(QLatin1Char('/'));
    Request r;
    QString address;
    bool ok = false;
    if (parts.size() == 4 && parts[0] == QLatin1String("icon")) {
        r.icon = true;
        r.tint = QColor(QLatin1Char('#') + parts[1]);
        r.size = parts[2].toInt(&ok);
        if (!r.tint.isValid() || !ok || r.size <= 0 || r.size > 512)
            return std::nullopt;
        address = parts[3];
    } else if (parts.size() == 3 && parts[0] == QLatin1String("plain")) {
        r.size = parts[1].toInt(&ok);
        if (!ok || r.size < 0)
            return std::nullopt;
        address = parts[2];
    } else {
        return std::nullopt;
    }
    // Without the abort flag, characters outside the alphabet would be skipped and a damaged id
    // would decode to some other address.
    const auto decoded = QByteArray::fromBase64Encoding(address.toLatin1(), QByteArray::Base64UrlEncoding |
                                                                                QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    r.url = QUrl::fromEncoded(*decoded, QUrl::StrictMode);
    // The article's HTML chose the address: only web addresses, like every picture from data.
    if (!isWebAddress(r.url))
        return std::nullopt;
    return r;
}

// The requested size is ignored, because the id already carries the size.
QQuickImageResponse *NetworkImageProvider::requestImageResponse(const QString &id, const QSize &) {
    return new Response(parse(id));
}

} // namespace pylo::hub
