#pragma once

#include <array>
#include <optional>

#include <QString>

#include "theme/color_converter.h"

namespace pylo::hub::color_picker {

// A colour in the standard HSV model: hue in degrees (0 to 360), saturation, value and alpha
// from 0 to 1.
struct Hsv {
    double hue = 0;
    double saturation = 0;
    double value = 0;
    double alpha = 1;
    friend bool operator==(const Hsv &, const Hsv &) = default;
};

// Value is the largest channel, saturation (largest − smallest) / largest (0 for black), and
// the hue 0 for greys. Exact for 8-bit channels: argbOf(hsvOf(c)) == c for every colour.
Hsv hsvOf(core::Argb color);
core::Argb argbOf(const Hsv &hsv);

// The 32-bit value as eight upper-case hexadecimal digits, without "#".
QString toHex(core::Argb color);

// What typed text means: every "#" and "0x" is removed; six characters left are an opaque
// colour; otherwise the text is read as a hexadecimal number whose four low bytes are the colour.
// Nothing when what is left is not a hexadecimal number (also when it is empty).
std::optional<core::Argb> parseHex(const QString &text);
// The field keeps only 0-9, a-f, A-F, "#", "x" and "X", and at most ten of them.
QString filterHexInput(const QString &text);
inline constexpr int kHexMaxLength = 10;

// A drag at (x, y) on the saturation/value square of width × height, or along a strip of that
// width: positions beyond the edges count as the edge.
Hsv dragSquare(Hsv hsv, double x, double y, double width, double height);
Hsv dragHue(Hsv hsv, double x, double width);
Hsv dragAlpha(Hsv hsv, double x, double width);

// The eighteen colours offered under the strips, in their order.
inline constexpr std::array<quint32, 18> kPresets = {0xFF007DFF, 0xFF0056C6, 0xFF2E7D32, 0xFF43A047, 0xFFE65100, 0xFFFB8C00,
                                                     0xFFD81B60, 0xFFAB47BC, 0xFF6200EA, 0xFF00E5FF, 0xFF5E35B1, 0xFFD32F2F,
                                                     0xFFFFEB3B, 0xFF795548, 0xFF607D8B, 0xFF000000, 0xFFFFFFFF, 0xFF212121};

} // namespace pylo::hub::color_picker
