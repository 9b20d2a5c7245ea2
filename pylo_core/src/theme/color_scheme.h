#pragma once

#include "theme/color_converter.h"
#include "theme/theme_preset.h"

namespace pylo::core {

// Per channel, rounded to the nearest value; t outside 0..1 extrapolates and is clamped per channel.
Argb lerpArgb(Argb from, Argb to, double t);
// The colour with its alpha replaced by opacity (0..1) of full, rounded.
Argb withOpacity(Argb color, double opacity);

// The colour roles every view reads. The first block is what a preset (or a custom theme) sets;
// the second block is derived from it in one place, completeColorScheme(), for the roles the
// presets leave open.
struct ColorScheme {
    Brightness brightness = Brightness::light;

    Argb primary;
    Argb onPrimary;
    Argb primaryContainer;
    Argb onPrimaryContainer;
    Argb secondary;
    Argb onSecondary;
    Argb secondaryContainer;
    Argb onSecondaryContainer;
    Argb tertiary;
    Argb onTertiary;
    Argb tertiaryContainer;
    Argb onTertiaryContainer;
    Argb error;
    Argb onError;
    Argb errorContainer;
    Argb onErrorContainer;
    Argb surface;
    Argb onSurface;
    Argb surfaceContainerLow;
    Argb surfaceContainerHighest;
    Argb onSurfaceVariant;
    Argb outline;
    Argb outlineVariant;

    // derived
    Argb surfaceContainerLowest;
    Argb surfaceContainer;
    Argb surfaceContainerHigh;
    Argb inverseSurface;
    Argb onInverseSurface;
    Argb inversePrimary;
    Argb shadow;
    Argb scrim;
    Argb surfaceTint;
    Argb disabled; // content of a control that does not react

    bool isDark() const { return brightness == Brightness::dark; }
    friend bool operator==(const ColorScheme &, const ColorScheme &) = default;
};

// Fills the derived roles from the set ones.
ColorScheme completeColorScheme(ColorScheme scheme);

// The preset's scheme for that brightness. AMOLED only changes the dark scheme: its surface
// becomes black and its two surface containers near-black.
ColorScheme getColorSchemeForPreset(ThemePreset preset, Brightness brightness, bool useAmoled = false);

} // namespace pylo::core
