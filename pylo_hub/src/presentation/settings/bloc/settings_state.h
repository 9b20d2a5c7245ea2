#pragma once

#include <string_view>
#include <variant>

namespace pylo::hub {

struct SettingsInitial {
    static constexpr std::string_view typeName = "SettingsInitial";
    friend bool operator==(const SettingsInitial &, const SettingsInitial &) = default;
};

using SettingsState = std::variant<SettingsInitial>;

} // namespace pylo::hub
