#pragma once

#include <vector>

#include "theme/color_converter.h"

namespace pylo::core {

struct BoxShadow {
    Argb color;
    double offsetX = 0;
    double offsetY = 0;
    double blurRadius = 0;
    double spreadRadius = 0;
    friend bool operator==(const BoxShadow &, const BoxShadow &) = default;
};

using ShadowList = std::vector<BoxShadow>;

// The drop shadows views share; each token is a list of one shadow.
class ShadowTokens {
public:
    static const ShadowList &basic();
    static const ShadowList &subtle();
    static const ShadowList &elevated();
    static const ShadowList &glass();
    static const ShadowList &floating();
    // Stronger on dark surfaces, where a faint shadow would vanish.
    static ShadowList card(bool isDark);
    static ShadowList primaryGlow(Argb color, double blurRadius, double opacity, double offsetX = 0, double offsetY = 4,
                                  double spreadRadius = 0);
};

} // namespace pylo::core
