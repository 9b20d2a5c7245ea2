#pragma once

#include <QColor>
#include <QImage>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace pylo::hub {

// The drop shadow under a news card: the shadow widget's six translucent rounded layers
// (qml/widgets/SoftShadow.qml) spreading over the blur radius, drawn from one small picture of
// those layers that is painted once per look and stretched to the card as nine pieces. The
// layers themselves are six rounded boxes per card, and drawn in software each box paints its
// own corners when it first shows, which made the shadows the largest part of the feed's first
// frame; the pieces only copy. The item stands for the card's box (fill the card's surface
// with it); the shadow reaches out of it by the spread and half the blur, moved by the offset.
class NewsCardShadow : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY lookChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY lookChanged)
    Q_PROPERTY(qreal blurRadius READ blurRadius WRITE setBlurRadius NOTIFY lookChanged)
    Q_PROPERTY(qreal spreadRadius READ spreadRadius WRITE setSpreadRadius NOTIFY lookChanged)
    Q_PROPERTY(qreal offsetX READ offsetX WRITE setOffsetX NOTIFY lookChanged)
    Q_PROPERTY(qreal offsetY READ offsetY WRITE setOffsetY NOTIFY lookChanged)

public:
    static constexpr int kLayers = 6;

    // What the picture depends on; the box's size and the offset only place it.
    struct Look {
        QColor color;
        qreal radius = 0;
        qreal blurRadius = 0;
        qreal spreadRadius = 0;
        qreal devicePixelRatio = 1;
    };
    // The layers around a box just large enough for their corners, in device pixels: `border`
    // pixels on each side hold the corners, the one row and column between them run straight.
    // The picture's edge lies `padding` pixels outside the box.
    struct Patch {
        QImage image;
        int border = 0;
        int padding = 0;
    };

    explicit NewsCardShadow(QQuickItem *parent = nullptr);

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

    Look m_look;
    qreal m_offsetX = 0;
    qreal m_offsetY = 0;
};

} // namespace pylo::hub
