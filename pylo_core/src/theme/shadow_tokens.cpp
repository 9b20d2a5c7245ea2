/*
 * Builds the shared drop shadows from black at differing opacity, offset and blur. The fixed
 * tokens are built on first call and then handed out by reference, while card and primaryGlow
 * depend on their arguments and return a fresh list each time.
 */
#include "theme/shadow_tokens.h"

#include "theme/color_scheme.h"

namespace pylo::core {

namespace {
constexpr Argb kBlack{0xFF000000};
// Spread is zero here. An opacity of 0.05 gives alpha 0.05 * 255 = 12.75, rounded to 13.
ShadowList black(double opacity, double dx, double dy, double blur) {
    return {BoxShadow{withOpacity(kBlack, opacity), dx, dy, blur, 0}};
}
} // namespace

const ShadowList &ShadowTokens::basic() {
    static const ShadowList tokens = black(0.05, 0, 4, 10);
    return tokens;
}
const ShadowList &ShadowTokens::subtle() {
    static const ShadowList tokens = black(0.02, 0, 2, 4);
    return tokens;
}
const ShadowList &ShadowTokens::elevated() {
    static const ShadowList tokens = black(0.15, 0, 0, 10);
    return tokens;
}
const ShadowList &ShadowTokens::glass() {
    static const ShadowList tokens = black(0.20, 0, 8, 20);
    return tokens;
}
const ShadowList &ShadowTokens::floating() {
    static const ShadowList tokens = black(0.15, 0, 10, 20);
    return tokens;
}
ShadowList ShadowTokens::card(bool isDark) { return black(isDark ? 0.20 : 0.04, 0, 4, 10); }

// Any alpha already in the given colour is lost, since opacity replaces it.
ShadowList ShadowTokens::primaryGlow(Argb color, double blurRadius, double opacity, double offsetX, double offsetY,
                                     double spreadRadius) {
    return {BoxShadow{withOpacity(color, opacity), offsetX, offsetY, blurRadius, spreadRadius}};
}

} // namespace pylo::core
