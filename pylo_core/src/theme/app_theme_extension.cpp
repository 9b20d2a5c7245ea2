/*
 * Computes the in-between values of a theme change, with t = 0 at the receiver and t = 1 at the
 * target, apart from the picture and mask. Colours go through lerpArgb(), which limits each
 * channel, while plain numbers are extrapolated when t leaves 0 to 1.
 */
#include "theme/app_theme_extension.h"

#include "theme/color_scheme.h"

namespace pylo::core {

LinearGradient2 LinearGradient2::lerp(const LinearGradient2 &other, double t) const {
    auto mix = [t](double a, double b) { return a + (b - a) * t; };
    return {lerpArgb(from, other.from, t), lerpArgb(to, other.to, t), mix(beginX, other.beginX),
            mix(beginY, other.beginY),     mix(endX, other.endX),     mix(endY, other.endY)};
}

AppThemeExtension AppThemeExtension::lerp(const ThemeExtension &other, double t) const {
    const auto *target = dynamic_cast<const AppThemeExtension *>(&other);
    if (!target)
        return *this;
    // Starting from a copy means that a field not handled below keeps the receiver's value even at
    // t = 1, so a new field needs its own line here.
    AppThemeExtension out = *this;
    out.lectureColor = lerpArgb(lectureColor, target->lectureColor, t);
    out.practiceColor = lerpArgb(practiceColor, target->practiceColor, t);
    out.labColor = lerpArgb(labColor, target->labColor, t);
    out.examColor = lerpArgb(examColor, target->examColor, t);
    out.consultColor = lerpArgb(consultColor, target->consultColor, t);
    out.testColor = lerpArgb(testColor, target->testColor, t);
    out.kusrColor = lerpArgb(kusrColor, target->kusrColor, t);
    out.otherColor = lerpArgb(otherColor, target->otherColor, t);
    out.backgroundGradient = backgroundGradient.lerp(target->backgroundGradient, t);
    // From 32 to 16 at t = 0.25 this gives 28.
    out.cardRadius = cardRadius + (target->cardRadius - cardRadius) * t;
    out.textColor = lerpArgb(textColor, target->textColor, t);
    out.warningColor = lerpArgb(warningColor, target->warningColor, t);
    out.errorColor = lerpArgb(errorColor, target->errorColor, t);
    out.successColor = lerpArgb(successColor, target->successColor, t);
    out.accentColor = lerpArgb(accentColor, target->accentColor, t);
    out.backgroundImage = target->backgroundImage;
    out.backgroundColorMask = target->backgroundColorMask;
    return out;
}

} // namespace pylo::core
