#pragma once

#include <memory>

#include <QtQmlIntegration>

#include <QString>
#include <qcoro/qcorotask.h>

#include "presentation/schedule/bloc/subgroup_registry_state.h"
#include "state/cubit.h"

namespace pylo::hub {

// Hands the subgroup registry to the views: which study groups are subgroups of one base, so
// a lesson card can show the base name when all its subgroups attend. A loaded registry is
// kept for the whole run; after an error the next load tries again.
class SubgroupRegistryCubit : public PYLO_STATE_HOLDER(core::Cubit<SubgroupRegistryState>) {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The root view owns the one registry holder")
    Q_PROPERTY(bool loaded READ isLoaded NOTIFY stateChanged)

public:
    explicit SubgroupRegistryCubit(std::shared_ptr<SubgroupRegistryService> service);

    // Does nothing while a load runs or once the registry is loaded.
    QCoro::Task<> load();
    Q_INVOKABLE void requestLoad();

    bool isLoaded() const;
    // The base name the registry knows for a group, else an empty text.
    Q_INVOKABLE QString baseNameOf(const QString &groupName) const;

private:
    std::shared_ptr<SubgroupRegistryService> m_service;
};

} // namespace pylo::hub
