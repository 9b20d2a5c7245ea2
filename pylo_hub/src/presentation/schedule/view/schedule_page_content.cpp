/*
 * Turns a schedule state, the day-or-week mode, the window class and the timeline preference into
 * one description of what to show, without keeping anything between calls. The state's
 * alternatives are tested in a fixed order, and only what is left is read as a loaded week, where
 * the first matching case wins. The page model compares the resulting kind and key with the
 * previous ones to choose between updating views and replacing them. The remaining functions judge
 * when a sync error is announced and when it is over.
 */
#include "presentation/schedule/view/schedule_page_content.h"

#include "presentation/schedule/bloc/schedule_bloc.h"

namespace pylo::hub {

namespace {

QString keyed(const char *prefix, qint64 offset) { return QLatin1String(prefix) + QString::number(offset); }

} // namespace

bool weekHasLessons(const ScheduleWeek &week) {
    for (const ScheduleDay &day : week.days)
        if (!day.lessons.isEmpty())
            return true;
    return false;
}

ScheduleContent describeScheduleContent(const ScheduleState &state, ScheduleMode mode, bool wide, bool useTimeline) {
    ScheduleContent content;
    const qint64 offset = commonOf(state).weekOffset;
    content.showModeMenu = !wide;
    if (std::holds_alternative<ScheduleInitial>(state) || std::holds_alternative<ScheduleLoading>(state)) {
        content.kind = ScheduleContentKind::Skeleton;
        content.key = keyed("loading_", offset);
        return content;
    }
    if (std::holds_alternative<ScheduleUnconfigured>(state)) {
        content.kind = ScheduleContentKind::Unconfigured;
        content.key = keyed("unconfigured_", offset);
        content.showChrome = false;
        content.showModeMenu = false;
        return content;
    }
    if (const auto *error = std::get_if<ScheduleError>(&state)) {
        // A work-mode message is an invitation to choose one, under the usual navigator.
        if (ScheduleBloc::classifyFailure(error->message) == ScheduleBloc::FailureKind::WorkMode) {
            content.kind = ScheduleContentKind::Unconfigured;
            content.key = keyed("unconfigured_", offset);
            return content;
        }
        content.kind = ScheduleContentKind::Error;
        content.key = keyed("error_", offset);
        content.errorMessage = error->message;
        return content;
    }
    const auto &loaded = std::get<ScheduleLoaded>(state);
    const bool hasLessons = weekHasLessons(loaded.week);
    // Tested before the placeholder and empty cases, so a wide window gets the grid even for a
    // week without lessons.
    if (wide) {
        content.kind = ScheduleContentKind::Grid;
        content.key = keyed("week_", offset);
        return content;
    }
    // Set ahead of the returns below, so a day without lessons keeps the selector as long as
    // another day of the week has some.
    content.showDaySelector = mode == ScheduleMode::Day && hasLessons;
    if (loaded.isPlaceholder) {
        content.kind = ScheduleContentKind::Placeholder;
        content.key = keyed("empty_", offset);
        return content;
    }
    // Shares the "empty_" key with the placeholder; the differing kind still makes the page
    // replace one with the other.
    if (!hasLessons) {
        content.kind = ScheduleContentKind::EmptyWeek;
        content.key = keyed("empty_", offset);
        return content;
    }
    if (mode == ScheduleMode::Week) {
        content.kind = useTimeline ? ScheduleContentKind::WeekTimeline : ScheduleContentKind::WeekList;
        content.key = keyed("week_", offset);
        return content;
    }
    // Day 2 of the week at offset -1 gives "2_-1", hence "day_2_-1" or "timeline_2_-1", so
    // changing either the day or the week changes the identity.
    const QString day = QString::number(loaded.activeDayIndex) + u'_' + QString::number(offset);
    if (loaded.activeDay().lessons.isEmpty()) {
        content.kind = ScheduleContentKind::EmptyDay;
        content.key = QStringLiteral("day_") + day;
        return content;
    }
    content.kind = useTimeline ? ScheduleContentKind::DayTimeline : ScheduleContentKind::DayList;
    content.key = (useTimeline ? QStringLiteral("timeline_") : QStringLiteral("day_")) + day;
    return content;
}

bool shouldShowSyncSnack(const ScheduleState &previous, const ScheduleState &next) {
    const auto *shown = std::get_if<ScheduleLoaded>(&next);
    if (!shown || !shown->syncError)
        return false;
    const auto *before = std::get_if<ScheduleLoaded>(&previous);
    return !before || before->syncError != shown->syncError;
}

bool syncErrorMended(const ScheduleState &next) {
    const auto *shown = std::get_if<ScheduleLoaded>(&next);
    // A running sync or a placeholder proves nothing yet, so neither counts as mended.
    return shown && !shown->syncError && !shown->isSyncing && !shown->isPlaceholder;
}

} // namespace pylo::hub
