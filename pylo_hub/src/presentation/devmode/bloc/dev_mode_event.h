#pragma once

#include <string_view>
#include <variant>

#include <QString>

namespace pylo::hub {

// The developer cabinet adds it when it opens: the developer's add-ons.
struct LoadDevAddons {
    static constexpr std::string_view typeName = "LoadDevAddons";
    friend bool operator==(const LoadDevAddons &, const LoadDevAddons &) = default;
};

using DevModeEvent = std::variant<LoadDevAddons>;

} // namespace pylo::hub
