#pragma once

#include <QColor>
#include <QImage>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace pylo::hub {

// A drop shadow behind a rounded box, with no shader: six translucent rounded layers spread
// over the blur radius that together reach the colour's opacity. The layers are painted once
// per look into a small picture and stretched to the box as nine pieces; drawn in software, six
// rounded boxes per card would each paint their own antialiased corners whenever they show,
// while the pieces only copy. The item stands for the box (fill the box with it); the shadow
// reaches out of it by the spread and half the blur, moved by the offset.
//
// Set `hollow` when the box over the shadow is opaque: the middle piece, which the box hides,
// is then left out, so that repainting a part of the box (a countdown, a progress bar) does not
// blend the shadow under it again. What shows around the box stays the same.
class SoftShadow : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY lookChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY lookChanged)
    Q_PROPERTY(qreal blurRadius READ blurRadius WRITE setBlurRadius NOTIFY lookChanged)
    Q_PROPERTY(qreal spreadRadius READ spreadRadius WRITE setSpreadRadius NOTIFY lookChanged)
    Q_PROPERTY(qreal offsetX READ offsetX WRITE setOffsetX NOTIFY lookChanged)
    Q_PROPERTY(qreal offsetY READ offsetY WRITE setOffsetY NOTIFY lookChanged)
    Q_PROPERTY(bool hollow READ hollow WRITE setHollow NOTIFY lookChanged)

public:
    static constexpr int kLayers = 6;

    // What the picture depends on; the box's size only places it. `box` is empty for the
    // stretchable picture, or the size in device pixels of a box too small for it. `reach` is
    // how far the offset moves the shadow either way: the corner pieces reach that much further
    // in, so that the middle piece always lies under the box.
    struct Look {
        QColor color;
        qreal radius = 0;
        qreal blurRadius = 0;
        qreal spreadRadius = 0;
        qreal devicePixelRatio = 1;
        QSize box;
        qreal reach = 0;
    };
    // The layers around a box, in device pixels, with the picture's edge `padding` pixels out
    // of the box. Stretchable: `border` pixels on each side hold the corners and the one row
    // and column between them run straight. For a given box: the whole shadow, drawn as it is.
    struct Patch {
        QImage image;
        int border = 0;
        int padding = 0;
        // The smallest box, in device pixels, that the stretchable picture draws as the layers
        // would: below it the corners of the layers no longer fit.
        int minimumBox = 0;
    };

    explicit SoftShadow(QQuickItem *parent = nullptr);

    QColor color() const { return m_look.color; }
    void setColor(const QColor &color);
    qreal radius() const { return m_look.radius; }
    void setRadius(qreal radius);
    qreal blurRadius() const { return m_look.blurRadius; }
    void setBlurRadius(qreal blurRadius);
    qreal spreadRadius() const { return m_look.spreadRadius; }
    void setSpreadRadius(qreal spreadRadius);
    qreal offsetX() const { return m_offsetX; }
    void setOffsetX(qreal offsetX);
    qreal offsetY() const { return m_offsetY; }
    void setOffsetY(qreal offsetY);
    bool hollow() const { return m_hollow; }
    void setHollow(bool hollow);

    // The picture of a look, painted on first use and kept for the process; a transparent colour
    // has none (a null image).
    static Patch patchFor(const Look &look);

signals:
    void lookChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    bool setLookValue(qreal &field, qreal value);
    void lookHasChanged();

    Look m_look;
    qreal m_offsetX = 0;
    qreal m_offsetY = 0;
    bool m_hollow = false;
};

} // namespace pylo::hub
