#include "presentation/widgets/soft_shadow_patch.h"

#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QQmlEngine>

namespace pylo::hub {

namespace {

// How far each ring reaches under the box beyond the layer's own offset and growth (the
// widget's `underlap`): past the box's antialiased edge and a border of up to two pixels.
constexpr int kUnderlap = 3;

// Where the pictures lie, in whole pixels from the box's corner, for the small box they are
// painted around.
struct Layout {
    int sample = 0;
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;
    // The column and the row where every ring runs straight.
    int midX = 0;
    int midY = 0;
    int runsTop = 0;
    int runsBottom = 0;
};

Layout layoutOf(const SoftShadowLook &look) {
    double farthest = 0;
    double deepest = 0;
    for (int i = 0; i < kSoftShadowLayers; ++i) {
        const double grow = softShadowLayerGrow(look, i);
        farthest = std::max(farthest, grow);
        deepest = std::max(deepest, softShadowRingWidth(look, i) - grow);
    }
    // The corners (and the rings' bands along the sides) end this far in from the box's edge;
    // one pixel more either way covers the renderer's rounding.
    const double corner = std::max(look.radius, deepest);
    Layout l;
    l.sample = 2 * int(std::ceil(corner)) + 6;
    l.x0 = int(std::floor(look.offsetX - farthest)) - 1;
    l.y0 = int(std::floor(look.offsetY - farthest)) - 1;
    l.x1 = l.sample + int(std::ceil(look.offsetX + farthest)) + 1;
    l.y1 = l.sample + int(std::ceil(look.offsetY + farthest)) + 1;
    l.midX = int(std::floor(look.offsetX + corner)) + 2;
    l.midY = int(std::floor(look.offsetY + corner)) + 2;
    l.runsTop = std::min(int(std::ceil(look.offsetY + deepest)) + 2 - l.y0, l.midY - l.y0);
    l.runsBottom = std::min(l.y1 - (int(std::floor(l.sample + look.offsetY - deepest)) - 2), l.y1 - l.midY - 1);
    return l;
}

// One ring as the software renderer draws a rounded box with a border and no fill, in the
// painter's coordinates from (0, 0): the straight bands are plain fills, the corners are the
// quarters of an antialiased rounded box of the ring's outer radius with its inside cleared.
void paintRing(QPainter &painter, int width, int height, double radius, int border, const QColor &tone) {
    const int r = int(std::floor(std::min(std::min(width, height) * 0.5, radius)));
    const double bw = std::min<double>(border, width * 0.5);
    const double bh = std::min<double>(border, height * 0.5);
    painter.setRenderHint(QPainter::Antialiasing, false);
    const auto fill = [&](QPointF from, QPointF to) {
        const QRectF band(from, to);
        if (band.isValid())
            painter.fillRect(band, tone);
    };
    if (bw > r) {
        fill({double(r), 0}, {double(width - r), double(r)});
        fill({bw, double(r)}, {width - bw, bh});
        fill({double(r), double(height - r)}, {double(width - r), double(height)});
        fill({bw, height - bh}, {width - bw, double(height - r)});
    } else {
        fill({double(r), 0}, {double(width - r), bh});
        fill({double(r), height - bh}, {double(width - r), double(height)});
    }
    fill({0, double(r)}, {bw, double(height - r)});
    fill({width - bw, double(r)}, {double(width), double(height - r)});
    if (r <= 0)
        return;
    QImage corners(2 * r, 2 * r, QImage::Format_ARGB32_Premultiplied);
    corners.fill(Qt::transparent);
    {
        QPainter c(&corners);
        c.setRenderHint(QPainter::Antialiasing);
        c.setCompositionMode(QPainter::CompositionMode_Source);
        c.setPen(Qt::NoPen);
        c.setBrush(tone);
        c.drawRoundedRect(QRectF(0, 0, 2 * r, 2 * r), r, r);
        if (r > border) {
            c.setBrush(Qt::transparent);
            c.drawRoundedRect(QRectF(border, border, 2 * (r - border), 2 * (r - border)), r, r);
        }
    }
    if (2 * r >= width && 2 * r >= height) {
        painter.drawImage(QRectF(0, 0, width, height), corners, corners.rect());
        return;
    }
    const double s = r;
    painter.drawImage(QRectF(0, 0, s, s), corners, QRectF(0, 0, s, s));
    painter.drawImage(QRectF(width - s, 0, s, s), corners, QRectF(s, 0, s, s));
    painter.drawImage(QRectF(0, height - s, s, s), corners, QRectF(0, s, s, s));
    painter.drawImage(QRectF(width - s, height - s, s, s), corners, QRectF(s, s, s, s));
}

QImage paintSample(const SoftShadowLook &look, const Layout &l) {
    QImage sample(l.x1 - l.x0, l.y1 - l.y0, QImage::Format_ARGB32_Premultiplied);
    sample.fill(Qt::transparent);
    QPainter painter(&sample);
    QColor tone = look.color;
    tone.setAlphaF(float(look.color.alphaF() * 1.6 / kSoftShadowLayers));
    for (int i = 0; i < kSoftShadowLayers; ++i) {
        const double grow = softShadowLayerGrow(look, i);
        // The layer's box lies at a fraction of a pixel like the widget's; its size is whole.
        painter.save();
        painter.translate(look.offsetX - grow - l.x0, look.offsetY - grow - l.y0);
        const double side = l.sample + 2 * grow;
        paintRing(painter, int(std::ceil(side)), int(std::ceil(side)), look.radius + grow, softShadowRingWidth(look, i),
                  tone);
        painter.restore();
    }
    return sample;
}

} // namespace

bool SoftShadowLook::isSane() const {
    const auto within = [](double v, double low, double high) { return std::isfinite(v) && v >= low && v <= high; };
    return within(radius, 0, 200) && within(blurRadius, 0, 100) && within(spreadRadius, 0, 50) &&
           within(offsetX, -50, 50) && within(offsetY, -50, 50) && color.isValid();
}

double softShadowLayerGrow(const SoftShadowLook &look, int index) {
    return look.spreadRadius + look.blurRadius * (kSoftShadowLayers - index) / kSoftShadowLayers / 2;
}

int softShadowRingWidth(const SoftShadowLook &look, int index) {
    return int(std::ceil(softShadowLayerGrow(look, index) + std::max(std::abs(look.offsetX), std::abs(look.offsetY)) +
                         kUnderlap));
}

SoftShadowPatch SoftShadowPatch::of(const SoftShadowLook &look) {
    SoftShadowPatch p;
    if (!look.isSane())
        return p;
    const Layout l = layoutOf(look);
    p.valid = true;
    p.x = l.x0;
    p.y = l.y0;
    p.extraWidth = (l.x1 - l.x0) - l.sample;
    p.extraHeight = (l.y1 - l.y0) - l.sample;
    p.borderLeft = l.midX - l.x0;
    p.borderRight = l.x1 - l.midX - 1;
    p.borderTop = l.midY - l.y0;
    p.borderBottom = l.y1 - l.midY - 1;
    p.runsTop = l.runsTop;
    p.runsBottom = l.runsBottom;
    p.minimumWidth = l.sample - 1;
    p.minimumHeight = l.sample - 1;
    p.sides = SoftShadowImageProvider::url(look, QStringLiteral("sides"));
    p.runs = SoftShadowImageProvider::url(look, QStringLiteral("runs"));
    return p;
}

QImage softShadowPatchImage(const SoftShadowLook &look, const QString &part) {
    if (!look.isSane())
        return {};
    const Layout l = layoutOf(look);
    const QImage sample = paintSample(look, l);
    const int width = sample.width();
    const int height = sample.height();
    const int left = l.midX - l.x0;
    const int right = width - left - 1;
    QImage out;
    if (part == QLatin1String("sides")) {
        // Everything but the middle column: the corners, and the sides through the middle row.
        out = QImage(left + right, height, QImage::Format_ARGB32_Premultiplied);
        out.fill(Qt::transparent);
        QPainter p(&out);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(QPoint(0, 0), sample, QRect(0, 0, left, height));
        p.drawImage(QPoint(left, 0), sample, QRect(left + 1, 0, right, height));
        return out;
    }
    if (part == QLatin1String("runs")) {
        // The middle column's rows that hold a ring, at the top and at the bottom.
        out = QImage(1, l.runsTop + l.runsBottom, QImage::Format_ARGB32_Premultiplied);
        out.fill(Qt::transparent);
        QPainter p(&out);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(QPoint(0, 0), sample, QRect(left, 0, 1, l.runsTop));
        p.drawImage(QPoint(0, l.runsTop), sample, QRect(left, height - l.runsBottom, 1, l.runsBottom));
        return out;
    }
    return {};
}

SoftShadowImageProvider::SoftShadowImageProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}

