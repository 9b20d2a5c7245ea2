/*
 * Paints the disc of a press from values that the view sets from outside. A setter drops a value
 * equal to the stored one; otherwise it passes through changed(), which notifies bindings and
 * schedules a repaint. paint() works the disc out afresh from those values and the item's current
 * size.
 */
#include "presentation/widgets/ink_ripple.h"

#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QPainterPath>

namespace pylo::hub {

InkRipple::InkRipple(QQuickItem *parent) : QQuickPaintedItem(parent) { setAntialiasing(true); }

void InkRipple::setColor(const QColor &color) {
    if (color == m_color)
        return;
    m_color = color;
    changed();
}

void InkRipple::setCornerRadius(qreal radius) {
    radius = std::max(qreal(0), radius);
    // qFuzzyCompare compares relative to its operands and fails around 0, so both sides are
    // shifted by 1.
    if (qFuzzyCompare(radius + 1, m_cornerRadius + 1))
        return;
    m_cornerRadius = radius;
    changed();
}

void InkRipple::setCentre(const QPointF &centre) {
    if (centre == m_centre)
        return;
    m_centre = centre;
    changed();
}

void InkRipple::setSpread(qreal spread) {
    spread = std::clamp(spread, qreal(0), qreal(1));
    if (qFuzzyCompare(spread + 1, m_spread + 1))
        return;
    m_spread = spread;
    changed();
}

void InkRipple::changed() {
    emit lookChanged();
    update();
}

qreal InkRipple::discRadius(const QSizeF &box, const QPointF &centre, qreal spread) {
    // The farther edge on each axis leads to the farthest corner: a 100 x 40 box with centre (20,
    // 10) gives 80 and 30, so about 85.4 at spread 1.
    const qreal dx = std::max(centre.x(), box.width() - centre.x());
    const qreal dy = std::max(centre.y(), box.height() - centre.y());
    return std::hypot(dx, dy) * spread;
}

void InkRipple::paint(QPainter *painter) {
    const qreal radius = discRadius(size(), m_centre, m_spread);
    if (radius <= 0 || !m_color.isValid() || m_color.alpha() == 0)
        return;
    const QRectF box(QPointF(0, 0), size());
    const qreal corner = std::min({m_cornerRadius, box.width() / 2, box.height() / 2});
    QPainterPath shape;
    shape.addRoundedRect(box, corner, corner);
    QPainterPath disc;
    disc.addEllipse(m_centre, radius, radius);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(shape.intersected(disc), m_color);
}

} // namespace pylo::hub
