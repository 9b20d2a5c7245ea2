#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "theme/color_converter.h"
#include "theme/color_roles.h"
#include "theme/theme_preset.h"

namespace pylo::core {

// Per channel, rounded to the nearest value; t outside 0..1 extrapolates and is clamped per channel.
Argb lerpArgb(Argb from, Argb to, double t);
// The colour with its alpha replaced by opacity (0..1) of full, rounded.
Argb withOpacity(Argb color, double opacity);

// The colour roles every view reads (color_roles.h lists them). The set roles are what a preset
// (or a custom theme) gives; the derived ones are filled in one place, completeColorScheme(), for
// the roles the presets leave open.
struct ColorScheme {
    Brightness brightness = Brightness::light;

#define PYLO_COLOR_ROLE_MEMBER(role) Argb role;
    PYLO_COLOR_ROLES(PYLO_COLOR_ROLE_MEMBER)
#undef PYLO_COLOR_ROLE_MEMBER

    bool isDark() const { return brightness == Brightness::dark; }
    friend bool operator==(const ColorScheme &, const ColorScheme &) = default;
};

// A role's name (as views spell it) and its place in ColorScheme.
struct ColorRole {
    std::string_view name;
    Argb ColorScheme::*member;
};

#define PYLO_COLOR_ROLE_ENTRY(role) ColorRole{#role, &ColorScheme::role},
// Every role, the set ones first, in the order of color_roles.h.
inline constexpr std::array kColorRoles{PYLO_COLOR_ROLES(PYLO_COLOR_ROLE_ENTRY)};
#undef PYLO_COLOR_ROLE_ENTRY

#define PYLO_COLOR_ROLE_ONE(role) +1 // NOLINT(bugprone-macro-parentheses): one term of the sum the expansion spells out
// How many of kColorRoles a preset sets: the first ones.
inline constexpr std::size_t kSetColorRoleCount = 0 PYLO_SET_COLOR_ROLES(PYLO_COLOR_ROLE_ONE);
#undef PYLO_COLOR_ROLE_ONE

// Fills the derived roles from the set ones.
ColorScheme completeColorScheme(ColorScheme scheme);

// The preset's scheme for that brightness. AMOLED only changes the dark scheme: its surface
// becomes black and its two surface containers near-black.
ColorScheme getColorSchemeForPreset(ThemePreset preset, Brightness brightness, bool useAmoled = false);

} // namespace pylo::core
