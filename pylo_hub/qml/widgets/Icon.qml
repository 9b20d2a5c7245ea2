import QtQuick
import Pylo.Hub

// A line icon of the kit, drawn in any colour at any size (24 x 24 design grid).
Canvas {
    id: icon

    property string name
    property color color: Theme.colors.onSurface
    property real size: 24
    property real strokeWidth: 2
    // The selected look of a tab: the outline filled in the same colour.
    property bool filled: false

    implicitWidth: size
    implicitHeight: size
    width: size
    height: size

    readonly property string pathData: {
        switch (icon.name) {
        case "image": return "M5.5 4h13a1.5 1.5 0 0 1 1.5 1.5v13a1.5 1.5 0 0 1-1.5 1.5h-13A1.5 1.5 0 0 1 4 18.5v-13A1.5 1.5 0 0 1 5.5 4z M4 16l4.5-4.5 4 4 2.5-2.5 5 5 M15 10.5a1.5 1.5 0 1 0 0-3a1.5 1.5 0 1 0 0 3z"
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
        case "calendar": return "M6 5h12a2 2 0 0 1 2 2v11a2 2 0 0 1-2 2H6a2 2 0 0 1-2-2V7a2 2 0 0 1 2-2z M4 10h16 M8 3v4 M16 3v4"
        case "newspaper": return "M5 4h11a1 1 0 0 1 1 1v14a1 1 0 0 0 1 1H6a2 2 0 0 1-2-2V5a1 1 0 0 1 1-1z M17 9h2a1 1 0 0 1 1 1v8a2 2 0 0 1-2 2 M7.5 8h6 M7.5 12h6 M7.5 16h4"
        case "menu": return "M4 7h16 M4 12h16 M4 17h16"
        case "menuOpen": return "M4 7h11 M4 12h8 M4 17h11 M20 8.5l-3.5 3.5 3.5 3.5"
        case "sync": return "M19 8a7.5 7.5 0 0 0-13.5 1 M19 4v4h-4 M5 16a7.5 7.5 0 0 0 13.5-1 M5 20v-4h4"
        case "wifiOff": return "M2.5 8.5a14 14 0 0 1 5-3 M10.5 4.9a14 14 0 0 1 11 3.6 M5.5 12a9 9 0 0 1 3.5-2.2 M15.5 10.4a9 9 0 0 1 3 1.6 M9 15.5a4.5 4.5 0 0 1 6 0 M12 19h.01 M3.5 3.5l17 17"
        case "school": return "M2 9l10-5 10 5-10 5z M6 11v5c0 1.5 2.7 3 6 3s6-1.5 6-3v-5 M22 9v6"
        case "devices": return "M4 6a1 1 0 0 1 1-1h12a1 1 0 0 1 1 1v2 M2 18h11 M4 6v12 M16 10h5a1 1 0 0 1 1 1v8a1 1 0 0 1-1 1h-5a1 1 0 0 1-1-1v-8a1 1 0 0 1 1-1z"
        case "bell": return "M6 16V11a6 6 0 0 1 12 0v5l1.5 2h-15z M10 20.5a2 2 0 0 0 4 0"
        case "palette": return "M12 3a9 9 0 0 0 0 18c1.2 0 1.8-.8 1.8-1.7 0-1.3-1-1.6-1-2.6 0-.9.7-1.7 1.7-1.7H17a4 4 0 0 0 4-4C21 6.6 17 3 12 3z M7.5 11.5h.01 M10 7.5h.01 M14.5 7.5h.01"
        case "warning": return "M12 3.5l9.5 16.5h-19z M12 10v4.5 M12 17.5h.01"
        case "shield": return "M12 3l8 3v5.5c0 4.8-3.4 8.2-8 9.5-4.6-1.3-8-4.7-8-9.5V6z M9 12l2.2 2.2L15.5 10"
        case "clock": return "M12 21a9 9 0 1 0 0-18a9 9 0 1 0 0 18z M12 7v5l3.5 2"
        case "info": return "M12 21a9 9 0 1 0 0-18a9 9 0 1 0 0 18z M12 11v6 M12 7.5h.01"
        case "openInBrowser": return "M5 4h14a1 1 0 0 1 1 1v14a1 1 0 0 1-1 1h-4 M9 20H5a1 1 0 0 1-1-1V5a1 1 0 0 1 1-1 M4 8h16 M12 20v-8 M9 15l3-3 3 3"
        case "launch": return "M14 4h6v6 M20 4l-9 9 M18 14v5a1 1 0 0 1-1 1H5a1 1 0 0 1-1-1V7a1 1 0 0 1 1-1h5"
        case "arrowBack": return "M19 12H5 M11 6l-6 6 6 6"
        case "errorOutline": return "M12 21a9 9 0 1 0 0-18a9 9 0 1 0 0 18z M12 7.5v5.5 M12 16.5h.01"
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
        if (icon.filled) {
            ctx.fillStyle = icon.color
            ctx.fill()
        }
        ctx.stroke()
    }
    onColorChanged: requestPaint()
    onPathDataChanged: requestPaint()
    onStrokeWidthChanged: requestPaint()
    onFilledChanged: requestPaint()
}
