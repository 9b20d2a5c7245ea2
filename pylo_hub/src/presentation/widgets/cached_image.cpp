#include "presentation/widgets/cached_image.h"

#include <algorithm>

#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QQmlEngine>
#include <QtQml/qqml.h>

#include "presentation/widgets/image_loader.h"

namespace pylo::hub {

CachedImage::CachedImage(QQuickItem *parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    setFlag(ItemHasContents, true);
}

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
    update();
}

void CachedImage::setTopCornerRadius(qreal radius) {
    radius = std::max<qreal>(0, radius);
    if (qFuzzyCompare(radius + 1, m_topCornerRadius + 1))
        return;
    m_topCornerRadius = radius;
    emit topCornerRadiusChanged();
    update();
}

void CachedImage::setFillMode(FillMode mode) {
    if (mode == m_fillMode)
        return;
    m_fillMode = mode;
    emit fillModeChanged();
    update();
}

void CachedImage::setTint(const QColor &tint) {
    if (tint == m_tint)
        return;
    m_tint = tint;
    emit tintChanged();
    update();
}

void CachedImage::setStatus(Status status) {
    if (status == m_status)
        return;
    m_status = status;
    emit statusChanged();
}

void CachedImage::reload() {
    const quint64 generation = ++m_generation;
    m_image = QImage();
    setImplicitSize(0, 0);
    update();
    ImageLoader *loader = ImageLoader::shared();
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
        self->m_image = image;
        self->setImplicitSize(image.width(), image.height());
        self->setStatus(image.isNull() ? Status::Error : Status::Ready);
        self->update();
    };
    if (builtIn)
        loader->loadBuiltIn(m_builtInSource, qmlEngine(this), this, std::move(answer));
    else
        loader->load(m_source, this, std::move(answer));
}

QRectF CachedImage::placement(const QSizeF &picture, const QRectF &bounds, FillMode mode) {
    if (picture.isEmpty() || bounds.isEmpty() || mode == FillMode::Stretch)
        return bounds;
    const QSizeF size = picture.scaled(bounds.size(), mode == FillMode::PreserveAspectFit ? Qt::KeepAspectRatio
                                                                                          : Qt::KeepAspectRatioByExpanding);
    return QRectF(bounds.center() - QPointF(size.width() / 2, size.height() / 2), size);
}

void CachedImage::paint(QPainter *painter) {
    if (m_image.isNull())
        return;
    const QRectF bounds = boundingRect();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    if (m_circular) {
        clip.addEllipse(bounds);
    } else if (m_topCornerRadius > 0) {
        // A rounded box reaching past the bottom edge: only its top corners are inside.
        const qreal r = std::min({m_topCornerRadius, bounds.width() / 2, bounds.height()});
        clip.addRoundedRect(bounds.adjusted(0, 0, 0, r), r, r);
        painter->setClipRect(bounds);
    } else {
        clip.addRect(bounds);
    }
    painter->setClipPath(clip, m_topCornerRadius > 0 && !m_circular ? Qt::IntersectClip : Qt::ReplaceClip);
    const QRectF target = placement(m_image.size(), bounds, m_fillMode);
    if (m_tint.isValid()) {
        QImage tinted(target.size().toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
        tinted.fill(Qt::transparent);
        QPainter p(&tinted);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(tinted.rect(), m_image);
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(tinted.rect(), m_tint);
        p.end();
        painter->drawImage(target, tinted);
        return;
    }
    painter->drawImage(target, m_image);
}

} // namespace pylo::hub
