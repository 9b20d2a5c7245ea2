#pragma once

#include <map>

#include <QColor>
#include <QImage>
#include <QMetaObject>
#include <QPointF>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QSizeF>
#include <QUrl>
#include <QtQmlIntegration>

namespace pylo::hub {

// How the glass pages lay a picture over the window: scaled to cover it, centred, cropped.
struct CoverMapping {
    double scale = 1;
    QPointF offset;
    // Where a point of the window lies in the picture's pixels.
    QPointF toPicture(QPointF windowPoint) const { return (windowPoint - offset) / scale; }
};
CoverMapping coverMapping(QSizeF picture, QSizeF window);

// The glass panel's fallback where the shader cannot draw: the part of the picture behind the
// panel, blurred and tinted, in the panel's rounded shape with a faint inner outline. It draws
// with the painter, so any renderer shows it. The frame's panels use it too, over the custom
// theme's picture (a remote one, through the picture loader) that covers the frame.
class GlassBackdrop : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // An "image://glass/<id>" picture of the page, or any address the picture loader takes.
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    // The item the picture covers; none: the window.
    Q_PROPERTY(QQuickItem *coverItem READ coverItem WRITE setCoverItem NOTIFY coverItemChanged)
    // The faint inner outline of a glass panel.
    Q_PROPERTY(bool outline READ outline WRITE setOutline NOTIFY outlineChanged)
    Q_PROPERTY(double radius READ radius WRITE setRadius NOTIFY radiusChanged)
    Q_PROPERTY(QColor tint READ tint WRITE setTint NOTIFY tintChanged)
    // Of the blur, in the window's logical pixels.
    Q_PROPERTY(double sigma READ sigma WRITE setSigma NOTIFY sigmaChanged)

public:
    explicit GlassBackdrop(QQuickItem *parent = nullptr);

    QUrl source() const { return m_source; }
    void setSource(const QUrl &source);
    double radius() const { return m_radius; }
    void setRadius(double radius);
    QColor tint() const { return m_tint; }
    void setTint(const QColor &tint);
    double sigma() const { return m_sigma; }
    void setSigma(double sigma);
    QQuickItem *coverItem() const { return m_coverItem; }
    void setCoverItem(QQuickItem *item);
    bool outline() const { return m_outline; }
    void setOutline(bool outline);

    void paint(QPainter *painter) override;

    // Where the panel's unrotated box starts in the window: its centre's place less half its size.
    static QPointF sceneOrigin(const QQuickItem *item);

signals:
    void sourceChanged();
    void radiusChanged();
    void tintChanged();
    void sigmaChanged();
    void coverItemChanged();
    void outlineChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    // Repaints when the panel moved in the window since the last paint.
    void followScene();
    // Where the panel starts inside the covered area, and that area's size.
    QPointF originInCover() const;
    QSizeF coverSize() const;
    // A source that is not a glass picture comes through the picture loader.
    void loadPicture();
    QImage loadedBlur(double sigma);

    QUrl m_source;
    double m_radius = 0;
    QColor m_tint;
    double m_sigma = 15;
    QPointF m_origin;
    QSizeF m_windowSize;
    QMetaObject::Connection m_frames;
    QPointer<QQuickItem> m_coverItem;
    bool m_outline = true;
    QImage m_loaded;
    std::map<int, QImage> m_loadedBlurs;
    quint64 m_generation = 0;
};

} // namespace pylo::hub
