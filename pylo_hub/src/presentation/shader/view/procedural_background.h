#pragma once

#include <QImage>
#include <QSize>

namespace pylo::hub {

// The shader page's colourful picture: a dark diagonal gradient, a checkerboard and a grid of
// 60, six rounded blocks, five outlined discs, diagonal lines every 80 and a rainbow bar, drawn
// on an area of 1080 x 1920 units into an image of `pixels` (1080 x 1920 unless a test asks for
// less). The same every time.
inline constexpr QSize kProceduralPictureSize(1080, 1920);
QImage renderProceduralBackground(QSize pixels = kProceduralPictureSize);

} // namespace pylo::hub
