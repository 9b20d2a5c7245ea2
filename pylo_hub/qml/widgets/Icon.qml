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
        case "systemUpdate": return "M7 3h10a2 2 0 0 1 2 2v14a2 2 0 0 1-2 2H7a2 2 0 0 1-2-2V5a2 2 0 0 1 2-2z M12 7v8 M8.5 11.5L12 15l3.5-3.5 M9 18h6"
        case "openInBrowser": return "M5 4h14a1 1 0 0 1 1 1v14a1 1 0 0 1-1 1h-4 M9 20H5a1 1 0 0 1-1-1V5a1 1 0 0 1 1-1 M4 8h16 M12 20v-8 M9 15l3-3 3 3"
        case "launch": return "M14 4h6v6 M20 4l-9 9 M18 14v5a1 1 0 0 1-1 1H5a1 1 0 0 1-1-1V7a1 1 0 0 1 1-1h5"
        case "add": return "M12 5v14 M5 12h14"
        case "extension": return "M9 4.5a2 2 0 0 1 4 0V6h3.5a1.5 1.5 0 0 1 1.5 1.5V11h1.5a2 2 0 0 1 0 4H18v3.5a1.5 1.5 0 0 1-1.5 1.5H13v-1.5a2 2 0 0 0-4 0V20H5.5A1.5 1.5 0 0 1 4 18.5V15h1.5a2 2 0 0 0 0-4H4V7.5A1.5 1.5 0 0 1 5.5 6H9z"
        case "extensionOff": return "M9 4.5a2 2 0 0 1 4 0V6h3.5a1.5 1.5 0 0 1 1.5 1.5V11h1.5a2 2 0 0 1 0 4H18v3.5a1.5 1.5 0 0 1-1.5 1.5H13v-1.5a2 2 0 0 0-4 0V20H5.5A1.5 1.5 0 0 1 4 18.5V15h1.5a2 2 0 0 0 0-4H4V7.5A1.5 1.5 0 0 1 5.5 6H9z M3 3l18 18"
        case "download": return "M12 4v11 M7.5 10.5L12 15l4.5-4.5 M5 19h14"
        case "downloadDone": return "M5 19h14 M6.5 11.5l3.5 3.5 7.5-7.5"
        case "store": return "M4 9l1.5-5h13L20 9 M4 9a2.7 2.7 0 0 0 5.3 0 2.7 2.7 0 0 0 5.4 0 2.7 2.7 0 0 0 5.3 0 M5.5 11.5V20h13v-8.5 M10 20v-5h4v5"
        case "search": return "M10.5 17a6.5 6.5 0 1 0 0-13a6.5 6.5 0 1 0 0 13z M15.5 15.5L20 20"
        case "searchOff": return "M10.5 17a6.5 6.5 0 1 0 0-13a6.5 6.5 0 1 0 0 13z M15.5 15.5L20 20 M8 8.5l5 5 M13 8.5l-5 5"
        case "delete": return "M5 7h14 M10 4h4 M7 7l1 13h8l1-13 M10.5 11v5.5 M13.5 11v5.5"
        case "upload": return "M12 16V5 M7.5 9.5L12 5l4.5 4.5 M5 19h14"
        case "noteAdd": return "M7 3.5h6.5L18 8v12.5H7z M13.5 3.5V8H18 M12.5 11v6 M9.5 14h6"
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
        // The timetable's icons.
        case "chevronLeft": return "M15 6l-6 6l6 6"
        case "room": return "M12 21s-6-5.3-6-10a6 6 0 0 1 12 0c0 4.7-6 10-6 10z M12 13a2 2 0 1 0 0-4a2 2 0 1 0 0 4z"
        case "people": return "M9 11a3 3 0 1 0 0-6a3 3 0 1 0 0 6z M3 19c0-3 2.7-5 6-5s6 2 6 5 M16 5.5a3 3 0 0 1 0 5.5 M18 14.5c1.8.6 3 2.2 3 4.5"
        case "tune": return "M4 7h10 M18 7h2 M16 5v4 M4 17h4 M12 17h8 M10 15v4"
        case "flag": return "M5 21V4 M5 4h11l-2 4l2 4H5"
        case "checkCircle": return "M12 21a9 9 0 1 0 0-18a9 9 0 1 0 0 18z M8 12l3 3l5-6"
        case "wifi": return "M2 9a15 15 0 0 1 20 0 M5 12.5a10 10 0 0 1 14 0 M8.5 16a5 5 0 0 1 7 0 M12 19.5h.01"
        case "cloudOff": return "M7 18h10.5a3.5 3.5 0 0 0 .9-6.9A6 6 0 0 0 7.2 9.1A4.5 4.5 0 0 0 7 18z M3 3l18 18"
        case "eventBusy": return "M5 5h14a1 1 0 0 1 1 1v13a1 1 0 0 1-1 1H5a1 1 0 0 1-1-1V6a1 1 0 0 1 1-1z M4 10h16 M8 3v4 M16 3v4 M9.5 13.5l5 5 M14.5 13.5l-5 5"
        case "viewDay": return "M4 4h16 M4 20h16 M5 8h14v8H5z"
        case "viewWeek": return "M4 5h16v14H4z M9.3 5v14 M14.7 5v14"
        case "calculate": return "M6 3h12a1 1 0 0 1 1 1v16a1 1 0 0 1-1 1H6a1 1 0 0 1-1-1V4a1 1 0 0 1 1-1z M8 6.5h8v3H8z M8.5 13h.01 M12 13h.01 M15.5 13h.01 M8.5 17h.01 M12 17h.01 M15.5 17h.01"
        case "science": return "M9 3h6 M10 3v6l-5.5 9.5A1.5 1.5 0 0 0 5.8 21h12.4a1.5 1.5 0 0 0 1.3-2.5L14 9V3 M7.5 15h9"
        case "biotech": return "M8 4l4 2-3.5 7-4-2z M10.5 9.5a5.5 5.5 0 0 1 4.5 8.5 M5 21h14 M8 18h8"
        case "eco": return "M5 19c0-8 5-13 15-14-1 10-6 15-14 15z M5 19l8-8"
        case "terrain": return "M2 19l7-11 4 6 3-4 6 9z"
        case "accountBalance": return "M3 9l9-5 9 5z M5 9v8 M9.5 9v8 M14.5 9v8 M19 9v8 M3 20h18"
        case "menuBook": return "M3 5.5c3-1 6-1 9 1v13c-3-2-6-2-9-1z M21 5.5c-3-1-6-1-9 1v13c3-2 6-2 9-1z"
        case "trendingUp": return "M3 17l6-6 4 4 8-8 M15 7h6v6"
        case "gavel": return "M14 3l6 6-3 3-6-6z M12.5 7.5l-8 8a1.4 1.4 0 0 0 2 2l8-8 M13 21h8"
        case "computer": return "M4 5h16a1 1 0 0 1 1 1v9a1 1 0 0 1-1 1H4a1 1 0 0 1-1-1V6a1 1 0 0 1 1-1z M8 20h8 M12 16v4"
        case "localHospital": return "M5 3h14a2 2 0 0 1 2 2v14a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2V5a2 2 0 0 1 2-2z M12 8v8 M8 12h8"
        case "translate": return "M3 6h9 M7.5 4v2 M5 6c1 4 3.5 6.5 6 8 M10 6c-1 4-3.5 7-6.5 8.5 M13 20l4-9 4 9 M14.5 17h5"
        case "psychology": return "M9 21v-3H7a2 2 0 0 1-2-2v-3l-2-1 2-3a7 7 0 0 1 14 0c0 2.5-1 4.3-3 5.5V21 M10 8.5a2 2 0 1 1 3 1.7V12"
        case "fitnessCenter": return "M6 7v10 M3.5 9.5v5 M18 7v10 M20.5 9.5v5 M6 12h12"
        case "mail": return "M4 6h16a1 1 0 0 1 1 1v10a1 1 0 0 1-1 1H4a1 1 0 0 1-1-1V7a1 1 0 0 1 1-1z M3.5 7l8.5 6 8.5-6"
        case "phone": return "M5 4h3.5l1.5 4.5-2 1.5a11 11 0 0 0 6 6l1.5-2 4.5 1.5V19a1.5 1.5 0 0 1-1.5 1.5C10.5 20.5 3.5 13.5 3.5 5.5A1.5 1.5 0 0 1 5 4z"
        case "groups": return "M9 11a3 3 0 1 0 0-6a3 3 0 1 0 0 6z M3 19c0-3 2.7-5 6-5s6 2 6 5 M16 5.5a2.8 2.8 0 0 1 0 5.2 M18 14.2c1.8.6 3 2.2 3 4.8"
        case "chevronDown": return "M6 9l6 6 6-6"
        case "star": return "M12 3.5l2.6 5.4 5.9.8-4.3 4.1 1 5.8-5.2-2.8-5.2 2.8 1-5.8-4.3-4.1 5.9-.8z"
        case "check": return "M5 12.5l4.5 4.5L19 7.5"
        // settings pages and the shared page pieces
        case "sun": return "M12 16a4 4 0 1 0 0-8a4 4 0 1 0 0 8z M12 2.5v2 M12 19.5v2 M2.5 12h2 M19.5 12h2 M5.3 5.3l1.4 1.4 M17.3 17.3l1.4 1.4 M5.3 18.7l1.4-1.4 M17.3 6.7l1.4-1.4"
        case "moon": return "M20 14.5A8 8 0 1 1 9.5 4a6.5 6.5 0 0 0 10.5 10.5z"
        case "brightnessAuto": return "M12 21a9 9 0 1 0 0-18a9 9 0 1 0 0 18z M12 3v18 M12 8h4 M12 12h5 M12 16h4"
        case "globe": return "M12 21a9 9 0 1 0 0-18a9 9 0 1 0 0 18z M3 12h18 M12 3c2.5 2.5 3.8 5.5 3.8 9s-1.3 6.5-3.8 9 M12 3c-2.5 2.5-3.8 5.5-3.8 9s1.3 6.5 3.8 9"
        case "document": return "M7 3h7l5 5v12a1 1 0 0 1-1 1H7a1 1 0 0 1-1-1V4a1 1 0 0 1 1-1z M14 3v5h5 M9 13h6 M9 17h6"
        case "privacy": return "M12 3l8 3v5.5c0 4.8-3.4 8.2-8 9.5-4.6-1.3-8-4.7-8-9.5V6z M12 11a2 2 0 1 0 0-4a2 2 0 1 0 0 4z M8.5 15.5c.8-1.6 2-2.5 3.5-2.5s2.7.9 3.5 2.5"
        case "refresh": return "M19.5 12a7.5 7.5 0 1 1-2.2-5.3 M19.5 4v4.5H15"
        case "tablet": return "M6 3h12a1.5 1.5 0 0 1 1.5 1.5v15A1.5 1.5 0 0 1 18 21H6a1.5 1.5 0 0 1-1.5-1.5v-15A1.5 1.5 0 0 1 6 3z M11 18h2"
        case "desktop": return "M4 4h16a1 1 0 0 1 1 1v10a1 1 0 0 1-1 1H4a1 1 0 0 1-1-1V5a1 1 0 0 1 1-1z M12 16v4 M8 20h8"
        case "deviceOther": return "M4 6h9a1 1 0 0 1 1 1v10a1 1 0 0 1-1 1H4a1 1 0 0 1-1-1V7a1 1 0 0 1 1-1z M17 9h3a1 1 0 0 1 1 1v7a1 1 0 0 1-1 1h-3a1 1 0 0 1-1-1v-7a1 1 0 0 1 1-1z M7 21h4"
        case "bellRing": return "M6 16V11a6 6 0 0 1 12 0v5l1.5 2h-15z M10 20.5a2 2 0 0 0 4 0 M3 9a8 8 0 0 1 2.5-5 M21 9a8 8 0 0 0-2.5-5"
        case "bellOff": return "M6 16V11a6 6 0 0 1 12 0v5l1.5 2h-15z M10 20.5a2 2 0 0 0 4 0 M3.5 3.5l17 17"
        case "bedtime": return "M19 14.5A7.5 7.5 0 1 1 9.5 5a6 6 0 0 0 9.5 9.5z M15 4h3l-3 3.5h3"
        case "alarm": return "M12 20.5a7.5 7.5 0 1 0 0-15a7.5 7.5 0 1 0 0 15z M12 9v4l2.5 1.5 M3.5 6L7 3 M20.5 6L17 3"
        case "door": return "M6 21V4a1 1 0 0 1 1-1h10a1 1 0 0 1 1 1v17 M4 21h16 M14.5 12h.01"
        case "edit": return "M4 20h4L19 9l-4-4L4 16z M13.5 6.5l4 4"
        case "megaphone": return "M4 10v4a1 1 0 0 0 1 1h3l8 4V5L8 9H5a1 1 0 0 0-1 1z M8 15l1.5 5 M19 10v4"
        case "textSize": return "M4 7V5h10v2 M9 5v14 M7 19h4 M14 12v-1h6v1 M17 11v8 M15.5 19h3"
        case "plus": return "M12 5v14 M5 12h14"
        case "heart": return "M12 20s-7.5-4.6-7.5-10A4.3 4.3 0 0 1 12 7.3 4.3 4.3 0 0 1 19.5 10c0 5.4-7.5 10-7.5 10z"
        case "eyedropper": return "M14.5 4.5a2.1 2.1 0 0 1 3 0l2 2a2.1 2.1 0 0 1 0 3l-2 2-5-5z M12.5 6.5l-7.5 7.5v3.5h3.5l7.5-7.5 M4 20l1.5-1.5"
        case "layers": return "M12 4l9 5-9 5-9-5z M3 14l9 5 9-5"
        case "wallpaper": return "M4 8V5a1 1 0 0 1 1-1h3 M16 4h3a1 1 0 0 1 1 1v3 M20 16v3a1 1 0 0 1-1 1h-3 M8 20H5a1 1 0 0 1-1-1v-3 M7 16l3-3.5 2.5 2.5 1.5-1.5L17 16z"
        case "storefront": return "M4 9.5l1.5-5h13l1.5 5 M4 9.5a2.7 2.7 0 0 0 5.3 0 2.7 2.7 0 0 0 5.4 0 2.7 2.7 0 0 0 5.3 0 M5.5 12v8h13v-8 M10 20v-4.5h4V20"
        case "filterOff": return "M4 5h16l-6 7.5V19l-4-2v-4.5z M3.5 3.5l17 17"
        // The admin panel: its analytics tab, the dashboard's Android row and the broadcast's send.
        case "analytics": return "M5 4h14a1 1 0 0 1 1 1v14a1 1 0 0 1-1 1H5a1 1 0 0 1-1-1V5a1 1 0 0 1 1-1z M8.5 16.5v-4 M12 16.5v-9 M15.5 16.5v-6"
        case "android": return "M4 18a8 8 0 0 1 16 0z M7.5 11L5.5 8 M16.5 11l2-3 M9 14.5h.01 M15 14.5h.01"
        case "send": return "M4.5 4.5L20 12 4.5 19.5 7 12z M7 12h6"
        case "brokenImage": return "M5.5 4h13a1.5 1.5 0 0 1 1.5 1.5v13a1.5 1.5 0 0 1-1.5 1.5h-13A1.5 1.5 0 0 1 4 18.5v-13A1.5 1.5 0 0 1 5.5 4z M4 4l16 16"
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
