#pragma once

#include <functional>
#include <vector>

#include <QPointF>
#include <QSizeF>

namespace pylo::hub {

// One spinning glass tile of the stress test, in logical pixels, seconds and radians.
struct GlassParticle {
    QPointF position; // top-left corner on the page
    QPointF velocity; // pixels per second
    double size = 0;  // side of the square tile
    double spin = 0;  // radians per second
    double angle = 0; // current rotation

    friend bool operator==(const GlassParticle &, const GlassParticle &) = default;
};

// A uniform draw in [0, 1).
using UniformSource = std::function<double()>;
// An unseeded source for the page.
UniformSource systemUniformSource();

// `count` tiles for a window of `window`: position anywhere in it, up to 400 px/s either way on
// each axis, 80 to 180 wide, up to 2 rad/s either way, unturned. Draws, per tile: two for the
// position, two for the velocity, one for the size, one for the spin.
std::vector<GlassParticle> makeGlassParticles(int count, QSizeF window, const UniformSource &uniform);

// Moves every tile by `dt` seconds and bounces it off the window's edges: a tile past an edge
// turns back on that axis and is put back inside; a window smaller than a tile keeps it at 0.
void stepGlassParticles(std::vector<GlassParticle> &particles, double dt, QSizeF window);

} // namespace pylo::hub
