import QtQuick
import QtQuick.Templates as T

// Gives a popup (a dialog, a sheet) the keyboard while it is open and hands it back, when the
// popup closes, to the item that had it before: the row that opened the dialog, the page under
// the sheet. Without it the keyboard stays with the window's root once the popup is gone, so Tab
// starts over and the frame's keys (the arrows, Ctrl+F, F5) go nowhere. Every popup of the kit
// has one; `initial` is what takes the keyboard when the popup opens (a dialog's default button).
//
//     Dialog {
//         id: dialog
//         focus: true
//         PopupFocus { popup: dialog; initial: confirmButton }
//     }
QtObject {
    id: keeper

    // The templates' type: a dialog of the style is no Popup of the style.
    required property T.Popup popup
    property Item initial: null
    // The item that had the keyboard when the popup began to open.
    property Item returnTo: null

    readonly property Connections _follow: Connections {
        target: keeper.popup
        function onAboutToShow() {
            const parentItem = keeper.popup.parent
            const holder = parentItem !== null ? parentItem.Window.activeFocusItem : null
            // A popup opened from inside another one hands the keyboard back to that one.
            keeper.returnTo = holder
            // The popup's own scope gives it to this item once the popup takes the keyboard.
            if (keeper.initial !== null)
                keeper.initial.focus = true
        }
        function onOpened() {
            if (keeper.initial !== null && keeper.initial.visible && !keeper.initial.activeFocus)
                keeper.initial.forceActiveFocus(Qt.PopupFocusReason)
        }
        function onClosed() {
            const target = keeper.returnTo
            keeper.returnTo = null
            // Only to an item that is still there to be used: a dialog whose action closed the
            // page under it leaves the keyboard with the page that follows.
            if (target !== null && target.visible && target.enabled)
                target.forceActiveFocus(Qt.PopupFocusReason)
        }
    }
}
