#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>

namespace pylo::core {
class StateHolderBase;
}

namespace pylo::hub {

// Tells its listeners once for every state a state holder emits; the router listens to one over
// the authentication holder to run its redirect again.
class BlocRefreshListenable : public QObject {
    Q_OBJECT

public:
    explicit BlocRefreshListenable(core::StateHolderBase *stateHolder, QObject *parent = nullptr);
    ~BlocRefreshListenable() override;

    // Ends the subscription: no notification follows. Idempotent.
    void dispose();
    bool isDisposed() const { return !m_subscription; }

signals:
    void notified();

private:
    QMetaObject::Connection m_subscription;
};

} // namespace pylo::hub
