#pragma once

#include <optional>

#include <QString>

#include "theme/color_converter.h"

namespace pylo::core {

// A two-colour linear gradient between two points in a box's relative coordinates, where -1 is
// the left or top edge and 1 the right or bottom edge.
struct LinearGradient2 {
    Argb from;
    Argb to;
    double beginX = -1;
    double beginY = -1;
    double endX = 1;
    double endY = 1;

    static LinearGradient2 diagonal(Argb from, Argb to) { return {from, to, -1, -1, 1, 1}; }
    static LinearGradient2 horizontal(Argb from, Argb to) { return {from, to, -1, 0, 1, 0}; }
    // Colours per channel and the end points linearly, so a diagonal gradient turns smoothly
    // into a horizontal one.
    LinearGradient2 lerp(const LinearGradient2 &other, double t) const;
    friend bool operator==(const LinearGradient2 &, const LinearGradient2 &) = default;
};

// Any value a theme carries besides its colour scheme; interpolating towards a value of
// another kind keeps the receiver.
class ThemeExtension {
public:
    virtual ~ThemeExtension() = default;

protected:
    ThemeExtension() = default;
    ThemeExtension(const ThemeExtension &) = default;
    ThemeExtension &operator=(const ThemeExtension &) = default;
    friend bool operator==(const ThemeExtension &, const ThemeExtension &) { return true; }
};

// The application's own theme values: lesson-kind colours, the card background and radius,
// status colours and the background picture.
class AppThemeExtension final : public ThemeExtension {
public:
    Argb lectureColor;
    Argb practiceColor;
    Argb labColor;
    Argb examColor;
    Argb consultColor;
    Argb testColor;
    Argb kusrColor;
    Argb otherColor;
    LinearGradient2 backgroundGradient;
    double cardRadius = 32;
    Argb textColor;
    Argb warningColor;
    Argb errorColor;
    Argb successColor;
    Argb accentColor;
    std::optional<QString> backgroundImage; // absent or empty: none
    bool backgroundColorMask = false;

    bool hasBackgroundImage() const { return backgroundImage && !backgroundImage->isEmpty(); }

    // The picture and its mask switch to other's at once, so a theme change shows the new
    // picture from its first frame; everything else moves with t.
    AppThemeExtension lerp(const ThemeExtension &other, double t) const;

    friend bool operator==(const AppThemeExtension &, const AppThemeExtension &) = default;
};

} // namespace pylo::core
