#include "presentation/glass/rounded_layer_clip.h"

#include <algorithm>
#include <cmath>

#include <QQuickWindow>
#include <QSGDynamicTexture>
#include <QSGImageNode>
#include <QSGTextureProvider>

namespace pylo::hub {

namespace {

// The bands' parent. A layer draws its content only when whoever shows it asks for it before
// the frame; the bands ask here, and are drawn again when the content changed.
class BandsNode : public QSGNode {
public:
    BandsNode() { setFlag(UsePreprocess); }
    void preprocess() override {
        auto *layer = qobject_cast<QSGDynamicTexture *>(texture.data());
        if (!layer || !layer->updateTexture())
            return;
        for (QSGNode *band = firstChild(); band; band = band->nextSibling())
            band->markDirty(DirtyMaterial);
    }
    QPointer<QSGTexture> texture;
};

} // namespace

RoundedLayerClip::RoundedLayerClip(QQuickItem *parent) : QQuickItem(parent) { setFlag(ItemHasContents); }

void RoundedLayerClip::setSource(QObject *source) {
    auto *item = qobject_cast<QQuickItem *>(source);
    if (item == m_source)
        return;
    m_source = item;
    // The provider of the new source is asked for on the render thread, at the next update.
    disconnect(m_textureChanged);
    m_textureChanged = {};
    emit sourceChanged();
    update();
}

void RoundedLayerClip::setRadius(qreal radius) {
    if (qFuzzyCompare(radius, m_radius))
        return;
    m_radius = radius;
    m_bandsDirty = true;
    emit radiusChanged();
    update();
}

void RoundedLayerClip::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // The bands move and stretch; their number follows the radius alone.
    if (newGeometry.size() != oldGeometry.size())
        update();
}

QList<QRectF> RoundedLayerClip::bands(QSizeF size, qreal radius, qreal devicePixelRatio) {
    QList<QRectF> out;
    const qreal dpr = devicePixelRatio > 0 ? devicePixelRatio : 1;
    const int rows = static_cast<int>(std::lround(size.height() * dpr));
    const qreal columns = size.width() * dpr;
    if (rows <= 0 || columns <= 0)
        return out;
    const qreal r = std::clamp(radius * dpr, 0.0, std::min(columns, static_cast<qreal>(rows)) / 2);
    // The first device column inside the shape on a row `d` rows from the nearer edge.
    const auto firstColumn = [&](int d) {
        const qreal centre = d + 0.5;
        if (centre >= r)
            return 0;
        const qreal dy = r - centre;
        const qreal curve = r - std::sqrt(r * r - dy * dy);
        return static_cast<int>(std::ceil(curve - 0.5));
    };
    int start = 0;
    int first = firstColumn(0);
    for (int y = 1; y <= rows; ++y) {
        const int next = y < rows ? firstColumn(std::min(y, rows - 1 - y)) : -1;
        if (next == first)
            continue;
        const qreal inset = first / dpr;
        const qreal top = start / dpr;
        const qreal bottom = y == rows ? size.height() : y / dpr;
        if (size.width() > 2 * inset)
            out.append(QRectF(inset, top, size.width() - 2 * inset, bottom - top));
        start = y;
        first = next;
    }
    return out;
}

QSGNode *RoundedLayerClip::updatePaintNode(QSGNode *old, UpdatePaintNodeData *) {
    QSGTextureProvider *provider = m_source && m_source->isTextureProvider() ? m_source->textureProvider() : nullptr;
    QSGTexture *texture = provider ? provider->texture() : nullptr;
    if (provider && !m_textureChanged)
        m_textureChanged =
            connect(provider, &QSGTextureProvider::textureChanged, this, &QQuickItem::update, Qt::QueuedConnection);
    if (!texture || !window() || width() <= 0 || height() <= 0) {
        delete old;
        m_bandsDirty = true;
        return nullptr;
    }
    const QList<QRectF> shape = bands(size(), m_radius, window()->effectiveDevicePixelRatio());
    // Other bands than before (another radius or screen) are a new node: the software renderer
    // places nodes added under a node already shown as if they stood at the window's origin.
    if (old && (m_bandsDirty || old->childCount() != shape.size())) {
        delete old;
        old = nullptr;
    }
    // The layer covers this item: its pixels per logical pixel on each axis. A layer keeps its
    // picture mirrored as its `textureMirroring` says (upside down unless told otherwise); the
    // software renderer's image node turns such a picture back whole before it takes the band's
    // rows, so a band names its rows as they stand upright.
    const QSize textureSize = texture->textureSize();
    const qreal sx = textureSize.width() / width();
    const qreal sy = textureSize.height() / height();
    const int mirroring = m_source->property("textureMirroring").toInt();
    QSGImageNode::TextureCoordinatesTransformMode turn;
    turn.setFlag(QSGImageNode::MirrorHorizontally, mirroring & 0x1); // ShaderEffectSource.MirrorHorizontally
    turn.setFlag(QSGImageNode::MirrorVertically, mirroring & 0x2);   // ShaderEffectSource.MirrorVertically
    const auto place = [&](QSGImageNode *band, const QRectF &rect) {
        band->setTexture(texture);
        band->setRect(rect);
        band->setSourceRect(QRectF(rect.x() * sx, rect.y() * sy, rect.width() * sx, rect.height() * sy));
        band->setTextureCoordinatesTransform(turn);
    };
    if (!old) {
        auto *root = new BandsNode;
        root->texture = texture;
        for (const QRectF &rect : shape) {
            QSGImageNode *band = window()->createImageNode();
            band->setFlag(QSGNode::OwnedByParent);
            band->setOwnsTexture(false);
            band->setFiltering(QSGTexture::Linear);
            place(band, rect);
            root->appendChildNode(band);
        }
        m_bandsDirty = false;
        return root;
    }
    auto *root = static_cast<BandsNode *>(old);
    root->texture = texture;
    QSGNode *child = root->firstChild();
    for (const QRectF &rect : shape) {
        auto *band = static_cast<QSGImageNode *>(child);
        place(band, rect);
        band->markDirty(QSGNode::DirtyMaterial);
        child = child->nextSibling();
    }
    return root;
}

} // namespace pylo::hub
