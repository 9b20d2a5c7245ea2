#pragma once

#include <QString>

#include "theme/app_theme_extension.h"
#include "theme/color_scheme.h"
#include "theme/custom_theme_manifest.h"
#include "theme/theme_preset.h"

namespace pylo::core {

inline const QString kThemeFontFamily = QStringLiteral("Inter");

struct AppBarStyle {
    Argb background; // transparent
    Argb iconColor;
    bool centerTitle = true;
    double elevation = 0;
    friend bool operator==(const AppBarStyle &, const AppBarStyle &) = default;
};

struct CardStyle {
    Argb color;
    double radius = 32;
    Argb borderColor; // a hairline side
    double elevation = 0;
    friend bool operator==(const CardStyle &, const CardStyle &) = default;
};

struct ElevatedButtonStyle {
    Argb background;
    Argb foreground;
    double fontSize = 13;
    int fontWeight = 600;
    double paddingHorizontal = 24;
    double paddingVertical = 12;
    double radius = 24;
    friend bool operator==(const ElevatedButtonStyle &, const ElevatedButtonStyle &) = default;
};

// A complete theme: what every view of one look reads.
struct ThemeData {
    Brightness brightness = Brightness::light;
    ColorScheme colorScheme;
    QString fontFamily = kThemeFontFamily;
    AppThemeExtension extension;
    Argb pageBackground; // behind every page
    AppBarStyle appBar;
    CardStyle card;
    ElevatedButtonStyle elevatedButton;

    bool isDark() const { return brightness == Brightness::dark; }
    friend bool operator==(const ThemeData &, const ThemeData &) = default;
};

class AppTheme {
public:
    // The font scale is no part of the theme: the root view applies it to all text.
    static ThemeData buildThemeData(Brightness brightness, ThemePreset preset, bool useAmoled = false);
    // Dark when the manifest says so, whatever the system's mode.
    static ThemeData buildFromManifest(const CustomThemeManifest &manifest);
    // AMOLED has no say here: only the colour scheme's surfaces change with it.
    static AppThemeExtension buildExtensionForPreset(ThemePreset preset, Brightness brightness);
};

} // namespace pylo::core
