/*
 * Defines what can be asked of or reported to the authentication holder, as plain values joined in
 * the AuthEvent variant. Three are requests posted by its public calls, and SessionExpired and
 * UserUpdated come from the repository's streams. The two events with data add a textForm that
 * names the user and leaves out the rest.
 */
#pragma once

#include <string_view>
#include <variant>

#include <QString>

#include "domain/entities/user.h"

namespace pylo::hub {

struct LoginRequested {
    static constexpr std::string_view typeName = "LoginRequested";
    QString userName;
    QString password;

    friend bool operator==(const LoginRequested &, const LoginRequested &) = default;
    // Event texts reach the observers and the log: the password stays out.
    QString textForm() const { return QStringLiteral("LoginRequested(userName: %1)").arg(userName); }
};

struct LogoutRequested {
    static constexpr std::string_view typeName = "LogoutRequested";
    friend bool operator==(const LogoutRequested &, const LogoutRequested &) = default;
};

struct CheckSessionRequested {
    static constexpr std::string_view typeName = "CheckSessionRequested";
    friend bool operator==(const CheckSessionRequested &, const CheckSessionRequested &) = default;
};

struct SessionExpired {
    static constexpr std::string_view typeName = "SessionExpired";
    friend bool operator==(const SessionExpired &, const SessionExpired &) = default;
};

// Carries the whole profile, which replaces the one in the Authenticated state; the text form
// shows just the id.
struct UserUpdated {
    static constexpr std::string_view typeName = "UserUpdated";
    User user;

    friend bool operator==(const UserUpdated &, const UserUpdated &) = default;
    QString textForm() const { return QStringLiteral("UserUpdated(userId: %1)").arg(user.id); }
};

using AuthEvent = std::variant<LoginRequested, LogoutRequested, CheckSessionRequested, SessionExpired, UserUpdated>;

} // namespace pylo::hub
