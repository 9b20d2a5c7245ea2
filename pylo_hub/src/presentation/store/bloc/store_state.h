#pragma once

#include <string_view>
#include <variant>

namespace pylo::hub {

struct StoreInitial {
    static constexpr std::string_view typeName = "StoreInitial";
    friend bool operator==(const StoreInitial &, const StoreInitial &) = default;
};

using StoreState = std::variant<StoreInitial>;

} // namespace pylo::hub
