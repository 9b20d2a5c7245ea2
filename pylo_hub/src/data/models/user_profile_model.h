#pragma once

#include <optional>

#include <QString>

#include "data/models/server_addresses.h"
#include "domain/entities/entity_hash.h"
#include "domain/entities/user.h"
#include "utils/json_read.h"

namespace pylo::hub {

// The "user" object of the sign-in and current-user answers, and a row of the admin user list.
// Its flag keys are camel case ("isAdmin"), unlike the other models.
struct UserProfileModel {
    qint64 id = 0;
    std::optional<QString> lastname;
    QString name;
    std::optional<QString> firstname;
    QString username;
    bool isAdmin = false;
    bool isDeveloper = false;
    bool isBanned = false;
    std::optional<QString> avatar;

    // The avatar may come under any of six keys; a path that begins with "/" is completed with
    // the web site's base address. Throws core::JsonTypeError on a value of the wrong type.
    static UserProfileModel fromJson(const core::Json &object, const ServerAddresses &addresses);
    core::Json toJson() const;
    QString toString() const;

    friend bool operator==(const UserProfileModel &, const UserProfileModel &) = default;
    friend size_t qHash(const UserProfileModel &v, size_t seed = 0) {
        return entity_hash::fields(seed, v.id, v.lastname, v.name, v.firstname, v.username, v.isAdmin, v.isDeveloper,
                                   v.isBanned, v.avatar);
    }
};

struct UserProfileModelMapper {
    static User toDomain(const UserProfileModel &model);
};

} // namespace pylo::hub
