#pragma once

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include "core/utils/russian_calendar.h"

namespace pylo::hub {

// The Russian weekday names for views, from the program's one list:
//
//     text: CalendarNames.shortDayNames[index]      // "Пн" for 0
class CalendarNames : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // Monday first: "Пн" ... "Вс".
    Q_PROPERTY(QStringList shortDayNames READ shortDays CONSTANT)

public:
    explicit CalendarNames(QObject *parent = nullptr) : QObject(parent) {}
    static QStringList shortDays() { return shortDayNames(); }
};

} // namespace pylo::hub
