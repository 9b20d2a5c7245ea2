/*
 * Defines the requests to change the interface preferences as small value types, gathered in one
 * variant that can be passed around and visited by alternative. Events with a payload hold the new
 * value and can print it through textForm. Events without one have only typeName, so code that
 * prints a ThemeEvent has to cover alternatives that lack textForm. Five boolean events come from
 * one macro, which keeps their shape and printed form alike.
 */
#pragma once

#include <string_view>
#include <variant>

#include <QString>

#include "presentation/theme/bloc/theme_state.h"

namespace pylo::hub {

// The toggle events carry the new value, not a request to invert.
struct SetThemeModeEvent {
    static constexpr std::string_view typeName = "SetThemeModeEvent";
    ThemeMode mode = ThemeMode::system;
    // The text goes through themeModeName, so light prints as SetThemeModeEvent(light), in the
    // spelling that themeModeFromName reads back.
    QString textForm() const { return QStringLiteral("SetThemeModeEvent(%1)").arg(themeModeName(mode)); }
    friend bool operator==(const SetThemeModeEvent &, const SetThemeModeEvent &) = default;
};
// No part of the system adds it; it has no effect.
struct ToggleGlassEvent {
    static constexpr std::string_view typeName = "ToggleGlassEvent";
    friend bool operator==(const ToggleGlassEvent &, const ToggleGlassEvent &) = default;
};
struct SetFontScaleEvent {
    static constexpr std::string_view typeName = "SetFontScaleEvent";
    double scale = 1.0;
    // Prints in the short number form: 1.0 gives SetFontScaleEvent(1) and 1.25 gives
    // SetFontScaleEvent(1.25).
    QString textForm() const { return QStringLiteral("SetFontScaleEvent(%1)").arg(scale); }
    friend bool operator==(const SetFontScaleEvent &, const SetFontScaleEvent &) = default;
};
// With no payload, two of these compare equal.
struct CheckShaderSupportEvent {
    static constexpr std::string_view typeName = "CheckShaderSupportEvent";
    friend bool operator==(const CheckShaderSupportEvent &, const CheckShaderSupportEvent &) = default;
};

// The name is turned into text twice, for typeName and for the start of the printed form, where it
// joins the neighbouring literal. ToggleAmoledEvent holding true therefore prints
// ToggleAmoledEvent(true), and renaming the event renames both.
#define PYLO_THEME_TOGGLE_EVENT(Name)                                                                                       \
    struct Name {                                                                                                           \
        static constexpr std::string_view typeName = #Name;                                                                 \
        bool value = false;                                                                                                 \
        QString textForm() const {                                                                                          \
            return QStringLiteral(#Name "(%1)").arg(value ? QStringLiteral("true") : QStringLiteral("false"));              \
        }                                                                                                                   \
        friend bool operator==(const Name &, const Name &) = default;                                                       \
    };
// Each use makes a type of its own, so the variant tells these events apart although they all hold
// just one bool.
PYLO_THEME_TOGGLE_EVENT(ToggleFloatingBarEvent)
PYLO_THEME_TOGGLE_EVENT(ToggleAmoledEvent)
PYLO_THEME_TOGGLE_EVENT(ToggleTimelineScheduleEvent)
PYLO_THEME_TOGGLE_EVENT(ToggleMergeTeacherSubgroupsEvent)
PYLO_THEME_TOGGLE_EVENT(ToggleShowFullLessonTypeNamesEvent)
#undef PYLO_THEME_TOGGLE_EVENT

struct SetThemePresetEvent {
    static constexpr std::string_view typeName = "SetThemePresetEvent";
    core::ThemePreset preset = core::ThemePreset::classicBlue;
    QString textForm() const { return QStringLiteral("SetThemePresetEvent(%1)").arg(core::themePresetText(preset)); }
    friend bool operator==(const SetThemePresetEvent &, const SetThemePresetEvent &) = default;
};
// Without a manifest the preset themes apply again.
struct SetCustomThemeManifestEvent {
    static constexpr std::string_view typeName = "SetCustomThemeManifestEvent";
    // Null stands for no custom theme, so it has to be tested before the manifest is read, as
    // textForm does.
    ManifestPtr manifest;
    QString textForm() const {
        return QStringLiteral("SetCustomThemeManifestEvent(%1)").arg(manifest ? manifest->name : QStringLiteral("none"));
    }
    // Compares the pointers, not the contents: two events with separately loaded copies of one
    // manifest are unequal.
    friend bool operator==(const SetCustomThemeManifestEvent &, const SetCustomThemeManifestEvent &) = default;
};
struct LoadActiveCustomThemeEvent {
    static constexpr std::string_view typeName = "LoadActiveCustomThemeEvent";
    friend bool operator==(const LoadActiveCustomThemeEvent &, const LoadActiveCustomThemeEvent &) = default;
};

using ThemeEvent =
    std::variant<SetThemeModeEvent, ToggleGlassEvent, SetFontScaleEvent, CheckShaderSupportEvent, ToggleFloatingBarEvent,
                 ToggleAmoledEvent, SetThemePresetEvent, ToggleTimelineScheduleEvent, ToggleMergeTeacherSubgroupsEvent,
                 ToggleShowFullLessonTypeNamesEvent, SetCustomThemeManifestEvent, LoadActiveCustomThemeEvent>;

} // namespace pylo::hub
