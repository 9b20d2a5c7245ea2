/*
 * Builds the complete ThemeData of one look, either from a preset or from a custom theme's
 * manifest. For a preset, the colour scheme and the extension are built first, because the page,
 * app bar, card and button styles are read from them. The manifest path starts from the
 * classicBlue scheme, overwrites the roles the manifest covers, has the derived roles computed
 * again and fills the extension field by field. Both paths share the status colours below and keep
 * nothing between calls.
 */
#include "theme/app_theme.h"

#include <array>

namespace pylo::core {

namespace {

// Positions carry the meaning: buildExtensionForPreset() reads kinds[0] to kinds[7] by number, so
// a reordered row would swap lesson colours without a compile error. A row that is too short also
// compiles, its tail being zero, a fully transparent colour.
struct LessonColors {
    std::array<quint32, 8> kinds; // lecture, practice, lab, exam, consult, test, kusr, other
    std::array<quint32, 2> gradient;
};

// One row per preset, in the order of ThemePreset.
constexpr std::array<LessonColors, 6> kLightExtension{{
    {{0xFF1976D2, 0xFF388E3C, 0xFFF57C00, 0xFFD32F2F, 0xFF7B1FA2, 0xFFE64A19, 0xFF009688, 0xFF757575},
     {0xFFF0F3FA, 0xFFE2E7F3}}, // classicBlue
    {{0xFF2E7D32, 0xFF558B2F, 0xFF6D4C41, 0xFFC62828, 0xFF00796B, 0xFFE64A19, 0xFF009688, 0xFF607D8B},
     {0xFFEDF4EE, 0xFFDFECE2}}, // emeraldForest
    {{0xFFE65100, 0xFFF57F17, 0xFFBF360C, 0xFFB71C1C, 0xFF4E342E, 0xFFE64A19, 0xFF009688, 0xFF795548},
     {0xFFFAF1EC, 0xFFF3E1D7}}, // sunsetAmber
    {{0xFFC2185B, 0xFF7B1FA2, 0xFFEC407A, 0xFFC62828, 0xFFAB47BC, 0xFFE64A19, 0xFF009688, 0xFF9E9E9E},
     {0xFFFAF0F3, 0xFFF4E1E7}}, // sakuraDream
    {{0xFF00E5FF, 0xFFFF007F, 0xFFCCFF00, 0xFFFF5252, 0xFFD500F9, 0xFFF4511E, 0xFF26A69A, 0xFF90A4AE},
     {0xFFF5F3FC, 0xFFEAE5F7}}, // midnightCyberpunk
    {{0xFF5E35B1, 0xFF303F9F, 0xFF8E24AA, 0xFFC2185B, 0xFF3F51B5, 0xFFE64A19, 0xFF009688, 0xFF546E7A},
     {0xFFECEAF4, 0xFFDFDAEC}}, // deepSpace
}};

// Rows must stay parallel to kLightExtension, since one index serves both tables.
// midnightCyberpunk has the same lesson colours in both and differs only in its gradient.
constexpr std::array<LessonColors, 6> kDarkExtension{{
    {{0xFF1E88E5, 0xFF43A047, 0xFFFB8C00, 0xFFE53935, 0xFF8E24AA, 0xFFF4511E, 0xFF26A69A, 0xFF757575},
     {0xFF16161A, 0xFF1E1E24}}, // classicBlue
    {{0xFF4CAF50, 0xFF8BC34A, 0xFF8D6E63, 0xFFE53935, 0xFF009688, 0xFFF4511E, 0xFF26A69A, 0xFF607D8B},
     {0xFF111713, 0xFF1B241E}}, // emeraldForest
    {{0xFFEF6C00, 0xFFFFB74D, 0xFFD84315, 0xFFE53935, 0xFF5D4037, 0xFFF4511E, 0xFF26A69A, 0xFF795548},
     {0xFF181310, 0xFF231B17}}, // sunsetAmber
    {{0xFFE91E63, 0xFF9C27B0, 0xFFF48FB1, 0xFFE53935, 0xFFD81B60, 0xFFF4511E, 0xFF26A69A, 0xFF9E9E9E},
     {0xFF1B1114, 0xFF24161C}}, // sakuraDream
    {{0xFF00E5FF, 0xFFFF007F, 0xFFCCFF00, 0xFFFF5252, 0xFFD500F9, 0xFFF4511E, 0xFF26A69A, 0xFF90A4AE},
     {0xFF090910, 0xFF121220}}, // midnightCyberpunk
    {{0xFF7E57C2, 0xFF3F51B5, 0xFFAB47BC, 0xFFE91E63, 0xFF5C6BC0, 0xFFF4511E, 0xFF26A69A, 0xFF546E7A},
     {0xFF0F0E16, 0xFF1A1728}}, // deepSpace
}};

constexpr Argb kWarning{0xFFFF9500};
constexpr Argb kError{0xFFFF3B30};
constexpr Argb kSuccess{0xFF34C759};
constexpr Argb kWhite{0xFFFFFFFF};

// The bar has no fill or elevation, so whatever lies behind it shows through; only the icon colour
// varies between themes.
AppBarStyle appBarWithIcons(Argb iconColor) { return AppBarStyle{Argb{0x00000000}, iconColor, true, 0}; }

} // namespace

// The preset's number is the row index, and at() throws std::out_of_range for a value outside the
// table. For emeraldForest in dark mode, row 1 of kDarkExtension gives the lecture colour
// 0xFF4CAF50.
AppThemeExtension AppTheme::buildExtensionForPreset(ThemePreset preset, Brightness brightness) {
    const bool dark = brightness == Brightness::dark;
    const LessonColors &row = (dark ? kDarkExtension : kLightExtension).at(std::size_t(preset));
    AppThemeExtension e;
    e.lectureColor = Argb{row.kinds[0]};
    e.practiceColor = Argb{row.kinds[1]};
    e.labColor = Argb{row.kinds[2]};
    e.examColor = Argb{row.kinds[3]};
    e.consultColor = Argb{row.kinds[4]};
    e.testColor = Argb{row.kinds[5]};
    e.kusrColor = Argb{row.kinds[6]};
    e.otherColor = Argb{row.kinds[7]};
    e.backgroundGradient = LinearGradient2::diagonal(Argb{row.gradient[0]}, Argb{row.gradient[1]});
    e.cardRadius = 32;
    e.textColor = dark ? Argb{0xFFE3E2E6} : Argb{0xFF0F0043};
    e.warningColor = kWarning;
    e.errorColor = kError;
    e.successColor = kSuccess;
    // The accent is the same for all presets and does not follow the scheme's primary.
    e.accentColor = Argb{0xFF007DFF};
    return e;
}

ThemeData AppTheme::buildThemeData(Brightness brightness, ThemePreset preset, bool useAmoled) {
    ThemeData theme;
    theme.brightness = brightness;
    theme.colorScheme = getColorSchemeForPreset(preset, brightness, useAmoled);
    theme.extension = buildExtensionForPreset(preset, brightness);
    const ColorScheme &s = theme.colorScheme;
    theme.pageBackground = s.surface;
    theme.appBar = appBarWithIcons(s.onSurface);
    // The radius comes from the extension, so both always agree. The border keeps outlineVariant's
    // RGB at alpha 102 (0.4 * 255): 0xFFC5C6D0 becomes 0x66C5C6D0.
    theme.card = CardStyle{s.surfaceContainerLow, theme.extension.cardRadius, withOpacity(s.outlineVariant, 0.4), 0};
    theme.elevatedButton = ElevatedButtonStyle{s.primary, s.onPrimary};
    return theme;
}

ThemeData AppTheme::buildFromManifest(const CustomThemeManifest &m) {
    ThemeData theme;
    theme.brightness = m.isDark ? Brightness::dark : Brightness::light;

    // The roles a custom theme leaves open are those of the default preset's scheme.
    ColorScheme s = getColorSchemeForPreset(ThemePreset::classicBlue, theme.brightness, false);
    s.primary = m.accentColor;
    s.secondary = m.accentColor;
    s.onPrimary = kWhite;
    s.onSecondary = kWhite;
    s.error = Argb{0xFFF44336};
    s.onError = kWhite;
    s.surface = m.backgroundColor;
    s.onSurface = m.defaultColor;
    s.surfaceContainerLow = m.box1Background;
    s.surfaceContainerHighest = m.box2Background;
    s.onSurfaceVariant = m.captionColor;
    // The scheme was already completed for classicBlue; without this second pass, roles such as
    // surfaceContainer and inverseSurface would still hold that preset's colours.
    theme.colorScheme = completeColorScheme(s);

    AppThemeExtension &e = theme.extension;
    e.lectureColor = m.colorLecture;
    e.practiceColor = m.colorPractice;
    e.labColor = m.colorLab;
    e.examColor = m.colorExam;
    e.consultColor = m.colorConsult;
    e.testColor = m.colorTest;
    e.kusrColor = m.colorKusr;
    e.otherColor = m.colorOther;
    // Equal ends give a flat fill, yet it remains a gradient that lerp() can blend with a preset's
    // diagonal one.
    e.backgroundGradient = LinearGradient2::horizontal(m.box1Background, m.box1Background);
    e.cardRadius = 16;
    e.textColor = m.defaultColor;
    e.warningColor = kWarning;
    e.errorColor = kError;
    e.successColor = kSuccess;
    e.accentColor = m.accentColor;
    e.backgroundImage = m.backgroundImage;
    e.backgroundColorMask = m.backgroundColorMask;

    // A page colour would cover the picture, so it is transparent when there is one. This has to
    // follow the assignment of e.backgroundImage, which hasBackgroundImage() reads.
    theme.pageBackground = e.hasBackgroundImage() ? Argb{0x00000000} : m.backgroundColor;
    theme.appBar = appBarWithIcons(m.defaultColor);
    theme.card = CardStyle{m.box1Background, 16, withOpacity(m.captionColor, 0.2), 0};
    theme.elevatedButton = ElevatedButtonStyle{m.accentColor, kWhite};
    return theme;
}

} // namespace pylo::core
