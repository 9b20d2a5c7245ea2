#pragma once

#include <QObject>
#include <QtQmlIntegration>

#include "presentation/timetravel/utils/time_travel_format.h"

namespace pylo::hub {

// The time pickers' arithmetic for QML: each step wraps within its own range and never
// carries into the next one.
class TimeTravelSteps : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE int up(int value, int maximum) const { return stepUp(value, maximum); }
    Q_INVOKABLE int down(int value, int maximum) const { return stepDown(value, maximum); }
    // A quick chip: `value` moved by `delta` within 0 to `maximum`.
    Q_INVOKABLE int shift(int value, int delta, int maximum) const { return shiftWrapped(value, delta, maximum); }
};

} // namespace pylo::hub
