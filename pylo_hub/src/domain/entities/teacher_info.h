#pragma once

#include <optional>

#include <QString>

#include "domain/entities/entity_hash.h"

namespace pylo::hub {

// A teacher's card.
struct TeacherInfo {
    std::optional<QString> name;       // short name as the server keys it
    std::optional<QString> fullName;   // equal to name when the server gives none
    std::optional<QString> lookupName; // the name the card was asked for
    std::optional<QString> department;
    std::optional<QString> email;
    std::optional<QString> phone;
    std::optional<QString> description;
    std::optional<QString> photoUrl;
    std::optional<qint64> lessonsCount;
    std::optional<qint64> groupsCount;

    friend bool operator==(const TeacherInfo &, const TeacherInfo &) = default;
    friend size_t qHash(const TeacherInfo &v, size_t seed = 0) {
        return entity_hash::fields(seed, v.name, v.fullName, v.lookupName, v.department, v.email, v.phone, v.description,
                                   v.photoUrl, v.lessonsCount, v.groupsCount);
    }
};

} // namespace pylo::hub
