/*
 * Copies the core theme's colours, extension values and shadows into Qt value types, with toQColor
 * as the one conversion for colours. The constructors read their source once and keep no link to
 * it, so a changed theme needs new objects.
 */
#include "presentation/theme/theme_values.h"

#include "theme/shadow_tokens.h"

namespace pylo::hub {

// Uses fromRgba because building a QColor straight from the number would drop the alpha:
// 0x80FF0000 becomes red with alpha 128, not opaque red.
QColor toQColor(core::Argb color) { return QColor::fromRgba(color.value); }

// A straight copy, role by role. A role added to the colour scheme has to be added here too before
// it can be read from this type.
ThemeColors::ThemeColors(const core::ColorScheme &s)
    : primary(toQColor(s.primary)),
      onPrimary(toQColor(s.onPrimary)),
      primaryContainer(toQColor(s.primaryContainer)),
      onPrimaryContainer(toQColor(s.onPrimaryContainer)),
      secondary(toQColor(s.secondary)),
      onSecondary(toQColor(s.onSecondary)),
      secondaryContainer(toQColor(s.secondaryContainer)),
      onSecondaryContainer(toQColor(s.onSecondaryContainer)),
      tertiary(toQColor(s.tertiary)),
      onTertiary(toQColor(s.onTertiary)),
      tertiaryContainer(toQColor(s.tertiaryContainer)),
      onTertiaryContainer(toQColor(s.onTertiaryContainer)),
      error(toQColor(s.error)),
      onError(toQColor(s.onError)),
      errorContainer(toQColor(s.errorContainer)),
      onErrorContainer(toQColor(s.onErrorContainer)),
      surface(toQColor(s.surface)),
      onSurface(toQColor(s.onSurface)),
      surfaceContainerLow(toQColor(s.surfaceContainerLow)),
      surfaceContainerHighest(toQColor(s.surfaceContainerHighest)),
      onSurfaceVariant(toQColor(s.onSurfaceVariant)),
      outline(toQColor(s.outline)),
      outlineVariant(toQColor(s.outlineVariant)),
      surfaceContainerLowest(toQColor(s.surfaceContainerLowest)),
      surfaceContainer(toQColor(s.surfaceContainer)),
      surfaceContainerHigh(toQColor(s.surfaceContainerHigh)),
      inverseSurface(toQColor(s.inverseSurface)),
      onInverseSurface(toQColor(s.onInverseSurface)),
      inversePrimary(toQColor(s.inversePrimary)),
      shadow(toQColor(s.shadow)),
      scrim(toQColor(s.scrim)),
      surfaceTint(toQColor(s.surfaceTint)),
      disabled(toQColor(s.disabled)) {}

// The gradient is taken apart into two colours and two points, each point made from an x and a y.
// A missing background image becomes an empty string, so readers test for empty and cannot tell it
// from an image given as empty text.
ThemeExtensionValues::ThemeExtensionValues(const core::AppThemeExtension &e)
    : lectureColor(toQColor(e.lectureColor)),
      practiceColor(toQColor(e.practiceColor)),
      labColor(toQColor(e.labColor)),
      examColor(toQColor(e.examColor)),
      consultColor(toQColor(e.consultColor)),
      testColor(toQColor(e.testColor)),
      kusrColor(toQColor(e.kusrColor)),
      otherColor(toQColor(e.otherColor)),
      textColor(toQColor(e.textColor)),
      warningColor(toQColor(e.warningColor)),
      errorColor(toQColor(e.errorColor)),
      successColor(toQColor(e.successColor)),
      accentColor(toQColor(e.accentColor)),
      gradientFrom(toQColor(e.backgroundGradient.from)), gradientTo(toQColor(e.backgroundGradient.to)),
      gradientBegin(e.backgroundGradient.beginX, e.backgroundGradient.beginY),
      gradientEnd(e.backgroundGradient.endX, e.backgroundGradient.endY), cardRadius(e.cardRadius),
      backgroundImage(e.backgroundImage.value_or(QString())), backgroundColorMask(e.backgroundColorMask) {}

// Only the colour changes type; offsets, blur and spread pass through unscaled.
ThemeShadow::ThemeShadow(const core::BoxShadow &s)
    : color(toQColor(s.color)), offsetX(s.offsetX), offsetY(s.offsetY), blurRadius(s.blurRadius),
      spreadRadius(s.spreadRadius) {}

} // namespace pylo::hub
