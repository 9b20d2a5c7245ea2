#pragma once

#include <memory>

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace pylo::hub {

// Touch feedback where the device has an actuator. A desktop computer has none, so the
// application's own backend does nothing; suites put in one that records.
class HapticFeedback {
public:
    virtual ~HapticFeedback() = default;
    virtual void lightImpact() = 0;
    virtual void mediumImpact() = 0;
    virtual void selectionClick() = 0;
};

class NoHapticFeedback final : public HapticFeedback {
public:
    void lightImpact() override {}
    void mediumImpact() override {}
    void selectionClick() override {}
};

// How views ask for touch feedback. In QML:
//
//     onPressed: Haptics.lightImpact()
//     onMoved: Haptics.selectionClick()     // a slider or picker passing a step
//
// Each QML engine has its own instance over NoHapticFeedback.
class Haptics : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit Haptics(QObject *parent = nullptr) : QObject(parent), m_backend(std::make_shared<NoHapticFeedback>()) {}

    Q_INVOKABLE void lightImpact() { m_backend->lightImpact(); }
    Q_INVOKABLE void mediumImpact() { m_backend->mediumImpact(); }
    Q_INVOKABLE void selectionClick() { m_backend->selectionClick(); }

    // A null backend stands for "none": the no-op one.
    void setBackend(std::shared_ptr<HapticFeedback> backend) {
        m_backend = backend ? std::move(backend) : std::make_shared<NoHapticFeedback>();
    }

private:
    std::shared_ptr<HapticFeedback> m_backend;
};

} // namespace pylo::hub