QUrl SoftShadowImageProvider::url(const SoftShadowLook &look, const QString &part) {
    // Every digit of the numbers, so that the picture is painted for the very look the patch
    // was placed for.
    const auto number = [](double v) { return QString::number(v, 'g', 17); };
    const QString path = QStringList{part,
                                     number(look.radius),
                                     number(look.blurRadius),
                                     number(look.spreadRadius),
                                     number(look.offsetX),
                                     number(look.offsetY),
                                     look.color.name(QColor::HexArgb).mid(1)}
                             .join(u'/');
    return QUrl(QStringLiteral("image://") + kProviderId + u'/' + path);
}

std::optional<std::pair<QString, SoftShadowLook>> SoftShadowImageProvider::parse(const QString &id) {
    const QStringList parts = id.split(u'/');
    if (parts.size() != 7 || (parts.at(0) != QLatin1String("sides") && parts.at(0) != QLatin1String("runs")))
        return std::nullopt;
    SoftShadowLook look;
    double *numbers[] = {&look.radius, &look.blurRadius, &look.spreadRadius, &look.offsetX, &look.offsetY};
    for (int i = 0; i < 5; ++i) {
        bool ok = false;
        *numbers[i] = parts.at(i + 1).toDouble(&ok);
        if (!ok)
            return std::nullopt;
    }
    const QString argb = parts.at(6);
    bool ok = false;
    const uint value = argb.toUInt(&ok, 16);
    if (!ok || argb.size() != 8)
        return std::nullopt;
    look.color = QColor::fromRgba(value);
    if (!look.isSane())
        return std::nullopt;
    return std::make_pair(parts.at(0), look);
}

QImage SoftShadowImageProvider::requestImage(const QString &id, QSize *size, const QSize &) {
    QImage image;
    if (const auto request = parse(id))
        image = softShadowPatchImage(request->second, request->first);
    if (size)
        *size = image.size();
    return image;
}

SoftShadowPatches *SoftShadowPatches::create(QQmlEngine *qmlEngine, QJSEngine *) {
    // The engine owns the provider and the singleton.
    if (qmlEngine && !qmlEngine->imageProvider(SoftShadowImageProvider::kProviderId))
        qmlEngine->addImageProvider(SoftShadowImageProvider::kProviderId, new SoftShadowImageProvider);
    return new SoftShadowPatches;
}

SoftShadowPatch SoftShadowPatches::patch(double radius, double blurRadius, double spreadRadius, double offsetX,
                                        double offsetY, const QColor &color) const {
    return SoftShadowPatch::of({radius, blurRadius, spreadRadius, offsetX, offsetY, color});
}

} // namespace pylo::hub
