#pragma once

#include <functional>
#include <vector>

#include <QAbstractListModel>
#include <QObject>
#include <QtQmlIntegration>

#include "presentation/shader/view/glass_particles.h"

namespace pylo::hub {

// The stress test's tiles for a Repeater: place, size and turn of each.
class GlassParticleModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The tiles come with the shader page's view model")

public:
    enum Role { XRole = Qt::UserRole + 1, YRole, SizeRole, AngleRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const std::vector<GlassParticle> &particles() const { return m_particles; }
    void setParticles(std::vector<GlassParticle> particles);

private:
    std::vector<GlassParticle> m_particles;
};

// The shader page's own state: the switch value and the selected bar item (which outlive a
// stress run), the stress flag and the twenty tiles with their physics. The physics takes its
// time step from the time source, so the motion does not depend on the frame rate, and a pause
// of the stress test is not counted.
class ShaderTestViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The shader page's view model comes with its page")
    Q_PROPERTY(bool switchValue READ switchValue WRITE setSwitchValue NOTIFY switchValueChanged)
    Q_PROPERTY(int selectedIndex READ selectedIndex WRITE setSelectedIndex NOTIFY selectedIndexChanged)
    Q_PROPERTY(bool stress READ stress NOTIFY stressChanged)
    Q_PROPERTY(bool hasParticles READ hasParticles NOTIFY hasParticlesChanged)
    Q_PROPERTY(pylo::hub::GlassParticleModel *particles READ particles CONSTANT)

public:
    static constexpr int kParticleCount = 20;
    // Monotonic microseconds.
    using TimeSource = std::function<qint64()>;
    static TimeSource steadyTime();

    explicit ShaderTestViewModel(UniformSource uniform = systemUniformSource(), TimeSource time = steadyTime(),
                                 QObject *parent = nullptr);

    bool switchValue() const { return m_switchValue; }
    void setSwitchValue(bool value);
    int selectedIndex() const { return m_selectedIndex; }
    void setSelectedIndex(int index);
    bool stress() const { return m_stress; }
    bool hasParticles() const { return m_particles.rowCount() > 0; }
    GlassParticleModel *particles() { return &m_particles; }

    // Makes the tiles once, for the window size of that moment.
    Q_INVOKABLE void makeParticles(double width, double height);
    // Flips the stress test; starting it counts time from now.
    Q_INVOKABLE void toggleStress();
    // One physics step on a tick of the stress controller, in the current window size.
    Q_INVOKABLE void step(double width, double height);

signals:
    void switchValueChanged();
    void selectedIndexChanged();
    void stressChanged();
    void hasParticlesChanged();

private:
    UniformSource m_uniform;
    TimeSource m_time;
    qint64 m_lastTick;
    bool m_switchValue = false;
    int m_selectedIndex = 0;
    bool m_stress = false;
    GlassParticleModel m_particles;
};

} // namespace pylo::hub
