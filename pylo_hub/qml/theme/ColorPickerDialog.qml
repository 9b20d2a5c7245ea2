import QtQuick
import QtQuick.Controls
import Pylo.Hub

// Picks one colour of a custom theme: the saturation and value square, the hue and alpha strips,
// the HEX field and eighteen presets. "Готово" answers the colour through `picked`; "Отмена",
// the cross or a tap outside answer nothing.
Popup {
    id: dialog

    property string title
    signal picked(color value)

    function openWith(initial, heading) {
        dialog.title = heading
        picker.initialColor = initial
        hexField.text = picker.hexText
        dialog.open()
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(420, (parent ? parent.width : 420) - 48)
    height: Math.min(content.implicitHeight + 48 + 64, 680, (parent ? parent.height : 680) - 48)
    modal: true
    // It takes the keyboard while open, on "Готово"; Escape closes it, and closed it gives the
    // keyboard back to the colour row that opened it.
    focus: true
    padding: 24
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    PopupFocus {
        popup: dialog
        initial: doneButton
    }
    background: Rectangle {
        radius: 32
        color: Theme.colors.surface
        border.width: 1
        border.color: Theme.withOpacity(Theme.colors.outlineVariant, 0.3)
    }

    ColorPickerModel {
        id: picker
        onHexTextChanged: if (hexField.text !== picker.hexText) hexField.text = picker.hexText
    }

    // The actions stay in reach under the part that scrolls. What it clips reaches past the
    // controls at its edges by the room of their focus rings, and they sit that far inside it.
    Flickable {
        id: pickerScroll
        objectName: "pickerScroll"
        readonly property real ringRoom: 6
        x: -ringRoom
        anchors.top: parent.top
        anchors.topMargin: -ringRoom
        anchors.bottom: actions.top
        anchors.bottomMargin: 16 - ringRoom
        width: parent.width + 2 * ringRoom
        contentHeight: content.implicitHeight + 2 * ringRoom
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: content
            objectName: "colorPicker"
            x: pickerScroll.ringRoom
            y: pickerScroll.ringRoom
            width: parent.width - 2 * pickerScroll.ringRoom
            spacing: 16

            Row {
                width: parent.width
                spacing: 12
                Rectangle {
                    objectName: "pickerSwatch"
                    width: 36; height: 36; radius: 12
                    color: picker.color
                    border.width: 1
                    border.color: Theme.withOpacity(Theme.colors.outline, 0.3)
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 36 - 48 - 24
                    text: dialog.title
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Theme.colors.onSurface
                    font.pixelSize: 18 * Theme.fontScale
                    font.weight: Font.DemiBold
                    Accessible.role: Accessible.Heading
                    Accessible.name: dialog.title
                }
                Pressable {
                    objectName: "pickerClose"
                    width: 48; height: 36
                    radius: 12
                    color: pressed ? Theme.withOpacity(Theme.colors.onSurface, 0.08) : "transparent"
                    Accessible.name: "Закрыть"
                    onActivated: dialog.close()
                    Icon { anchors.centerIn: parent; name: "close"; color: Theme.colors.onSurfaceVariant }
                }
            }

            ColorPlane {
                id: square
                objectName: "saturationValueSquare"
                kind: ColorPlane.Square
                width: parent.width
                height: 0.72 * width
                radius: 20
                hue: picker.hue
                saturation: picker.saturation
                value: picker.value
                Accessible.role: Accessible.Slider
                Accessible.name: "Насыщенность и яркость"
                MouseArea {
                    anchors.fill: parent
                    preventStealing: true
                    onPressed: (mouse) => picker.dragSquare(mouse.x, mouse.y, width, height)
                    onPositionChanged: (mouse) => picker.dragSquare(mouse.x, mouse.y, width, height)
                }
            }
            ColorPlane {
                objectName: "hueStrip"
                kind: ColorPlane.Hue
                width: parent.width
                height: 30
                radius: 14
                hue: picker.hue
                Accessible.role: Accessible.Slider
                Accessible.name: "Оттенок"
                MouseArea {
                    anchors.fill: parent
                    preventStealing: true
                    onPressed: (mouse) => picker.dragHue(mouse.x, width)
                    onPositionChanged: (mouse) => picker.dragHue(mouse.x, width)
                }
            }
            ColorPlane {
                objectName: "alphaStrip"
                kind: ColorPlane.Alpha
                width: parent.width
                height: 24
                radius: 11
                alpha: picker.alpha
                color: picker.color
                Accessible.role: Accessible.Slider
                Accessible.name: "Прозрачность"
                MouseArea {
                    anchors.fill: parent
                    preventStealing: true
                    onPressed: (mouse) => picker.dragAlpha(mouse.x, width)
                    onPositionChanged: (mouse) => picker.dragAlpha(mouse.x, width)
                }
            }

            Row {
                width: parent.width
                spacing: 12
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "HEX"
                    textFormat: Text.PlainText
                    color: Theme.colors.onSurfaceVariant
                    font.pixelSize: 14 * Theme.fontScale
                    font.weight: Font.DemiBold
                }
                Rectangle {
                    width: parent.width - 52
                    height: 44
                    radius: 14
                    color: Theme.colors.surfaceContainerHighest
                    Text {
                        textFormat: Text.PlainText
                        id: hash
                        x: 14
                        anchors.verticalCenter: parent.verticalCenter
                        text: "#"
                        color: Theme.colors.onSurfaceVariant
                        font.family: "Inter"
                        font.pixelSize: 16
                    }
                    TextInput {
                        id: hexField
                        objectName: "hexField"
                        anchors.left: hash.right
                        anchors.leftMargin: 4
                        anchors.right: parent.right
                        anchors.rightMargin: 14
                        anchors.verticalCenter: parent.verticalCenter
                        maximumLength: picker.hexMaxLength
                        inputMethodHints: Qt.ImhPreferUppercase | Qt.ImhNoPredictiveText
                        color: Theme.colors.onSurface
                        selectByMouse: true
                        activeFocusOnTab: true
                        font.family: "Inter"
                        font.pixelSize: 16
                        Accessible.role: Accessible.EditableText
                        Accessible.name: "HEX"
                        // Dropped characters go as they are typed or pasted; the text is never rewritten otherwise.
                        onTextEdited: {
                            const kept = picker.typeHex(text)
                            if (kept !== text)
                                text = kept
                        }
                        onAccepted: picker.typeHex(text)
                    }
                }
            }

            Flow {
                objectName: "presets"
                width: parent.width
                spacing: 10
                Repeater {
                    model: picker.presets
                    delegate: Rectangle {
                        required property color modelData
                        required property int index
                        // This file's ids, read inside a component: Qt 6.4's qmllint stops at a component's edge.
                        readonly property bool chosen: picker.presetIndex === index // qmllint disable unqualified
                        objectName: "preset_" + index
                        width: 34; height: 34; radius: 10
                        color: modelData
                        border.width: chosen ? 2.5 : 1
                        border.color: chosen ? Theme.colors.onSurface : Theme.withOpacity(Theme.colors.outline, 0.3)
                        Behavior on border.width { NumberAnimation { duration: 200 } }
                        Accessible.role: Accessible.Button
                        Accessible.name: "Цвет " + modelData
                        Accessible.onPressAction: picker.pickPreset(index) // qmllint disable unqualified
                        PressHandler {
                            onTapped: picker.pickPreset(parent.index) // qmllint disable unqualified
                        }
                        HoverHandler { cursorShape: Qt.PointingHandCursor }
                    }
                }
            }

        }
    }
        Row {
            id: actions
            anchors.bottom: parent.bottom
            width: parent.width
            spacing: 12
            Rectangle {
                objectName: "pickerCancel"
                width: (parent.width - 12) / 2
                height: 48
                radius: 24
                color: "transparent"
                Accessible.role: Accessible.Button
                Accessible.name: "Отмена"
                Accessible.onPressAction: dialog.close()
                activeFocusOnTab: true
                Keys.onReturnPressed: (event) => { if (!event.isAutoRepeat) dialog.close() }
                Keys.onEnterPressed: (event) => { if (!event.isAutoRepeat) dialog.close() }
                Keys.onSpacePressed: (event) => { if (!event.isAutoRepeat) dialog.close() }
                FocusMark { controlRadius: 24 }
                Text {
                    anchors.centerIn: parent
                    text: "Отмена"
                    textFormat: Text.PlainText
                    color: Theme.colors.primary
                    font.pixelSize: 15 * Theme.fontScale
                    font.weight: Font.DemiBold
                }
                PressHandler { onTapped: dialog.close() }
            }
            Rectangle {
                id: doneButton
                objectName: "pickerDone"
                width: (parent.width - 12) / 2
                height: 48
                radius: 24
                color: Theme.ext.accentColor
                Accessible.role: Accessible.Button
                Accessible.name: "Готово"
                Accessible.onPressAction: done()
                activeFocusOnTab: true
                Keys.onReturnPressed: (event) => { if (!event.isAutoRepeat) done() }
                Keys.onEnterPressed: (event) => { if (!event.isAutoRepeat) done() }
                Keys.onSpacePressed: (event) => { if (!event.isAutoRepeat) done() }
                FocusMark { controlRadius: 24 }
                function done() {
                    dialog.picked(picker.color)
                    dialog.close()
                }
                Text {
                    anchors.centerIn: parent
                    text: "Готово"
                    textFormat: Text.PlainText
                    color: Theme.colors.onPrimary
                    font.pixelSize: 15 * Theme.fontScale
                    font.weight: Font.DemiBold
                }
                PressHandler { onTapped: parent.done() }
            }
        }
}
