/*
 * Loads the subgroup registry through the service and answers base name lookups from the state it
 * last emitted. A lookup never starts a load, so a view has to request one first and read again
 * when the state changes.
 */
#include "presentation/schedule/bloc/subgroup_registry_cubit.h"

#include "data/services/subgroup_registry_service.h"
#include "utils/detach.h"
#include "utils/keep_alive.h"

namespace pylo::hub {

SubgroupRegistryCubit::SubgroupRegistryCubit(std::shared_ptr<SubgroupRegistryService> service)
    : Cubit(SubgroupRegistryInitial{}), m_service(std::move(service)) {}

QCoro::Task<> SubgroupRegistryCubit::load() {
    if (std::holds_alternative<SubgroupRegistryLoaded>(state()) || std::holds_alternative<SubgroupRegistryLoading>(state()))
        co_return;
    const auto alive = core::keepAlive(this);
    // Emitted before the first suspension, so a second call made during the wait stops at the
    // check above.
    emitState(SubgroupRegistryLoading{});
    bool failed = false;
    try {
        co_await m_service->ensureLoaded();
    } catch (...) {
        failed = true;
        addError(std::current_exception());
    }
    // The holder may have been closed during the wait; keepAlive keeps the object, not its right
    // to emit.
    if (isClosed())
        co_return;
    // A wait that ends without an exception is not enough: the service must also report the
    // registry as loaded.
    if (!failed && m_service->isLoaded())
        emitState(SubgroupRegistryLoaded{m_service->registrySnapshot()});
    else
        emitState(SubgroupRegistryError{});
}

void SubgroupRegistryCubit::requestLoad() { core::detach(load(), subgroupRegistryLog()); }

bool SubgroupRegistryCubit::isLoaded() const { return std::holds_alternative<SubgroupRegistryLoaded>(state()); }

QString SubgroupRegistryCubit::baseNameOf(const QString &groupName) const {
    const auto *loaded = std::get_if<SubgroupRegistryLoaded>(&state());
    if (!loaded)
        return {};
    const auto info = loaded->registry.value(groupName);
    return info ? info->baseName : QString();
}

} // namespace pylo::hub
