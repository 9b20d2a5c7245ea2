import QtQuick
import Pylo.Hub

// A wrapping row of FilterChips over one chosen value. `model` is a list of
// { label, value }; the chip whose value equals `selectedValue` is on. A tap on a chip that is
// off emits chipSelected(value); a tap on the chip that is on emits chipUnselected(value).
// The row changes nothing itself: the owner sets `selectedValue`.
//
//     FilterChipRow {
//         objectName: "reminderChips"            // chips: reminderChips_5, reminderChips_10, ...
//         model: [5, 10, 15].map(n => ({ label: n + " мин", value: n }))
//         selectedValue: dialog.minutes
//         onChipSelected: (value) => dialog.minutes = value
//     }
Flow {
    id: chips

    property var model: []
    property var selectedValue: undefined

    signal chipSelected(var value)
    signal chipUnselected(var value)

    spacing: 8

    Repeater {
        model: chips.model
        delegate: FilterChip {
            required property var modelData
            // This file's ids, read inside a component: Qt 6.4's qmllint stops at a component's edge.
            objectName: chips.objectName + "_" + modelData.value // qmllint disable unqualified
            text: modelData.label
            selected: chips.selectedValue !== undefined && chips.selectedValue === modelData.value // qmllint disable unqualified
            onToggled: (on) => on ? chips.chipSelected(modelData.value) : chips.chipUnselected(modelData.value)
        }
    }
}
