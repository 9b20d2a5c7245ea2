#pragma once

#include <QString>

#include "presentation/schedule/bloc/schedule_state.h"

namespace pylo::hub {

// Windows this wide and wider show the week as the desktop grid.
inline constexpr double kScheduleGridMinWidth = 840.0;
inline bool isWideSchedule(double width) { return width >= kScheduleGridMinWidth; }

// Narrow windows show one day at a time or the whole week one day below the other.
enum class ScheduleMode { Day, Week };

enum class ScheduleContentKind {
    Skeleton,     // loading
    Grid,         // wide window, a loaded week
    Error,        // the message and "Повторить"
    Unconfigured, // "Режим работы не выбран"
    Placeholder,  // offline with nothing cached: "Данные отсутствуют в кэше"
    EmptyWeek,    // "На этой неделе пар нет"
    EmptyDay,     // "На этот день пар нет"
    DayList,
    DayTimeline,
    WeekList,
    WeekTimeline,
};

// What the schedule page shows for a state: the content, its identity (a content with the same
// kind and key updates in place; any other replaces the views and replays their entry
// animations), and which of the pieces above it are shown.
struct ScheduleContent {
    ScheduleContentKind kind = ScheduleContentKind::Skeleton;
    QString key;
    bool showChrome = true;       // the offline banner and the week navigator
    bool showModeMenu = false;    // narrow only
    bool showDaySelector = false; // narrow day mode with a week that has lessons
    QString errorMessage;
    friend bool operator==(const ScheduleContent &, const ScheduleContent &) = default;
};
ScheduleContent describeScheduleContent(const ScheduleState &state, ScheduleMode mode, bool wide, bool useTimeline);

// Whether any day of the week has a lesson.
bool weekHasLessons(const ScheduleWeek &week);

// The sync-error snack bar shows once per distinct error: when the new state is a shown week
// with an error and the state before was not a shown week or carried another error.
bool shouldShowSyncSnack(const ScheduleState &previous, const ScheduleState &next);
// What the sync-error snack bar said no longer holds once a shown week has synced without an error.
bool syncErrorMended(const ScheduleState &next);

} // namespace pylo::hub
