/*
 * Turns a device profile into a JSON object, with the text fields first and the known window
 * metrics after them.
 */
#include "domain/entities/device_profile.h"

namespace pylo::hub {

using core::json::toStd;

core::Json DeviceProfile::toJson() const {
    core::Json j = core::Json::object();
    j["device_type"] = toStd(platform);
    j["device_name"] = toStd(deviceName);
    j["os_version"] = toStd(osVersion);
    j["app_version"] = toStd(appVersion);
    j["app_build"] = toStd(appBuild);
    j["locale"] = toStd(locale);
    // These tests ask whether a value is present, not whether it is non-zero: an isWide of false
    // is still written as false.
    if (screenWidth)
        j["screen_width"] = *screenWidth;
    if (screenHeight)
        j["screen_height"] = *screenHeight;
    if (dpi)
        j["dpi"] = *dpi;
    if (textScale)
        j["text_scale"] = *textScale;
    if (isWide)
        j["is_wide"] = *isWide;
    return j;
}

} // namespace pylo::hub
