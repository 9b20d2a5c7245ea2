#include "presentation/widgets/image_loader.h"

#include <algorithm>

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QSaveFile>
#include <QThreadPool>

#include "error/exceptions.h"
#include "network/http_client.h"
#include "platform/log_channels.h"
#include "utils/detach.h"

namespace pylo::hub {

namespace {

const QLoggingCategory &imagesLog() { return core::logChannel(QStringLiteral("PYLO_HUB_IMAGES")); }

QImage decode(const QByteArray &bytes, int maxSide) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (size.isValid() && std::max(size.width(), size.height()) > maxSide)
        reader.setScaledSize(size.scaled(maxSide, maxSide, Qt::KeepAspectRatio));
    QImage image = reader.read();
    return limitedImage(std::move(image), maxSide);
}

// Work for the thread pool whose answer comes back to `loader`'s thread, or nowhere when the
// loader is gone by then.
template <typename Work, typename Then> void offThread(ImageLoader *loader, Work work, Then then) {
    QPointer<ImageLoader> guard(loader);
    QThreadPool::globalInstance()->start([guard, work = std::move(work), then = std::move(then)]() mutable {
        QImage image = work();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, image = std::move(image), then = std::move(then)]() mutable {
                if (guard)
                    then(guard.data(), std::move(image));
            },
            Qt::QueuedConnection);
    });
}

void pruneDirectory(const QString &directory, qint64 budget) {
    QDir dir(directory);
    QFileInfoList files = dir.entryInfoList(QDir::Files, QDir::Time | QDir::Reversed);
    qint64 total = 0;
    for (const QFileInfo &f : files)
        total += f.size();
    if (total <= budget)
        return;
    const qint64 target = budget / 4 * 3;
    for (const QFileInfo &f : files) {
        if (total <= target)
            break;
        total -= f.size();
        QFile::remove(f.filePath());
    }
}

} // namespace

QImage limitedImage(QImage image, int maxSide) {
    if (image.isNull() || std::max(image.width(), image.height()) <= maxSide)
        return image;
    return image.scaled(maxSide, maxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QImage tintedIcon(const QImage &icon, const QColor &color, int height, int padding) {
    if (icon.isNull() || height <= 0)
        return {};
    const int width = std::max(1, icon.width() * height / std::max(1, icon.height()));
    QImage out(width + 2 * std::max(0, padding), height, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect target(std::max(0, padding), 0, width, height);
    p.drawImage(target, icon);
    // Source-in: the colour takes the place of every pixel in proportion to its opacity.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(target, color);
    p.end();
    return out;
}

ImageLoader::ImageLoader(Options options, QObject *parent) : QObject(parent), m_options(std::move(options)) {
    m_memory.setMaxCost(m_options.memoryBudgetKiB);
    if (!m_options.cacheDirectory.isEmpty()) {
        QDir().mkpath(m_options.cacheDirectory);
        const QString directory = m_options.cacheDirectory;
        const qint64 budget = m_options.diskBudgetBytes;
        QThreadPool::globalInstance()->start([directory, budget] { pruneDirectory(directory, budget); });
    }
}

ImageLoader::~ImageLoader() = default;

ImageLoader *ImageLoader::shared() { return QmlSingleton<ImageLoader>::create(nullptr, nullptr); }

QString ImageLoader::cacheFileFor(const QUrl &url) const {
    if (m_options.cacheDirectory.isEmpty())
        return {};
    const QByteArray key = QCryptographicHash::hash(url.toEncoded(), QCryptographicHash::Sha256).toHex();
    return QDir(m_options.cacheDirectory).filePath(QString::fromLatin1(key));
}

QImage ImageLoader::cached(const QUrl &url) const {
    const QImage *image = m_memory.object(url.toString(QUrl::FullyEncoded));
    return image ? *image : QImage();
}

void ImageLoader::load(const QUrl &url, QObject *receiver, Done done) {
    const QString key = url.toString(QUrl::FullyEncoded);
    if (const QImage *image = m_memory.object(key)) {
        done(*image);
        return;
    }
    auto [it, first] = m_waiting.try_emplace(key);
    it->second.push_back({QPointer<QObject>(receiver), receiver != nullptr, std::move(done)});
    if (first)
        start(url);
}

void ImageLoader::start(const QUrl &url) {
    const QString key = url.toString(QUrl::FullyEncoded);
    const QString scheme = url.scheme().toLower();
    if (url.isLocalFile() || scheme == QLatin1String("qrc")) {
        const QString path = url.isLocalFile() ? url.toLocalFile() : QLatin1Char(':') + url.path();
        decodeFile(key, path, false);
        return;
    }
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        qCInfo(imagesLog).noquote() << "No picture for an address of scheme" << scheme;
        finish(key, {});
        return;
    }
    const QString file = cacheFileFor(url);
    const QFileInfo info(file);
    if (file.isEmpty() || !info.exists()) {
        fetch(url, false);
        return;
    }
    const bool fresh = info.lastModified().secsTo(QDateTime::currentDateTime()) < m_options.freshSeconds;
    if (!fresh) {
        fetch(url, true);
        return;
    }
    decodeFile(key, file, true);
}

void ImageLoader::decodeFile(const QString &key, const QString &path, bool fallBackToFetch) {
    const int maxSide = m_options.maxSide;
    const qint64 maxBytes = m_options.maxPictureBytes;
    offThread(
        this,
        [path, maxSide, maxBytes] {
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly) || f.size() > maxBytes)
                return QImage();
            return decode(f.readAll(), maxSide);
        },
        [key, path, fallBackToFetch](ImageLoader *self, QImage image) {
            if (image.isNull() && fallBackToFetch) {
                // A kept file that no longer decodes is fetched again rather than trusted.
                QFile::remove(path);
                self->fetch(QUrl(key), false);
                return;
            }
            if (image.isNull())
                qCInfo(imagesLog).noquote() << "The picture" << path << "does not decode";
            self->finish(key, std::move(image));
        });
}

