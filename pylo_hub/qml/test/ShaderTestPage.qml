import QtQuick
import Pylo.Hub

// The liquid-glass views on one page.
PagePlaceholder {
    objectName: "shaderTestPage"
    title: "Liquid Glass Components"
}
