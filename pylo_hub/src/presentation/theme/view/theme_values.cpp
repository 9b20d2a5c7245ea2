/*
 * Converts the plain theme structs of core into the Qt value types that QML reads. Every colour
 * passes through toQColor, while numbers and flags are copied as they are.
 */
#include "presentation/theme/view/theme_values.h"

#include "theme/shadow_tokens.h"

namespace pylo::hub {

// fromRgba keeps the alpha held in the packed value; the QColor constructor taking a QRgb would
// drop it and make translucent colours opaque.
QColor toQColor(core::Argb color) { return QColor::fromRgba(color.value); }

ThemeColors::ThemeColors(const core::ColorScheme &s) {
// Expands to one assignment per role, so a role added to the list must exist under the same name
// in core::ColorScheme.
#define PYLO_THEME_COLOR_FROM(role) role = toQColor(s.role);
    PYLO_COLOR_ROLES(PYLO_THEME_COLOR_FROM)
#undef PYLO_THEME_COLOR_FROM
}

// An absent background image becomes an empty string, which QML can test without handling an
// optional.
ThemeExtensionValues::ThemeExtensionValues(const core::AppThemeExtension &e)
    : lectureColor(toQColor(e.lectureColor)), practiceColor(toQColor(e.practiceColor)), labColor(toQColor(e.labColor)),
      examColor(toQColor(e.examColor)), consultColor(toQColor(e.consultColor)), testColor(toQColor(e.testColor)),
      kusrColor(toQColor(e.kusrColor)), otherColor(toQColor(e.otherColor)), textColor(toQColor(e.textColor)),
      warningColor(toQColor(e.warningColor)), errorColor(toQColor(e.errorColor)), successColor(toQColor(e.successColor)),
      accentColor(toQColor(e.accentColor)), gradientFrom(toQColor(e.backgroundGradient.from)),
      gradientTo(toQColor(e.backgroundGradient.to)), gradientBegin(e.backgroundGradient.beginX, e.backgroundGradient.beginY),
      gradientEnd(e.backgroundGradient.endX, e.backgroundGradient.endY), cardRadius(e.cardRadius),
      backgroundImage(e.backgroundImage.value_or(QString())), backgroundColorMask(e.backgroundColorMask) {}

ThemeShadow::ThemeShadow(const core::BoxShadow &s)
    : color(toQColor(s.color)), offsetX(s.offsetX), offsetY(s.offsetY), blurRadius(s.blurRadius),
      spreadRadius(s.spreadRadius) {}

} // namespace pylo::hub
