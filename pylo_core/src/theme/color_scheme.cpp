/*
 * Supplies the colour scheme of each preset and the colour arithmetic that the themes share. A
 * scheme is made in two steps: fromRow() copies a table row into the set roles, then
 * completeColorScheme() computes the remaining roles from them. Changes to set roles, such as the
 * AMOLED surfaces, belong between the two steps, or the completion has to be run again afterwards.
 * The tables are constant and the functions work on copies, so no call affects another.
 */
#include "theme/color_scheme.h"

#include <algorithm>
#include <cmath>

namespace pylo::core {

namespace {

// The set roles, in the order of color_roles.h.
using RoleRow = std::array<quint32, kSetColorRoleCount>;

// One row per preset, in the order of ThemePreset.
constexpr std::array<RoleRow, 6> kLightRoles{{
    {0xFF007DFF, 0xFFFFFFFF, 0xFFD8E2FF, 0xFF001A43, 0xFF575E71, 0xFFFFFFFF, 0xFFDCF1FF, 0xFF141B2C,
     0xFF715573, 0xFFFFFFFF, 0xFFFBD7FC, 0xFF29132D, 0xFFBA1A1A, 0xFFFFFFFF, 0xFFFFDAD6, 0xFF410002,
     0xFFF9F9FF, 0xFF1B1B1F, 0xFFF0F3FA, 0xFFE2E2EC, 0xFF44474F, 0xFF757780, 0xFFC5C6D0}, // classicBlue
    {0xFF2E7D32, 0xFFFFFFFF, 0xFFC8E6C9, 0xFF0A2F0C, 0xFF4E6B50, 0xFFFFFFFF, 0xFFE8F5E9, 0xFF0F2012,
     0xFF388E3C, 0xFFFFFFFF, 0xFFA5D6A7, 0xFF001E02, 0xFFBA1A1A, 0xFFFFFFFF, 0xFFFFDAD6, 0xFF410002,
     0xFFF4F9F4, 0xFF1A1F1B, 0xFFEBF2EC, 0xFFDAE5DC, 0xFF414942, 0xFF717972, 0xFFC0C9C1}, // emeraldForest
    {0xFFE65100, 0xFFFFFFFF, 0xFFFFD180, 0xFF3E1200, 0xFF795548, 0xFFFFFFFF, 0xFFFFE0B2, 0xFF2E1C12,
     0xFFD84315, 0xFFFFFFFF, 0xFFFF9E80, 0xFF3E0A00, 0xFFBA1A1A, 0xFFFFFFFF, 0xFFFFDAD6, 0xFF410002,
     0xFFFFFDFB, 0xFF201A17, 0xFFF9F0EB, 0xFFEFE2DB, 0xFF52443C, 0xFF85736A, 0xFFD7C2B7}, // sunsetAmber
    {0xFFD81B60, 0xFFFFFFFF, 0xFFF8BBD0, 0xFF3F001C, 0xFF8E24AA, 0xFFFFFFFF, 0xFFF3E5F5, 0xFF2A0033,
     0xFFC2185B, 0xFFFFFFFF, 0xFFFF80AB, 0xFF3F0013, 0xFFBA1A1A, 0xFFFFFFFF, 0xFFFFDAD6, 0xFF410002,
     0xFFFFF8F9, 0xFF201A1C, 0xFFF9EDF0, 0xFFEEDEE2, 0xFF514346, 0xFF847376, 0xFFD5C2C5}, // sakuraDream
    {0xFF6200EA, 0xFFFFFFFF, 0xFFE0D0FF, 0xFF1D0061, 0xFF00B0FF, 0xFFFFFFFF, 0xFFE1F5FE, 0xFF00273B,
     0xFFD500F9, 0xFFFFFFFF, 0xFFFCD0FF, 0xFF33003F, 0xFFBA1A1A, 0xFFFFFFFF, 0xFFFFDAD6, 0xFF410002,
     0xFFFDFBFF, 0xFF1A1A22, 0xFFF2F0F9, 0xFFE4E1EF, 0xFF474554, 0xFF787586, 0xFFC8C4D6}, // midnightCyberpunk
    {0xFF5E35B1, 0xFFFFFFFF, 0xFFEDE7F6, 0xFF21005D, 0xFF3949AB, 0xFFFFFFFF, 0xFFE8EAF6, 0xFF000F5A,
     0xFF8E24AA, 0xFFFFFFFF, 0xFFF3E5F5, 0xFF2A0033, 0xFFBA1A1A, 0xFFFFFFFF, 0xFFFFDAD6, 0xFF410002,
     0xFFFAF9FD, 0xFF1B1A22, 0xFFECEAF4, 0xFFDEDAE8, 0xFF474551, 0xFF787582, 0xFFC8C4D2}, // deepSpace
}};

// Same row and column order as kLightRoles; the brightness alone decides which table a preset's
// index is applied to.
constexpr std::array<RoleRow, 6> kDarkRoles{{
    {0xFF007DFF, 0xFF001F52, 0xFF003785, 0xFFD8E2FF, 0xFFA6B0C9, 0xFF1E2636, 0xFF323B4E, 0xFFDCF1FF,
     0xFFD0A9D2, 0xFF361E39, 0xFF4C344E, 0xFFFBD7FC, 0xFFFF5252, 0xFF690005, 0xFF93000A, 0xFFFFDAD6,
     0xFF0E0E12, 0xFFE3E2E6, 0xFF16161A, 0xFF222228, 0xFFC5C6D0, 0xFF8F909A, 0xFF44474F}, // classicBlue
    {0xFF81C784, 0xFF0A370E, 0xFF1B5E20, 0xFFE8F5E9, 0xFFA1C1A5, 0xFF1A351E, 0xFF2E4C33, 0xFFD0EDD4,
     0xFFA5D6A7, 0xFF003306, 0xFF0F511C, 0xFFE8F5E9, 0xFFFF5252, 0xFF690005, 0xFF93000A, 0xFFFFDAD6,
     0xFF0D100E, 0xFFE1E3E1, 0xFF151B17, 0xFF222924, 0xFFC0C9C1, 0xFF8A938C, 0xFF414942}, // emeraldForest
    {0xFFFFB74D, 0xFF4D1A00, 0xFFB33600, 0xFFFFD180, 0xFFD7CCC8, 0xFF2A1810, 0xFF4E342E, 0xFFFFE0B2,
     0xFFFF8A65, 0xFF4D0F00, 0xFF8C2100, 0xFFFF9E80, 0xFFFF5252, 0xFF690005, 0xFF93000A, 0xFFFFDAD6,
     0xFF14100E, 0xFFECE0DA, 0xFF1E1714, 0xFF2B211C, 0xFFD7C2B7, 0xFFA08D84, 0xFF52443C}, // sunsetAmber
    {0xFFF48FB1, 0xFF5E002B, 0xFF880E4F, 0xFFF8BBD0, 0xFFCE93D8, 0xFF4A0072, 0xFF6A1B9A, 0xFFF3E5F5,
     0xFFFF4081, 0xFF5E0024, 0xFF880E3F, 0xFFFF80AB, 0xFFFF5252, 0xFF690005, 0xFF93000A, 0xFFFFDAD6,
     0xFF140E10, 0xFFECE0E2, 0xFF1E1417, 0xFF2C1D21, 0xFFD5C2C5, 0xFFA08D90, 0xFF514346}, // sakuraDream
    {0xFF00E5FF, 0xFF00363D, 0xFF004D56, 0xFFB2F5FF, 0xFFFF007F, 0xFF5E002B, 0xFF880041, 0xFFFFD3E5,
     0xFFCCFF00, 0xFF273600, 0xFF3B4E00, 0xFFE4FF80, 0xFFFF5252, 0xFF690005, 0xFF93000A, 0xFFFFDAD6,
     0xFF05050A, 0xFFE0E0FF, 0xFF0B0B14, 0xFF141424, 0xFFC8C4D6, 0xFF928FA3, 0xFF474554}, // midnightCyberpunk
    {0xFFB39DDB, 0xFF311B92, 0xFF4527A0, 0xFFEDE7F6, 0xFF9FA8DA, 0xFF1A237E, 0xFF283593, 0xFFE8EAF6,
     0xFFCE93D8, 0xFF4A0072, 0xFF6A1B9A, 0xFFF3E5F5, 0xFFFF5252, 0xFF690005, 0xFF93000A, 0xFFFFDAD6,
     0xFF07060B, 0xFFECE9FF, 0xFF100E1A, 0xFF1A172B, 0xFFC8C4D2, 0xFF928FA0, 0xFF474551}, // deepSpace
}};

// The clamp matters when t lies outside 0 to 1: from 200 to 250 at t = 1.5 the result is 275,
// which a quint8 cannot hold, so 255 is returned. Halves round away from zero.
quint8 lerpChannel(quint8 from, quint8 to, double t) {
    const double value = std::round(double(from) + (double(to) - double(from)) * t);
    return quint8(std::clamp(value, 0.0, 255.0));
}

// Fills just the roles a row has numbers for. The derived ones are not yet meaningful, so the
// result must pass through completeColorScheme() before use.
ColorScheme fromRow(Brightness brightness, const RoleRow &r) {
    ColorScheme s;
    s.brightness = brightness;
    for (std::size_t i = 0; i < r.size(); ++i)
        s.*kColorRoles[i].member = Argb{r[i]};
    return s;
}

} // namespace

// Alpha is blended like the other channels and colours are not premultiplied, so fading to
// 0x00000000 also darkens the RGB part on the way.
Argb lerpArgb(Argb from, Argb to, double t) {
    return Argb::fromChannels(lerpChannel(from.alpha(), to.alpha(), t), lerpChannel(from.red(), to.red(), t),
                              lerpChannel(from.green(), to.green(), t), lerpChannel(from.blue(), to.blue(), t));
}

// Replaces the alpha rather than scaling it: 0x61000000 at 0.4 becomes 0x66000000. Opacities
// outside 0 to 1 are clamped.
Argb withOpacity(Argb color, double opacity) {
    const double alpha = std::round(std::clamp(opacity, 0.0, 1.0) * 255.0);
    return Argb{(color.value & 0x00FFFFFFu) | (quint32(alpha) << 24)};
}

// Reads set roles and the brightness, never a derived role, so running it again on a completed
// scheme is harmless and brings the derived roles up to date.
ColorScheme completeColorScheme(ColorScheme s) {
    const bool dark = s.isDark();
    // The containers between the two a preset sets are spaced evenly between them; the lowest
    // lies halfway from the surface towards white (light) or black (dark).
    s.surfaceContainerLowest = lerpArgb(s.surface, dark ? Argb{0xFF000000} : Argb{0xFFFFFFFF}, 0.5);
    // For light classicBlue, 0xFFF0F3FA and 0xFFE2E2EC give 0xFFEBEDF5 here and 0xFFE7E8F1 for the
    // next one.
    s.surfaceContainer = lerpArgb(s.surfaceContainerLow, s.surfaceContainerHighest, 1.0 / 3.0);
    s.surfaceContainerHigh = lerpArgb(s.surfaceContainerLow, s.surfaceContainerHighest, 2.0 / 3.0);
    // The inverse pair is the normal pair swapped, which keeps the contrast between the two.
    s.inverseSurface = s.onSurface;
    s.onInverseSurface = s.surface;
    s.inversePrimary = s.onPrimary;
    s.shadow = Argb{0xFF000000};
    s.scrim = Argb{0xFF000000};
    s.surfaceTint = s.primary;
    // Black at 38 % on light schemes, white at 38 % on dark ones.
    s.disabled = dark ? Argb{0x62FFFFFF} : Argb{0x61000000};
    return s;
}

// A light scheme returns early, so useAmoled has an effect in dark mode only. A preset outside the
// tables makes at() throw std::out_of_range.
ColorScheme getColorSchemeForPreset(ThemePreset preset, Brightness brightness, bool useAmoled) {
    const auto index = std::size_t(preset);
    if (brightness == Brightness::light)
        return completeColorScheme(fromRow(brightness, kLightRoles.at(index)));
    ColorScheme s = fromRow(brightness, kDarkRoles.at(index));
    // Replaced before completion so that the containers in between follow: 0x0C and 0x16 lead to
    // 0x0F and 0x13 per channel. Text and accent roles stay those of the preset.
    if (useAmoled) {
        s.surface = Argb{0xFF000000};
        s.surfaceContainerLow = Argb{0xFF0C0C0C};
        s.surfaceContainerHighest = Argb{0xFF161616};
    }
    return completeColorScheme(s);
}

} // namespace pylo::core
