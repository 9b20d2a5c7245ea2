import QtQuick
import Pylo.Hub

// The bottom sheet that sets hours, minutes and seconds with spinners and quick chips; only its
// apply button hands them on.
BottomSheet {
    id: sheet

    signal applied(int hour, int minute, int second)

    function openWith(h, m, s) {
        hours.value = h
        minutes.value = m
        seconds.value = s
        open()
    }

    title: "Точная настройка времени (ЧЧ:мм:сс)"
    initialFraction: 0.6
    minFraction: 0.45
    maxFraction: 0.95

    Flickable {
        width: parent.width
        height: parent.height
        contentHeight: body.height + 24
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: body
            x: 24
            width: parent.width - 48
            spacing: 16

            Text {
                width: parent.width
                text: "Точная настройка времени (ЧЧ:мм:сс)"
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
                    text: " : "
                    textFormat: Text.PlainText
                    color: Theme.colors.onSurface
                    font.pixelSize: 28 * Theme.fontScale
                    font.bold: true
                }
                TimeSpinner {
                    id: seconds
                    objectName: "spinSeconds"
                    label: "Секунды"
                    maximum: 59
                }
            }
            Text {
                text: "Быстрая подстройка:"
                textFormat: Text.PlainText
                color: Theme.colors.onSurfaceVariant
                font.family: Theme.fontFamily
                font.pixelSize: 13 * Theme.fontScale
            }
            Flow {
                width: parent.width
                spacing: 8
                Repeater {
                    model: [
                        { label: "-1ч", unit: 0, delta: -1 }, { label: "-1м", unit: 1, delta: -1 },
                        { label: "-10с", unit: 2, delta: -10 }, { label: "+10с", unit: 2, delta: 10 },
                        { label: "+1м", unit: 1, delta: 1 }, { label: "+1ч", unit: 0, delta: 1 }
                    ]
                    delegate: FilterChip {
                        required property var modelData
                        objectName: "quick" + modelData.label
                        text: modelData.label
                        Accessible.role: Accessible.Button
                        Accessible.checkable: false
                        onToggled: {
                            const spinner = [hours, minutes, seconds][modelData.unit]
                            spinner.value = TimeTravelSteps.shift(spinner.value, modelData.delta, spinner.maximum)
                        }
                    }
                }
            }
            PyloButton {
                objectName: "applyPreciseTime"
                width: parent.width
                text: "Применить точное время"
                onPressed: {
                    sheet.close()
                    sheet.applied(hours.value, minutes.value, seconds.value)
                }
            }
        }
    }
}
