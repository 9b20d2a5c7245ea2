#pragma once

#include <string_view>
#include <variant>

namespace pylo::hub {

// The admin page adds it right after it creates the holder: the overview counters.
struct LoadStats {
    static constexpr std::string_view typeName = "LoadStats";
    friend bool operator==(const LoadStats &, const LoadStats &) = default;
};

using AdminEvent = std::variant<LoadStats>;

} // namespace pylo::hub
