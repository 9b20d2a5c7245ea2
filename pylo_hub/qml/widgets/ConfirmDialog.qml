import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pylo.Hub

// A question before an action: a title, a text, "Отмена" and a confirming action (in the
// error colour when `destructive`; white on the error colour when it is also `filled`, and a
// filled primary pill when it is `filled` alone). A dialog with more to say than one text sets
// its own `contentItem` (AnalyticsConsentDialog).
// "Отмена", Esc and a tap outside only close it; the confirming action closes it and then
// emits confirmed(). It takes the keyboard while open: Tab goes between its two buttons, Return
// or Space presses the focused one, and the default one is focused when it opens: the confirming
// action, or "Отмена" where the action is `destructive`, so that a Return pressed without
// reading does no harm. When it closes, the keyboard goes back to where it was.
//
//     ConfirmDialog {
//         id: revokeAll
//         objectName: "revokeAllDialog"      // its buttons: revokeAllDialogConfirm, revokeAllDialogCancel
//         title: "Завершение сеансов"
//         text: "Вы уверены, что хотите завершить все остальные активные сеансы?"
//         confirmText: "Завершить"
//         onConfirmed: bloc.revokeAll()
//     }
//     ... onTapped: revokeAll.open()
//
// One dialog can serve several questions: set title, text and confirmText, then open().
Dialog {
    id: dialog

    property string text
    property string confirmText: "OK"
    property string cancelText: "Отмена"
    property bool destructive: true
    property bool filled: false
    readonly property bool _filledError: dialog.filled && dialog.destructive

    signal confirmed()
    signal cancelled()

    property bool _confirming: false

    modal: true
    focus: true
    closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
    anchors.centerIn: Overlay.overlay
    width: Math.min(420, (Overlay.overlay ? Overlay.overlay.width : 420) - 48)
    padding: 24
    topPadding: 20
    onAboutToShow: dialog._confirming = false
    onClosed: {
        if (!dialog._confirming)
            dialog.cancelled()
    }

    background: Rectangle {
        radius: 28
        color: Theme.colors.surfaceContainerHigh
    }

    // Each text sits in an item whose height is the text's at the dialog's width: a wrapping
    // text's height follows its width, and left to the dialog the two would wait on each other.
    header: Item {
        implicitHeight: titleText.implicitHeight
        Text {
            id: titleText
            objectName: dialog.objectName + "Title"
            width: dialog.width
            leftPadding: 24
            rightPadding: 24
            topPadding: 24
            text: dialog.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.colors.onSurface
            font.pixelSize: 22 * Theme.fontScale
            font.weight: Font.Medium
            Accessible.role: Accessible.Heading
            Accessible.name: dialog.title
        }
    }

    contentItem: Item {
        implicitHeight: questionText.implicitHeight
        Text {
            id: questionText
            objectName: dialog.objectName + "Text"
            width: dialog.availableWidth
            text: dialog.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.colors.onSurfaceVariant
            font.pixelSize: 14 * Theme.fontScale
            lineHeight: 1.2
            Accessible.role: Accessible.StaticText
            Accessible.name: dialog.text
        }
    }

    PopupFocus {
        popup: dialog
        initial: dialog.destructive ? cancelButton : confirmButton
    }

    footer: RowLayout {
        spacing: 8
        Item { Layout.fillWidth: true }
        DialogTextButton {
            id: cancelButton
            objectName: dialog.objectName + "Cancel"
            Layout.bottomMargin: 16
            text: dialog.cancelText
            textColor: Theme.colors.primary
            onActivated: dialog.close()
        }
        DialogTextButton {
            id: confirmButton
            objectName: dialog.objectName + "Confirm"
            Layout.bottomMargin: 16
            Layout.rightMargin: 16
            text: dialog.confirmText
            textColor: dialog._filledError ? Theme.colors.onError
                     : dialog.filled ? Theme.colors.onPrimary
                     : dialog.destructive ? Theme.colors.error : Theme.colors.primary
            fillColor: dialog._filledError ? Theme.colors.error : dialog.filled ? Theme.colors.primary : "transparent"
            onActivated: {
                dialog._confirming = true
                dialog.close()
                dialog.confirmed()
            }
        }
    }
}
