/*
 * Carries a theme's colours, its application-specific values and its drop shadows into QML as
 * copyable value types. Each type has public fields, which QML reads through MEMBER properties of
 * the same names, and can be built from its core counterpart or left at its defaults. As nothing
 * here can emit a signal, a theme change has to reach QML as a whole new value from whatever
 * object holds it, and the equality operators let such a holder tell whether the new value
 * differs.
 */
#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include "theme/app_theme.h"
#include "theme/shadow_tokens.h"

namespace pylo::hub {

// The colour roles of the current theme as QML reads them: Theme.colors.primary.
class ThemeColors {
    // A gadget has a meta-object but no signals. CONSTANT therefore makes each property read-only
    // to QML and promises no notification: bindings are refreshed through the property that
    // returns the whole value, not through a single role. A new role needs both a property line
    // and a matching field.
    Q_GADGET
    QML_VALUE_TYPE(themeColors)
    QML_UNCREATABLE("The theme's colours come from Theme.colors")
    Q_PROPERTY(QColor primary MEMBER primary CONSTANT)
    Q_PROPERTY(QColor onPrimary MEMBER onPrimary CONSTANT)
    Q_PROPERTY(QColor primaryContainer MEMBER primaryContainer CONSTANT)
    Q_PROPERTY(QColor onPrimaryContainer MEMBER onPrimaryContainer CONSTANT)
    Q_PROPERTY(QColor secondary MEMBER secondary CONSTANT)
    Q_PROPERTY(QColor onSecondary MEMBER onSecondary CONSTANT)
    Q_PROPERTY(QColor secondaryContainer MEMBER secondaryContainer CONSTANT)
    Q_PROPERTY(QColor onSecondaryContainer MEMBER onSecondaryContainer CONSTANT)
    Q_PROPERTY(QColor tertiary MEMBER tertiary CONSTANT)
    Q_PROPERTY(QColor onTertiary MEMBER onTertiary CONSTANT)
    Q_PROPERTY(QColor tertiaryContainer MEMBER tertiaryContainer CONSTANT)
    Q_PROPERTY(QColor onTertiaryContainer MEMBER onTertiaryContainer CONSTANT)
    Q_PROPERTY(QColor error MEMBER error CONSTANT)
    Q_PROPERTY(QColor onError MEMBER onError CONSTANT)
    Q_PROPERTY(QColor errorContainer MEMBER errorContainer CONSTANT)
    Q_PROPERTY(QColor onErrorContainer MEMBER onErrorContainer CONSTANT)
    Q_PROPERTY(QColor surface MEMBER surface CONSTANT)
    Q_PROPERTY(QColor onSurface MEMBER onSurface CONSTANT)
    Q_PROPERTY(QColor surfaceContainerLow MEMBER surfaceContainerLow CONSTANT)
    Q_PROPERTY(QColor surfaceContainerHighest MEMBER surfaceContainerHighest CONSTANT)
    Q_PROPERTY(QColor onSurfaceVariant MEMBER onSurfaceVariant CONSTANT)
    Q_PROPERTY(QColor outline MEMBER outline CONSTANT)
    Q_PROPERTY(QColor outlineVariant MEMBER outlineVariant CONSTANT)
    Q_PROPERTY(QColor surfaceContainerLowest MEMBER surfaceContainerLowest CONSTANT)
    Q_PROPERTY(QColor surfaceContainer MEMBER surfaceContainer CONSTANT)
    Q_PROPERTY(QColor surfaceContainerHigh MEMBER surfaceContainerHigh CONSTANT)
    Q_PROPERTY(QColor inverseSurface MEMBER inverseSurface CONSTANT)
    Q_PROPERTY(QColor onInverseSurface MEMBER onInverseSurface CONSTANT)
    Q_PROPERTY(QColor inversePrimary MEMBER inversePrimary CONSTANT)
    Q_PROPERTY(QColor shadow MEMBER shadow CONSTANT)
    Q_PROPERTY(QColor scrim MEMBER scrim CONSTANT)
    Q_PROPERTY(QColor surfaceTint MEMBER surfaceTint CONSTANT)
    Q_PROPERTY(QColor disabled MEMBER disabled CONSTANT)

public:
    // Leaves each role an invalid QColor, for which isValid() is false, so a default value can be
    // told apart from one filled with real colours.
    ThemeColors() = default;
    // Explicit, so that a core scheme never turns into QML values through a silent conversion.
    explicit ThemeColors(const core::ColorScheme &scheme);

    QColor primary;
    // In a QML object declaration a name made of "on" and a capital letter is taken for a signal
    // handler. Reading such a role in an expression, as in Theme.colors.onPrimary, is not
    // affected.
    QColor onPrimary;
    QColor primaryContainer;
    QColor onPrimaryContainer;
    QColor secondary;
    QColor onSecondary;
    QColor secondaryContainer;
    QColor onSecondaryContainer;
    QColor tertiary;
    QColor onTertiary;
    QColor tertiaryContainer;
    QColor onTertiaryContainer;
    QColor error;
    QColor onError;
    QColor errorContainer;
    QColor onErrorContainer;
    QColor surface;
    QColor onSurface;
    QColor surfaceContainerLow;
    QColor surfaceContainerHighest;
    QColor onSurfaceVariant;
    QColor outline;
    QColor outlineVariant;
    QColor surfaceContainerLowest;
    QColor surfaceContainer;
    QColor surfaceContainerHigh;
    QColor inverseSurface;
    QColor onInverseSurface;
    QColor inversePrimary;
    QColor shadow;
    QColor scrim;
    QColor surfaceTint;
    QColor disabled;

