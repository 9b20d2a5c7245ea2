#pragma once

#include <map>

#include <QImage>
#include <QMutex>
#include <QQuickImageProvider>

class QQmlEngine;

namespace pylo::hub {

// Blurs `image` with a gaussian of `sigma` pixels (three box passes), at a reduced size where
// the blur is wide: the answer may be smaller than the image, to be drawn scaled up.
QImage blurredImage(const QImage &image, double sigma);

// The in-memory pictures of the glass views under "image://glass/<id>": the page shows one, the
// shader samples it and the fallback draws its blurred copy. Answers any thread.
class GlassImageProvider final : public QQuickImageProvider {
public:
    static inline const QString kProviderId = QStringLiteral("glass");

    GlassImageProvider();

    // The provider of this engine, added the first time it is asked for.
    static GlassImageProvider *of(QQmlEngine *engine);

    // Keeps the picture until remove(); answers its id.
    QString add(const QImage &image);
    void remove(const QString &id);
    QImage picture(const QString &id) const;
    // The picture blurred by `sigma` of its own pixels (rounded to a whole pixel), made once.
    QImage blurred(const QString &id, double sigma);

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;

private:
    struct Entry {
        QImage image;
        std::map<int, QImage> blurs;
    };
    mutable QMutex m_mutex;
    std::map<QString, Entry> m_entries;
    quint64 m_next = 0;
};

} // namespace pylo::hub
