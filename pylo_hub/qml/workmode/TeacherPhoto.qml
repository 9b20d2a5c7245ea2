import QtQuick
import Pylo.Hub

// A teacher's photo from the network, cut to a circle. `status` (the values of Image.status)
// tells the holder whether to show its loading or fallback look around it; a photo that fails
// is simply not drawn, and says nothing.
Canvas {
    id: photo

    property url source
    readonly property bool hasSource: photo.source.toString() !== ""
    property int status: Image.Null
    readonly property bool ready: photo.status === Image.Ready

    Accessible.role: Accessible.Graphic
    Accessible.name: "Фото преподавателя"

    function load() {
        photo.status = photo.hasSource ? Image.Loading : Image.Null
        if (photo.hasSource)
            photo.loadImage(photo.source)
        requestPaint()
    }
    onSourceChanged: load()
    Component.onCompleted: load()
    onImageLoaded: {
        if (!photo.hasSource)
            return
        photo.status = photo.isImageError(photo.source) ? Image.Error
                     : photo.isImageLoaded(photo.source) ? Image.Ready : photo.status
        requestPaint()
    }
    onPaint: {
        const ctx = getContext("2d")
        ctx.reset()
        if (!photo.ready)
            return
        ctx.beginPath()
        ctx.arc(width / 2, height / 2, Math.min(width, height) / 2, 0, 2 * Math.PI)
        ctx.closePath()
        ctx.clip()
        ctx.drawImage(photo.source, 0, 0, width, height)
    }
}
