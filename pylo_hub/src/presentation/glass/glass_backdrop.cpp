/*
 * Paints the part of a picture that lies behind the item, blurred, tinted and clipped to a rounded
 * box. Setters store a value, signal it and schedule a repaint, and paint() does the work. A
 * picture under the glass provider is looked up by id at paint time, while other sources arrive
 * later from ImageLoader into m_loaded. paint() also records the place and cover size it drew for,
 * and followScene() compares them on each frame to notice movement.
 */
#include "presentation/glass/glass_backdrop.h"

#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QPainterPath>
#include <QQmlEngine>
#include <QQuickWindow>

#include "presentation/glass/glass_image_provider.h"
#include "presentation/widgets/image_loader.h"

namespace pylo::hub {

// Takes the larger ratio, so both sides are filled and the excess is cropped evenly. A 1000 x 500
// picture over 800 x 800 gets max(0.8, 1.6) = 1.6 and is laid out 1600 x 800 at offset (-400, 0),
// so window x 0 is picture x 250. Empty sizes keep scale 1, which leaves toPicture() a valid
// divisor.
CoverMapping coverMapping(QSizeF picture, QSizeF window) {
    CoverMapping mapping;
    if (picture.isEmpty() || window.isEmpty())
        return mapping;
    mapping.scale = std::max(window.width() / picture.width(), window.height() / picture.height());
    mapping.offset = QPointF((window.width() - picture.width() * mapping.scale) / 2,
                             (window.height() - picture.height() * mapping.scale) / 2);
    return mapping;
}

GlassBackdrop::GlassBackdrop(QQuickItem *parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    setOpaquePainting(false);
}

void GlassBackdrop::setSource(const QUrl &source) {
    if (m_source == source)
        return;
    m_source = source;
    emit sourceChanged();
    loadPicture();
    update();
}

void GlassBackdrop::loadPicture() {
    // Each call outdates the loads before it; the callback compares this number with the current
    // one.
    const quint64 generation = ++m_generation;
    m_loaded = QImage();
    // The cached blurs were made from m_loaded and are keyed by width alone, so they must go
    // whenever the picture does.
    m_loadedBlurs.clear();
    const bool glassPicture =
        m_source.scheme() == QLatin1String("image") && m_source.host() == GlassImageProvider::kProviderId;
    ImageLoader *loader = ImageLoader::shared();
    if (m_source.isEmpty() || glassPicture || !loader)
        return;
    QPointer<GlassBackdrop> self(this);
    loader->load(m_source, this, [self, generation](const QImage &image) {
        // A late answer for an earlier source is dropped here, so it cannot replace the newer
        // picture.
        if (!self || self->m_generation != generation)
            return;
        self->m_loaded = image;
        self->update();
    });
}

QImage GlassBackdrop::loadedBlur(double sigma) {
    // The blur is made with the rounded key, not with sigma: 9.4 becomes 9, and 0.3 is raised to
    // 1.
    const int key = std::max(1, int(std::lround(sigma)));
    if (const auto it = m_loadedBlurs.find(key); it != m_loadedBlurs.end())
        return it->second;
    // One blur per width is kept: the frame's panels ask for the same one at every paint.
    m_loadedBlurs.clear();
    return m_loadedBlurs[key] = blurredImage(m_loaded, key);
}

void GlassBackdrop::setCoverItem(QQuickItem *item) {
    if (m_coverItem == item)
        return;
    m_coverItem = item;
    emit coverItemChanged();
    update();
}

void GlassBackdrop::setOutline(bool outline) {
    if (m_outline == outline)
        return;
    m_outline = outline;
    emit outlineChanged();
    update();
}

QPointF GlassBackdrop::originInCover() const {
    const QPointF origin = sceneOrigin(this);
    return m_coverItem ? origin - m_coverItem->mapToScene(QPointF(0, 0)) : origin;
}

QSizeF GlassBackdrop::coverSize() const {
    if (m_coverItem)
        return m_coverItem->size();
    return window() ? QSizeF(window()->size()) : QSizeF();
}

void GlassBackdrop::setRadius(double radius) {
    if (qFuzzyCompare(m_radius, radius))
        return;
    m_radius = radius;
    emit radiusChanged();
    update();
}

void GlassBackdrop::setTint(const QColor &tint) {
    if (m_tint == tint)
        return;
    m_tint = tint;
    emit tintChanged();
    update();
}

void GlassBackdrop::setSigma(double sigma) {
    if (qFuzzyCompare(m_sigma, sigma))
        return;
    m_sigma = sigma;
    emit sigmaChanged();
    update();
}

QPointF GlassBackdrop::sceneOrigin(const QQuickItem *item) {
    // Under rotation about its centre an item's corner moves but its centre stays, so the origin
    // is worked out from the centre.
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    return centre - QPointF(item->width() / 2, item->height() / 2);
}

void GlassBackdrop::itemChange(ItemChange change, const ItemChangeData &value) {
    QQuickPaintedItem::itemChange(change, value);
    if (change != ItemSceneChange)
        return;
    // The item may be leaving one window for another or for none, so the old window's frames must
    // stop calling it.
    QObject::disconnect(m_frames);
    // Any ancestor may move the panel; each frame checks where it ended up, before it is drawn.
    if (value.window)
        m_frames = connect(value.window, &QQuickWindow::afterAnimating, this, &GlassBackdrop::followScene);
}

void GlassBackdrop::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) {
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    update();
}