    // Compares field by field, so a field added later is covered without a change here. QColor
    // equality includes the colour spec: an RGB and an HSV colour differ even when they look the
    // same, so both sides should be filled by the same conversion.
    friend bool operator==(const ThemeColors &, const ThemeColors &) = default;
};

// The application's own theme values: Theme.ext.lectureColor, Theme.ext.cardRadius.
class ThemeExtensionValues {
    // Follows the same read-only pattern as ThemeColors, but mixes colours with points, a number,
    // a string and a flag.
    Q_GADGET
    QML_VALUE_TYPE(themeExtension)
    QML_UNCREATABLE("The theme's own values come from Theme.ext")
    Q_PROPERTY(QColor lectureColor MEMBER lectureColor CONSTANT)
    Q_PROPERTY(QColor practiceColor MEMBER practiceColor CONSTANT)
    Q_PROPERTY(QColor labColor MEMBER labColor CONSTANT)
    Q_PROPERTY(QColor examColor MEMBER examColor CONSTANT)
    Q_PROPERTY(QColor consultColor MEMBER consultColor CONSTANT)
    Q_PROPERTY(QColor testColor MEMBER testColor CONSTANT)
    Q_PROPERTY(QColor kusrColor MEMBER kusrColor CONSTANT)
    Q_PROPERTY(QColor otherColor MEMBER otherColor CONSTANT)
    Q_PROPERTY(QColor textColor MEMBER textColor CONSTANT)
    Q_PROPERTY(QColor warningColor MEMBER warningColor CONSTANT)
    Q_PROPERTY(QColor errorColor MEMBER errorColor CONSTANT)
    Q_PROPERTY(QColor successColor MEMBER successColor CONSTANT)
    Q_PROPERTY(QColor accentColor MEMBER accentColor CONSTANT)
    Q_PROPERTY(QColor gradientFrom MEMBER gradientFrom CONSTANT)
    Q_PROPERTY(QColor gradientTo MEMBER gradientTo CONSTANT)
    // The gradient's ends in the box's relative coordinates, -1 to 1.
    Q_PROPERTY(QPointF gradientBegin MEMBER gradientBegin CONSTANT)
    Q_PROPERTY(QPointF gradientEnd MEMBER gradientEnd CONSTANT)
    Q_PROPERTY(double cardRadius MEMBER cardRadius CONSTANT)
    Q_PROPERTY(QString backgroundImage MEMBER backgroundImage CONSTANT)
    Q_PROPERTY(bool backgroundColorMask MEMBER backgroundColorMask CONSTANT)

public:
    // Gives invalid colours, both gradient ends at (0, 0), a radius of 32, no image and the mask
    // off. With coinciding ends the gradient has no direction, so a default value describes no
    // usable gradient.
    ThemeExtensionValues() = default;
    explicit ThemeExtensionValues(const core::AppThemeExtension &extension);

    QColor lectureColor;
    QColor practiceColor;
    QColor labColor;
    QColor examColor;
    QColor consultColor;
    QColor testColor;
    QColor kusrColor;
    QColor otherColor;
    QColor textColor;
    QColor warningColor;
    QColor errorColor;
    QColor successColor;
    QColor accentColor;
    QColor gradientFrom;
    QColor gradientTo;
    // On this scale 0 is the middle of the box and a coordinate v lies at (v + 1) / 2 of its
    // extent: 0.5 across a box 200 wide is 150. The ends thus scale with the box and need no
    // update when it is resized.
    QPointF gradientBegin;
    QPointF gradientEnd;
    double cardRadius = 32;
    QString backgroundImage; // empty: none
    bool backgroundColorMask = false;

    // The radius is compared exactly, while QPointF's own operator tolerates tiny rounding
    // differences in the gradient ends.
    friend bool operator==(const ThemeExtensionValues &, const ThemeExtensionValues &) = default;
};

// One drop shadow as views draw it.
class ThemeShadow {
    Q_GADGET
    QML_VALUE_TYPE(themeShadow)
    QML_UNCREATABLE("Shadows come from Theme")
    Q_PROPERTY(QColor color MEMBER color CONSTANT)
    Q_PROPERTY(double offsetX MEMBER offsetX CONSTANT)
    Q_PROPERTY(double offsetY MEMBER offsetY CONSTANT)
    Q_PROPERTY(double blurRadius MEMBER blurRadius CONSTANT)
    Q_PROPERTY(double spreadRadius MEMBER spreadRadius CONSTANT)

public:
    // Gives an invalid colour with no offset, blur or spread.
    ThemeShadow() = default;
    explicit ThemeShadow(const core::BoxShadow &shadow);

    QColor color;
    double offsetX = 0;
    double offsetY = 0;
    double blurRadius = 0;
    double spreadRadius = 0;

    // The four numbers are compared exactly, so a shadow recomputed with another rounding counts
    // as a different one.
    friend bool operator==(const ThemeShadow &, const ThemeShadow &) = default;
};

// Use this instead of passing the packed number to QColor's constructor, which ignores the alpha
// byte: 0x80FF0000 would come out as opaque red.
QColor toQColor(core::Argb color);

} // namespace pylo::hub
