#pragma once

#include <functional>

#include <QDate>
#include <QString>

namespace pylo::standin {

class StandinServer;

// The timetable weeks of the running stand-in follow the calendar: "/api/schedule/week" and
// "/api/teachers/:name/schedule" answer the lessons of their fixture files (`weekFile`,
// `teacherWeekFile`) moved onto the week `offset` weeks from the current one (the same weekdays
// and times), with "week_info" for that week and ids of their own per week. So the program shows
// today's lessons live, and stepping weeks shows other dates. `today` says which day the current
// week holds: a suite whose program runs on a fixed clock gives that clock's day.
void serveCalendarWeeks(StandinServer &server, const QString &weekFile, const QString &teacherWeekFile,
                        std::function<QDate()> today = &QDate::currentDate);

} // namespace pylo::standin
