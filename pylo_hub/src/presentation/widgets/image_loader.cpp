#include "presentation/widgets/image_loader.h"

#include <algorithm>
#include <utility>

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QQmlEngine>
#include <QQuickImageProvider>
#include <QSaveFile>
#include <QTimer>

#include "error/exceptions.h"
#include "network/http_client.h"
#include "platform/log_channels.h"
#include "presentation/widgets/vector_picture.h"
#include "presentation/widgets/web_address.h"
#include "utils/detach.h"

namespace pylo::hub {

const QLoggingCategory &imagesLog() { return core::logChannel(QStringLiteral("PYLO_HUB_IMAGES")); }

namespace {

// The formats the views show; any other decoder of the image plugins is never asked.
bool isWebPictureFormat(const QByteArray &format) {
    static const QByteArrayList kFormats{"png", "jpeg", "jpg", "gif", "webp", "bmp", "svg", "svgz", "ico"};
    return kFormats.contains(format.toLower());
}

// Work for the loader's pool whose answer comes back to `loader`'s thread, or nowhere when the
// loader is gone by then.
template <typename Work, typename Then> void offThread(ImageLoader *loader, QThreadPool &pool, Work work, Then then) {
    QPointer<ImageLoader> guard(loader);
    pool.start([guard, work = std::move(work), then = std::move(then)]() mutable {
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

// Takes a picture's answer as it comes in, so that it is held once and as bytes: an answer kept
// in the response would be decoded into text beside them as well.
class PictureSink final : public core::ResponseSink {
public:
    void begin(int, const core::HttpHeaders &, qint64) override { m_bytes.clear(); }
    void write(QByteArrayView chunk) override { m_bytes.append(chunk); }
    QByteArray take() { return std::exchange(m_bytes, {}); }

private:
    QByteArray m_bytes;
};

// The key of a built-in picture in memory: apart from every web address.
QString builtInKey(const QUrl &url) { return QStringLiteral("builtin:") + url.toString(QUrl::FullyEncoded); }

} // namespace

const char *pictureFailureText(PictureFailure failure) {
    switch (failure) {
    case PictureFailure::None:
        return "no failure";
    case PictureFailure::Empty:
        return "empty";
    case PictureFailure::TooManyBytes:
        return "larger than the byte limit";
    case PictureFailure::NotAFile:
        return "not a regular file";
    case PictureFailure::Unreadable:
        return "cannot be read";
    case PictureFailure::TooManyPixels:
        return "declares more pixels than the limit";
    case PictureFailure::NotAPicture:
        return "does not decode";
    }
    return "unknown failure";
}

FileBytes readPictureFile(const QString &path, qint64 maxBytes) {
    // Asked before opening: opening a pipe for reading would wait for a writer.
    const QFileInfo info(path);
    if (!info.exists())
        return {{}, PictureFailure::Unreadable};
    if (!info.isFile())
        return {{}, PictureFailure::NotAFile};
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {{}, PictureFailure::Unreadable};
    // Replaced by something else since it was asked about: a device reports size 0 and never ends.
    if (f.isSequential())
        return {{}, PictureFailure::NotAFile};
    QByteArray bytes = f.read(std::max<qint64>(0, maxBytes) + 1);
    if (bytes.size() > maxBytes)
        return {{}, PictureFailure::TooManyBytes};
    if (bytes.isEmpty())
        return {{}, PictureFailure::Empty};
    return {std::move(bytes), PictureFailure::None};
}

DecodedPicture decodePicture(const QByteArray &bytes, qint64 maxBytes, qint64 maxPixels, int maxSide) {
    if (bytes.isEmpty())
        return {{}, PictureFailure::Empty, {}};
    if (bytes.size() > maxBytes)
        return {{}, PictureFailure::TooManyBytes, {}};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    if (!reader.canRead() || !isWebPictureFormat(reader.format()))
        return {{}, PictureFailure::NotAPicture, {}};
    // A vector picture declares no pixels of its own: it is drawn at a size chosen here.
    if (reader.format().toLower().startsWith("svg"))
        return decodeVectorPicture(bytes, maxPixels, maxSide);
    // What the header claims decides before a pixel is allocated; a picture that does not say
    // how large it is is not decoded at all.
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return {{}, PictureFailure::NotAPicture, size};
    if (qint64(size.width()) * qint64(size.height()) > maxPixels)
        return {{}, PictureFailure::TooManyPixels, size};
    if (std::max(size.width(), size.height()) > maxSide)
        reader.setScaledSize(size.scaled(maxSide, maxSide, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (image.isNull())
        return {{}, PictureFailure::NotAPicture, size};
    return {limitedImage(std::move(image), maxSide), PictureFailure::None, size};
}

QImage limitedImage(QImage image, int maxSide) {
    if (image.isNull() || std::max(image.width(), image.height()) <= maxSide)
        return image;
    return image.scaled(maxSide, maxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QImage tintedIcon(const QImage &icon, const QColor &color, int height, int padding) {
    if (icon.isNull() || height <= 0)
        return {};
    // A picture far wider than high stays an icon: never wider than a decoded picture may be.
    constexpr qint64 kWidest = 4096;
    const int width = int(std::clamp<qint64>(qint64(icon.width()) * height / std::max(1, icon.height()), 1, kWidest));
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
    // Two decodes at once: each may hold a picture of the pixel limit.
    m_pool.setMaxThreadCount(2);
    m_pool.setObjectName(QStringLiteral("PictureDecoding"));
    if (!m_options.cacheDirectory.isEmpty()) {
        QDir().mkpath(m_options.cacheDirectory);
        const QString directory = m_options.cacheDirectory;
        const qint64 budget = m_options.diskBudgetBytes;
        m_pool.start([directory, budget] { pruneDirectory(directory, budget); });
    }
}

// One fetch on the network. It has a client of its own, so that its deadline or the loss of its
// last waiter closes this fetch alone; and it holds the loader's turn it took until it goes, on
// whatever path the fetch ends (its answer decoded, a failure, an exception, the loader gone).
struct ImageLoader::Fetch {
    QString key;
    QPointer<ImageLoader> loader;
    std::unique_ptr<core::HttpClient> client; // gone once the answer is in or the fetch stopped
    bool slow = false;                        // made room for others: runs beside them
    FetchStop stopped = FetchStop::Running;

    Fetch(QString k, ImageLoader *l) : key(std::move(k)), loader(l) {}
    Fetch(const Fetch &) = delete;
    Fetch &operator=(const Fetch &) = delete;
    ~Fetch() {
        if (loader)
            loader->turnEnded(slow);
    }
};

ImageLoader::~ImageLoader() {
    m_closing = true;
    // What is still on the network ends now; what it would answer has nobody to go to.
    const auto running = std::exchange(m_onTheNetwork, {});
    for (const auto &entry : running)
        stopFetch(entry.second, FetchStop::Withdrawn);
    // Decodes not yet begun are dropped; the ones running end on their own, bounded as they are.
    m_pool.clear();
    m_pool.waitForDone();
}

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

bool ImageLoader::wait(const QString &key, QObject *receiver, Done &done) {
    auto [it, first] = m_waiting.try_emplace(key);
    Waiter waiter{QPointer<QObject>(receiver), receiver, receiver != nullptr, std::move(done), {}};
    if (receiver)
        waiter.watch =
            connect(receiver, &QObject::destroyed, this, [this, key](QObject *gone) { withdrawWaiter(key, gone); });
    it->second.push_back(std::move(waiter));
    return first;
}

void ImageLoader::withdraw(const QUrl &url, QObject *receiver) {
    if (receiver)
        withdrawWaiter(url.toString(QUrl::FullyEncoded), receiver);
}

void ImageLoader::withdrawWaiter(const QString &key, const QObject *receiver) {
    const auto it = m_waiting.find(key);
    if (it == m_waiting.end())
        return;
    std::vector<Waiter> &waiters = it->second;
    std::erase_if(waiters, [receiver](Waiter &w) {
        const bool gone = w.guarded && (w.identity == receiver || !w.receiver);
        if (gone)
            QObject::disconnect(w.watch);
        return gone;
    });
    if (waiters.empty())
        abandon(key);
}

void ImageLoader::abandon(const QString &key) {
    m_waiting.erase(key);
    std::erase_if(m_queued, [&key](const QueuedFetch &q) { return q.key == key; });
    // A picture already in or being decoded is finished and kept: it costs nothing more.
    if (const auto it = m_onTheNetwork.find(key); it != m_onTheNetwork.end()) {
        const std::weak_ptr<Fetch> job = it->second;
        m_onTheNetwork.erase(it);
        stopFetch(job, FetchStop::Withdrawn);
    }
}

void ImageLoader::stopFetch(const std::weak_ptr<Fetch> &weak, FetchStop why) {
    // Held here: closing the client may end the fetch before this returns.
    const std::shared_ptr<Fetch> job = weak.lock();
    if (!job || !job->client)
        return;
    job->stopped = why;
    // Its calls end as cancelled, the redirects not yet followed included.
    job->client.reset();
}

void ImageLoader::makeRoom(const std::weak_ptr<Fetch> &weak) {
    const std::shared_ptr<Fetch> job = weak.lock();
    if (!job || job->slow || !job->client || m_slow >= m_options.maxSlowFetches)
        return;
    job->slow = true;
    --m_fetching;
    ++m_slow;
    startQueued();
}

void ImageLoader::turnEnded(bool slow) {
    if (m_closing)
        return;
    if (slow)
        m_slow = std::max(0, m_slow - 1);
    else
        m_fetching = std::max(0, m_fetching - 1);
    startQueued();
}

void ImageLoader::startQueued() {
    while (!m_closing && m_fetching < std::max(1, m_options.maxFetches) && !m_queued.empty()) {
        const QueuedFetch next = m_queued.front();
        m_queued.pop_front();
        fetch(next.key, next.haveStale);
    }
}

void ImageLoader::refuse(const QUrl &url, const char *why) {
    // Once per address: a cached teacher list repeats its photos on every week drawn.
    const QString shown = addressForLog(url);
    if (m_refused.size() > 512)
        m_refused.clear();
    if (m_refused.insert(shown).second)
        qCInfo(imagesLog).noquote() << "Refused the picture address" << (shown.isEmpty() ? QStringLiteral("(empty)") : shown)
                                    << why;
}

void ImageLoader::load(const QUrl &url, QObject *receiver, Done done) {
    if (!isWebAddress(url)) {
        if (!url.isEmpty())
            refuse(url, "(not a web address)");
        done(QImage());
        return;
    }
    const QString key = url.toString(QUrl::FullyEncoded);
    if (const QImage *image = m_memory.object(key)) {
        done(*image);
        return;
    }
    if (wait(key, receiver, done))
        start(url);
}

void ImageLoader::prepare(std::function<QImage()> work, QObject *receiver, Done done) {
    offThread(this, m_pool, std::move(work),
              [receiver = QPointer<QObject>(receiver), done = std::move(done)](ImageLoader *, QImage image) {
                  if (receiver)
                      done(image);
              });
}

void ImageLoader::loadBuiltIn(const QUrl &url, QQmlEngine *engine, QObject *receiver, Done done) {
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("image")) {
        // A picture the program holds in memory: asked of its provider here, and bounded like
        // any other.
        auto *provider = engine ? dynamic_cast<QQuickImageProvider *>(engine->imageProvider(url.host())) : nullptr;
        if (!provider || provider->imageType() != QQmlImageProviderBase::Image) {
            refuse(url, "(no such picture of the program)");
            done(QImage());
            return;
        }
        QSize size;
        QImage image = provider->requestImage(url.path().mid(1), &size, QSize());
        if (qint64(image.width()) * qint64(image.height()) > m_options.maxPicturePixels)
            image = QImage();
        done(image);
        return;
    }
    if (scheme != QLatin1String("qrc")) {
        refuse(url, "(not a picture of the program)");
        done(QImage());
        return;
    }
    const QString key = builtInKey(url);
    if (const QImage *image = m_memory.object(key)) {
        done(*image);
        return;
    }
    if (wait(key, receiver, done))
        decodeFile(key, QLatin1Char(':') + url.path(), false);
}

void ImageLoader::start(const QUrl &url) {
    const QString key = url.toString(QUrl::FullyEncoded);
    const QString file = cacheFileFor(url);
    const QFileInfo info(file);
    if (!file.isEmpty() && (info.isSymLink() || (info.exists() && !info.isFile()))) {
        // Only the loader writes here, and only regular files: anything else is not read, and
        // goes before the picture is kept again (a kept file is written through a link).
        QFile::remove(file);
        fetch(key, false);
        return;
    }
    if (file.isEmpty() || !info.exists()) {
        fetch(key, false);
        return;
    }
    const bool fresh = info.lastModified().secsTo(QDateTime::currentDateTime()) < m_options.freshSeconds;
    if (!fresh) {
        fetch(key, true);
        return;
    }
    decodeFile(key, file, true);
}

void ImageLoader::decodeFile(const QString &key, const QString &path, bool fallBackToFetch) {
    const int maxSide = m_options.maxSide;
    const qint64 maxBytes = m_options.maxPictureBytes;
    const qint64 maxPixels = m_options.maxPicturePixels;
    auto failure = std::make_shared<PictureFailure>(PictureFailure::None);
    offThread(
        this, m_pool,
        [path, maxSide, maxBytes, maxPixels, failure] {
            FileBytes file = readPictureFile(path, maxBytes);
            if (file.failure != PictureFailure::None) {
                *failure = file.failure;
                return QImage();
            }
            DecodedPicture picture = decodePicture(file.bytes, maxBytes, maxPixels, maxSide);
            *failure = picture.failure;
            return picture.image;
        },
        [key, path, fallBackToFetch, failure](ImageLoader *self, QImage image) {
            if (image.isNull() && fallBackToFetch) {
                // A kept file that no longer decodes is fetched again rather than trusted, for
                // whoever still waits for it.
                QFile::remove(path);
                if (self->m_waiting.count(key))
                    self->fetch(key, false);
                return;
            }
            if (image.isNull())
                qCInfo(imagesLog).noquote()
                    << "The kept picture" << QFileInfo(path).fileName() << pictureFailureText(*failure);
            self->finish(key, std::move(image));
        });
}

void ImageLoader::fetch(const QString &address, bool staleKept) {
    if (m_fetching >= std::max(1, m_options.maxFetches)) {
        m_queued.push_back({address, staleKept});
        return;
    }
    ++m_fetching;
    auto started = std::make_shared<Fetch>(address, this);
    // A client of the fetch's own, made as it starts: it takes the process's TLS settings as they
    // are then (the configured certificate authorities are added during start-up, after the
    // views' loader exists), and closing it ends this fetch and no other.
    core::HttpClientOptions http;
    // The client aborts an answer as soon as it passes this, whatever it claimed to be.
    http.maxResponseBytes = m_options.maxPictureBytes;
    http.acceptAnyStatus = true;
    http.timeouts.connect = m_options.connectTimeout;
    http.timeouts.receive = m_options.receiveTimeout;
    started->client = std::make_unique<core::HttpClient>(std::move(http));
    m_onTheNetwork[address] = started;
    // The receive deadline starts again with every byte; this one does not.
    const std::weak_ptr<Fetch> weak = started;
    QTimer::singleShot(m_options.fetchDeadline, this, [this, weak] { stopFetch(weak, FetchStop::PastDeadline); });
    QTimer::singleShot(m_options.slowAfter, this, [this, weak] { makeRoom(weak); });

    core::HttpRequest get = started->client->newRequest("GET", address);
    get.setHeader("accept", "image/*");
    struct Limits {
        qint64 bytes;
        qint64 pixels;
        int side;
        qint64 deadlineSeconds;
    };
    const Limits bounds{m_options.maxPictureBytes, m_options.maxPicturePixels, m_options.maxSide,
                        std::chrono::duration_cast<std::chrono::seconds>(m_options.fetchDeadline).count()};
    auto task = [](QPointer<ImageLoader> self, std::shared_ptr<Fetch> job, core::HttpRequest request, QString file,
                   Limits limits, bool haveStale) -> QCoro::Task<> {
        const QString key = job->key;
        const core::HttpClient::Handle client = job->client->handle();
        const auto sink = std::make_shared<PictureSink>();
        request.sink = sink;
        QByteArray bytes;
        QString failure;
        // Nothing may leave here unhandled: every way out of the fetch goes on below.
        try {
            // Picture hosts move things about: a few redirects are followed, to web addresses only.
            for (int hop = 0; hop < 4; ++hop) {
                const QUrl at = request.url();
                const core::HttpResponse response = co_await core::HttpClient::fetch(client, request);
                const int status = response.statusCode.value_or(0);
                const std::optional<QByteArray> location =
                    response.headers.count("location") ? std::optional(response.headers.at("location")) : std::nullopt;
                if (status >= 200 && status < 300) {
                    bytes = sink->take();
                    break;
                }
                const QUrl next = location ? at.resolved(QUrl::fromEncoded(*location)) : QUrl();
                const bool redirect = status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
                if (!redirect || !isWebAddress(next)) {
                    failure = QStringLiteral("HTTP %1").arg(status);
                    break;
                }
                request.path = next.toString(QUrl::FullyEncoded);
                request.query.clear();
            }
        } catch (const core::Exception &e) {
            failure = e.message().isEmpty() ? QString::fromUtf8(e.what()) : e.message();
        } catch (const std::exception &e) {
            failure = QString::fromLocal8Bit(e.what());
        } catch (...) {
            failure = QStringLiteral("(an unknown error)");
        }
        // Nobody waits any more: the turn goes back as the fetch does.
        if (!self || job->stopped == FetchStop::Withdrawn)
            co_return;
        if (const auto it = self->m_onTheNetwork.find(key); it != self->m_onTheNetwork.end() && it->second.lock() == job)
            self->m_onTheNetwork.erase(it);
        job->client.reset();
        if (job->stopped == FetchStop::PastDeadline) {
            bytes.clear();
            failure = QStringLiteral("(no whole answer within %1 s)").arg(limits.deadlineSeconds);
        }
        if (bytes.isEmpty()) {
            qCInfo(imagesLog).noquote() << "Could not fetch the picture" << addressForLog(QUrl(key))
                                        << (failure.isEmpty() ? QStringLiteral("(empty answer)") : failure);
            job.reset();
            if (haveStale) {
                // Offline or failing: what was kept is better than nothing.
                self->decodeFile(key, file, false);
                co_return;
            }
            self->finish(key, {});
            co_return;
        }
        auto why = std::make_shared<PictureFailure>(PictureFailure::None);
        // The turn stays taken while the answer waits to be decoded: it is what the turns bound.
        offThread(
            self.data(), self->m_pool,
            [bytes = std::move(bytes), file, limits, why] {
                DecodedPicture picture = decodePicture(bytes, limits.bytes, limits.pixels, limits.side);
                *why = picture.failure;
                // Only what decodes is kept, so a failure page never stands in for a picture.
                if (!picture.image.isNull() && !file.isEmpty()) {
                    QSaveFile out(file);
                    if (out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size())
                        out.commit();
                }
                return picture.image;
            },
            [key, why, job](ImageLoader *loader, QImage image) mutable {
                if (image.isNull())
                    qCInfo(imagesLog).noquote() << "The picture" << addressForLog(QUrl(key)) << pictureFailureText(*why);
                job.reset();
                loader->finish(key, std::move(image));
            });
    };
    core::detach(task(QPointer<ImageLoader>(this), std::move(started), std::move(get), cacheFileFor(QUrl(address)), bounds,
                      staleKept),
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
    for (Waiter &w : waiters)
        QObject::disconnect(w.watch);
    for (Waiter &w : waiters) {
        if (!w.guarded || w.receiver)
            w.done(image);
    }
}

} // namespace pylo::hub