void GlassBackdrop::followScene() {
    if (!window() || !isVisible())
        return;
    if (originInCover() != m_origin || coverSize() != m_windowSize)
        update();
}

void GlassBackdrop::paint(QPainter *painter) {
    // Kept for followScene(), which asks for a repaint once the live values differ from these.
    m_origin = originInCover();
    m_windowSize = coverSize();
    const QRectF box(0, 0, width(), height());
    QPainterPath shape;
    shape.addRoundedRect(box, m_radius, m_radius);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setClipPath(shape);

    // Drawn while the view thread waits: the provider is only looked up here, never added.
    QQmlEngine *const engine = qmlEngine(this);
    auto *provider =
        engine ? dynamic_cast<GlassImageProvider *>(engine->imageProvider(GlassImageProvider::kProviderId)) : nullptr;
    // The path starts with a slash, which mid(1) removes: "/picture-3" gives "picture-3".
    const QString id = m_source.scheme() == QLatin1String("image") && m_source.host() == GlassImageProvider::kProviderId
                           ? m_source.path().mid(1)
                           : QString();
    // For a glass source m_loaded stays null, so a missing provider ends in a null picture and the
    // branch below, which uses the provider, is skipped.
    const QImage picture = provider && !id.isEmpty() ? provider->picture(id) : m_loaded;
    if (!picture.isNull() && !m_windowSize.isEmpty()) {
        const CoverMapping mapping = coverMapping(picture.size(), m_windowSize);
        // Sigma is given in window pixels and the blur works in picture pixels: sigma 8 at scale
        // 0.5 becomes 16.
        const QImage blur =
            id.isEmpty() ? loadedBlur(m_sigma / mapping.scale) : provider->blurred(id, m_sigma / mapping.scale);
        // The blur may be smaller than the picture, so picture coordinates are scaled down to it.
        // With a picture 2000 wide, a blur 500 wide, scale 0.5 and no offset, the ratio is 0.25: a
        // panel at x 300 and 200 wide reads from x 150 over a width of 100.
        const double ratio = double(blur.width()) / picture.width();
        const QPointF start = mapping.toPicture(m_origin) * ratio;
        const QSizeF extent = box.size() / mapping.scale * ratio;
        painter->drawImage(box, blur, QRectF(start, extent));
    }
    // Outside the picture branch, so a panel whose picture is still loading shows its tint alone.
    painter->fillPath(shape, m_tint);
    painter->setClipping(false);
    if (!m_outline)
        return;
    // The inner outline: 1 px of white at 10 %, just inside the edge.
    painter->setPen(QPen(QColor(255, 255, 255, 26), 1));
    painter->setBrush(Qt::NoBrush);
    // A stroke is centred on its path, so the half-pixel inset puts the 1 px line between the edge
    // and 1 px inside it; the radius shrinks by the same half to stay parallel.
    painter->drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), std::max(0.0, m_radius - 0.5),
                             std::max(0.0, m_radius - 0.5));
}

} // namespace pylo::hub
