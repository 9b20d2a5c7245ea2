#include "di/service_locator.h"

namespace pylo::core {

std::shared_ptr<void> ServiceLocator::lookup(const std::type_info &type) {
    auto it = m_entries.find(std::type_index(type));
    if (it == m_entries.end())
        throw StateError("No registration of " + qualifiedTypeName(type).toStdString() + " in the service locator");
    Entry &e = it->second;
    const std::string typeName = e.typeName.toStdString();
    switch (e.kind) {
    case Kind::Singleton:
        return e.instance;
    case Kind::Pending:
        throw StateError(typeName + " is not ready yet: its asynchronous recipe has not finished");
    case Kind::LazySingleton:
        if (e.instance)
            return e.instance;
        [[fallthrough]];
    case Kind::Factory:
        break;
    }
    if (e.building)
        throw StateError("The recipe of " + typeName + " looks " + typeName + " up itself");
    // A recipe may register further types; references into the map survive that.
    e.building = true;
    std::shared_ptr<void> made;
    try {
        made = e.recipe();
    } catch (...) {
        e.building = false;
        throw;
    }
    e.building = false;
    if (!made)
        throw StateError("The recipe of " + typeName + " built nothing");
    if (e.kind == Kind::LazySingleton)
        e.instance = made;
    return made;
}

void ServiceLocator::drop(const std::type_index &key) {
    m_entries.erase(key);
    std::erase(m_order, key);
}

void ServiceLocator::reset() {
    ++m_generation;
    while (!m_order.empty()) {
        const std::type_index key = m_order.back();
        m_order.pop_back();
        // The entry leaves the map before its instance dies, so a destructor that looks
        // something up meets only the older registrations.
        auto node = m_entries.extract(key);
    }
    m_entries.clear();
}

ServiceLocator &getIt() {
    static ServiceLocator locator;
    return locator;
}

} // namespace pylo::core
