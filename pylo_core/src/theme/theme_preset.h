#pragma once

#include <array>
#include <optional>

#include <QString>

namespace pylo::core {

// The six built-in looks, in the order the appearance page offers them.
enum class ThemePreset { classicBlue, emeraldForest, sunsetAmber, sakuraDream, midnightCyberpunk, deepSpace };

inline constexpr std::array<ThemePreset, 6> kThemePresets{ThemePreset::classicBlue,       ThemePreset::emeraldForest,
                                                          ThemePreset::sunsetAmber,       ThemePreset::sakuraDream,
                                                          ThemePreset::midnightCyberpunk, ThemePreset::deepSpace};

// The name a preset is stored under ("classicBlue").
QString themePresetName(ThemePreset preset);
// Only the exact, case-sensitive name matches.
std::optional<ThemePreset> themePresetFromName(const QString &name);
// "ThemePreset.classicBlue", for diagnostics.
QString themePresetText(ThemePreset preset);

enum class Brightness { light, dark };

} // namespace pylo::core
