#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include <QString>

#include "theme/custom_theme_manifest.h"
#include "theme/theme_preset.h"

namespace pylo::hub {

// Which of the two themes the application shows; system follows the operating system.
enum class ThemeMode { system, light, dark };

QString themeModeName(ThemeMode mode);
// Only the exact name matches.
std::optional<ThemeMode> themeModeFromName(const QString &name);

// Manifests have no value equality: the state holds the one it was given and compares it by
// identity.
using ManifestPtr = std::shared_ptr<const core::CustomThemeManifest>;

// The interface preferences views read, and the active custom theme.
struct ThemeState {
    static constexpr std::string_view typeName = "ThemeState";

    ThemeMode themeMode = ThemeMode::system;
    bool isGlassEnabled = false; // read at start; nothing changes or reads it
    double fontScale = 1.0;
    bool isShaderSupported = true;
    bool useFloatingBottomBar = true;
    bool useAmoled = true;
    core::ThemePreset themePreset = core::ThemePreset::classicBlue;
    bool useTimelineSchedule = false;
    bool mergeTeacherSubgroups = true;
    bool showFullLessonTypeNames = false;
    ManifestPtr customThemeManifest;

    // The same preferences without a custom theme: copying can only replace a manifest, so
    // clearing one goes through here.
    ThemeState withoutManifest() const {
        ThemeState next = *this;
        next.customThemeManifest.reset();
        return next;
    }

    QString textForm() const;
    friend bool operator==(const ThemeState &, const ThemeState &) = default;
};

} // namespace pylo::hub
