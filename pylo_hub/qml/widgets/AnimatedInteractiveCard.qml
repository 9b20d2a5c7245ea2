import QtQuick
import Pylo.Hub

// Wraps a view so that it grows under the pointer and shrinks while pressed. Only a tappable
// card reacts to presses and shows the click cursor; it is pressed like any control of the
// kit: by the pointer (however long the press), by Return, Enter or Space once Tab reached it,
// and by an assistive tool's press, each only while it is drawn. The card gives assistive tools
// no role of its own: its user names it (a button, a radio button) and says what it holds.
Item {
    id: card

    default property alias content: holder.data
    property bool tappable: false
    property real pressScale: 0.97
    property real hoverScale: 1.015
    property int duration: 400
    // The corner radius of what the card draws, for the focus ring around it.
    property real focusRadius: 0

    signal tapped()

    function activate() {
        if (card.tappable && card.visible && card.enabled)
            card.tapped()
    }

    readonly property bool isPressed: tappable && tap.pressed
    readonly property bool isHovered: hover.hovered

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height
    scale: isPressed ? pressScale : isHovered ? hoverScale : 1.0
    Behavior on scale {
        NumberAnimation { duration: card.duration; easing.type: Easing.OutElastic }
    }

    activeFocusOnTab: card.tappable
    // Not pressable while it is not drawn.
    Accessible.ignored: !card.visible
    Accessible.onPressAction: card.activate()
    Accessible.onToggleAction: card.activate()
    Keys.onReturnPressed: (event) => { if (!event.isAutoRepeat) card.activate() }
    Keys.onEnterPressed: (event) => { if (!event.isAutoRepeat) card.activate() }
    Keys.onSpacePressed: (event) => { if (!event.isAutoRepeat) card.activate() }

    Item {
        id: holder
        anchors.fill: parent
    }

    PressHandler {
        id: tap
        enabled: card.tappable
        onTapped: card.activate()
    }
    HoverHandler {
        id: hover
        cursorShape: card.tappable ? Qt.PointingHandCursor : Qt.ArrowCursor
    }
    FocusMark {
        controlRadius: card.focusRadius
    }
}
