#pragma once

#include <optional>

#include <QString>

#include "data/models/server_addresses.h"
#include "data/models/user_profile_model.h"
#include "domain/entities/entity_hash.h"
#include "utils/json_read.h"

namespace pylo::hub {

// The answer of the sign-in request. The auth repository decides what a usable answer is; this
// model only reads it (an answer without "user" is not a reading failure).
struct AuthResponseModel {
    bool success = false;
    std::optional<QString> accessToken;
    std::optional<QString> refreshToken;
    std::optional<UserProfileModel> user;

    static AuthResponseModel fromJson(const core::Json &object, const ServerAddresses &addresses);
    core::Json toJson() const;
    // Tokens are secrets: the text form says only whether they are there.
    QString toString() const;

    friend bool operator==(const AuthResponseModel &, const AuthResponseModel &) = default;
    friend size_t qHash(const AuthResponseModel &v, size_t seed = 0) {
        return entity_hash::fields(seed, v.success, v.accessToken, v.refreshToken, v.user);
    }
};

} // namespace pylo::hub
