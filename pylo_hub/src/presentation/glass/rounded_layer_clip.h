#pragma once

#include <QList>
#include <QPointer>
#include <QQuickItem>
#include <QRectF>
#include <QtQmlIntegration>

namespace pylo::hub {

// Draws a layered item's content cut to a rounded rectangle without a shader, for the software
// renderer: that renderer clips to rectangles only and runs no mask effect. The content's layer
// is drawn as horizontal bands, each row of the corners as wide as the rounded shape is on it, so
// nothing of the content shows outside the curve. Used as the layer's effect:
//
//     layer.enabled: true
//     layer.effect: RoundedLayerClip { radius: 24 }
class RoundedLayerClip : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    // The layer's texture provider (the layer sets it by this name).
    Q_PROPERTY(QObject *source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)

public:
    explicit RoundedLayerClip(QQuickItem *parent = nullptr);

    QObject *source() const { return m_source.data(); }
    void setSource(QObject *source);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);

    // The bands that make up a rounded rectangle of `size` and `radius` (logical pixels) drawn
    // in device pixels of `devicePixelRatio`: one per run of device rows of the same width in the
    // corners, top to bottom, and one for the straight middle. A row takes the device pixels
    // whose centres lie inside the curve on the row's middle.
    static QList<QRectF> bands(QSizeF size, qreal radius, qreal devicePixelRatio);

signals:
    void sourceChanged();
    void radiusChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    QPointer<QQuickItem> m_source;
    QMetaObject::Connection m_textureChanged;
    qreal m_radius = 0;
    // The bands changed since the nodes were made.
    bool m_bandsDirty = true;
};

} // namespace pylo::hub
