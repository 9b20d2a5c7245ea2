#pragma once

#include <string_view>
#include <variant>

namespace pylo::hub {

struct DevModeInitial {
    static constexpr std::string_view typeName = "DevModeInitial";
    friend bool operator==(const DevModeInitial &, const DevModeInitial &) = default;
};

using DevModeState = std::variant<DevModeInitial>;

} // namespace pylo::hub
