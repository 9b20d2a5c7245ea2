#pragma once

#include <optional>
#include <string_view>

#include <QString>

#include "theme/color_converter.h"
#include "utils/json_read.h"

namespace pylo::core {

// A custom theme: a flat set of named colours, two flags, a name, an optional description and
// an optional background picture. Its JSON object is the one exchange format of custom themes
// (the editor, the per-user database, the themes catalog). Every field is given when a manifest
// is built; two manifests are never compared by value.
struct CustomThemeManifest {
    QString name;
    std::optional<QString> description;
    bool isDark = false;
    bool backgroundColorMask = false; // a half-transparent layer covers the background picture
    Argb backgroundColor;
    std::optional<QString> backgroundImage; // address of the background picture
    Argb accentColor;
    Argb defaultColor; // default text colour
    Argb captionColor; // secondary text colour
    Argb linkColor;
    Argb box1Background; // cards and panels
    Argb box2Background; // raised elements
    Argb colorLecture;
    Argb colorLab;
    Argb colorPractice;
    Argb colorExam;
    Argb colorTest;
    Argb colorConsult;
    Argb colorKusr;
    Argb colorOther;

    // Reads a manifest; keys it does not know are ignored. Throws JsonTypeError when a required
    // key is missing or holds the wrong type (or `object` is no object), ColorFormatError when a
    // colour text is not a number; nothing is half-built.
    static CustomThemeManifest fromJson(const Json &object);
    // Reads a manifest from its stored text, parsed under the nesting guard. Throws JsonTypeError
    // when the text is not JSON or nests deeper than any manifest, and as fromJson does.
    static CustomThemeManifest fromText(std::string_view text);
    // All twenty keys in their fixed order; absent optional texts are written as null.
    Json toJson() const;
};

} // namespace pylo::core
