/*
 * Passes QML's calls on to the free curve functions and keeps no state, so each answer depends on
 * the arguments alone.
 */
#include "presentation/glass/glass_geometry.h"

#include "presentation/glass/glass_curves.h"

namespace pylo::hub {

// The full qualification is needed: a bare switchThumb would find this member and not the free
// function.
QRectF GlassGeometry::switchThumb(double from, double to, double t) const { return pylo::hub::switchThumb(from, to, t).box; }

double GlassGeometry::switchPosition(double from, double to, double t) const {
    return pylo::hub::switchThumb(from, to, t).position;
}

QRectF GlassGeometry::navIndicator(double barWidth, double slide, double t, int previousIndex, int selectedIndex) const {
    return pylo::hub::navIndicator(barWidth, slide, t, previousIndex, selectedIndex);
}

double GlassGeometry::navSlide(double begin, double end, double t) const { return pylo::hub::navSlide(begin, end, t); }

} // namespace pylo::hub
