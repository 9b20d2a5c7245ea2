#include "presentation/glass/glass_curves.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pylo::hub {

namespace {

// One coordinate of the curve at parameter u, with the end points 0 and 1.
double bezierAt(double p1, double p2, double u) {
    const double v = 1 - u;
    return 3 * v * v * u * p1 + 3 * v * u * u * p2 + u * u * u;
}

double bezierSlope(double p1, double p2, double u) {
    const double v = 1 - u;
    return 3 * v * v * p1 + 6 * v * u * (p2 - p1) + 3 * u * u * (1 - p2);
}

constexpr double kItems = 4;
constexpr double kIndicatorInset = 8;

} // namespace

double CubicBezier::transform(double x) const {
    if (!(x > 0))
        return 0;
    if (x >= 1)
        return 1;
    // x(u) rises monotonically when both control x lie in [0, 1]: Newton steps from a good
    // start, then bisection where the slope is too flat for them.
    double u = x;
    for (int i = 0; i < 8; ++i) {
        const double error = bezierAt(m_x1, m_x2, u) - x;
        if (std::abs(error) < 1e-9)
            return bezierAt(m_y1, m_y2, u);
        const double slope = bezierSlope(m_x1, m_x2, u);
        if (std::abs(slope) < 1e-6)
            break;
        u -= error / slope;
    }
    double low = 0;
    double high = 1;
    u = x;
    for (int i = 0; i < 60; ++i) {
        const double value = bezierAt(m_x1, m_x2, u);
        if (std::abs(value - x) < 1e-9)
            break;
        if (value < x)
            low = u;
        else
            high = u;
        u = (low + high) / 2;
    }
    return bezierAt(m_y1, m_y2, u);
}

SwitchThumb switchThumb(double from, double to, double t) {
    const double linear = std::clamp(t, 0.0, 1.0);
    const double position = from + (to - from) * kEaseOutBack.transform(linear);
    const double stretch = std::sin(std::numbers::pi * linear);
    const double width = 32 + 14 * stretch;
    const double left = 4 + position * (kSwitchWidth - 8 - width);
    return {position, QRectF(left, 4, width, 32)};
}

QRectF navIndicator(double barWidth, double slide, double t, int previousIndex, int selectedIndex) {
    const double item = barWidth / kItems;
    double left = slide * item + kIndicatorInset;
    double right = slide * item + item - kIndicatorInset;
    const double stretch = std::sin(std::numbers::pi * std::clamp(t, 0.0, 1.0)) * 0.4 * item;
    if (previousIndex < selectedIndex)
        right += stretch;
    else
        left -= stretch;
    left = std::max(left, kIndicatorInset);
    right = std::min(right, barWidth - kIndicatorInset);
    // A bar too narrow for any indicator shows none rather than one turned inside out.
    return QRectF(left, 8, std::max(0.0, right - left), 64);
}

double navSlide(double begin, double end, double t) {
    return begin + (end - begin) * kStandardEasing.transform(std::clamp(t, 0.0, 1.0));
}

} // namespace pylo::hub
