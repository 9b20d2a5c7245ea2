/*
 * Blurs images and keeps pictures in memory under generated ids for the QML engine and for
 * painting code. blurredImage() shrinks the image for wide blurs and runs boxPass() along rows and
 * columns three times. The provider holds each picture with its finished blurs in one entry, so
 * remove() drops both together. A mutex guards the entries, and the slow blur runs outside it.
 */
#include "presentation/glass/glass_image_provider.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <QQmlEngine>

namespace pylo::hub {

namespace {

// One box pass of `radius` along rows (horizontal) or columns, on premultiplied ARGB.
void boxPass(QImage &image, int radius, bool horizontal) {
    // Reached in practice: sigma 1 gives box widths 1, 1 and 3, and a width of 1 has radius 0 and
    // changes nothing.
    if (radius < 1)
        return;
    const int w = image.width();
    const int h = image.height();
    const int lines = horizontal ? h : w;
    const int length = horizontal ? w : h;
    const int window = 2 * radius + 1;
    std::vector<QRgb> line(static_cast<size_t>(length));
    for (int l = 0; l < lines; ++l) {
        const auto at = [&](int i) -> QRgb & {
            return horizontal ? reinterpret_cast<QRgb *>(image.scanLine(l))[i]
                              : reinterpret_cast<QRgb *>(image.scanLine(i))[l];
        };
        // The line is copied first because the pixels are overwritten while their old values are
        // still needed by later windows.
        for (int i = 0; i < length; ++i)
            line[static_cast<size_t>(i)] = at(i);
        // Edges repeat their last pixel, so the border does not darken.
        const auto px = [&](int i) { return line[static_cast<size_t>(std::clamp(i, 0, length - 1))]; };
        int a = 0, r = 0, g = 0, b = 0;
        for (int i = -radius; i <= radius; ++i) {
            const QRgb p = px(i);
            a += qAlpha(p), r += qRed(p), g += qGreen(p), b += qBlue(p);
        }
        // The sums slide along the line, one pixel entering and one leaving, so the cost per pixel
        // does not grow with the radius. With radius 1 the values 0, 90, 90 have the sums 90, 180,
        // 270 and become 30, 60, 90.
        for (int i = 0; i < length; ++i) {
            at(i) = qRgba(r / window, g / window, b / window, a / window);
            const QRgb out = px(i - radius);
            const QRgb in = px(i + radius + 1);
            a += qAlpha(in) - qAlpha(out);
            r += qRed(in) - qRed(out);
            g += qGreen(in) - qGreen(out);
            b += qBlue(in) - qBlue(out);
        }
    }
}

} // namespace

QImage blurredImage(const QImage &image, double sigma) {
    if (image.isNull())
        return {};
    // Wide blurs lose nothing at a quarter of the size or less: the gaussian keeps no detail
    // finer than its sigma.
    const int factor = std::max(1, int(std::floor(sigma / 4)));
    // Premultiplied colour keeps the hidden colour of transparent pixels from bleeding into their
    // neighbours.
    QImage work = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (factor > 1)
        work = work.scaled(std::max(1, image.width() / factor), std::max(1, image.height() / factor), Qt::IgnoreAspectRatio,
                           Qt::SmoothTransformation);
    // Sigma shrinks along with the image: 16 gives factor 4 and s = 4.
    const double s = sigma / factor;
    // Three boxes of these widths match a gaussian of sigma s.
    const double ideal = std::sqrt(12 * s * s / 3 + 1);
    // Widths must be odd for a box to centre on its pixel. For s = 4 the ideal is about 8.06, so
    // lower is 7 and upper 9.
    int lower = int(std::floor(ideal));
    if (lower % 2 == 0)
        --lower;
    const int upper = lower + 2;
    // The number of passes that use the narrower box: for s = 4 it is -48 / -32 = 1.5, rounded to
    // 2, so the widths are 7, 7 and 9.
    const double m = std::round((12 * s * s - 3 * lower * lower - 12 * lower - 9) / (-4.0 * lower - 4));
    for (int pass = 0; pass < 3; ++pass) {
        const int width = pass < m ? lower : upper;
        const int radius = (width - 1) / 2;
        boxPass(work, radius, true);
        boxPass(work, radius, false);
    }
    return work;
}

GlassImageProvider::GlassImageProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}

GlassImageProvider *GlassImageProvider::of(QQmlEngine *engine) {
    if (!engine)
        return nullptr;
    // Looked up first, since a second provider under the same name would take the place of the one
    // holding the pictures.
    if (auto *existing = dynamic_cast<GlassImageProvider *>(engine->imageProvider(kProviderId)))
        return existing;
    auto *provider = new GlassImageProvider;
    // The engine takes ownership of the provider here, so callers must not delete it.
    engine->addImageProvider(kProviderId, provider);
    return provider;
}

QString GlassImageProvider::add(const QImage &image) {
    QMutexLocker lock(&m_mutex);
    // The counter only rises, so an id is not given out again after its picture is removed.
    QString id = QStringLiteral("picture-%1").arg(++m_next);
    m_entries[id].image = image;
    return id;
}

void GlassImageProvider::remove(const QString &id) {
    QMutexLocker lock(&m_mutex);
    m_entries.erase(id);
}

QImage GlassImageProvider::picture(const QString &id) const {
    QMutexLocker lock(&m_mutex);
    const auto it = m_entries.find(id);
    return it == m_entries.end() ? QImage() : it->second.image;
}

QImage GlassImageProvider::blurred(const QString &id, double sigma) {
    const int key = std::max(1, int(std::lround(sigma)));
    QImage source;
    {
        QMutexLocker lock(&m_mutex);
        const auto it = m_entries.find(id);
        if (it == m_entries.end())
            return {};
        if (const auto blur = it->second.blurs.find(key); blur != it->second.blurs.end())
            return blur->second;
        source = it->second.image;
    }
    // Made without the lock, so other threads are not held up. Two threads may both compute the
    // same blur, and the later one simply stores an equal result.
    QImage blur = blurredImage(source, key);
    QMutexLocker lock(&m_mutex);
    // The entry is searched for again because remove() may have run meanwhile; the blur is then
    // returned but not kept.
    const auto it = m_entries.find(id);
    if (it != m_entries.end())
        it->second.blurs[key] = blur;
    return blur;
}

QImage GlassImageProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize) {
    QImage image = picture(id);
    // Reports the stored picture's size, taken before any scaling to the requested one.
    if (size)
        *size = image.size();
    if (!image.isNull() && requestedSize.isValid() && requestedSize != image.size())
        image = image.scaled(requestedSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

} // namespace pylo::hub
