/*
 * The stages of a registry load, held in one variant so that exactly one is current. Only the
 * loaded stage carries data; the others have no fields, so two values of the same one always
 * compare equal.
 */
#pragma once

#include <string_view>
#include <variant>

#include <QString>

#include "data/services/subgroup_registry_service.h"

namespace pylo::hub {

struct SubgroupRegistryInitial {
    static constexpr std::string_view typeName = "SubgroupRegistryInitial";
    bool operator==(const SubgroupRegistryInitial &) const = default;
};

struct SubgroupRegistryLoading {
    static constexpr std::string_view typeName = "SubgroupRegistryLoading";
    bool operator==(const SubgroupRegistryLoading &) const = default;
};

// The registry as it was when the load ended; later background refreshes of the service do
// not show here.
struct SubgroupRegistryLoaded {
    static constexpr std::string_view typeName = "SubgroupRegistryLoaded";
    SubgroupRegistry registry;
    bool operator==(const SubgroupRegistryLoaded &) const = default;
    // Gives the entry count instead of the contents: three entries read "SubgroupRegistryLoaded(3
    // groups)".
    QString textForm() const { return QStringLiteral("SubgroupRegistryLoaded(%1 groups)").arg(registry.size()); }
};

// Carries no reason: the cubit passes a caught exception to addError, and a load that ends
// unloaded without one looks the same here.
struct SubgroupRegistryError {
    static constexpr std::string_view typeName = "SubgroupRegistryError";
    bool operator==(const SubgroupRegistryError &) const = default;
};

using SubgroupRegistryState =
    std::variant<SubgroupRegistryInitial, SubgroupRegistryLoading, SubgroupRegistryLoaded, SubgroupRegistryError>;

} // namespace pylo::hub
