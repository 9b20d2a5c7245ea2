#pragma once

#include <QObject>
#include <QRectF>
#include <QtQmlIntegration>

namespace pylo::hub {

// The glass views' animation geometry for QML: the views animate a linear value and ask here
// where their parts stand on each frame.
class GlassGeometry : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // The thumb's box inside the 80 x 40 switch on a move from `from` to `to` at linear `t`.
    Q_INVOKABLE QRectF switchThumb(double from, double to, double t) const;
    // The thumb's position (0 off, 1 on, beyond while overshooting) at that moment.
    Q_INVOKABLE double switchPosition(double from, double to, double t) const;
    Q_INVOKABLE QRectF navIndicator(double barWidth, double slide, double t, int previousIndex, int selectedIndex) const;
    Q_INVOKABLE double navSlide(double begin, double end, double t) const;
};

} // namespace pylo::hub
