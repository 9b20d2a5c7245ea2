/*
 * Defines the authentication states as alternatives of one variant, so exactly one holds at a time
 * and a user exists only inside Authenticated. The holder starts in AuthInitial, and its request
 * handlers go through AuthLoading to one of the other three.
 */
#pragma once

#include <string_view>
#include <variant>

#include <QString>

#include "domain/entities/user.h"

namespace pylo::hub {

struct AuthInitial {
    static constexpr std::string_view typeName = "AuthInitial";
    friend bool operator==(const AuthInitial &, const AuthInitial &) = default;
};

// A sign-in, sign-out or session check is running.
struct AuthLoading {
    static constexpr std::string_view typeName = "AuthLoading";
    friend bool operator==(const AuthLoading &, const AuthLoading &) = default;
};

// A profile update replaces this value with a new one that keeps isNewLogin.
struct Authenticated {
    static constexpr std::string_view typeName = "Authenticated";
    User user;
    // True right after a sign-in, false after a restored session.
    bool isNewLogin = false;

    friend bool operator==(const Authenticated &, const Authenticated &) = default;
    QString textForm() const {
        return QStringLiteral("Authenticated(userId: %1, isNewLogin: %2)")
            .arg(user.id)
            .arg(isNewLogin ? QStringLiteral("true") : QStringLiteral("false"));
    }
};

// Reached after a sign-out, an expired session, or a session check that failed; it carries no
// reason.
struct Unauthenticated {
    static constexpr std::string_view typeName = "Unauthenticated";
    friend bool operator==(const Unauthenticated &, const Unauthenticated &) = default;
};

// The last sign-in failed with this message.
struct AuthError {
    static constexpr std::string_view typeName = "AuthError";
    QString message;

    friend bool operator==(const AuthError &, const AuthError &) = default;
    QString textForm() const { return QStringLiteral("AuthError(message: %1)").arg(message); }
};

using AuthState = std::variant<AuthInitial, AuthLoading, Authenticated, Unauthenticated, AuthError>;

} // namespace pylo::hub
