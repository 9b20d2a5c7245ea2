/*
 * Creates the tiles from a supplied random source and moves them on by a time step. Both functions
 * work on plain data and keep no state between calls, so a fixed source and fixed steps give
 * repeatable motion.
 */
#include "presentation/shader/view/glass_particles.h"

#include <algorithm>
#include <random>

namespace pylo::hub {

UniformSource systemUniformSource() {
    // Copies of the returned function share one engine and so continue a single sequence instead
    // of repeating it.
    auto engine = std::make_shared<std::mt19937_64>(std::random_device{}());
    return [engine] { return std::uniform_real_distribution<double>(0.0, 1.0)(*engine); };
}

std::vector<GlassParticle> makeGlassParticles(int count, QSizeF window, const UniformSource &uniform) {
    std::vector<GlassParticle> particles;
    particles.reserve(static_cast<size_t>(std::max(0, count)));
    for (int i = 0; i < count; ++i) {
        GlassParticle p;
        // Each draw gets its own statement because C++ leaves the evaluation order of function
        // arguments open; x must take the first number.
        const double px = uniform();
        const double py = uniform();
        p.position = QPointF(px * window.width(), py * window.height());
        const double vx = uniform();
        const double vy = uniform();
        p.velocity = QPointF((vx - 0.5) * 800, (vy - 0.5) * 800);
        p.size = uniform() * 100 + 80;
        p.spin = (uniform() - 0.5) * 4;
        particles.push_back(p);
    }
    return particles;
}

namespace {

// One axis: reverse and clamp into [0, max(0, extent - size)] when the tile left it.
void bounce(double &position, double &velocity, double size, double extent) {
    // Floored at 0 because std::clamp needs its lower bound not to exceed the upper one.
    const double limit = std::max(0.0, extent - size);
    if (position < 0 || position > extent - size) {
        velocity = -velocity;
        position = std::clamp(position, 0.0, limit);
    }
}

} // namespace

void stepGlassParticles(std::vector<GlassParticle> &particles, double dt, QSizeF window) {
    for (GlassParticle &p : particles) {
        p.position += p.velocity * dt;
        p.angle += p.spin * dt;
        double x = p.position.x();
        double y = p.position.y();
        double vx = p.velocity.x();
        double vy = p.velocity.y();
        bounce(x, vx, p.size, window.width());
        bounce(y, vy, p.size, window.height());
        p.position = QPointF(x, y);
        p.velocity = QPointF(vx, vy);
    }
}

} // namespace pylo::hub
