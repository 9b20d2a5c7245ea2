#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <QByteArray>
#include <QCache>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThreadPool>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include "presentation/qml/qml_singletons.h"
#include "utils/input_limits.h"

class QQmlEngine;

namespace pylo::core {
class HttpClient;
}

namespace pylo::hub {

// The one way remote pictures reach the views: covers, photos, avatars, previews and the
// pictures inside articles. A picture is kept on disk under the cache directory (so what was
// seen once still shows offline) and decoded off the UI thread; the decoded pictures of this
// run stay in memory up to a budget. A picture that cannot be had is a null image: the views
// show their fallback and nothing is reported as a QML error.
//
// Addresses come from data, so load() takes web addresses only (isWebAddress); the program's own
// pictures come through loadBuiltIn(). Every picture is bounded twice: its bytes (an answer or a
// file past the limit is refused as soon as it is past it, not read to its end) and the pixels it
// declares (a picture that would decode to more is refused before anything is allocated for it).
// Files are read only when they are regular files; decoding runs on a small pool of the loader's
// own, so a slow picture never holds up the threads that parse the repositories' answers, and at
// most a few answers are fetched and waiting at once, so memory stays bounded however many
// addresses the views ask for.
//
// Every fetch ends: the receive deadline bounds each wait for more bytes and a deadline of its own
// bounds the whole fetch (a host that sends a byte every few seconds holds nothing for good). A
// fetch still running after a few seconds makes room for the next one and goes on beside the
// others, so a handful of hosts that trickle or never answer does not hold up every other
// picture; only so many do that at once. A fetch whose waiters are all gone (their receivers
// deleted, or withdrawn) is stopped, or never started when it was still waiting for its turn.
//
// "PYLO_HUB_IMAGES": pictures that could not be fetched or decoded, and refused addresses (each
// once, without its query); the views' engine says there what it would not fetch.
const QLoggingCategory &imagesLog();

class ImageLoader : public QObject {
    Q_OBJECT

public:
    using Done = std::function<void(const QImage &)>;

    struct Options {
        QString cacheDirectory;
        qint64 maxPictureBytes = core::limits::kPictureBytes;   // a larger answer or file is refused
        qint64 maxPicturePixels = core::limits::kPicturePixels; // a picture declaring more is refused
        qint64 diskBudgetBytes = qint64{200} * 1024 * 1024;     // pruned to three quarters at start
        int memoryBudgetKiB = 96 * 1024;
        int maxSide = 4096;                          // larger pictures are scaled down when decoded
        qint64 freshSeconds = qint64{7} * 24 * 3600; // older files are fetched again, kept if that fails
        int maxFetches = 6;                          // answers fetched or waiting to be decoded at once
        std::chrono::milliseconds connectTimeout{15000};
        std::chrono::milliseconds receiveTimeout{30000}; // the longest wait for the next bytes
        std::chrono::milliseconds fetchDeadline{60000};  // a whole fetch, redirects included
        std::chrono::milliseconds slowAfter{5000};       // a fetch still running then makes room for the next
        int maxSlowFetches = 6;                          // fetches that made room, running beside the others
    };

    explicit ImageLoader(Options options, QObject *parent = nullptr);
    ~ImageLoader() override;

    // Calls `done` on this object's thread with the picture at the web address `url`, or a null
    // image (for any other address at once: nothing is read). A picture already in memory is
    // answered before this returns; otherwise `done` runs later, and not at all when `receiver`
    // is gone by then. Loads of one address share one fetch. Without a receiver `done` always
    // runs.
    void load(const QUrl &url, QObject *receiver, Done done);

    // The same for the program's own pictures: a "qrc:" file of its resources, or an
    // "image://<provider>/<id>" picture that one of `engine`'s image providers holds in memory
    // (the glass views' pictures). Never for an address that came from data.
    void loadBuiltIn(const QUrl &url, QQmlEngine *engine, QObject *receiver, Done done);

    // `receiver` no longer wants the picture at `url`: its `done` is not called, and the fetch
    // stops when nobody else waits for it. A deleted receiver is withdrawn by itself.
    void withdraw(const QUrl &url, QObject *receiver);

