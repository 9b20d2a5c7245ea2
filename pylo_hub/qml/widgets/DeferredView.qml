import QtQuick

// A view of this module made when it is first needed rather than with the view that holds it:
// one that alone needs what the first frame does without (the style's controls, for a dialog or a
// popup). It is the module's own file, so it is the same type, with the same imports, style and
// theme, as where a view names it directly; start-up compiles every such file on the loader thread
// once the first frame is out (deferredViews() in presentation/qml/deferred_views.h lists them,
// and a suite holds the two lists together).
//
//     DeferredView {
//         id: popup
//         objectName: "scheduleModePopupHolder"
//         view: "qml/schedule/ScheduleModePopup.qml"     // its file inside the module
//         properties: ({ owner: root })                   // its initial (also required) properties
//     }
//     ... popup.make(); popup.item.open()
//
// An item fills the holder; a popup or a dialog places itself (a dialog of the kit centres itself
// in the window, whatever holds it). A view that cannot be made says why on the console.
Loader {
    id: deferred

    // The view's file inside the module: "qml/analytics/AnalyticsConsentDialog.qml".
    required property string view
    property var properties: ({})

    // Makes the view now, once; later calls keep the one made.
    function make() {
        if (deferred.active)
            return
        deferred.setSource(Qt.resolvedUrl("../../" + deferred.view), deferred.properties)
        deferred.active = true
    }

    // Drops the view made; the next make() makes a new one.
    function clear() {
        deferred.active = false
        deferred.source = ""
    }

    active: false
    onStatusChanged: {
        if (deferred.status === Loader.Error)
            console.warn("The deferred view " + deferred.view + " could not be made")
    }
}
