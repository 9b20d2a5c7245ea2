#pragma once

#include <QAbstractItemModel>
#include <QObject>
#include <QQmlEngine>
#include <QtQml/qqmlregistration.h>

namespace pylo::hub {

// Types that views meet but that are not ours to mark, registered in the Pylo.Hub module from here.

// The base of the list models the views make (SelectionListModel, TravelCalendar). Qt 6.4's own
// modules describe QAbstractListModel but not the class it derives from, so the QML tools saw
// those models as types of unknown ancestry; the engine itself needs no registration of it.
struct AbstractItemModelForeign {
    Q_GADGET
    QML_FOREIGN(QAbstractItemModel)
    QML_ANONYMOUS
};

} // namespace pylo::hub
