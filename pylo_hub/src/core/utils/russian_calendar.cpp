/*
 * Holds the Russian weekday and month names as fixed lists and looks single names up in them by
 * calendar number. Each list is a function-local static, built on the first call and shared from
 * then on, so a returned reference stays valid until the program's statics are destroyed. The
 * single-name functions check the number before shifting it by one, since the calendar counts from
 * 1 and the lists from 0.
 */
#include "core/utils/russian_calendar.h"

namespace pylo::hub {

const QStringList &shortDayNames() {
    static const QStringList names{QStringLiteral("Пн"), QStringLiteral("Вт"), QStringLiteral("Ср"), QStringLiteral("Чт"),
                                   QStringLiteral("Пт"), QStringLiteral("Сб"), QStringLiteral("Вс")};
    return names;
}

QString shortDayName(int isoDayOfWeek) {
    // Day 7 reads index 6, "Вс"; day 0, which QDate::dayOfWeek gives for an invalid date, yields
    // an empty string instead of reaching at() with -1.
    return isoDayOfWeek >= 1 && isoDayOfWeek <= 7 ? shortDayNames().at(isoDayOfWeek - 1) : QString();
}

const QStringList &fullDayNames() {
    static const QStringList names{QStringLiteral("Понедельник"), QStringLiteral("Вторник"), QStringLiteral("Среда"),
                                   QStringLiteral("Четверг"),     QStringLiteral("Пятница"), QStringLiteral("Суббота"),
                                   QStringLiteral("Воскресенье")};
    return names;
}

QString fullDayName(int isoDayOfWeek) {
    return isoDayOfWeek >= 1 && isoDayOfWeek <= 7 ? fullDayNames().at(isoDayOfWeek - 1) : QString();
}

const QStringList &nominativeMonthNames() {
    static const QStringList names{QStringLiteral("Январь"),  QStringLiteral("Февраль"), QStringLiteral("Март"),
                                   QStringLiteral("Апрель"),  QStringLiteral("Май"),     QStringLiteral("Июнь"),
                                   QStringLiteral("Июль"),    QStringLiteral("Август"),  QStringLiteral("Сентябрь"),
                                   QStringLiteral("Октябрь"), QStringLiteral("Ноябрь"),  QStringLiteral("Декабрь")};
    return names;
}

QString nominativeMonthName(int month) {
    return month >= 1 && month <= 12 ? nominativeMonthNames().at(month - 1) : QString();
}

const QStringList &genitiveMonthNames() {
    // The entries must keep the order of nominativeMonthNames, since both lists are indexed by
    // month minus one: 5 gives "мая" here and "Май" there.
    static const QStringList names{QStringLiteral("января"),  QStringLiteral("февраля"), QStringLiteral("марта"),
                                   QStringLiteral("апреля"),  QStringLiteral("мая"),     QStringLiteral("июня"),
                                   QStringLiteral("июля"),    QStringLiteral("августа"), QStringLiteral("сентября"),
                                   QStringLiteral("октября"), QStringLiteral("ноября"),  QStringLiteral("декабря")};
    return names;
}

QString genitiveMonthName(int month) { return month >= 1 && month <= 12 ? genitiveMonthNames().at(month - 1) : QString(); }

} // namespace pylo::hub
