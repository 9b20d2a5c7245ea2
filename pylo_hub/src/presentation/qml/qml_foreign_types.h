#pragma once

#include <QAbstractItemModel>
#include <QObject>
#include <QQmlEngine>
#include <QtQml/qqmlregistration.h>

#include "core/analytics/analytics_consent_dialog.h"

namespace pylo::hub {

// C++ types that views take as typed properties and that live outside presentation/, registered
// in the Pylo.Hub module from here.

// The consent question of AnalyticsConsentDialog.qml; named apart from that view.
struct AnalyticsConsentQuestionForeign {
    Q_GADGET
    QML_FOREIGN(pylo::hub::AnalyticsConsentDialog)
    QML_NAMED_ELEMENT(AnalyticsConsentQuestion)
    QML_UNCREATABLE("The consent question belongs to the main-tab frame")
};

// The base of the list models the views make (SelectionListModel, TravelCalendar). Qt 6.4's own
// modules describe QAbstractListModel but not the class it derives from, so the QML tools saw
// those models as types of unknown ancestry; the engine itself needs no registration of it.
struct AbstractItemModelForeign {
    Q_GADGET
    QML_FOREIGN(QAbstractItemModel)
    QML_ANONYMOUS
};

} // namespace pylo::hub
