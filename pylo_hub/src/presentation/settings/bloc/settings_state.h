#pragma once

#include <string_view>
#include <variant>

#include <QList>
#include <QString>

#include "domain/entities/user_session.h"

namespace pylo::hub {

struct SettingsInitial {
    static constexpr std::string_view typeName = "SettingsInitial";
    friend bool operator==(const SettingsInitial &, const SettingsInitial &) = default;
};

// A load or a revoke is running.
struct SettingsLoading {
    static constexpr std::string_view typeName = "SettingsLoading";
    friend bool operator==(const SettingsLoading &, const SettingsLoading &) = default;
};

// The sessions in the server's order: this device's first.
struct SettingsLoaded {
    static constexpr std::string_view typeName = "SettingsLoaded";
    QList<UserSession> sessions;
    QString textForm() const { return QStringLiteral("SettingsLoaded(%1 sessions)").arg(sessions.size()); }
    friend bool operator==(const SettingsLoaded &, const SettingsLoaded &) = default;
};

// The text of the failure that ended the last operation.
struct SettingsError {
    static constexpr std::string_view typeName = "SettingsError";
    QString message;
    QString textForm() const { return QStringLiteral("SettingsError(%1)").arg(message); }
    friend bool operator==(const SettingsError &, const SettingsError &) = default;
};

using SettingsState = std::variant<SettingsInitial, SettingsLoading, SettingsLoaded, SettingsError>;

} // namespace pylo::hub
