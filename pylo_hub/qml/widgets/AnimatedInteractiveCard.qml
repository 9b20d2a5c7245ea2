import QtQuick

// Wraps a view so that it grows under the pointer and shrinks while pressed. Only a tappable
// card reacts to presses and shows the click cursor.
Item {
    id: card

    default property alias content: holder.data
    property bool tappable: false
    property real pressScale: 0.97
    property real hoverScale: 1.015
    property int duration: 400

    signal tapped()

    readonly property bool isPressed: tappable && tap.pressed
    readonly property bool isHovered: hover.hovered

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height
    scale: isPressed ? pressScale : isHovered ? hoverScale : 1.0
    Behavior on scale {
        NumberAnimation { duration: card.duration; easing.type: Easing.OutElastic }
    }

    Item {
        id: holder
        anchors.fill: parent
    }

    TapHandler {
        id: tap
        enabled: card.tappable
        onTapped: card.tapped()
    }
    HoverHandler {
        id: hover
        cursorShape: card.tappable ? Qt.PointingHandCursor : Qt.ArrowCursor
    }
}
