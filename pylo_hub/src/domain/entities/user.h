#pragma once

#include <optional>

#include <QString>

#include "domain/entities/entity_hash.h"

namespace pylo::hub {

// The signed-in user's profile, and a row of the admin user list.
struct User {
    qint64 id = 0;
    std::optional<QString> lastname;
    QString name;
    std::optional<QString> firstname;
    QString username; // "" when the server sends none
    bool isAdmin = false;
    bool isDeveloper = false;
    std::optional<QString> moodleUsername; // only ever carried through the profile cache
    bool isBanned = false;
    std::optional<QString> avatar;

    friend bool operator==(const User &, const User &) = default;
    friend size_t qHash(const User &v, size_t seed = 0) {
        return entity_hash::fields(seed, v.id, v.lastname, v.name, v.firstname, v.username, v.isAdmin, v.isDeveloper,
                                   v.moodleUsername, v.isBanned, v.avatar);
    }
};

} // namespace pylo::hub
