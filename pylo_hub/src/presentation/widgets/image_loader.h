#pragma once

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include <QCache>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include "presentation/qml/qml_singletons.h"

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
// "PYLO_HUB_IMAGES": pictures that could not be fetched or decoded.
class ImageLoader : public QObject {
    Q_OBJECT

public:
    using Done = std::function<void(const QImage &)>;

    struct Options {
        QString cacheDirectory;
        qint64 maxPictureBytes = 16 * 1024 * 1024;  // a larger answer is refused, not decoded
        qint64 diskBudgetBytes = 200 * 1024 * 1024; // pruned to three quarters at start
        int memoryBudgetKiB = 96 * 1024;
        int maxSide = 4096;                         // larger pictures are scaled down when decoded
        qint64 freshSeconds = 7 * 24 * 3600;        // older files are fetched again, kept if that fails
    };

    explicit ImageLoader(Options options, QObject *parent = nullptr);
    ~ImageLoader() override;

    // Calls `done` on this object's thread with the picture at `url` (http, https, file or qrc),
    // or a null image. A picture already in memory is answered before this returns; otherwise
    // `done` runs later, and not at all when `receiver` is gone by then. Loads of one address
    // share one fetch. Without a receiver `done` always runs.
    void load(const QUrl &url, QObject *receiver, Done done);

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
        bool guarded = false; // false: no receiver was given, the answer always goes out
        Done done;
    };
    void start(const QUrl &url);
    void finish(const QString &key, QImage image);
    void decodeFile(const QString &key, const QString &path, bool fallBackToFetch);
    void fetch(const QUrl &url, bool haveStale);

    Options m_options;
    std::unique_ptr<core::HttpClient> m_client;
    QCache<QString, QImage> m_memory;
    std::unordered_map<QString, std::vector<Waiter>> m_waiting;
};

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
