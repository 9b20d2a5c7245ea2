#pragma once

#include <string_view>
#include <variant>

#include <QString>

namespace pylo::hub {

// The devices page adds it when it opens and on "Повторить": the user's active sessions.
struct LoadSessions {
    static constexpr std::string_view typeName = "LoadSessions";
    friend bool operator==(const LoadSessions &, const LoadSessions &) = default;
};

// Ends one session of another device.
struct RevokeSessionEvent {
    static constexpr std::string_view typeName = "RevokeSessionEvent";
    qint64 sessionId = 0;
    QString textForm() const { return QStringLiteral("RevokeSessionEvent(%1)").arg(sessionId); }
    friend bool operator==(const RevokeSessionEvent &, const RevokeSessionEvent &) = default;
};

// Ends every session but this device's.
struct RevokeAllSessionsEvent {
    static constexpr std::string_view typeName = "RevokeAllSessionsEvent";
    friend bool operator==(const RevokeAllSessionsEvent &, const RevokeAllSessionsEvent &) = default;
};

using SettingsEvent = std::variant<LoadSessions, RevokeSessionEvent, RevokeAllSessionsEvent>;

} // namespace pylo::hub
