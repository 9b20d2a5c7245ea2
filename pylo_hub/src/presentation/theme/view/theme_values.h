/*
 * Value types that carry the current theme into QML: the colour roles, the application's own
 * values and a single shadow. ThemeProvider holds or builds them from core theme data and returns
 * them by value, so a view reads a snapshot. A new look arrives as a whole new value after
 * themeChanged, not as a change inside an old one.
 */
#pragma once

#include <QColor>
#include <QObject>
#include <QPointF>
#include <QtQml/qqmlregistration.h>

#include "theme/app_theme.h"
#include "theme/color_roles.h"
#include "theme/shadow_tokens.h"

namespace pylo::hub {

// The colour roles of the current theme as QML reads them: Theme.colors.primary. One property
// and one member per role of color_roles.h.
class ThemeColors {
    // A gadget has no signals, so its properties are CONSTANT. Bindings refresh because
    // Theme.colors itself notifies and is then read again.
    Q_GADGET
    QML_VALUE_TYPE(themeColors)
    QML_UNCREATABLE("The theme's colours come from Theme.colors")
#define PYLO_THEME_COLOR_PROPERTY(role) Q_PROPERTY(QColor role MEMBER role CONSTANT)
    PYLO_COLOR_ROLES(PYLO_THEME_COLOR_PROPERTY)
#undef PYLO_THEME_COLOR_PROPERTY

public:
    // Leaves every role an invalid QColor until a scheme is converted.
    ThemeColors() = default;
    explicit ThemeColors(const core::ColorScheme &scheme);

// Declares one public member per role. The property list above and the converting constructor
// expand the same role list, so the three stay in step and a new role needs no edit here.
#define PYLO_THEME_COLOR_MEMBER(role) QColor role;
    PYLO_COLOR_ROLES(PYLO_THEME_COLOR_MEMBER)
#undef PYLO_THEME_COLOR_MEMBER

    friend bool operator==(const ThemeColors &, const ThemeColors &) = default;
};

// The application's own theme values: Theme.ext.lectureColor, Theme.ext.cardRadius.
class ThemeExtensionValues {
    // These properties are written out by hand: a new value needs its property, its member and its
    // initialiser in the constructor, or QML reads nothing or a default.
    Q_GADGET
    QML_VALUE_TYPE(themeExtension)
    QML_UNCREATABLE("The theme's own values come from Theme.ext")
    Q_PROPERTY(QColor lectureColor MEMBER lectureColor CONSTANT)
    Q_PROPERTY(QColor practiceColor MEMBER practiceColor CONSTANT)
    Q_PROPERTY(QColor labColor MEMBER labColor CONSTANT)
    Q_PROPERTY(QColor examColor MEMBER examColor CONSTANT)
    Q_PROPERTY(QColor consultColor MEMBER consultColor CONSTANT)
    Q_PROPERTY(QColor testColor MEMBER testColor CONSTANT)
    Q_PROPERTY(QColor kusrColor MEMBER kusrColor CONSTANT)
    Q_PROPERTY(QColor otherColor MEMBER otherColor CONSTANT)
    Q_PROPERTY(QColor textColor MEMBER textColor CONSTANT)
    Q_PROPERTY(QColor warningColor MEMBER warningColor CONSTANT)
    Q_PROPERTY(QColor errorColor MEMBER errorColor CONSTANT)
    Q_PROPERTY(QColor successColor MEMBER successColor CONSTANT)
    Q_PROPERTY(QColor accentColor MEMBER accentColor CONSTANT)
    Q_PROPERTY(QColor gradientFrom MEMBER gradientFrom CONSTANT)
    Q_PROPERTY(QColor gradientTo MEMBER gradientTo CONSTANT)
    // The gradient's ends in the box's relative coordinates, -1 to 1.
    Q_PROPERTY(QPointF gradientBegin MEMBER gradientBegin CONSTANT)
    Q_PROPERTY(QPointF gradientEnd MEMBER gradientEnd CONSTANT)
    Q_PROPERTY(double cardRadius MEMBER cardRadius CONSTANT)
    Q_PROPERTY(QString backgroundImage MEMBER backgroundImage CONSTANT)
    Q_PROPERTY(bool backgroundColorMask MEMBER backgroundColorMask CONSTANT)

public:
    // Gives invalid colours and the member defaults below; the converting constructor replaces all
    // of them.
    ThemeExtensionValues() = default;
    explicit ThemeExtensionValues(const core::AppThemeExtension &extension);

    QColor lectureColor;
    QColor practiceColor;
    QColor labColor;
    QColor examColor;
    QColor consultColor;
    QColor testColor;
    QColor kusrColor;
    QColor otherColor;
    QColor textColor;
    QColor warningColor;
    QColor errorColor;
    QColor successColor;
    QColor accentColor;
    QColor gradientFrom;
    QColor gradientTo;
    // Both ends default to (0, 0), so the gradient has no direction until a theme fills them in.
    QPointF gradientBegin;
    QPointF gradientEnd;
    double cardRadius = 32;
    QString backgroundImage; // empty: none
    bool backgroundColorMask = false;

    // Compares member by member, so a new member joins the comparison by itself. The doubles are
    // compared exactly.
    friend bool operator==(const ThemeExtensionValues &, const ThemeExtensionValues &) = default;
};

// One drop shadow as views draw it.
class ThemeShadow {
    Q_GADGET
    QML_VALUE_TYPE(themeShadow)
    QML_UNCREATABLE("Shadows come from Theme")
    Q_PROPERTY(QColor color MEMBER color CONSTANT)
    Q_PROPERTY(double offsetX MEMBER offsetX CONSTANT)
    Q_PROPERTY(double offsetY MEMBER offsetY CONSTANT)
    Q_PROPERTY(double blurRadius MEMBER blurRadius CONSTANT)
    Q_PROPERTY(double spreadRadius MEMBER spreadRadius CONSTANT)

public:
    // Gives a shadow with no offset, blur or spread and an invalid colour.
    ThemeShadow() = default;
    explicit ThemeShadow(const core::BoxShadow &shadow);

    QColor color;
    double offsetX = 0;
    double offsetY = 0;
    double blurRadius = 0;
    double spreadRadius = 0;

    friend bool operator==(const ThemeShadow &, const ThemeShadow &) = default;
};

// Shared by the conversions here and by ThemeProvider's inline getters for the page and card
// colours.
QColor toQColor(core::Argb color);

} // namespace pylo::hub
