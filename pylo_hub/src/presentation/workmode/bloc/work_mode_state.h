#pragma once

#include <string_view>
#include <variant>

namespace pylo::hub {

struct WorkModeInitial {
    static constexpr std::string_view typeName = "WorkModeInitial";
    friend bool operator==(const WorkModeInitial &, const WorkModeInitial &) = default;
};

using WorkModeState = std::variant<WorkModeInitial>;

} // namespace pylo::hub
