#pragma once

#include <array>

namespace pylo::hub {

// The module's views that DeferredView makes when they are first needed rather than with the view
// that holds them, because only they need the style's controls, whose module the first frame does
// without: the consent question, the schedule's mode popup and teacher sheet, and the update
// dialog. Start-up compiles them on the loader thread once its first frame is out, so that a first
// showing does not wait; the deferred-view suite holds this list and the views' uses of
// DeferredView together.
inline constexpr std::array kDeferredViews{
    "qml/analytics/AnalyticsConsentDialog.qml",
    "qml/schedule/ScheduleModePopup.qml",
    "qml/schedule/TeacherSheet.qml",
    "qml/update/UpdateDialog.qml",
};

} // namespace pylo::hub
