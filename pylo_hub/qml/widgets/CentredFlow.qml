import QtQuick

// Lays its children out as words of a centred line that wraps: each row takes as many children
// as fit the width, `spacing` apart, and is centred on its own, as a centred paragraph is.
// Children keep their own size (a link stays one piece). Its height is that of its rows.
//
//     CentredFlow {
//         width: parent.width
//         spacing: 3
//         Text { text: "Нажимая" }
//         LinkText { text: "пользовательское соглашение" }
//     }
Item {
    id: flow

    property real spacing: 0
    property real rowSpacing: 0

    implicitHeight: 0

    function relayout() {
        // A child's change can still arrive while the line goes away.
        if (flow === null)
            return
        const items = []
        for (let i = 0; i < flow.children.length; ++i)
            if (flow.children[i].visible)
                items.push(flow.children[i])
        let rows = [], row = [], rowWidth = 0
        for (const item of items) {
            const wanted = row.length === 0 ? item.implicitWidth : rowWidth + flow.spacing + item.implicitWidth
            if (row.length > 0 && wanted > flow.width) {
                rows.push({ items: row, width: rowWidth })
                row = [item]
                rowWidth = item.implicitWidth
            } else {
                row.push(item)
                rowWidth = wanted
            }
        }
        if (row.length > 0)
            rows.push({ items: row, width: rowWidth })
        let y = 0
        for (const r of rows) {
            let x = Math.max(0, (flow.width - r.width) / 2)
            let height = 0
            for (const item of r.items)
                height = Math.max(height, item.implicitHeight)
            for (const item of r.items) {
                item.width = Math.min(item.implicitWidth, flow.width)
                item.height = item.implicitHeight
                item.x = x
                item.y = y + (height - item.implicitHeight)
                x += item.implicitWidth + flow.spacing
            }
            y += height + flow.rowSpacing
        }
        flow.implicitHeight = rows.length > 0 ? y - flow.rowSpacing : 0
    }

    onWidthChanged: flow.relayout()
    onSpacingChanged: flow.relayout()
    onChildrenChanged: flow.relayout()
    // Its children are given once; a text scale or a font that changes their size lays out anew.
    Component.onCompleted: {
        for (let i = 0; i < flow.children.length; ++i) {
            flow.children[i].implicitWidthChanged.connect(flow.relayout)
            flow.children[i].implicitHeightChanged.connect(flow.relayout)
            flow.children[i].visibleChanged.connect(flow.relayout)
        }
        flow.relayout()
    }
}
