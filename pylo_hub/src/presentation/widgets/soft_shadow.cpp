#include "presentation/widgets/soft_shadow.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include <QCache>
#include <QMutex>
#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGTexture>

namespace pylo::hub {

namespace {

// How far layer `index` reaches out of the box: the outermost by the spread and half the blur,
// each next one by a sixth of that half less.
qreal layerGrow(const SoftShadow::Look &look, int index) {
    return look.spreadRadius + look.blurRadius * (SoftShadow::kLayers - index) / SoftShadow::kLayers / 2;
}

QString keyOf(const SoftShadow::Look &look) {
    return QStringLiteral("%1/%2/%3/%4/%5/%6/%7x%8")
        .arg(QString::number(look.color.rgba64(), 16), QString::number(look.radius), QString::number(look.blurRadius),
             QString::number(look.spreadRadius), QString::number(look.devicePixelRatio), QString::number(look.reach))
        .arg(look.box.width())
        .arg(look.box.height());
}

qreal scaleOf(const SoftShadow::Look &look) { return look.devicePixelRatio > 0 ? look.devicePixelRatio : 1; }

SoftShadow::Patch paintPatch(const SoftShadow::Look &look) {
    const qreal scale = scaleOf(look);
    qreal outermost = 0;
    qreal innermost = 0;
    for (int i = 0; i < SoftShadow::kLayers; ++i) {
        outermost = std::max(outermost, layerGrow(look, i));
        innermost = std::min(innermost, layerGrow(look, i));
    }
    // Every layer runs straight from its corner's end on: the radius into the box, or further
    // for a layer drawn inside the box whose corners have shrunk to nothing.
    const qreal straightFrom = std::max({qreal(0), look.radius, -innermost});
    SoftShadow::Patch patch;
    patch.padding = int(std::ceil(outermost * scale));
    // One pixel more than the corners need: their smoothed edge stays out of the straight run.
    patch.border = patch.padding + int(std::ceil((straightFrom + std::abs(look.reach)) * scale)) + 1;
    const int stretchable = 2 * patch.border + 1;
    patch.minimumBox = stretchable - 2 * patch.padding;
    // A side the box is too short for is drawn at the box's own length.
    const int width = look.box.width() > 0 ? look.box.width() + 2 * patch.padding : stretchable;
    const int height = look.box.height() > 0 ? look.box.height() + 2 * patch.padding : stretchable;
    patch.image = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
    patch.image.fill(Qt::transparent);

    QColor layerColor = look.color;
    layerColor.setAlphaF(float(look.color.alphaF() * 1.6 / SoftShadow::kLayers));
    QPainter painter(&patch.image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(layerColor);
    const QRectF box(patch.padding, patch.padding, width - 2 * patch.padding, height - 2 * patch.padding);
    for (int i = 0; i < SoftShadow::kLayers; ++i) {
        const qreal grow = layerGrow(look, i) * scale;
        const QRectF layer = box.adjusted(-grow, -grow, grow, grow);
        if (layer.isEmpty())
            continue;
        // As a rounded box draws it: a whole number of pixels, at most half its shorter side.
        const qreal corner = std::clamp(std::floor(look.radius + layerGrow(look, i)) * scale, qreal(0),
                                        std::min(layer.width(), layer.height()) / 2);
        painter.drawRoundedRect(layer, corner, corner);
    }
    painter.end();
    return patch;
}

// Whether `inner` lies wholly inside a rounded box of `size` and `radius`, a pixel clear of its
// smoothed edge.
bool liesUnder(const QRectF &inner, const QSizeF &size, qreal radius) {
    const QRectF box = QRectF(QPointF(0, 0), size).adjusted(1, 1, -1, -1);
    if (!box.contains(inner))
        return false;
    const qreal corner = std::max(qreal(0), std::min({radius, size.width() / 2, size.height() / 2}) - 1);
    for (const QPointF &point : {inner.topLeft(), inner.topRight(), inner.bottomLeft(), inner.bottomRight()}) {
        const qreal dx = std::max({qreal(0), box.left() + corner - point.x(), point.x() - (box.right() - corner)});
        const qreal dy = std::max({qreal(0), box.top() + corner - point.y(), point.y() - (box.bottom() - corner)});
        if (dx * dx + dy * dy > corner * corner)
            return false;
    }
    return true;
}

// The pieces of one picture: the corners as they are, the edges and the middle stretched along
// the box. All of them are pictures, so that they meet without gaps or overlaps at any fraction
// of a pixel: a filled box would round its edges differently.
class PatchNode final : public QSGNode {
public:
    qint64 imageKey = 0;
    std::unique_ptr<QSGTexture> texture;
    std::vector<QSGImageNode *> pieces;
};

} // namespace

SoftShadow::SoftShadow(QQuickItem *parent) : QQuickItem(parent) { setFlag(ItemHasContents, true); }

void SoftShadow::lookHasChanged() {
    emit lookChanged();
    update();
}

bool SoftShadow::setLookValue(qreal &field, qreal value) {
    if (qFuzzyCompare(field + 1, value + 1))
        return false;
    field = value;
    lookHasChanged();
    return true;
}

void SoftShadow::setColor(const QColor &color) {
    if (color == m_look.color)
        return;
    m_look.color = color;
    lookHasChanged();
}

void SoftShadow::setRadius(qreal radius) { setLookValue(m_look.radius, radius); }
void SoftShadow::setBlurRadius(qreal blurRadius) { setLookValue(m_look.blurRadius, std::max(qreal(0), blurRadius)); }
void SoftShadow::setSpreadRadius(qreal spreadRadius) { setLookValue(m_look.spreadRadius, spreadRadius); }
void SoftShadow::setOffsetX(qreal offsetX) { setLookValue(m_offsetX, offsetX); }
void SoftShadow::setOffsetY(qreal offsetY) { setLookValue(m_offsetY, offsetY); }

void SoftShadow::setHollow(bool hollow) {
    if (hollow == m_hollow)
        return;
    m_hollow = hollow;
    lookHasChanged();
}

SoftShadow::Patch SoftShadow::patchFor(const Look &look) {
    if (!look.color.isValid() || look.color.alpha() == 0)
        return {};
    // Views draw on the thread of their window's scene graph, which need not be this one.
    static QMutex mutex;
    static QCache<QString, Patch> patches(4096);
    const QString key = keyOf(look);
    const QMutexLocker lock(&mutex);
    if (const Patch *kept = patches.object(key))
        return *kept;
    auto painted = std::make_unique<Patch>(paintPatch(look));
    Patch out = *painted;
    patches.insert(key, painted.release(), int(std::max<qsizetype>(1, out.image.sizeInBytes() / 1024)));
    return out;
}

void SoftShadow::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        update();
}

void SoftShadow::itemChange(ItemChange change, const ItemChangeData &value) {
    if (change == ItemDevicePixelRatioHasChanged)
        update();
    QQuickItem::itemChange(change, value);
}

QSGNode *SoftShadow::updatePaintNode(QSGNode *old, UpdatePaintNodeData *) {
    auto *node = static_cast<PatchNode *>(old);
    QQuickWindow *view = window();
    Look look = m_look;
    look.devicePixelRatio = view ? view->effectiveDevicePixelRatio() : 1;
    look.reach = std::max(std::abs(m_offsetX), std::abs(m_offsetY));
    const qreal scale = scaleOf(look);
    Patch patch = width() > 0 && height() > 0 && view ? patchFor(look) : Patch{};
    // A box shorter than the stretchable picture's corners gets a picture of its own length on
    // that side: squeezed corners would no longer be the layers'.
    const QSize boxPixels(int(std::ceil(width() * scale)), int(std::ceil(height() * scale)));
    if (!patch.image.isNull() && (boxPixels.width() < patch.minimumBox || boxPixels.height() < patch.minimumBox)) {
        look.box = QSize(boxPixels.width() < patch.minimumBox ? boxPixels.width() : 0,
                         boxPixels.height() < patch.minimumBox ? boxPixels.height() : 0);
        patch = patchFor(look);
    }
    if (patch.image.isNull()) {
        delete node;
        return nullptr;
    }
    if (!node)
        node = new PatchNode;
    if (node->imageKey != patch.image.cacheKey() || !node->texture) {
        node->texture.reset(view->createTextureFromImage(patch.image));
        node->imageKey = patch.image.cacheKey();
        for (QSGImageNode *piece : node->pieces)
            piece->setTexture(node->texture.get());
    }

    const qreal padding = patch.padding / scale;
    const QRectF target(m_offsetX - padding, m_offsetY - padding, width() + 2 * padding, height() + 2 * padding);
    // Per side: where the picture is cut and where its parts go. A side drawn at the box's own
    // length is one part, as it is; a stretchable one is the corner, the straight run and the
    // corner.
    const auto cuts = [&](bool exact, int length, qreal from, qreal to) {
        std::array<qreal, 4> source{0, qreal(length), qreal(length), qreal(length)};
        std::array<qreal, 4> placed{from, to, to, to};
        if (!exact) {
            // A box only just too small for two corners shrinks them, as a stretched border
            // picture would.
            const qreal border = std::min(patch.border / scale, (to - from) / 2);
            source = {0, qreal(patch.border), qreal(patch.border + 1), qreal(length)};
            placed = {from, from + border, to - border, to};
        }
        return std::pair{source, placed};
    };
    const auto [sourceX, xs] = cuts(look.box.width() > 0, patch.image.width(), target.left(), target.right());
    const auto [sourceY, ys] = cuts(look.box.height() > 0, patch.image.height(), target.top(), target.bottom());
    // The middle, under an opaque box, shows nothing: leaving it out spares blending it again
    // whenever something on the box is repainted.
    const bool leaveMiddle = m_hollow && look.box.isEmpty() &&
                             liesUnder(QRectF(QPointF(xs[1], ys[1]), QPointF(xs[2], ys[2])), size(), m_look.radius);

    size_t used = 0;
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const QRectF placed(QPointF(xs[column], ys[row]), QPointF(xs[column + 1], ys[row + 1]));
            if (placed.isEmpty() || (leaveMiddle && row == 1 && column == 1))
                continue;
            if (used == node->pieces.size()) {
                QSGImageNode *piece = view->createImageNode();
                // Stretched edges are the same colour all along: nearest copies them exactly.
                piece->setFiltering(QSGTexture::Nearest);
                piece->setOwnsTexture(false);
                piece->setTexture(node->texture.get());
                node->appendChildNode(piece);
                node->pieces.push_back(piece);
            }
            QSGImageNode *piece = node->pieces[used++];
            piece->setRect(placed);
            piece->setSourceRect(QRectF(QPointF(sourceX[size_t(column)], sourceY[size_t(row)]),
                                        QPointF(sourceX[size_t(column) + 1], sourceY[size_t(row) + 1])));
        }
    }
    while (node->pieces.size() > used) {
        QSGImageNode *piece = node->pieces.back();
        node->pieces.pop_back();
        node->removeChildNode(piece);
        delete piece;
    }
    return node;
}

} // namespace pylo::hub
