/*
 * Formats moments and speeds for the time-travel views, reads a typed speed back, places the
 * presets and does the pickers' wrapping arithmetic. The functions keep no state; those that need
 * today's date take it as an argument.
 */
#include "presentation/timetravel/utils/time_travel_format.h"

#include <QLocale>

#include "core/utils/russian_calendar.h"
#include "utils/app_clock.h"

namespace pylo::hub {

namespace {

// Pads to at least two digits, so 7 gives "07"; a longer number is not cut.
QString two(int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }

} // namespace

QString formatTravelTime(const QDateTime &time) {
    const QDate d = time.date();
    const QTime t = time.time();
    // The first arg call fills %1 with the padded year; the second fills the remaining markers in
    // order.
    return QStringLiteral("%1-%2-%3 %4:%5:%6")
        .arg(d.year(), 4, 10, QLatin1Char('0'))
        .arg(two(d.month()), two(d.day()), two(t.hour()), two(t.minute()), two(t.second()));
}

QString formatCardTime(const QDateTime &time) {
    const QDate d = time.date();
    const QTime t = time.time();
    return QStringLiteral("%1.%2.%3 %4:%5:%6 (%7)")
        .arg(two(d.day()), two(d.month()), QString::number(d.year()), two(t.hour()), two(t.minute()), two(t.second()),
             shortDayName(d.dayOfWeek()));
}

QString formatMultiplier(double multiplier) {
    QString text = multiplierFieldText(multiplier);
    // Whole numbers gain ".0" (60 gives "60.0"), 2.5 stays as it is, and the "n" test keeps the
    // suffix off "inf" and "nan".
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) && !text.contains(QLatin1Char('n')))
        text += QStringLiteral(".0");
    return text;
}

QString multiplierFieldText(double multiplier) {
    // The shortest text that reads back as the same number, never in exponent form.
    return QString::number(multiplier, 'f', QLocale::FloatingPointShortest);
}

std::optional<double> parseMultiplierText(const QString &text) {
    bool ok = false;
    // The C locale's reading: "." only, no group separators, so "1,5" is no number.
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !core::AppClock::isAcceptedMultiplier(value))
        return std::nullopt;
    return value;
}

QDateTime weekPreset(QDate today, int weekday, int hour, int minute) {
    // On a Wednesday (3), Monday is 1 - 3 = -2 days away and Sunday 7 - 3 = +4. The result may lie
    // in the past.
    return QDateTime(today.addDays(weekday - today.dayOfWeek()), QTime(hour, minute, 0));
}

QDateTime mayTwentyFifth(QDate today, int hour, int minute) {
    return QDateTime(QDate(today.year(), 5, 25), QTime(hour, minute, 0));
}

int stepUp(int value, int maximum) { return value >= maximum ? 0 : value + 1; }

int stepDown(int value, int maximum) { return value <= 0 ? maximum : value - 1; }

int shiftWrapped(int value, int delta, int maximum) {
    const int range = maximum + 1;
    // In C++ the remainder of a negative number is negative, hence the added range: hour 0 moved
    // by -1 with maximum 23 gives -1, then 23. Seconds 55 moved by 10 give 5.
    return ((value + delta) % range + range) % range;
}

} // namespace pylo::hub
