#pragma once

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include "core/utils/russian_calendar.h"

namespace pylo::hub {

// The Russian weekday and month names for views, from the program's one list:
//
//     text: CalendarNames.shortDayNames[index]      // "Пн" for 0
//     text: CalendarNames.monthNames[month - 1]     // "Март" for 3
class CalendarNames : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // Monday first: "Пн" ... "Вс".
    Q_PROPERTY(QStringList shortDayNames READ shortDays CONSTANT)
    // Monday first: "Понедельник" ... "Воскресенье".
    Q_PROPERTY(QStringList fullDayNames READ fullDays CONSTANT)
    // January first, a month on its own: "Январь" ... "Декабрь".
    Q_PROPERTY(QStringList monthNames READ months CONSTANT)

public:
    explicit CalendarNames(QObject *parent = nullptr) : QObject(parent) {}
    static QStringList shortDays() { return shortDayNames(); }
    static QStringList fullDays() { return fullDayNames(); }
    static QStringList months() { return nominativeMonthNames(); }
};

} // namespace pylo::hub
