/*
 * Reads loosely structured theme data into a manifest or a single representative colour, and
 * builds a substitute manifest from an accent when only a colour is at hand. Both readers first
 * pass the data through objectOf, so an object and its JSON text are treated alike. Failures come
 * back as an empty optional.
 */
#include "presentation/theme/utils/theme_preview.h"

#include "presentation/theme/utils/color_picker_math.h"
#include <algorithm>
#include <cmath>

namespace pylo::hub::theme_preview {

using core::Argb;
using core::Json;

namespace {

// Decoded theme data, when it is (or its text decodes to) a JSON object.
std::optional<Json> objectOf(const Json &data) {
    if (data.is_object())
        return data;
    if (data.is_string()) {
        std::optional<Json> parsed = core::json::parseWithin(data.get<std::string>());
        if (parsed && parsed->is_object())
            return parsed;
    }
    return std::nullopt;
}

Argb withAlphaOf(Argb color, double opacity) {
    return Argb::fromChannels(quint8(std::lround(std::clamp(opacity, 0.0, 1.0) * 255.0)), color.red(), color.green(),
                              color.blue());
}

} // namespace

std::optional<core::CustomThemeManifest> manifestFromThemeData(const Json &data) {
    const std::optional<Json> object = objectOf(data);
    if (!object)
        return std::nullopt;
    // fromJson reports a missing or mistyped key by throwing; catching it here turns one bad theme
    // into an empty result for the caller.
    try {
        return core::CustomThemeManifest::fromJson(*object);
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<Argb> parseColorValue(const Json &value) {
    // The mask keeps the low 32 bits, so a colour stored as a negative signed number still reads
    // correctly: -16744961 gives 0xFF007DFF.
    if (value.is_number_integer())
        return Argb{quint32(value.get<qint64>() & 0xFFFFFFFFLL)};
    if (value.is_number_unsigned())
        return Argb{quint32(value.get<quint64>() & 0xFFFFFFFFULL)};
    if (value.is_string())
        return color_picker::parseHex(QString::fromStdString(value.get<std::string>()));
    return std::nullopt;
}

std::optional<Argb> extractPrimaryFromThemeData(const Json &data) {
    const std::optional<Json> object = objectOf(data);
    if (!object)
        return std::nullopt;
    for (const char *key : {"_accent_color", "primaryColor", "accentColor", "_color_lecture"}) {
        const auto it = object->find(key);
        if (it == object->end())
            continue;
        // A key that is present but unreadable doesn't end the search; the next key gets its turn.
        if (const std::optional<Argb> color = parseColorValue(*it))
            return color;
    }
    return std::nullopt;
}

Argb previewBackground(const core::CustomThemeManifest &manifest) {
    if (manifest.backgroundColorMask)
        return manifest.backgroundColor;
    return manifest.isDark ? Argb{0xFF0E0E12} : Argb{0xFFF9F9FF};
}

core::CustomThemeManifest manifestFromAccent(Argb accent, const FallbackPalette &p) {
    core::CustomThemeManifest m;
    m.name = QString();
    m.isDark = false;
    m.backgroundColorMask = false;
    m.backgroundColor = accent;
    m.accentColor = accent;
    m.linkColor = accent;
    m.colorLecture = accent;
    m.defaultColor = p.onSurface;
    m.captionColor = p.onSurfaceVariant;
    m.box1Background = p.surfaceContainerLow;
    m.box2Background = p.surfaceContainerHighest;
    m.colorLab = withAlphaOf(accent, 0.8);
    m.colorPractice = withAlphaOf(accent, 0.6);
    m.colorExam = p.error;
    m.colorTest = withAlphaOf(accent, 0.4);
    m.colorConsult = withAlphaOf(accent, 0.7);
    m.colorKusr = withAlphaOf(accent, 0.5);
    m.colorOther = p.outline;
    return m;
}

} // namespace pylo::hub::theme_preview
