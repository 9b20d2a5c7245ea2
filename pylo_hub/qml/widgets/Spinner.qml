import QtQuick
import Pylo.Hub

// A circular progress indicator that turns for as long as it is visible.
Canvas {
    id: spinner

    property color color: Theme.colors.primary
    property real strokeWidth: 2.5

    implicitWidth: 24
    implicitHeight: 24
    Accessible.role: Accessible.Animation
    Accessible.name: "Загрузка"

    onPaint: {
        const ctx = getContext("2d")
        ctx.reset()
        const r = Math.min(width, height) / 2 - strokeWidth
        ctx.lineWidth = strokeWidth
        ctx.lineCap = "round"
        ctx.strokeStyle = spinner.color
        ctx.beginPath()
        ctx.arc(width / 2, height / 2, r, 0, Math.PI * 1.5, false)
        ctx.stroke()
    }
    onColorChanged: requestPaint()

    RotationAnimator on rotation {
        from: 0
        to: 360
        duration: 1000
        loops: Animation.Infinite
        running: spinner.visible
    }
}
