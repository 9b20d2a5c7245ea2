#include "presentation/news/view/news_card_shadow.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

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
qreal layerGrow(const NewsCardShadow::Look &look, int index) {
    return look.spreadRadius + look.blurRadius * (NewsCardShadow::kLayers - index) / NewsCardShadow::kLayers / 2;
}

QString keyOf(const NewsCardShadow::Look &look) {
    return QStringLiteral("%1/%2/%3/%4/%5")
        .arg(QString::number(look.color.rgba64(), 16), QString::number(look.radius), QString::number(look.blurRadius),
             QString::number(look.spreadRadius), QString::number(look.devicePixelRatio));
}

NewsCardShadow::Patch paintPatch(const NewsCardShadow::Look &look) {
    const qreal scale = look.devicePixelRatio > 0 ? look.devicePixelRatio : 1;
    qreal outermost = 0;
    qreal innermost = 0;
    for (int i = 0; i < NewsCardShadow::kLayers; ++i) {
        outermost = std::max(outermost, layerGrow(look, i));
        innermost = std::min(innermost, layerGrow(look, i));
    }
    // Every layer runs straight from its corner's end on: the radius into the box, or further
    // for a layer drawn inside the box whose corners have shrunk to nothing.
    const qreal straightFrom = std::max({qreal(0), look.radius, -innermost});
    NewsCardShadow::Patch patch;
    patch.padding = int(std::ceil(outermost * scale));
    // One pixel more than the corners need: their smoothed edge stays out of the straight run.
    patch.border = patch.padding + int(std::ceil(straightFrom * scale)) + 1;
    const int side = 2 * patch.border + 1;
    patch.image = QImage(side, side, QImage::Format_ARGB32_Premultiplied);
    patch.image.fill(Qt::transparent);

    QColor layerColor = look.color;
    layerColor.setAlphaF(float(look.color.alphaF() * 1.6 / NewsCardShadow::kLayers));
    QPainter painter(&patch.image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(layerColor);
    const QRectF box(patch.padding, patch.padding, side - 2 * patch.padding, side - 2 * patch.padding);
    for (int i = 0; i < NewsCardShadow::kLayers; ++i) {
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

// The nine pieces of one picture: the four corners as they are, the four edges and the middle
// stretched along the box. All of them are pictures, so that they meet without gaps or overlaps
// at any fraction of a pixel: a filled box would round its edges differently.
class PatchNode final : public QSGNode {
public:
    qint64 imageKey = 0;
    std::unique_ptr<QSGTexture> texture;
    std::array<QSGImageNode *, 9> pieces{};
};

} // namespace

NewsCardShadow::NewsCardShadow(QQuickItem *parent) : QQuickItem(parent) { setFlag(ItemHasContents, true); }

bool NewsCardShadow::setLookValue(qreal &field, qreal value) {
    if (qFuzzyCompare(field + 1, value + 1))
        return false;
    field = value;
    emit lookChanged();
    update();
    return true;
}

void NewsCardShadow::setColor(const QColor &color) {
    if (color == m_look.color)
        return;
    m_look.color = color;
    emit lookChanged();
    update();
}

void NewsCardShadow::setRadius(qreal radius) { setLookValue(m_look.radius, radius); }
void NewsCardShadow::setBlurRadius(qreal blurRadius) { setLookValue(m_look.blurRadius, std::max(qreal(0), blurRadius)); }
void NewsCardShadow::setSpreadRadius(qreal spreadRadius) { setLookValue(m_look.spreadRadius, spreadRadius); }
void NewsCardShadow::setOffsetX(qreal offsetX) { setLookValue(m_offsetX, offsetX); }
void NewsCardShadow::setOffsetY(qreal offsetY) { setLookValue(m_offsetY, offsetY); }

NewsCardShadow::Patch NewsCardShadow::patchFor(const Look &look) {
    if (!look.color.isValid() || look.color.alpha() == 0)
        return {};
    // Views draw on the thread of their window's scene graph, which need not be this one.
    static QMutex mutex;
    static QCache<QString, Patch> patches(2048);
    const QString key = keyOf(look);
    const QMutexLocker lock(&mutex);
    if (const Patch *kept = patches.object(key))
        return *kept;
    auto painted = std::make_unique<Patch>(paintPatch(look));
    Patch out = *painted;
    patches.insert(key, painted.release(), int(std::max<qsizetype>(1, out.image.sizeInBytes() / 1024)));
    return out;
}

void NewsCardShadow::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        update();
}

void NewsCardShadow::itemChange(ItemChange change, const ItemChangeData &value) {
    if (change == ItemDevicePixelRatioHasChanged)
        update();
    QQuickItem::itemChange(change, value);
}

QSGNode *NewsCardShadow::updatePaintNode(QSGNode *old, UpdatePaintNodeData *) {
    auto *node = static_cast<PatchNode *>(old);
    QQuickWindow *view = window();
    Look look = m_look;
    look.devicePixelRatio = view ? view->effectiveDevicePixelRatio() : 1;
    const Patch patch = width() > 0 && height() > 0 && view ? patchFor(look) : Patch{};
    if (patch.image.isNull()) {
        delete node;
        return nullptr;
    }
    if (!node) {
        node = new PatchNode;
        for (QSGImageNode *&piece : node->pieces) {
            piece = view->createImageNode();
            // Stretched edges are the same colour all along: nearest copies them exactly.
            piece->setFiltering(QSGTexture::Nearest);
            piece->setOwnsTexture(false);
            node->appendChildNode(piece);
        }
    }
    if (node->imageKey != patch.image.cacheKey() || !node->texture) {
        node->texture.reset(view->createTextureFromImage(patch.image));
        node->imageKey = patch.image.cacheKey();
        for (QSGImageNode *piece : node->pieces)
            piece->setTexture(node->texture.get());
    }

    const qreal scale = look.devicePixelRatio > 0 ? look.devicePixelRatio : 1;
    const qreal padding = patch.padding / scale;
    const QRectF target(m_offsetX - padding, m_offsetY - padding, width() + 2 * padding, height() + 2 * padding);
    // A box smaller than two corners shrinks them, as a stretched border picture would.
    const qreal borderX = std::min(patch.border / scale, target.width() / 2);
    const qreal borderY = std::min(patch.border / scale, target.height() / 2);
    const std::array<qreal, 4> xs{target.left(), target.left() + borderX, target.right() - borderX, target.right()};
    const std::array<qreal, 4> ys{target.top(), target.top() + borderY, target.bottom() - borderY, target.bottom()};
    const int side = patch.image.width();
    const std::array<qreal, 4> sources{0, qreal(patch.border), qreal(patch.border + 1), qreal(side)};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            QSGImageNode *piece = node->pieces[size_t(row * 3 + column)];
            piece->setRect(QRectF(QPointF(xs[column], ys[row]), QPointF(xs[column + 1], ys[row + 1])));
            piece->setSourceRect(QRectF(QPointF(sources[column], sources[row]), QPointF(sources[column + 1], sources[row + 1])));
        }
    }
    return node;
}

} // namespace pylo::hub
