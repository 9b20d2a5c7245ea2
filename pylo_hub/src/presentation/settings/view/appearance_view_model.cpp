/*
 * Translates the appearance page's controls into ThemeBloc events, holding no preference of its
 * own. Text names from the page are parsed first, and the font scale is rounded, before an event
 * is added. Preset and mode choices are also recorded for analytics, and switching subgroup
 * merging on asks the registry to load. The developer section follows AuthBloc, whose every state
 * change makes the page read it again.
 */
#include "presentation/settings/view/appearance_view_model.h"

#include <algorithm>
#include <cmath>

#include <QColor>
#include <QVariantMap>

#include "core/analytics/analytics_events.h"
#include "core/analytics/usage_recording.h"
#include "presentation/auth/bloc/auth_bloc.h"
#include "presentation/schedule/bloc/subgroup_registry_cubit.h"
#include "presentation/theme/bloc/theme_bloc.h"

namespace pylo::hub {

namespace {

// One card's data. Colours are 0xAARRGGBB, so the leading FF makes them opaque, and the label is
// UTF-8 text. The order of the array below is the order the page receives.
struct PresetCard {
    core::ThemePreset preset;
    const char *label;
    QRgb primary;
    QRgb secondary;
    QRgb background;
};

// midnightCyberpunk and deepSpace have no card here.
const PresetCard kPresetCards[] = {
    {core::ThemePreset::classicBlue, "Синий", 0xFF0056C6, 0xFF575E71, 0xFFF9F9FF},
    {core::ThemePreset::emeraldForest, "Зелененький", 0xFF2E7D32, 0xFF4E6B50, 0xFFF4F9F4},
    {core::ThemePreset::sunsetAmber, "Оранжевый", 0xFFE65100, 0xFF795548, 0xFFFFFDFB},
    {core::ThemePreset::sakuraDream, "Розовенький", 0xFFD81B60, 0xFF8E24AA, 0xFFFFF8F9},
};

// Both values are always sent, the one just chosen and the one left as it was, so a record
// describes the whole pair.
void recordAppearance(const QString &preset, const QString &mode) {
    recordUsageNow(analytics::event::appearanceChanged, core::Json{{analytics::prop::colorPreset, preset.toStdString()},
                                                                   {analytics::prop::darkMode, mode.toStdString()}});
}

} // namespace

double AppearanceViewModel::roundedFontScale(double value) {
    if (!std::isfinite(value))
        return 1.0;
    return std::clamp(std::round(value * 10.0) / 10.0, kFontScaleMin, kFontScaleMax);
}

AppearanceViewModel::AppearanceViewModel(std::shared_ptr<ThemeBloc> themeBloc, std::shared_ptr<AuthBloc> authBloc,
                                         std::shared_ptr<SubgroupRegistryCubit> registry, QObject *parent)
    : QObject(parent), m_themeBloc(std::move(themeBloc)), m_authBloc(std::move(authBloc)), m_registry(std::move(registry)) {
    if (m_authBloc)
        connect(m_authBloc.get(), &core::StateHolderBase::stateChanged, this, &AppearanceViewModel::developerSectionChanged);
}

// The "preset" text comes from themePresetName, and selectPreset turns such a text back with
// themePresetFromName, so the page should hand it back unaltered.
QVariantList AppearanceViewModel::presets() const {
    QVariantList cards;
    for (const PresetCard &card : kPresetCards)
        cards << QVariantMap{{QStringLiteral("preset"), core::themePresetName(card.preset)},
                             {QStringLiteral("label"), QString::fromUtf8(card.label)},
                             {QStringLiteral("primary"), QColor::fromRgba(card.primary)},
                             {QStringLiteral("secondary"), QColor::fromRgba(card.secondary)},
                             {QStringLiteral("background"), QColor::fromRgba(card.background)}};
    return cards;
}

// A stored user is not enough: the holder must also report an authenticated state, and the user
// must carry the developer flag.
bool AppearanceViewModel::showDeveloperSection() const {
    if (!m_authBloc)
        return false;
    const std::optional<User> user = m_authBloc->user();
    return m_authBloc->authenticated() && user && user->isDeveloper;
}

void AppearanceViewModel::selectPreset(const QString &preset) {
    const std::optional<core::ThemePreset> chosen = core::themePresetFromName(preset);
    if (!chosen || !m_themeBloc)
        return;
    // The record describes what the page showed when the card was tapped.
    const QString shownMode = m_themeBloc->themeModeText();
    m_themeBloc->add(SetThemePresetEvent{*chosen});
    recordAppearance(core::themePresetName(*chosen), shownMode);
}

// Mirrors selectPreset: the new mode is paired with the preset shown at that moment. Reading the
// preset before adding the event keeps the record independent of when the event is handled.
void AppearanceViewModel::selectMode(const QString &mode) {
    const std::optional<ThemeMode> chosen = themeModeFromName(mode);
    if (!chosen || !m_themeBloc)
        return;
    const QString shownPreset = m_themeBloc->themePresetText();
    m_themeBloc->add(SetThemeModeEvent{*chosen});
    recordAppearance(shownPreset, themeModeName(*chosen));
}

// Rounding happens here, so whatever number the page passes, the event carries a value within the
// allowed range.
void AppearanceViewModel::setFontScale(double value) {
    if (m_themeBloc)
        m_themeBloc->add(SetFontScaleEvent{roundedFontScale(value)});
}

// The event carries the switch's new value, not a bare request to flip, so the page must pass the
// state it wants.
void AppearanceViewModel::setFloatingBottomBar(bool value) {
    if (m_themeBloc)
        m_themeBloc->add(ToggleFloatingBarEvent{value});
}

void AppearanceViewModel::setAmoled(bool value) {
    if (m_themeBloc)
        m_themeBloc->add(ToggleAmoledEvent{value});
}

void AppearanceViewModel::setTimelineSchedule(bool value) {
    if (m_themeBloc)
        m_themeBloc->add(ToggleTimelineScheduleEvent{value});
}

// The two steps are independent: the registry is asked to load even when there is no ThemeBloc,
// and each switch to on asks again.
void AppearanceViewModel::setMergeTeacherSubgroups(bool value) {
    if (m_themeBloc)
        m_themeBloc->add(ToggleMergeTeacherSubgroupsEvent{value});
    // Merging needs the registry; switching off keeps what is loaded.
    if (value && m_registry)
        m_registry->requestLoad();
}

void AppearanceViewModel::setShowFullLessonTypeNames(bool value) {
    if (m_themeBloc)
        m_themeBloc->add(ToggleShowFullLessonTypeNamesEvent{value});
}

} // namespace pylo::hub
