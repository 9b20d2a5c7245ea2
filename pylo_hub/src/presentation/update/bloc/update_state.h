#pragma once

#include <string_view>
#include <variant>

namespace pylo::hub {

struct UpdateInitial {
    static constexpr std::string_view typeName = "UpdateInitial";
    friend bool operator==(const UpdateInitial &, const UpdateInitial &) = default;
};

using UpdateState = std::variant<UpdateInitial>;

} // namespace pylo::hub
