/*
 * Reads and writes the JSON form of a custom theme. fromText parses stored text and hands the
 * result to fromJson, which fills a local manifest key by key; toJson goes the other way with the
 * same keys. Both walk one table of key and field pairs for the colours after the background
 * image, while the first six keys are spelled out in each. A bad key throws out of fromJson before
 * anything is returned, so the caller gets a whole manifest or none.
 */
#include "theme/custom_theme_manifest.h"

namespace pylo::core {

namespace {
// The colour keys in their written order, with the field each one fills.
struct ColorKey {
    const char *key;
    Argb CustomThemeManifest::*field;
};
// A colour added here is both read and written, and becomes required: fromJson then rejects a
// stored theme that lacks it.
constexpr ColorKey kColorsAfterImage[] = {
    {"_accent_color", &CustomThemeManifest::accentColor},       {"_default", &CustomThemeManifest::defaultColor},
    {"_caption", &CustomThemeManifest::captionColor},           {"_link", &CustomThemeManifest::linkColor},
    {"_box1_background", &CustomThemeManifest::box1Background}, {"_box2_background", &CustomThemeManifest::box2Background},
    {"_color_lecture", &CustomThemeManifest::colorLecture},     {"_color_lab", &CustomThemeManifest::colorLab},
    {"_color_practice", &CustomThemeManifest::colorPractice},   {"_color_exam", &CustomThemeManifest::colorExam},
    {"_color_test", &CustomThemeManifest::colorTest},           {"_color_consult", &CustomThemeManifest::colorConsult},
    {"_color_kusr", &CustomThemeManifest::colorKusr},           {"_color_other", &CustomThemeManifest::colorOther},
};

Argb readColor(const Json &object, const char *key) { return ColorConverter::fromJson(json::requiredText(object, key)); }

// A present but empty text stays an empty string; only an absent one becomes null.
Json textOrNull(const std::optional<QString> &v) { return v ? Json(json::toStd(*v)) : Json(nullptr); }
} // namespace

CustomThemeManifest CustomThemeManifest::fromJson(const Json &object) {
    CustomThemeManifest m;
    m.name = json::requiredText(object, "_name");
    m.description = json::optionalText(object, "_description");
    m.isDark = json::requiredBool(object, "_is_dark");
    m.backgroundColorMask = json::requiredBool(object, "_background_color_mask");
    m.backgroundColor = readColor(object, "_background_color");
    m.backgroundImage = json::optionalText(object, "_background_image");
    for (const auto &c : kColorsAfterImage)
        m.*c.field = readColor(object, c.key);
    return m;
}

CustomThemeManifest CustomThemeManifest::fromText(std::string_view text) {
    // parseWithin gives no value for text it cannot accept; that case is turned into the exception
    // type also used for wrong shapes.
    const std::optional<Json> parsed = json::parseWithin(text);
    if (!parsed)
        throw JsonTypeError("the custom theme is not JSON, or nests too deep to read safely");
    return fromJson(*parsed);
}

Json CustomThemeManifest::toJson() const {
    Json out = Json::object();
    out["_name"] = json::toStd(name);
    out["_description"] = textOrNull(description);
    out["_is_dark"] = isDark;
    out["_background_color_mask"] = backgroundColorMask;
    out["_background_color"] = json::toStd(ColorConverter::toJson(backgroundColor));
    out["_background_image"] = textOrNull(backgroundImage);
    for (const auto &c : kColorsAfterImage)
        out[c.key] = json::toStd(ColorConverter::toJson(this->*c.field));
    return out;
}

} // namespace pylo::core
