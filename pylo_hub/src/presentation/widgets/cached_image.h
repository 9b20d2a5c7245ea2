#pragma once

#include <QColor>
#include <QImage>
#include <QQuickItem>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace pylo::hub {

// A remote picture through the shared ImageLoader: kept on disk, decoded off the UI thread,
// drawn fitted, cropped or stretched, optionally as a circle. A picture that cannot be had (an
// address that is not a web address included) leaves the item empty with status Error; no QML
// warning is printed for it, the view decides what stands in its place (see NetworkImage.qml).
// `source` takes addresses from data; `builtInSource` only the program's own pictures (a "qrc:"
// file, an "image://" picture in memory) and is never bound to data. When both are set,
// `source` wins.
//
// The picture is drawn at the item's size (scaled, clipped and tinted) on the loader's pool, so
// that showing it is a copy: with the software renderer, scaling a news cover smoothly on the UI
// thread cost a frame several milliseconds per cover. That drawing is the item's texture as it
// is. A painted item would paint it again into a buffer of its own, cleared first and copied
// once more for the renderer, at every cover that arrives: several frames of the feed went over
// budget on that alone. The status turns Ready once the drawing is there; while the item is
// resized, it is drawn directly until the drawing for the new size comes.
class CachedImage : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(QUrl builtInSource READ builtInSource WRITE setBuiltInSource NOTIFY builtInSourceChanged)
    Q_PROPERTY(bool circular READ circular WRITE setCircular NOTIFY circularChanged)
    // Rounds the two top corners (a cover at the top of a rounded card); 0 keeps them square.
    Q_PROPERTY(qreal topCornerRadius READ topCornerRadius WRITE setTopCornerRadius NOTIFY topCornerRadiusChanged)
    Q_PROPERTY(FillMode fillMode READ fillMode WRITE setFillMode NOTIFY fillModeChanged)
    Q_PROPERTY(QColor tint READ tint WRITE setTint NOTIFY tintChanged)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    // Known as soon as the picture is decoded, before it is Ready: a view that sizes the item by
    // it (a cover as high as its picture) gives it its size first, and the picture is drawn for it.
    Q_PROPERTY(QSize sourceSize READ sourceSize NOTIFY sourceSizeChanged)

public:
    enum class Status { Null, Loading, Ready, Error };
    Q_ENUM(Status)
    enum class FillMode { PreserveAspectFit, PreserveAspectCrop, Stretch };
    Q_ENUM(FillMode)

    explicit CachedImage(QQuickItem *parent = nullptr);

    QUrl source() const { return m_source; }
    void setSource(const QUrl &source);
    QUrl builtInSource() const { return m_builtInSource; }
    void setBuiltInSource(const QUrl &source);
    bool circular() const { return m_circular; }
    void setCircular(bool circular);
    qreal topCornerRadius() const { return m_topCornerRadius; }
    void setTopCornerRadius(qreal radius);
    FillMode fillMode() const { return m_fillMode; }
    void setFillMode(FillMode mode);
    // An invalid colour draws the picture in its own colours.
    QColor tint() const { return m_tint; }
    void setTint(const QColor &tint);
    Status status() const { return m_status; }
    QSize sourceSize() const { return m_image.size(); }

    // How the picture is drawn into the item.
    struct Look {
        bool circular = false;
        qreal topCornerRadius = 0;
        FillMode fillMode = FillMode::PreserveAspectFit;
        QColor tint;
        bool operator==(const Look &) const = default;
    };
    // Draws `image` into `bounds` as the item shows it: placed for the fill mode, clipped to a
    // circle or to rounded top corners, tinted when the tint is valid.
    static void drawPicture(QPainter &painter, const QImage &image, const QRectF &bounds, const Look &look);

    // Where the picture lands inside `bounds` for `mode`; pure, for the tests.
    static QRectF placement(const QSizeF &picture, const QRectF &bounds, FillMode mode);

signals:
    void sourceChanged();
    void builtInSourceChanged();
    void circularChanged();
    void topCornerRadiusChanged();
    void fillModeChanged();
    void tintChanged();
    void statusChanged();
    void sourceSizeChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    void reload();
    void setStatus(Status status);
    void lookChanged();
    Look look() const { return {m_circular, m_topCornerRadius, m_fillMode, m_tint}; }
    // The size in pixels the picture is drawn at now; empty while the item has no size or window.
    QSize pixelSize() const;
    // Whether the drawing there is for the item's size and look as they are now.
    bool drawnFits() const;
    // Asks the loader's pool for the picture as drawn at pixelSize(), unless it is there or asked.
    void prepareDrawing();
    // What the item shows now: the pool's drawing when it fits, else one drawn here for the
    // size and look as they are (kept until either changes); null with nothing to show.
    QImage shownImage();

    QUrl m_source;
    QUrl m_builtInSource;
    bool m_circular = false;
    qreal m_topCornerRadius = 0;
    FillMode m_fillMode = FillMode::PreserveAspectFit;
    QColor m_tint;
    Status m_status = Status::Null;
    QImage m_image;
    quint64 m_generation = 0;
    // The web address whose picture is on its way; withdrawn when another source replaces it.
    QUrl m_awaited;
    // The picture drawn at the item's size, and what it was drawn for; and what was last asked.
    QImage m_drawn;
    QSize m_drawnSize;
    Look m_drawnLook;
    QSize m_askedSize;
    Look m_askedLook;
    quint64 m_askedGeneration = 0;
    // Drawn here while the pool's drawing does not fit; and what it was drawn for.
    QImage m_direct;
    QSize m_directSize;
    Look m_directLook;
    quint64 m_directGeneration = 0;
};

} // namespace pylo::hub
