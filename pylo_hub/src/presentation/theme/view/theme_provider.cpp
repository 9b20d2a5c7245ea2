/*
 * Turns the followed bloc's state and the desktop's look into the current theme and font scale,
 * and announces changes to them. A state change or a new desktop look leads to applyState(), which
 * assembles the theme and hands it to setTheme() and setFontScale(); each signals only a real
 * difference. The bloc is held weakly, so following it does not keep it alive. The shadow and
 * colour helpers at the end convert core values into types the interface can use.
 */
#include "presentation/theme/view/theme_provider.h"

#include "presentation/theme/bloc/theme_bloc.h"
#include "presentation/theme/view/system_appearance.h"
#include "theme/shadow_tokens.h"

namespace pylo::hub {

// The light classic blue theme stands until a state is applied. m_colors and m_ext are read from
// m_theme, so it must be initialised before them.
ThemeProvider::ThemeProvider(QObject *parent)
    : QObject(parent), m_theme(core::AppTheme::buildThemeData(core::Brightness::light, core::ThemePreset::classicBlue)),
      m_colors(m_theme.colorScheme), m_ext(m_theme.extension) {}

ThemeProvider::~ThemeProvider() {
    // Both callbacks use members, and QObject itself would drop the connections only after those
    // members are destroyed.
    disconnect(m_blocConnection);
    disconnect(m_systemConnection);
}

core::ThemeData ThemeProvider::assemble(const ThemeState &state, bool systemIsDark) {
    // A custom manifest outranks mode, preset and AMOLED, and so the desktop's look as well.
    if (state.customThemeManifest)
        return core::AppTheme::buildFromManifest(*state.customThemeManifest);
    // With the mode set to system and systemIsDark true the result is dark; an explicit light mode
    // ignores the desktop. AMOLED counts only in the dark branch.
    const bool dark = state.themeMode == ThemeMode::dark || (state.themeMode == ThemeMode::system && systemIsDark);
    if (dark)
        return core::AppTheme::buildThemeData(core::Brightness::dark, state.themePreset, state.useAmoled);
    return core::AppTheme::buildThemeData(core::Brightness::light, state.themePreset);
}

bool ThemeProvider::systemIsDark() const { return m_system ? m_system->isDark() : SystemAppearance::paletteIsDark(); }

SystemAppearance *ThemeProvider::systemAppearance() const { return m_system.data(); }

void ThemeProvider::setSystemAppearance(SystemAppearance *system) {
    // Dropping the old connection first keeps a replaced appearance from still triggering updates.
    // Setting a new one does not reassemble the theme by itself.
    disconnect(m_systemConnection);
    m_system = system;
    if (!system)
        return;
    // A holder followed here takes the desktop's new look at once; the root view's controller
    // hears the same signal for the look it assembles.
    m_systemConnection = connect(system, &SystemAppearance::changed, this, [this] {
        if (auto held = m_bloc.lock())
            applyState(held->state());
    });
}

void ThemeProvider::follow(const std::shared_ptr<ThemeBloc> &bloc) {
    disconnect(m_blocConnection);
    m_bloc = bloc;
    // With no bloc to follow, the last applied theme and font scale stay.
    if (!bloc)
        return;
    m_blocConnection = connect(bloc.get(), &core::StateHolderBase::stateChanged, this, [this] {
        if (auto held = m_bloc.lock())
            applyState(held->state());
    });
    // The signal reports later changes only, so the present state is applied here once.
    applyState(bloc->state());
}

void ThemeProvider::applyState(const ThemeState &state) {
    setTheme(assemble(state, systemIsDark()));
    setFontScale(state.fontScale);
}

void ThemeProvider::setTheme(const core::ThemeData &theme) {
    if (theme == m_theme)
        return;
    // All three values are replaced before the signal, so listeners never see new colours beside
    // old extension values.
    m_theme = theme;
    m_colors = ThemeColors(theme.colorScheme);
    m_ext = ThemeExtensionValues(theme.extension);
    emit themeChanged();
}

void ThemeProvider::setFontScale(double scale) {
    if (scale == m_fontScale)
        return;
    m_fontScale = scale;
    emit fontScaleChanged();
}

ThemeShadow ThemeProvider::cardShadow() const { return ThemeShadow(core::ShadowTokens::card(isDark()).front()); }

ThemeShadow ThemeProvider::shadow(const QString &name) const {
    using core::ShadowTokens;
    // An unknown name keeps the basic shadow. Only the first layer of the chosen list is returned,
    // so the lists must not be empty.
    const core::ShadowList *list = &ShadowTokens::basic();
    if (name == QLatin1String("subtle"))
        list = &ShadowTokens::subtle();
    else if (name == QLatin1String("elevated"))
        list = &ShadowTokens::elevated();
    else if (name == QLatin1String("glass"))
        list = &ShadowTokens::glass();
    else if (name == QLatin1String("floating"))
        list = &ShadowTokens::floating();
    return ThemeShadow(list->front());
}

ThemeShadow ThemeProvider::primaryGlow(const QColor &color, double blurRadius, double opacity, double offsetX,
                                       double offsetY, double spreadRadius) const {
    // Carries the colour over with its alpha; the glow is then built from it and the given
    // opacity, and its first layer is returned.
    const core::Argb argb{color.rgba()};
    return ThemeShadow(core::ShadowTokens::primaryGlow(argb, blurRadius, opacity, offsetX, offsetY, spreadRadius).front());
}

} // namespace pylo::hub

namespace pylo::hub {

QColor ThemeProvider::withOpacity(const QColor &color, double opacity) const {
    return toQColor(core::withOpacity(core::Argb{color.rgba()}, opacity));
}

} // namespace pylo::hub
