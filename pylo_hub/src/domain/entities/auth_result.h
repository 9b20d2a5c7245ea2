/*
 * Bundles the tokens and the user of one sign-in into a single comparable, hashable value.
 */
#pragma once

#include <optional>

#include <QString>

#include "domain/entities/entity_hash.h"
#include "domain/entities/user.h"

namespace pylo::hub {

// The answer of a successful sign-in.
struct AuthResult {
    QString accessToken;
    std::optional<QString> refreshToken;
    User user;

    // Both friends reach into `user`, so User must keep its own operator== and qHash.
    friend bool operator==(const AuthResult &, const AuthResult &) = default;
    friend size_t qHash(const AuthResult &v, size_t seed = 0) {
        return entity_hash::fields(seed, v.accessToken, v.refreshToken, v.user);
    }
};

} // namespace pylo::hub
