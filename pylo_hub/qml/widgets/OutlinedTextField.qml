import QtQuick
import Pylo.Hub

// A text field outlined all round. Its label lies inside it while it is empty and unfocused and
// floats onto the top edge, into a gap of the outline, once it has the focus or holds text.
// `maxLines` 1 is one line (Return submits); more wraps and grows with its text up to that many
// lines and then scrolls; 0 grows without end. It is never lower than `minLines` lines.
// `validator` answers the message for a text, or "" when the text is valid; the message shows
// under the field once validate() ran.
//
//     OutlinedTextField { objectName: "newsTitle"; width: parent.width; label: "Заголовок новости" }
//     OutlinedTextField { label: "Описание"; maxLines: 3 }
Column {
    id: field

    property string label
    property string hint
    property alias text: edit.text
    property int minLines: 1
    property int maxLines: 1
    property real fontSize: 16
    property real radius: 12
    property var validator: null
    property string errorText

    readonly property Item input: edit
    readonly property bool floated: edit.activeFocus || edit.text.length > 0
    readonly property bool multiLine: field.maxLines !== 1

    signal submitted()

    function validate() {
        // It holds a function the caller passes; Qt 6.4's qmllint cannot tell a callable var from a value.
        field.errorText = field.validator ? (field.validator(edit.text) || "") : "" // qmllint disable type
        return field.errorText === ""
    }
    function focusInput() {
        edit.forceActiveFocus()
    }

    spacing: 4

    Item {
        id: box
        objectName: "fieldBox"

        readonly property real padding: 16
        // One line's height comes from the font alone: the edit of a single line is as high as the
        // box, and the edit's content height follows its height, so reading it here was a binding
        // loop each time the text scale changed.
        readonly property real lineHeight: field.multiLine && edit.lineCount > 0 ? edit.contentHeight / edit.lineCount
                                                                                 : metrics.height
        readonly property int shownLines: Math.max(field.minLines, field.maxLines > 0 ? Math.min(edit.lineCount, field.maxLines)
                                                                                        : edit.lineCount)
        readonly property color outlineColor: field.errorText !== "" ? Theme.colors.error
                                              : edit.activeFocus ? Theme.colors.primary : Theme.colors.outline
        readonly property real outlineWidth: edit.activeFocus ? 2 : 1
        // The outline's gap for the floated label, from the label's start less 4 to its end plus 4.
        readonly property real gapStart: 12
        property real gap: field.floated && field.label !== "" ? floatedMetrics.advanceWidth + 8 : 0
        Behavior on gap { NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }

        width: field.width
        height: Math.max(field.multiLine ? 0 : 52, box.shownLines * box.lineHeight + 2 * box.padding)
        opacity: field.enabled ? 1 : 0.6

        FontMetrics { id: metrics; font: edit.font }
        TextMetrics {
            id: floatedMetrics
            font.pixelSize: 12 * Theme.fontScale
            text: field.label
        }

        // The outline is made anew each time the field comes into a window. Qt 6.4's software
        // shape renderer outlives the node it draws into and tells a new node from the old one by
        // its address alone: a field taken out of the window (its sheet closed) and shown again
        // gets a new node, which the allocator may place where the old one was, and the renderer
        // then writes its paths into that node's empty list (a crash now and then, inside
        // QQuickShape::updatePaintNode). A Shape of its own per window has no node before its
        // first.
        Loader {
            anchors.fill: parent
            active: box.Window.window !== null
            // This file's ids, read inside a component: Qt 6.4's qmllint stops at a component's edge.
            sourceComponent: FieldOutline {
                objectName: "fieldOutline"
                radius: field.radius // qmllint disable unqualified
                color: box.outlineColor // qmllint disable unqualified
                lineWidth: box.outlineWidth // qmllint disable unqualified
                gapStart: box.gapStart // qmllint disable unqualified
                gap: box.gap // qmllint disable unqualified
            }
        }

        // A press on the box anywhere, however long it was held, puts the cursor in the field.
        PressHandler {
            enabled: field.enabled
            onTapped: edit.forceActiveFocus()
        }

        Flickable {
            id: flick
            x: box.padding
            y: box.padding
            width: box.width - 2 * box.padding
            height: box.height - 2 * box.padding
            contentWidth: edit.width
            contentHeight: edit.height
            clip: true
            // One line follows its cursor; a field of several lines also scrolls by the wheel or a drag.
            interactive: field.multiLine && contentHeight > height
            boundsBehavior: Flickable.StopAtBounds

            function keepInView(r) {
                if (r.x < contentX)
                    contentX = r.x
                else if (r.x + r.width > contentX + width)
                    contentX = r.x + r.width - width
                if (r.y < contentY)
                    contentY = r.y
                else if (r.y + r.height > contentY + height)
                    contentY = r.y + r.height - height
            }

            TextEdit {
                id: edit
                objectName: "fieldInput"
                width: field.multiLine ? flick.width : Math.max(flick.width, implicitWidth)
                // A wrapping edit is as high as its text: its lines set the box's height.
                height: field.multiLine ? implicitHeight : Math.max(flick.height, implicitHeight)
                activeFocusOnTab: true
                wrapMode: field.multiLine ? TextEdit.Wrap : TextEdit.NoWrap
                textFormat: TextEdit.PlainText
                selectByMouse: true
                color: Theme.colors.onSurface
                selectionColor: Theme.withOpacity(Theme.colors.primary, 0.35)
                selectedTextColor: Theme.colors.onSurface
                font.pixelSize: field.fontSize * Theme.fontScale
                Accessible.role: Accessible.EditableText
                Accessible.name: field.label !== "" ? field.label : field.hint
                Accessible.description: field.errorText !== "" ? field.errorText : (field.label !== "" ? field.hint : "")

                onCursorRectangleChanged: flick.keepInView(cursorRectangle)
                // One line holds no line breaks, also pasted ones.
                onTextChanged: {
                    if (!field.multiLine && /[\r\n]/.test(text))
                        text = text.replace(/[\r\n]+/g, " ")
                    if (field.errorText !== "")
                        field.validate()
                }
                // A text edit would take Tab as a character: it moves the focus, as in every field.
                Keys.onTabPressed: (event) => {
                    const next = edit.nextItemInFocusChain(true)
                    if (next)
                        next.forceActiveFocus(Qt.TabFocusReason)
                }
                Keys.onBacktabPressed: (event) => {
                    const previous = edit.nextItemInFocusChain(false)
                    if (previous)
                        previous.forceActiveFocus(Qt.BacktabFocusReason)
                }
                Keys.onReturnPressed: (event) => {
                    if (field.multiLine) {
                        event.accepted = false
                        return
                    }
                    field.submitted()
                }
                Keys.onEnterPressed: (event) => {
                    if (field.multiLine) {
                        event.accepted = false
                        return
                    }
                    field.submitted()
                }

                Text {
                    objectName: "fieldHint"
                    width: flick.width
                    visible: edit.text.length === 0 && field.hint !== "" && (field.floated || field.label === "")
                    text: field.hint
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Theme.withOpacity(Theme.colors.onSurface, 0.5)
                    font: edit.font
                    Accessible.ignored: true
                }
            }
        }

        Text {
            id: floatingLabel
            objectName: "fieldLabel"
            visible: field.label !== ""
            x: field.floated ? box.gapStart + 4 : box.padding
            y: field.floated ? -height / 2 : box.padding + (box.lineHeight - height) / 2
            text: field.label
            textFormat: Text.PlainText
            elide: Text.ElideRight
            width: Math.min(implicitWidth, box.width - x - box.padding)
            color: field.errorText !== "" ? Theme.colors.error
                   : edit.activeFocus ? Theme.colors.primary : Theme.colors.onSurfaceVariant
            font.pixelSize: (field.floated ? 12 : field.fontSize) * Theme.fontScale
            // The field is named by it.
            Accessible.ignored: true
            Behavior on y { NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }
            Behavior on x { NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }
            Behavior on font.pixelSize { NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }
        }
    }

    Text {
        objectName: "fieldError"
        visible: field.errorText !== ""
        width: field.width
        leftPadding: 16
        text: field.errorText
        textFormat: Text.PlainText
        color: Theme.colors.error
        font.pixelSize: 12 * Theme.fontScale
        wrapMode: Text.Wrap
        // Read as the field's description.
        Accessible.ignored: true
    }
}
