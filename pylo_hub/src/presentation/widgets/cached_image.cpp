#include "presentation/widgets/cached_image.h"

#include <algorithm>
#include <memory>
#include <utility>

#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGTexture>
#include <QtMath>
#include <QtQml/qqml.h>

#include "presentation/widgets/image_loader.h"

namespace pylo::hub {

namespace {

// `image` as the item shows it at `pixels` device pixels: transparent where the look leaves it
// empty, so that the picture's own size or clip never shows the texture's edge.
QImage drawnAt(const QImage &image, QSize pixels, qreal ratio, const CachedImage::Look &look) {
    QImage out(pixels, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.scale(ratio, ratio);
    CachedImage::drawPicture(painter, image, QRectF(0, 0, pixels.width() / ratio, pixels.height() / ratio), look);
    painter.end();
    out.setDevicePixelRatio(ratio);
    return out;
}

// The picture's texture goes with the node; the image node only shows it.
class PictureNode final : public QSGNode {
public:
    qint64 imageKey = 0;
    std::unique_ptr<QSGTexture> texture;
    QSGImageNode *image = nullptr;
};

} // namespace

CachedImage::CachedImage(QQuickItem *parent) : QQuickItem(parent) { setFlag(ItemHasContents, true); }

void CachedImage::setSource(const QUrl &source) {
    if (source == m_source)
        return;
    m_source = source;
    emit sourceChanged();
    reload();
}

void CachedImage::setBuiltInSource(const QUrl &source) {
    if (source == m_builtInSource)
        return;
    m_builtInSource = source;
    emit builtInSourceChanged();
    reload();
}

void CachedImage::setCircular(bool circular) {
    if (circular == m_circular)
        return;
    m_circular = circular;
    emit circularChanged();
    lookChanged();
}

void CachedImage::setTopCornerRadius(qreal radius) {
    radius = std::max<qreal>(0, radius);
    if (qFuzzyCompare(radius + 1, m_topCornerRadius + 1))
        return;
    m_topCornerRadius = radius;
    emit topCornerRadiusChanged();
    lookChanged();
}

void CachedImage::setFillMode(FillMode mode) {
    if (mode == m_fillMode)
        return;
    m_fillMode = mode;
    emit fillModeChanged();
    lookChanged();
}

void CachedImage::setTint(const QColor &tint) {
    if (tint == m_tint)
        return;
    m_tint = tint;
    emit tintChanged();
    lookChanged();
}

void CachedImage::setStatus(Status status) {
    if (status == m_status)
        return;
    m_status = status;
    emit statusChanged();
}

void CachedImage::lookChanged() {
    prepareDrawing();
    // Drawn directly until the drawing for the new look comes.
    update();
}

QSize CachedImage::pixelSize() const {
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QSizeF pixels = size() * ratio;
    return window() ? QSize(qCeil(pixels.width()), qCeil(pixels.height())) : QSize();
}

bool CachedImage::drawnFits() const { return !m_drawn.isNull() && m_drawnSize == pixelSize() && m_drawnLook == look(); }

void CachedImage::prepareDrawing() {
    const QSize pixels = pixelSize();
    const Look wanted = look();
    if (m_image.isNull() || pixels.isEmpty())
        return;
    if (drawnFits())
        return;
    if (m_askedSize == pixels && m_askedLook == wanted && m_askedGeneration == m_generation)
        return;
    ImageLoader *loader = ImageLoader::shared();
    if (!loader)
        return;
    m_askedSize = pixels;
    m_askedLook = wanted;
    m_askedGeneration = m_generation;
    const qreal ratio = window()->effectiveDevicePixelRatio();
    const quint64 generation = m_generation;
    loader->prepare([image = m_image, pixels, ratio, wanted] { return drawnAt(image, pixels, ratio, wanted); }, this,
                    [this, generation, pixels, wanted](const QImage &drawn) {
                        if (generation != m_generation)
                            return;
                        m_drawn = drawn;
                        m_drawnSize = pixels;
                        m_drawnLook = wanted;
                        if (drawnFits())
                            m_direct = QImage();
                        if (m_status == Status::Loading)
                            setStatus(Status::Ready);
                        update();
                    });
}

void CachedImage::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) {
        prepareDrawing();
        update();
    }
}

void CachedImage::itemChange(ItemChange change, const ItemChangeData &value) {
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange || change == ItemDevicePixelRatioHasChanged) {
        prepareDrawing();
        update();
    }
}

