/*
 * Drives the stress test and exposes its tiles to views as a list model. The tiles are made once;
 * after that each step measures the time since the previous tick, moves a copy of them and hands
 * it back to the model, which notifies the views. Steps do nothing until the stress flag is on,
 * and switching it on resets the tick.
 */
#include "presentation/shader/view/shader_test_view_model.h"

#include <chrono>
#include <numbers>

namespace pylo::hub {

// The list is flat: a valid parent is a tile, and tiles have no children.
int GlassParticleModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_particles.size()); }

QVariant GlassParticleModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= int(m_particles.size()))
        return {};
    const GlassParticle &p = m_particles[static_cast<size_t>(index.row())];
    switch (role) {
    case XRole:
        return p.position.x();
    case YRole:
        return p.position.y();
    case SizeRole:
        return p.size;
    case AngleRole:
        // Views turn by degrees.
        return p.angle * 180 / std::numbers::pi;
    default:
        return {};
    }
}

QHash<int, QByteArray> GlassParticleModel::roleNames() const {
    return {{XRole, "particleX"}, {YRole, "particleY"}, {SizeRole, "particleSize"}, {AngleRole, "particleAngle"}};
}

void GlassParticleModel::setParticles(std::vector<GlassParticle> particles) {
    // A changed count alters the rows, so views must rebuild. With an equal count only the values
    // are announced, which lets views keep their delegates during the animation.
    if (particles.size() != m_particles.size()) {
        beginResetModel();
        m_particles = std::move(particles);
        endResetModel();
        return;
    }
    m_particles = std::move(particles);
    // An empty list has no last row to name in the signal.
    if (!m_particles.empty())
        emit dataChanged(index(0), index(int(m_particles.size()) - 1));
}

ShaderTestViewModel::TimeSource ShaderTestViewModel::steadyTime() {
    return [] {
        using namespace std::chrono;
        return qint64(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
    };
}

// An empty function falls back to the system source. m_lastTick is initialised by calling m_time,
// so m_time has to stay declared before it.
ShaderTestViewModel::ShaderTestViewModel(UniformSource uniform, TimeSource time, QObject *parent)
    : QObject(parent), m_uniform(uniform ? std::move(uniform) : systemUniformSource()),
      m_time(time ? std::move(time) : steadyTime()), m_lastTick(m_time()) {}

void ShaderTestViewModel::setSwitchValue(bool value) {
    if (m_switchValue == value)
        return;
    m_switchValue = value;
    emit switchValueChanged();
}

void ShaderTestViewModel::setSelectedIndex(int index) {
    if (m_selectedIndex == index)
        return;
    m_selectedIndex = index;
    emit selectedIndexChanged();
}

void ShaderTestViewModel::makeParticles(double width, double height) {
    if (hasParticles())
        return;
    m_particles.setParticles(makeGlassParticles(kParticleCount, QSizeF(width, height), m_uniform));
    emit hasParticlesChanged();
}

void ShaderTestViewModel::toggleStress() {
    m_stress = !m_stress;
    // Without this the first step after a pause would move the tiles by the whole pause.
    if (m_stress)
        m_lastTick = m_time();
    emit stressChanged();
}

void ShaderTestViewModel::step(double width, double height) {
    if (!m_stress)
        return;
    const qint64 now = m_time();
    // Microseconds to seconds: 16000 between ticks gives 0.016.
    const double dt = double(now - m_lastTick) / 1e6;
    m_lastTick = now;
    // The model lends its tiles read-only, so the step works on a copy.
    std::vector<GlassParticle> particles = m_particles.particles();
    stepGlassParticles(particles, dt, QSizeF(width, height));
    m_particles.setParticles(std::move(particles));
}

} // namespace pylo::hub
