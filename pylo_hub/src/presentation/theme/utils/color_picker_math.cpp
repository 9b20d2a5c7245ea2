/*
 * Converts colours between packed 8-bit channels, HSV and hexadecimal text, and turns pointer
 * positions into HSV changes. The functions keep no state: the drag functions take an Hsv and
 * return a changed copy, leaving the components they don't control as they were. Out-of-range
 * components are clamped on the way back to channels.
 */
#include "presentation/theme/utils/color_picker_math.h"

#include <algorithm>
#include <cmath>

namespace pylo::hub::color_picker {

namespace {
// The finite test comes first because std::clamp lets NaN through. Infinity of either sign also
// gives 0, not the nearer edge.
double clamp01(double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0; }
// Rounds to nearest, which the exact round trip relies on; truncation could lose a step when k /
// 255.0 comes back slightly low.
quint8 channel(double unit) { return quint8(std::lround(clamp01(unit) * 255.0)); }
} // namespace

Hsv hsvOf(core::Argb color) {
    const double r = color.red() / 255.0;
    const double g = color.green() / 255.0;
    const double b = color.blue() / 255.0;
    const double max = std::max({r, g, b});
    const double min = std::min({r, g, b});
    const double delta = max - min;
    Hsv out;
    out.alpha = color.alpha() / 255.0;
    out.value = max;
    out.saturation = max == 0 ? 0 : delta / max;
    if (delta == 0) {
        out.hue = 0;
    } else {
        double h = 0;
        // Exact comparison works because max is a copy of one of the three channels.
        if (max == r)
            h = 60.0 * std::fmod((g - b) / delta, 6.0);
        else if (max == g)
            h = 60.0 * ((b - r) / delta + 2.0);
        else
            h = 60.0 * ((r - g) / delta + 4.0);
        // Red as the largest channel with more blue than green gives a negative angle: (255, 0,
        // 128) yields about -30.1, stored as 329.9.
        out.hue = h < 0 ? h + 360.0 : h;
    }
    return out;
}

core::Argb argbOf(const Hsv &hsv) {
    const double h = std::isfinite(hsv.hue) ? std::clamp(hsv.hue, 0.0, 360.0) : 0.0;
    const double s = clamp01(hsv.saturation);
    const double v = clamp01(hsv.value);
    const double c = v * s;
    // Hue 360 wraps to 0, so both ends of the hue strip give red.
    const double hp = std::fmod(h, 360.0) / 60.0;
    const double x = c * (1.0 - std::fabs(std::fmod(hp, 2.0) - 1.0));
    double r = 0, g = 0, b = 0;
    if (hp < 1) {
        r = c, g = x;
    } else if (hp < 2) {
        r = x, g = c;
    } else if (hp < 3) {
        g = c, b = x;
    } else if (hp < 4) {
        g = x, b = c;
    } else if (hp < 5) {
        r = x, b = c;
    } else {
        r = c, b = x;
    }
    // The amount shared by all three channels; adding it lifts the largest to v.
    const double m = v - c;
    return core::Argb::fromChannels(channel(hsv.alpha), channel(r + m), channel(g + m), channel(b + m));
}

// Padding to eight digits keeps a zero alpha visible: 0x00000FFF becomes "00000FFF".
QString toHex(core::Argb color) { return QStringLiteral("%1").arg(color.value, 8, 16, QLatin1Char('0')).toUpper(); }

std::optional<core::Argb> parseHex(const QString &text) {
    QString digits = text;
    digits.remove(QLatin1Char('#'));
    digits.remove(QLatin1String("0x"));
    if (digits.size() == 6)
        digits.prepend(QLatin1String("FF"));
    if (digits.isEmpty())
        return std::nullopt;
    // Only the low eight digits can reach the colour; longer input is still checked whole.
    for (const QChar c : digits)
        if (!c.isDigit() && !(c >= QLatin1Char('a') && c <= QLatin1Char('f')) &&
            !(c >= QLatin1Char('A') && c <= QLatin1Char('F')))
            return std::nullopt;
    bool ok = false;
    const quint32 low = digits.right(8).toUInt(&ok, 16);
    // isDigit() also accepts digits of other scripts, which pass the loop above and are turned
    // down here.
    if (!ok)
        return std::nullopt;
    return core::Argb{low};
}

QString filterHexInput(const QString &text) {
    QString out;
    for (const QChar c : text) {
        if (out.size() >= kHexMaxLength)
            break;
        const bool hex = c.isDigit() && c.unicode() < 128;
        if (hex || (c >= QLatin1Char('a') && c <= QLatin1Char('f')) || (c >= QLatin1Char('A') && c <= QLatin1Char('F')) ||
            c == QLatin1Char('#') || c == QLatin1Char('x') || c == QLatin1Char('X'))
            out.append(c);
    }
    return out;
}

Hsv dragSquare(Hsv hsv, double x, double y, double width, double height) {
    if (width <= 0 || height <= 0)
        return hsv;
    hsv.saturation = clamp01(x / width);
    // y grows downwards, so the top edge is full value and the bottom edge is black.
    hsv.value = 1.0 - clamp01(y / height);
    return hsv;
}

Hsv dragHue(Hsv hsv, double x, double width) {
    if (width <= 0)
        return hsv;
    hsv.hue = clamp01(x / width) * 360.0;
    return hsv;
}

Hsv dragAlpha(Hsv hsv, double x, double width) {
    if (width <= 0)
        return hsv;
    hsv.alpha = clamp01(x / width);
    return hsv;
}

} // namespace pylo::hub::color_picker
