#pragma once

#include <QDate>
#include <QTimeZone>

namespace pylo::hub {

// The computer's date and time zone as the week mapper sees them. The mapper deliberately reads the
// operating system's date, not the application clock, so time travel does not move placeholder
// weeks; tests pass a fixed value instead.
struct LocalCalendar {
    QDate today;
    QTimeZone timeZone;

    static LocalCalendar system() { return {QDate::currentDate(), QTimeZone::systemTimeZone()}; }
};

} // namespace pylo::hub
