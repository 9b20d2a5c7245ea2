import QtQuick
import Pylo.Hub

// A line icon of the kit, drawn in any colour at any size (24 x 24 design grid).
Canvas {
    id: icon

    property string name
    property color color: Theme.colors.onSurface
    property real size: 24
    property real strokeWidth: 2

    implicitWidth: size
    implicitHeight: size
    width: size
    height: size

    readonly property string pathData: {
        switch (icon.name) {
        case "person": return "M12 12a4 4 0 1 0 0-8a4 4 0 1 0 0 8z M4.5 20c0-3.6 3.4-6 7.5-6s7.5 2.4 7.5 6"
        case "lock": return "M6.5 11h11a1.5 1.5 0 0 1 1.5 1.5v6a1.5 1.5 0 0 1-1.5 1.5h-11a1.5 1.5 0 0 1-1.5-1.5v-6a1.5 1.5 0 0 1 1.5-1.5z M8 11V8a4 4 0 0 1 8 0v3"
        case "eye": return "M2 12c2.2-4.2 5.6-7 10-7s7.8 2.8 10 7c-2.2 4.2-5.6 7-10 7s-7.8-2.8-10-7z M12 15a3 3 0 1 0 0-6a3 3 0 1 0 0 6z"
        case "eyeOff": return "M2 12c2.2-4.2 5.6-7 10-7s7.8 2.8 10 7c-2.2 4.2-5.6 7-10 7s-7.8-2.8-10-7z M12 15a3 3 0 1 0 0-6a3 3 0 1 0 0 6z M3.5 3.5l17 17"
        case "grid": return "M6 4h2.5a2 2 0 0 1 2 2v2.5a2 2 0 0 1-2 2H6a2 2 0 0 1-2-2V6a2 2 0 0 1 2-2z M15.5 4H18a2 2 0 0 1 2 2v2.5a2 2 0 0 1-2 2h-2.5a2 2 0 0 1-2-2V6a2 2 0 0 1 2-2z M6 13.5h2.5a2 2 0 0 1 2 2V18a2 2 0 0 1-2 2H6a2 2 0 0 1-2-2v-2.5a2 2 0 0 1 2-2z M15.5 13.5H18a2 2 0 0 1 2 2V18a2 2 0 0 1-2 2h-2.5a2 2 0 0 1-2-2v-2.5a2 2 0 0 1 2-2z"
        case "chevronRight": return "M9 5.5l6.5 6.5-6.5 6.5"
        case "minimize": return "M5 12h14"
        case "maximize": return "M5.5 5.5h13v13h-13z"
        case "restore": return "M5 9h10v10H5z M9 5h10v10"
        case "close": return "M6 6l12 12M18 6L6 18"
        case "logout": return "M10 5H6a1 1 0 0 0-1 1v12a1 1 0 0 0 1 1h4 M14 8l4 4-4 4 M18 12H9"
        case "settings": return "M12 15a3 3 0 1 0 0-6a3 3 0 1 0 0 6z M12 2.5v3 M12 18.5v3 M2.5 12h3 M18.5 12h3 M5.3 5.3l2.1 2.1 M16.6 16.6l2.1 2.1 M5.3 18.7l2.1-2.1 M16.6 7.4l2.1-2.1"
        default: return ""
        }
    }

    Accessible.ignored: true

    onPaint: {
        const ctx = getContext("2d")
        ctx.reset()
        if (icon.pathData === "" || icon.width <= 0 || icon.height <= 0)
            return
        ctx.scale(icon.width / 24, icon.height / 24)
        ctx.lineWidth = icon.strokeWidth
        ctx.lineCap = "round"
        ctx.lineJoin = "round"
        ctx.strokeStyle = icon.color
        ctx.path = icon.pathData
        ctx.stroke()
    }
    onColorChanged: requestPaint()
    onPathDataChanged: requestPaint()
    onStrokeWidthChanged: requestPaint()
}
