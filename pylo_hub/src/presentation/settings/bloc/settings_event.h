#pragma once

#include <string_view>
#include <variant>

#include <QString>

namespace pylo::hub {

// The devices page adds it when it opens: the user's active sessions.
struct LoadSessions {
    static constexpr std::string_view typeName = "LoadSessions";
    friend bool operator==(const LoadSessions &, const LoadSessions &) = default;
};

using SettingsEvent = std::variant<LoadSessions>;

} // namespace pylo::hub
