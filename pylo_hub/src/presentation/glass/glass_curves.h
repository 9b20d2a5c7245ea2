#pragma once

#include <QRectF>

namespace pylo::hub {

// A cubic bezier timing curve from (0, 0) to (1, 1) through two control points, as animation
// curves are given: for a progress x in [0, 1] it answers the eased value, which may leave [0, 1]
// when a control point lies outside (an overshooting curve).
class CubicBezier {
public:
    constexpr CubicBezier(double x1, double y1, double x2, double y2) : m_x1(x1), m_y1(y1), m_x2(x2), m_y2(y2) {}

    // 0 and 1 map to exactly 0 and 1; progress outside [0, 1] is taken as the nearest end.
    double transform(double x) const;

private:
    double m_x1, m_y1, m_x2, m_y2;
};

// The switch's curve: slightly past the end, then back.
inline constexpr CubicBezier kEaseOutBack(0.175, 0.885, 0.32, 1.275);
// The navigation bar's curve: quick start, soft landing.
inline constexpr CubicBezier kStandardEasing(0.4, 0.0, 0.2, 1.0);

// The glass switch: 80 x 40 with a 32 x 32 thumb 4 from the track's edges.
inline constexpr double kSwitchWidth = 80;
inline constexpr double kSwitchHeight = 40;

// Where the switch's thumb stands on one frame of a move from `from` to `to` (0 off, 1 on) at
// the controller's linear value `t`: its position through the overshooting curve, and its box,
// which widens by up to 14 in the middle of the travel.
struct SwitchThumb {
    double position;
    QRectF box;
};
SwitchThumb switchThumb(double from, double to, double t);

// The navigation bar's indicator over item `slide` (an item index, fractional while it slides)
// on a bar `barWidth` wide with four items, at the controller's linear value `t`: the edge
// ahead of the move stretches out by up to 0.4 of an item, never closer than 8 to either end.
QRectF navIndicator(double barWidth, double slide, double t, int previousIndex, int selectedIndex);
// The slide value from item `begin` to item `end` at the controller's linear value `t`.
double navSlide(double begin, double end, double t);

} // namespace pylo::hub
