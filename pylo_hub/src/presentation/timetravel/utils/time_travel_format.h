#pragma once

#include <functional>
#include <optional>

#include <QDate>
#include <QDateTime>
#include <QString>

namespace pylo::hub {

// The computer's own local time: the time-travel presets are placed relative to it, never to
// the application clock. Tests fix it.
using ComputerClock = std::function<QDateTime()>;
inline ComputerClock systemComputerClock() {
    return [] { return QDateTime::currentDateTime(); };
}

// "2025-05-25 09:00:00": the year padded to four digits, every later part to two.
QString formatTravelTime(const QDateTime &time);
// "Текущее время" of the card: "25.05.2025 07:50:00 (Вс)", the year unpadded.
QString formatCardTime(const QDateTime &time);

// A multiplier with at least one digit after the point ("1.0", "60.0", "2.5").
QString formatMultiplier(double multiplier);
// A multiplier for the field: without ".0" when whole ("1", "60", "2.5").
QString multiplierFieldText(double multiplier);
// The field's text as a speed: a finite number above 0 and at most the clock's fastest, with
// "." as the separator; anything else is no speed.
std::optional<double> parseMultiplierText(const QString &text);

// The day `weekday` (Monday = 1) of the week, Monday to Sunday, that holds `today`, at
// `hour`:00:00 local time.
QDateTime weekPreset(QDate today, int weekday, int hour, int minute = 0);
// 25 May of the year of `today` at that hour and minute.
QDateTime mayTwentyFifth(QDate today, int hour, int minute);

// The precision sheet's steps, each wrapping within its own range and never carrying.
int stepUp(int value, int maximum);
int stepDown(int value, int maximum);
// "+10с", "-1ч" and the like: (value + delta) wrapped into 0 to maximum.
int shiftWrapped(int value, int delta, int maximum);

} // namespace pylo::hub