    // Runs `work` on the loader's pool (a picture made from one held: scaled and clipped to the
    // size a view draws it at) and hands its answer to `done` on this object's thread, not at all
    // when `receiver` is gone by then. `work` must not touch objects of the UI thread.
    void prepare(std::function<QImage()> work, QObject *receiver, Done done);

    // The decoded picture of this run, if held in memory.
    QImage cached(const QUrl &url) const;

    // The file a fetched picture is kept in.
    QString cacheFileFor(const QUrl &url) const;

    const Options &options() const { return m_options; }

    // The shared loader the views use (provided by the program and the view harness).
    static ImageLoader *shared();

private:
    struct Waiter {
        QPointer<QObject> receiver;
        const QObject *identity = nullptr; // the receiver as given, compared only, never used
        bool guarded = false;              // false: no receiver was given, the answer always goes out
        Done done;
        QMetaObject::Connection watch; // withdraws the waiter when its receiver is deleted
    };
    struct QueuedFetch {
        QString key;
        bool haveStale = false;
    };
    struct Fetch;
    enum class FetchStop { Running, PastDeadline, Withdrawn };
    bool wait(const QString &key, QObject *receiver, Done &done);
    void withdrawWaiter(const QString &key, const QObject *receiver);
    void abandon(const QString &key);
    void refuse(const QUrl &url, const char *why);
    void start(const QUrl &url);
    void finish(const QString &key, QImage image);
    void decodeFile(const QString &key, const QString &path, bool fallBackToFetch);
    void fetch(const QString &address, bool staleKept);
    void makeRoom(const std::weak_ptr<Fetch> &weak);
    void stopFetch(const std::weak_ptr<Fetch> &weak, FetchStop why);
    void turnEnded(bool slow);
    void startQueued();

    Options m_options;
    QCache<QString, QImage> m_memory;
    std::unordered_map<QString, std::vector<Waiter>> m_waiting;
    std::unordered_set<QString> m_refused; // logged once each
    std::deque<QueuedFetch> m_queued;
    std::unordered_map<QString, std::weak_ptr<Fetch>> m_onTheNetwork;
    int m_fetching = 0; // turns taken: answers fetched or waiting to be decoded
    int m_slow = 0;     // fetches that made room for others and run beside them
    bool m_closing = false;
    // Declared last: destroyed first, it waits for the decodes still running.
    QThreadPool m_pool;
};

// Why a picture was not had; None with a picture.
enum class PictureFailure { None, Empty, TooManyBytes, NotAFile, Unreadable, TooManyPixels, NotAPicture };

struct DecodedPicture {
    QImage image;
    PictureFailure failure = PictureFailure::None;
    QSize declared; // the size the picture gave for itself, when it gave one
};

// Decodes `bytes` as a picture of a known web format (PNG, JPEG, GIF, WebP, BMP, SVG, ICO),
// refusing more than `maxBytes` bytes and a picture that declares more than `maxPixels` pixels
// before decoding it; the answer is scaled down to `maxSide`.
DecodedPicture decodePicture(const QByteArray &bytes, qint64 maxBytes, qint64 maxPixels, int maxSide);

// The bytes of the regular file at `path` (a resource path ":/..." included), at most
// `maxBytes` of them: a device, a pipe or a directory is not read at all, and a longer file is
// read only as far as to know it is too long.
struct FileBytes {
    QByteArray bytes;
    PictureFailure failure = PictureFailure::None;
};
FileBytes readPictureFile(const QString &path, qint64 maxBytes);

// A failure as it is written in the log.
const char *pictureFailureText(PictureFailure failure);

struct ImageLoaderSingleton {
    Q_GADGET
    QML_FOREIGN(pylo::hub::ImageLoader)
    QML_NAMED_ELEMENT(ImageLoader)
    QML_SINGLETON

public:
    static ImageLoader *create(QQmlEngine *engine, QJSEngine *js) { return QmlSingleton<ImageLoader>::create(engine, js); }
};

// Scales `image` down so that neither side exceeds `maxSide`; smaller pictures stay as they are.
QImage limitedImage(QImage image, int maxSide);

// `icon` drawn in `color`, in proportion to its own opacity, `padding` pixels of empty space at
// its left and right, at `height` pixels high (its aspect kept).
QImage tintedIcon(const QImage &icon, const QColor &color, int height, int padding);

} // namespace pylo::hub
