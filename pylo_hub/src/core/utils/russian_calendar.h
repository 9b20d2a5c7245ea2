#pragma once

#include <QString>
#include <QStringList>

namespace pylo::hub {

// The program's one list of each: every view, mapper and parser that names a weekday or a month
// in Russian reads it here.

// "Пн", "Вт", "Ср", "Чт", "Пт", "Сб", "Вс": Monday first, as QDate::dayOfWeek counts.
const QStringList &shortDayNames();
// The short name of ISO weekday 1 (Monday) to 7; empty outside.
QString shortDayName(int isoDayOfWeek);

// "Понедельник" ... "Воскресенье": Monday first, as QDate::dayOfWeek counts.
const QStringList &fullDayNames();
// The full name of ISO weekday 1 (Monday) to 7; empty outside.
QString fullDayName(int isoDayOfWeek);

// "Январь" ... "Декабрь": a month on its own, as a calendar's title names it.
const QStringList &nominativeMonthNames();
// The nominative name of month 1 to 12; empty outside.
QString nominativeMonthName(int month);

// "января" ... "декабря": the form that follows a day's number ("5 марта").
const QStringList &genitiveMonthNames();
// The genitive name of month 1 to 12; empty outside.
QString genitiveMonthName(int month);

} // namespace pylo::hub
