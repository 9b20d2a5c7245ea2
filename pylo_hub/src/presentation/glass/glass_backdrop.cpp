#include "presentation/glass/glass_backdrop.h"

#include <algorithm>

#include <QPainter>
#include <QPainterPath>
#include <QQmlEngine>
#include <QQuickWindow>

#include "presentation/glass/glass_image_provider.h"

namespace pylo::hub {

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
    update();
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
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    return centre - QPointF(item->width() / 2, item->height() / 2);
}

void GlassBackdrop::itemChange(ItemChange change, const ItemChangeData &value) {
    QQuickPaintedItem::itemChange(change, value);
    if (change != ItemSceneChange)
        return;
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
    const QPointF origin = sceneOrigin(this);
    const QSizeF windowSize = window()->size();
    if (origin != m_origin || windowSize != m_windowSize)
        update();
}

void GlassBackdrop::paint(QPainter *painter) {
    m_origin = sceneOrigin(this);
    m_windowSize = window() ? QSizeF(window()->size()) : QSizeF();
    const QRectF box(0, 0, width(), height());
    QPainterPath shape;
    shape.addRoundedRect(box, m_radius, m_radius);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setClipPath(shape);

    // Drawn while the view thread waits: the provider is only looked up here, never added.
    QQmlEngine *const engine = qmlEngine(this);
    auto *provider = engine ? dynamic_cast<GlassImageProvider *>(engine->imageProvider(GlassImageProvider::kProviderId)) : nullptr;
    const QString id = m_source.scheme() == QLatin1String("image") && m_source.host() == GlassImageProvider::kProviderId
                           ? m_source.path().mid(1)
                           : QString();
    const QImage picture = provider && !id.isEmpty() ? provider->picture(id) : QImage();
    if (!picture.isNull() && !m_windowSize.isEmpty()) {
        const CoverMapping mapping = coverMapping(picture.size(), m_windowSize);
        const QImage blur = provider->blurred(id, m_sigma / mapping.scale);
        const double ratio = double(blur.width()) / picture.width();
        const QPointF start = mapping.toPicture(m_origin) * ratio;
        const QSizeF extent = box.size() / mapping.scale * ratio;
        painter->drawImage(box, blur, QRectF(start, extent));
    }
    painter->fillPath(shape, m_tint);
    painter->setClipping(false);
    // The inner outline: 1 px of white at 10 %, just inside the edge.
    painter->setPen(QPen(QColor(255, 255, 255, 26), 1));
    painter->setBrush(Qt::NoBrush);
    painter->drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), std::max(0.0, m_radius - 0.5),
                             std::max(0.0, m_radius - 0.5));
}

} // namespace pylo::hub
