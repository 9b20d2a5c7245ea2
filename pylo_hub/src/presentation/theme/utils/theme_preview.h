#pragma once

#include <optional>

#include "theme/custom_theme_manifest.h"
#include "utils/json_read.h"

namespace pylo::hub::theme_preview {

// A catalog theme's data as a manifest: JSON text is decoded first; anything that is not an
// object reading as a manifest (text that is not JSON, a list, a missing or mistyped key) gives
// nothing. JSON null gives nothing.
std::optional<core::CustomThemeManifest> manifestFromThemeData(const core::Json &data);

// The colour that stands for a theme's data: the first of "_accent_color", "primaryColor",
// "accentColor" and "_color_lecture" that reads as a colour.
std::optional<core::Argb> extractPrimaryFromThemeData(const core::Json &data);

// A number gives its four low bytes; a text has every "#" and "0x" removed, six characters left
// are opaque, and the rest must be a hexadecimal number. Anything else gives nothing.
std::optional<core::Argb> parseColorValue(const core::Json &value);

// What the miniature draws its frame on: the theme's background colour while its mask is on,
// else a fixed dark or light page colour.
core::Argb previewBackground(const core::CustomThemeManifest &manifest);

// The colours a catalog card fills in around an accent for a theme without readable data.
struct FallbackPalette {
    core::Argb onSurface;
    core::Argb onSurfaceVariant;
    core::Argb surfaceContainerLow;
    core::Argb surfaceContainerHighest;
    core::Argb error;
    core::Argb outline;
};
core::CustomThemeManifest manifestFromAccent(core::Argb accent, const FallbackPalette &palette);

} // namespace pylo::hub::theme_preview
