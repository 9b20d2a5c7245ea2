/*
 * Turns presets into their stored names and back. The lookup by name compares against
 * themePresetName for each entry of kThemePresets, so the spelling lives in one switch, and a
 * preset missing from that array could be written but not read back.
 */
#include "theme/theme_preset.h"

namespace pylo::core {

QString themePresetName(ThemePreset preset) {
    switch (preset) {
    case ThemePreset::classicBlue:
        return QStringLiteral("classicBlue");
    case ThemePreset::emeraldForest:
        return QStringLiteral("emeraldForest");
    case ThemePreset::sunsetAmber:
        return QStringLiteral("sunsetAmber");
    case ThemePreset::sakuraDream:
        return QStringLiteral("sakuraDream");
    case ThemePreset::midnightCyberpunk:
        return QStringLiteral("midnightCyberpunk");
    case ThemePreset::deepSpace:
        return QStringLiteral("deepSpace");
    }
    // Reached only by a value outside the enumerators, such as one cast from a stray integer.
    return QStringLiteral("classicBlue");
}

std::optional<ThemePreset> themePresetFromName(const QString &name) {
    for (ThemePreset preset : kThemePresets) {
        if (themePresetName(preset) == name)
            return preset;
    }
    return std::nullopt;
}

QString themePresetText(ThemePreset preset) { return QStringLiteral("ThemePreset.") + themePresetName(preset); }

} // namespace pylo::core
