#pragma once

#include <string_view>
#include <variant>

#include <QString>

namespace pylo::hub {

// The work-mode page adds it once, when it creates the holder.
struct LoadWorkMode {
    static constexpr std::string_view typeName = "LoadWorkMode";
    friend bool operator==(const LoadWorkMode &, const LoadWorkMode &) = default;
};

using WorkModeEvent = std::variant<LoadWorkMode>;

} // namespace pylo::hub
