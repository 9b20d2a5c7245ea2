import QtQuick
import QtQuick.Controls
import Pylo.Hub

// The bottom sheet that sets hours, minutes and (unless `withSeconds` is false) seconds with
// spinners and quick chips; only its apply button hands them on.
Popup {
    id: sheet

    property string title: "Точная настройка времени (ЧЧ:мм:сс)"
    property string applyText: "Применить точное время"
    property bool withSeconds: true
    signal applied(int hour, int minute, int second)

    function openWith(h, m, s) {
        hours.value = h
        minutes.value = m
        seconds.value = s
        open()
    }

    modal: true
    parent: Overlay.overlay
    x: 0
    y: parent ? parent.height - height : 0
    width: parent ? parent.width : 0
    padding: 24
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    background: Rectangle {
        color: Theme.colors.surface
        radius: 28
        // Only the top corners are round.
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 28
            color: Theme.colors.surface
        }
    }

    contentItem: Column {
        spacing: 16

        Text {
            width: parent.width
            text: sheet.title
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            color: Theme.colors.onSurface
            font.family: Theme.fontFamily
            font.pixelSize: 18 * Theme.fontScale
            font.bold: true
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 8
            TimeSpinner {
                id: hours
                objectName: "spinHours"
                label: "Часы"
                maximum: 23
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: " : "
                textFormat: Text.PlainText
                color: Theme.colors.onSurface
                font.pixelSize: 28 * Theme.fontScale
                font.bold: true
            }
            TimeSpinner {
                id: minutes
                objectName: "spinMinutes"
                label: "Минуты"
                maximum: 59
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                visible: sheet.withSeconds
                text: " : "
                textFormat: Text.PlainText
                color: Theme.colors.onSurface
                font.pixelSize: 28 * Theme.fontScale
                font.bold: true
            }
            TimeSpinner {
                id: seconds
                objectName: "spinSeconds"
                visible: sheet.withSeconds
                label: "Секунды"
                maximum: 59
            }
        }
        Text {
            visible: sheet.withSeconds
            text: "Быстрая подстройка:"
            textFormat: Text.PlainText
            color: Theme.colors.onSurfaceVariant
            font.family: Theme.fontFamily
            font.pixelSize: 13 * Theme.fontScale
        }
        Flow {
            width: parent.width
            visible: sheet.withSeconds
            spacing: 8
            Repeater {
                model: [
                    { label: "-1ч", unit: 0, delta: -1 }, { label: "-1м", unit: 1, delta: -1 },
                    { label: "-10с", unit: 2, delta: -10 }, { label: "+10с", unit: 2, delta: 10 },
                    { label: "+1м", unit: 1, delta: 1 }, { label: "+1ч", unit: 0, delta: 1 }
                ]
                delegate: TravelChip {
                    required property var modelData
                    objectName: "quick" + modelData.label
                    text: modelData.label
                    onActivated: {
                        const spinner = [hours, minutes, seconds][modelData.unit]
                        spinner.value = TimeTravelSteps.shift(spinner.value, modelData.delta, spinner.maximum)
                    }
                }
            }
        }
        PyloButton {
            objectName: "applyPreciseTime"
            width: parent.width
            text: sheet.applyText
            onPressed: {
                sheet.close()
                sheet.applied(hours.value, minutes.value, seconds.value)
            }
        }
    }
}