void ImageLoader::fetch(const QUrl &url, bool staleKept) {
    const QString address = url.toString(QUrl::FullyEncoded);
    const QString keptFile = cacheFileFor(url);
    if (!m_client) {
        // Made at the first fetch, not with the loader: the client takes the process's TLS
        // settings as they are then, and the configured certificate authorities are added to
        // them during start-up, after the views' loader exists.
        core::HttpClientOptions http;
        http.maxResponseBytes = m_options.maxPictureBytes;
        http.acceptAnyStatus = true;
        http.timeouts.connect = std::chrono::seconds(15);
        http.timeouts.receive = std::chrono::seconds(30);
        m_client = std::make_unique<core::HttpClient>(std::move(http));
    }
    core::HttpRequest get = m_client->newRequest("GET", address);
    get.setHeader("accept", "image/*");
    auto task = [](QPointer<ImageLoader> self, core::HttpClient::Handle client, core::HttpRequest request,
                   QString key, QString file, int maxSide, bool haveStale) -> QCoro::Task<> {
        QByteArray bytes;
        QString failure;
        try {
            // Picture hosts move things about: a few redirects are followed, to http(s) only.
            for (int hop = 0; hop < 4; ++hop) {
                const QUrl at = request.url();
                const core::HttpResponse response = co_await core::HttpClient::fetch(client, request);
                const int status = response.statusCode.value_or(0);
                const std::optional<QByteArray> location = response.headers.count("location")
                                                               ? std::optional(response.headers.at("location"))
                                                               : std::nullopt;
                if (status >= 200 && status < 300) {
                    bytes = response.raw;
                    break;
                }
                const QUrl next = location ? at.resolved(QUrl::fromEncoded(*location)) : QUrl();
                const bool redirect = status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
                if (!redirect || !next.isValid() ||
                    (next.scheme() != QLatin1String("https") && next.scheme() != QLatin1String("http"))) {
                    failure = QStringLiteral("HTTP %1").arg(status);
                    break;
                }
                request.path = next.toString(QUrl::FullyEncoded);
                request.query.clear();
            }
        } catch (const core::Exception &e) {
            failure = e.message().isEmpty() ? QString::fromUtf8(e.what()) : e.message();
        }
        if (!self)
            co_return;
        if (bytes.isEmpty()) {
            qCInfo(imagesLog).noquote() << "Could not fetch the picture" << QUrl(key).toDisplayString()
                                        << (failure.isEmpty() ? QStringLiteral("(empty answer)") : failure);
            if (haveStale) {
                // Offline or failing: what was kept is better than nothing.
                self->decodeFile(key, file, false);
                co_return;
            }
            self->finish(key, {});
            co_return;
        }
        offThread(
            self.data(),
            [bytes, file, maxSide] {
                QImage image = decode(bytes, maxSide);
                // Only what decodes is kept, so a failure page never stands in for a picture.
                if (!image.isNull() && !file.isEmpty()) {
                    QSaveFile out(file);
                    if (out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size())
                        out.commit();
                }
                return image;
            },
            [key](ImageLoader *loader, QImage image) {
                if (image.isNull())
                    qCInfo(imagesLog).noquote() << "The picture" << QUrl(key).toDisplayString() << "does not decode";
                loader->finish(key, std::move(image));
            });
    };
    core::detach(task(QPointer<ImageLoader>(this), m_client->handle(), std::move(get), address, keptFile, m_options.maxSide, staleKept),
                 imagesLog());
}

void ImageLoader::finish(const QString &key, QImage image) {
    if (!image.isNull()) {
        const qint64 kib = std::max<qint64>(1, image.sizeInBytes() / 1024);
        if (kib < m_memory.maxCost())
            m_memory.insert(key, new QImage(image), static_cast<int>(kib));
    }
    const auto it = m_waiting.find(key);
    if (it == m_waiting.end())
        return;
    std::vector<Waiter> waiters = std::move(it->second);
    m_waiting.erase(it);
    for (Waiter &w : waiters) {
        if (!w.guarded || w.receiver)
            w.done(image);
    }
}

} // namespace pylo::hub
