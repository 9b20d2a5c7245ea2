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
        // The glass demo and time travel.
        case "home": return "M4 11l8-7 8 7 M6 9.5V20h4.5v-5.5h3V20H18V9.5"
        case "explore": return "M12 21a9 9 0 1 0 0-18a9 9 0 1 0 0 18z M15.5 8.5l-2 5-5 2 2-5z"
        case "flame": return "M12 21c-3.9 0-6.5-2.6-6.5-6.2 0-3.3 2.4-5.4 3.6-8.3.9 1.9 1.9 2.8 2.9 3.4.3-2.6 1.3-5 3.3-6.9.4 3.6 3.2 6.3 3.2 11.3 0 3.9-2.7 6.7-6.5 6.7z"
        case "stop": return "M7 6h10a1 1 0 0 1 1 1v10a1 1 0 0 1-1 1H7a1 1 0 0 1-1-1V7a1 1 0 0 1 1-1z"
        case "sparkle": return "M12 3l1.9 5.6L19.5 10.5l-5.6 1.9L12 18l-1.9-5.6L4.5 10.5l5.6-1.9z M18.5 16l.8 2.2 2.2.8-2.2.8-.8 2.2-.8-2.2-2.2-.8 2.2-.8z"
        case "timer": return "M12 21a8 8 0 1 0 0-16a8 8 0 1 0 0 16z M12 9v4l2.5 2 M10 2.5h4"
        case "play": return "M8 5.5v13l10-6.5z"
        case "speed": return "M4.5 17a8 8 0 1 1 15 0 M12 13l4-4.5 M12 13a1 1 0 1 0 0 .01"
        case "touch": return "M10 11V5.5a1.5 1.5 0 0 1 3 0V11 M13 10.5a1.5 1.5 0 0 1 3 0V12 M16 11.5a1.5 1.5 0 0 1 3 0V15c0 3.3-2.2 6-5.5 6H13c-2 0-3.3-.9-4.4-2.4L6 15a1.5 1.5 0 0 1 2.3-1.9l1.7 1.9"
        case "coffee": return "M5 9h11v5a5 5 0 0 1-5 5h-1a5 5 0 0 1-5-5z M16 10h1.5a2.5 2.5 0 0 1 0 5H16 M8 3.5v2.5 M11 3.5v2.5 M14 3.5v2.5"
        case "assignment": return "M7 4.5h10a1 1 0 0 1 1 1V20a1 1 0 0 1-1 1H7a1 1 0 0 1-1-1V5.5a1 1 0 0 1 1-1z M9.5 3h5v3h-5z M9 11h6 M9 15h4"
        case "restart": return "M5 12a7 7 0 1 0 2.1-5 M5 4v4h4"
        case "calendarEdit": return "M6 5h12a2 2 0 0 1 2 2v3 M4 10h9 M8 3v4 M16 3v4 M11 20H6a2 2 0 0 1-2-2V7a2 2 0 0 1 2-2 M18.5 12.5l2 2-5.5 5.5H13v-2z"
        // settings pages and the shared page pieces
        case "check": return "M5 12.5l4.5 4.5L19 7.5"
        case "sun": return "M12 16a4 4 0 1 0 0-8a4 4 0 1 0 0 8z M12 2.5v2 M12 19.5v2 M2.5 12h2 M19.5 12h2 M5.3 5.3l1.4 1.4 M17.3 17.3l1.4 1.4 M5.3 18.7l1.4-1.4 M17.3 6.7l1.4-1.4"
        case "moon": return "M20 14.5A8 8 0 1 1 9.5 4a6.5 6.5 0 0 0 10.5 10.5z"
        case "brightnessAuto": return "M12 21a9 9 0 1 0 0-18a9 9 0 1 0 0 18z M12 3v18 M12 8h4 M12 12h5 M12 16h4"
        case "globe": return "M12 21a9 9 0 1 0 0-18a9 9 0 1 0 0 18z M3 12h18 M12 3c2.5 2.5 3.8 5.5 3.8 9s-1.3 6.5-3.8 9 M12 3c-2.5 2.5-3.8 5.5-3.8 9s1.3 6.5 3.8 9"
        case "document": return "M7 3h7l5 5v12a1 1 0 0 1-1 1H7a1 1 0 0 1-1-1V4a1 1 0 0 1 1-1z M14 3v5h5 M9 13h6 M9 17h6"
        case "privacy": return "M12 3l8 3v5.5c0 4.8-3.4 8.2-8 9.5-4.6-1.3-8-4.7-8-9.5V6z M12 11a2 2 0 1 0 0-4a2 2 0 1 0 0 4z M8.5 15.5c.8-1.6 2-2.5 3.5-2.5s2.7.9 3.5 2.5"
        case "refresh": return "M19.5 12a7.5 7.5 0 1 1-2.2-5.3 M19.5 4v4.5H15"
        case "phone": return "M8 2.5h8a1.5 1.5 0 0 1 1.5 1.5v16a1.5 1.5 0 0 1-1.5 1.5H8A1.5 1.5 0 0 1 6.5 20V4A1.5 1.5 0 0 1 8 2.5z M11 18.5h2"
        case "tablet": return "M6 3h12a1.5 1.5 0 0 1 1.5 1.5v15A1.5 1.5 0 0 1 18 21H6a1.5 1.5 0 0 1-1.5-1.5v-15A1.5 1.5 0 0 1 6 3z M11 18h2"
        case "desktop": return "M4 4h16a1 1 0 0 1 1 1v10a1 1 0 0 1-1 1H4a1 1 0 0 1-1-1V5a1 1 0 0 1 1-1z M12 16v4 M8 20h8"
        case "deviceOther": return "M4 6h9a1 1 0 0 1 1 1v10a1 1 0 0 1-1 1H4a1 1 0 0 1-1-1V7a1 1 0 0 1 1-1z M17 9h3a1 1 0 0 1 1 1v7a1 1 0 0 1-1 1h-3a1 1 0 0 1-1-1v-7a1 1 0 0 1 1-1z M7 21h4"
        case "bellRing": return "M6 16V11a6 6 0 0 1 12 0v5l1.5 2h-15z M10 20.5a2 2 0 0 0 4 0 M3 9a8 8 0 0 1 2.5-5 M21 9a8 8 0 0 0-2.5-5"
        case "bellOff": return "M6 16V11a6 6 0 0 1 12 0v5l1.5 2h-15z M10 20.5a2 2 0 0 0 4 0 M3.5 3.5l17 17"
        case "bedtime": return "M19 14.5A7.5 7.5 0 1 1 9.5 5a6 6 0 0 0 9.5 9.5z M15 4h3l-3 3.5h3"
        case "alarm": return "M12 20.5a7.5 7.5 0 1 0 0-15a7.5 7.5 0 1 0 0 15z M12 9v4l2.5 1.5 M3.5 6L7 3 M20.5 6L17 3"
        case "door": return "M6 21V4a1 1 0 0 1 1-1h10a1 1 0 0 1 1 1v17 M4 21h16 M14.5 12h.01"
        case "eventBusy": return "M6 5h12a2 2 0 0 1 2 2v11a2 2 0 0 1-2 2H6a2 2 0 0 1-2-2V7a2 2 0 0 1 2-2z M4 10h16 M8 3v4 M16 3v4 M10 13l4 4 M14 13l-4 4"
        case "edit": return "M4 20h4L19 9l-4-4L4 16z M13.5 6.5l4 4"
        case "store": return "M4 9l1.5-5h13L20 9 M4 9v10a1 1 0 0 0 1 1h14a1 1 0 0 0 1-1V9 M4 9c0 1.7 1.3 3 3 3s2.5-1.3 2.5-3c0 1.7 1.3 3 2.5 3s2.5-1.3 2.5-3c0 1.7.8 3 2.5 3s3-1.3 3-3 M10 20v-4h4v4"
        case "megaphone": return "M4 10v4a1 1 0 0 0 1 1h3l8 4V5L8 9H5a1 1 0 0 0-1 1z M8 15l1.5 5 M19 10v4"
        case "textSize": return "M4 7V5h10v2 M9 5v14 M7 19h4 M14 12v-1h6v1 M17 11v8 M15.5 19h3"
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
