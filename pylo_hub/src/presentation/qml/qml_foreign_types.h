#pragma once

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

} // namespace pylo::hub
