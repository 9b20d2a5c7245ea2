import QtQuick
import Pylo.Hub

// A labelled text field of the kit. It is active (primary border) while it has the focus or
// holds text. `validator` answers the message for a text, or "" when the text is valid; the
// message shows once validate() ran. Tab reaches its input like any control, and Return in it
// emits submitted(): the page moves on to the next field ("next") or submits ("done").
Column {
    id: field

    property string label
    property string hint
    property string prefixIcon
    property alias text: textInput.text
    property bool obscureText: false
    property int inputMethodHints: Qt.ImhNone
    property var validator: null
    property Component suffix: null
    property string errorText

    readonly property Item input: textInput
    readonly property bool active: textInput.activeFocus || textInput.text.length > 0

    signal submitted()

    function validate() {
        // It holds a function the caller passes; Qt 6.4's qmllint cannot tell a callable var from a value.
        field.errorText = field.validator ? (field.validator(textInput.text) || "") : "" // qmllint disable type
        return field.errorText === ""
    }

    function focusInput() {
        textInput.forceActiveFocus()
    }

    spacing: 6

    Text {
        textFormat: Text.PlainText
        visible: field.label !== ""
        text: field.label
        color: Theme.colors.onSurface
        font.pixelSize: 14 * Theme.fontScale
        font.weight: Font.Medium
        // The field is named by it.
        Accessible.ignored: true
    }

    Rectangle {
        id: box
        objectName: "fieldBox"
        width: field.width
        height: Math.max(52, textInput.implicitHeight + 8)
        radius: 12
        color: Theme.colors.surfaceContainerHighest
        border.width: 1
        border.color: field.active ? Theme.colors.primary : Theme.withOpacity(Theme.colors.outlineVariant, 0.4)
        Behavior on border.color {
            ColorAnimation { duration: 200; easing.type: Easing.InOutQuad }
        }

        // A press on the box anywhere, however long it was held, puts the cursor in the field.
        PressHandler {
            onTapped: textInput.forceActiveFocus()
        }

        Row {
            anchors.fill: parent
            anchors.leftMargin: 14
            anchors.rightMargin: 10
            spacing: 0

            Icon {
                anchors.verticalCenter: parent.verticalCenter
                visible: field.prefixIcon !== ""
                name: field.prefixIcon
                size: 20
                color: field.active ? Theme.colors.primary : Theme.colors.onSurface
            }
            Item {
                visible: field.prefixIcon !== ""
                width: 12
                height: 1
            }
            // A plain TextInput, not a Controls TextField: a TextField in password mode sets the
            // accessible password flag, under which Qt Quick answers an empty name and
            // description, and a screen reader would announce a nameless "password text". The
            // input tells the accessibility bus it is a password field from its echo mode alone.
            TextInput {
                id: textInput
                objectName: "fieldInput"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - x - (suffixLoader.active ? suffixLoader.width + 8 : 0)
                height: contentHeight + 16
                verticalAlignment: TextInput.AlignVCenter
                clip: true
                selectByMouse: true
                activeFocusOnTab: true
                color: Theme.colors.onSurface
                selectionColor: Theme.withOpacity(Theme.colors.primary, 0.35)
                selectedTextColor: Theme.colors.onSurface
                font.pixelSize: 16 * Theme.fontScale
                echoMode: field.obscureText ? TextInput.Password : TextInput.Normal
                inputMethodHints: field.inputMethodHints
                Accessible.role: Accessible.EditableText
                Accessible.name: field.label !== "" ? field.label : field.hint
                Accessible.description: field.errorText !== "" ? field.errorText
                                                               : (field.label !== "" ? field.hint : "")
                onAccepted: field.submitted()
                onTextEdited: if (field.errorText !== "") field.validate()

                Text {
                    objectName: "fieldHint"
                    anchors.fill: parent
                    verticalAlignment: Text.AlignVCenter
                    visible: textInput.text.length === 0 && field.hint !== ""
                    text: field.hint
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Theme.withOpacity(Theme.colors.onSurface, 0.5)
                    font: textInput.font
                    // The field's own name or description says it already.
                    Accessible.ignored: true
                }
            }
            Item {
                visible: suffixLoader.active
                width: 8
                height: 1
            }
            Loader {
                id: suffixLoader
                anchors.verticalCenter: parent.verticalCenter
                active: field.suffix !== null
                sourceComponent: field.suffix
            }
        }

        // The primary border says "active" for a field holding text too; the keyboard's place
        // is marked as on every control.
        FocusMark {
            target: textInput
            controlRadius: box.radius
        }
    }

    Text {
        textFormat: Text.PlainText
        objectName: "fieldError"
        visible: field.errorText !== ""
        width: field.width
        leftPadding: 14
        text: field.errorText
        color: Theme.colors.error
        font.pixelSize: 12 * Theme.fontScale
        wrapMode: Text.Wrap
        // Read as the field's description.
        Accessible.ignored: true
    }
}
