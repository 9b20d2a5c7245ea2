import QtQuick
import Pylo.Hub

// Shifts and speeds up the application's clock, for testing.
PagePlaceholder {
    objectName: "timeTravelPage"
    title: "Time Travel"
}