void CachedImage::reload() {
    const quint64 generation = ++m_generation;
    const bool hadSize = !m_image.isNull();
    m_image = QImage();
    m_drawn = QImage();
    m_drawnSize = QSize();
    m_direct = QImage();
    if (hadSize)
        emit sourceSizeChanged();
    setImplicitSize(0, 0);
    update();
    ImageLoader *loader = ImageLoader::shared();
    // The picture asked for before is not wanted any more: nobody else waiting, its fetch stops.
    if (const QUrl awaited = std::exchange(m_awaited, QUrl()); loader && !awaited.isEmpty())
        loader->withdraw(awaited, this);
    const bool builtIn = m_source.isEmpty() && !m_builtInSource.isEmpty();
    if ((m_source.isEmpty() && !builtIn) || !loader) {
        setStatus(m_source.isEmpty() && !builtIn ? Status::Null : Status::Error);
        return;
    }
    setStatus(Status::Loading);
    QPointer<CachedImage> self(this);
    auto answer = [self, generation](const QImage &image) {
        // A later source replaced this one: its answer is not ours any more.
        if (!self || self->m_generation != generation)
            return;
        self->m_awaited = QUrl();
        self->m_image = image;
        self->setImplicitSize(image.width(), image.height());
        if (!image.isNull())
            emit self->sourceSizeChanged(); // bindings may size the item now, before it is drawn
        if (image.isNull()) {
            self->setStatus(Status::Error);
        } else if (self->pixelSize().isEmpty()) {
            // Nothing to draw it for yet: it is drawn when the item gets its size.
            self->setStatus(Status::Ready);
        } else {
            self->prepareDrawing();
            return; // Ready with its drawing
        }
        self->update();
    };
    if (builtIn) {
        loader->loadBuiltIn(m_builtInSource, qmlEngine(this), this, std::move(answer));
        return;
    }
    m_awaited = m_source;
    loader->load(m_source, this, std::move(answer));
}

QRectF CachedImage::placement(const QSizeF &picture, const QRectF &bounds, FillMode mode) {
    if (picture.isEmpty() || bounds.isEmpty() || mode == FillMode::Stretch)
        return bounds;
    const QSizeF size = picture.scaled(bounds.size(), mode == FillMode::PreserveAspectFit ? Qt::KeepAspectRatio
                                                                                          : Qt::KeepAspectRatioByExpanding);
    return QRectF(bounds.center() - QPointF(size.width() / 2, size.height() / 2), size);
}

QImage CachedImage::shownImage() {
    if (m_image.isNull())
        return {};
    if (drawnFits())
        return m_drawn;
    const QSize pixels = pixelSize();
    if (pixels.isEmpty())
        return {};
    const Look wanted = look();
    const bool drawnHere =
        !m_direct.isNull() && m_directSize == pixels && m_directLook == wanted && m_directGeneration == m_generation;
    if (!drawnHere) {
        m_direct = drawnAt(m_image, pixels, window()->effectiveDevicePixelRatio(), wanted);
        m_directSize = pixels;
        m_directLook = wanted;
        m_directGeneration = m_generation;
    }
    return m_direct;
}

QSGNode *CachedImage::updatePaintNode(QSGNode *old, UpdatePaintNodeData *) {
    // Called on the render thread while the UI thread waits: it reads members and draws at most
    // the stand-in for a size not drawn yet; it asks the pool for nothing.
    auto *node = static_cast<PictureNode *>(old);
    QQuickWindow *view = window();
    const QImage shown = view ? shownImage() : QImage();
    if (shown.isNull()) {
        delete node;
        return nullptr;
    }
    if (!node) {
        node = new PictureNode;
        node->image = view->createImageNode();
        node->image->setFiltering(QSGTexture::Linear);
        node->appendChildNode(node->image);
    }
    if (!node->texture || node->imageKey != shown.cacheKey()) {
        // The drawing becomes the texture as it is: for the software renderer that shares its
        // pixels, it is neither copied nor converted.
        std::unique_ptr<QSGTexture> texture(view->createTextureFromImage(shown, QQuickWindow::TextureHasAlphaChannel));
        node->image->setTexture(texture.get());
        node->texture = std::move(texture); // the one shown before goes only now
        node->imageKey = shown.cacheKey();
    }
    // One texture pixel to a device pixel, so that showing it is a plain copy: the drawing is
    // for the item's size rounded up, and only the item's own part of it shows.
    node->image->setRect(boundingRect());
    node->image->setSourceRect(QRectF(QPointF(0, 0), size() * shown.devicePixelRatio()));
    return node;
}

void CachedImage::drawPicture(QPainter &painter, const QImage &image, const QRectF &bounds, const Look &look) {
    if (image.isNull() || bounds.isEmpty())
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    if (look.circular) {
        clip.addEllipse(bounds);
    } else if (look.topCornerRadius > 0) {
        // A rounded box reaching past the bottom edge: only its top corners are inside.
        const qreal r = std::min({look.topCornerRadius, bounds.width() / 2, bounds.height()});
        clip.addRoundedRect(bounds.adjusted(0, 0, 0, r), r, r);
        painter.setClipRect(bounds);
    } else {
        clip.addRect(bounds);
    }
    painter.setClipPath(clip, look.topCornerRadius > 0 && !look.circular ? Qt::IntersectClip : Qt::ReplaceClip);
    const QRectF target = placement(image.size(), bounds, look.fillMode);
    if (look.tint.isValid()) {
        QImage tinted(target.size().toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
        tinted.fill(Qt::transparent);
        QPainter p(&tinted);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(tinted.rect(), image);
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(tinted.rect(), look.tint);
        p.end();
        painter.drawImage(target, tinted);
        return;
    }
    painter.drawImage(target, image);
}

} // namespace pylo::hub
