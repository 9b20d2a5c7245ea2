#pragma once

#include <QColor>
#include <QPointF>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace pylo::hub {

// The ink of a press: a disc of `color` around `centre` that, at `spread` 1, reaches the corner
// of the item farthest from the centre, cut to the item's rounded corners (`cornerRadius`). The
// disc is drawn by a painter, so its cut edge is smooth with every renderer, the software one
// included, which has no rounded clipping of its own. Its look over time is the view's: the
// kit's Ripple grows and fades it.
class InkRipple : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY lookChanged)
    Q_PROPERTY(qreal cornerRadius READ cornerRadius WRITE setCornerRadius NOTIFY lookChanged)
    Q_PROPERTY(QPointF centre READ centre WRITE setCentre NOTIFY lookChanged)
    Q_PROPERTY(qreal spread READ spread WRITE setSpread NOTIFY lookChanged)

public:
    explicit InkRipple(QQuickItem *parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    qreal cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(qreal radius);
    QPointF centre() const { return m_centre; }
    void setCentre(const QPointF &centre);
    qreal spread() const { return m_spread; }
    void setSpread(qreal spread);

    // The disc's radius at this spread over a box of this size.
    static qreal discRadius(const QSizeF &box, const QPointF &centre, qreal spread);

    void paint(QPainter *painter) override;

signals:
    void lookChanged();

private:
    void changed();

    QColor m_color;
    qreal m_cornerRadius = 0;
    QPointF m_centre;
    qreal m_spread = 0;
};

} // namespace pylo::hub
