#pragma once

#include <QColor>
#include <QImage>
#include <QQuickPaintedItem>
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
class CachedImage : public QQuickPaintedItem {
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
    Q_PROPERTY(QSize sourceSize READ sourceSize NOTIFY statusChanged)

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

    void paint(QPainter *painter) override;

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

private:
    void reload();
    void setStatus(Status status);

    QUrl m_source;
    QUrl m_builtInSource;
    bool m_circular = false;
    qreal m_topCornerRadius = 0;
    FillMode m_fillMode = FillMode::PreserveAspectFit;
    QColor m_tint;
    Status m_status = Status::Null;
    QImage m_image;
    quint64 m_generation = 0;
};

} // namespace pylo::hub
