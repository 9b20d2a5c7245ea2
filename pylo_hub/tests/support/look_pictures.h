#pragma once

#include <chrono>

#include <QImage>
#include <QQuickWindow>
#include <QString>

// The pictures of the look suite: a window's picture once it has settled, and its comparison with
// a reviewed reference, which leaves the new picture and a picture of the difference where a
// person can open them.
namespace pylo::test {

// How far a picture may stray from its reference. A pixel differs when each pixel of the
// reference at most one pixel from it has a channel more than `channel` levels (of 255) away: the
// rasteriser's antialiasing of letter and curve edges moves by a few levels between builds of
// FreeType and pixman, and a text placed half a pixel over moves its strokes' edges by a pixel;
// neither is a change of the look. The picture differs when more than `pixels` pixels do: a
// letter changed, a part moved by two pixels or a colour changed in a small icon is more than
// that.
struct PictureTolerance {
    int channel = 24;
    int pixels = 16;
};

struct PictureDifference {
    bool sameSize = false;
    int differing = 0;
    // The new picture, faded, with each differing pixel in full magenta.
    QImage marked;
};

PictureDifference comparePictures(const QImage &reference, const QImage &picture, int channelTolerance);

// The window's items drawn afresh into a picture of their own, over the window's colour. Not the
// window's own picture: the software renderer repaints only what changed since its last frame,
// and where a text was repainted over its own earlier letters the letters come out heavier, so
// what the window holds depends on the frames that came before, which no two runs share.
QImage drawnAfresh(QQuickWindow *window);

// What the window shows once it is still: four pictures taken one after the other are the same.
// Waits `bound` at most; `settled` says whether it got there.
QImage settledPicture(QQuickWindow *window, std::chrono::milliseconds bound, bool *settled);

// Compares `picture` with the reference file. Empty when it matches; else what is wrong ("no
// reference yet", or how many pixels differ) with the paths of the new picture and of the
// difference, written as <outDir>/<name>.png and <outDir>/<name>.diff.png.
QString checkPicture(const QImage &picture, const QString &referenceFile, const QString &outDir, const QString &name,
                     PictureTolerance tolerance = {});

} // namespace pylo::test
