/*
 * Turns theme modes into names and back, and prints the whole preference state as one line of
 * text. Reading a name searches the names that writing produces, so both directions share one
 * spelling.
 */
#include "presentation/theme/bloc/theme_state.h"

namespace pylo::hub {

QString themeModeName(ThemeMode mode) {
    switch (mode) {
    case ThemeMode::system:
        return QStringLiteral("system");
    case ThemeMode::light:
        return QStringLiteral("light");
    case ThemeMode::dark:
        return QStringLiteral("dark");
    }
    // Reached only by a value outside the enumeration, such as one cast from a bad number.
    return QStringLiteral("system");
}

std::optional<ThemeMode> themeModeFromName(const QString &name) {
    // A new mode has to join this list as well as the switch above, or its name would print but
    // not read back.
    for (ThemeMode mode : {ThemeMode::system, ThemeMode::light, ThemeMode::dark}) {
        if (themeModeName(mode) == name)
            return mode;
    }
    return std::nullopt;
}

QString ThemeState::textForm() const {
    auto flag = [](bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); };
    // The manifest name goes in with the second arg call, after the other values, so a percent
    // marker inside the name is not taken for a placeholder.
    return QStringLiteral("ThemeState(themeMode: %1, isGlassEnabled: %2, fontScale: %3, isShaderSupported: %4, "
                          "useFloatingBottomBar: %5, useAmoled: %6, themePreset: %7, useTimelineSchedule: %8, "
                          "mergeTeacherSubgroups: %9, showFullLessonTypeNames: %10, customThemeManifest: %11)")
        .arg(themeModeName(themeMode), flag(isGlassEnabled), QString::number(fontScale), flag(isShaderSupported),
             flag(useFloatingBottomBar), flag(useAmoled), core::themePresetText(themePreset), flag(useTimelineSchedule),
             flag(mergeTeacherSubgroups))
        .arg(flag(showFullLessonTypeNames), customThemeManifest ? customThemeManifest->name : QStringLiteral("none"));
}

} // namespace pylo::hub
