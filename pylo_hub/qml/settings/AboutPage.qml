import QtQuick
import Pylo.Hub

// The product, its version and build, its authors and the analytics consent.
PagePlaceholder {
    objectName: "aboutPage"
    title: "О приложении"
}
