/*
 * Holds the id and name of a faculty or a group as read from JSON, and maps each to its domain
 * entity through a stateless mapper.
 */
#pragma once

#include <QString>

#include "domain/entities/entity_hash.h"
#include "domain/entities/faculty.h"
#include "domain/entities/group.h"
#include "utils/json_read.h"

namespace pylo::hub {

// An element of the faculty list.
struct FacultyModel {
    qint64 id = 0;
    QString name;

    static FacultyModel fromJson(const core::Json &object);
    core::Json toJson() const;
    QString toString() const;

    friend bool operator==(const FacultyModel &, const FacultyModel &) = default;
    // Hashes the same two fields that operator== compares, so equal models get equal hashes. A new
    // member joins the defaulted comparison by itself, but not this list.
    friend size_t qHash(const FacultyModel &v, size_t seed = 0) { return entity_hash::fields(seed, v.id, v.name); }
};

// An element of a faculty's group list.
struct GroupModel {
    qint64 id = 0;
    QString name;

    static GroupModel fromJson(const core::Json &object);
    core::Json toJson() const;
    QString toString() const;

    friend bool operator==(const GroupModel &, const GroupModel &) = default;
    friend size_t qHash(const GroupModel &v, size_t seed = 0) { return entity_hash::fields(seed, v.id, v.name); }
};

struct FacultyModelMapper {
    // The values are positional and must follow the member order of Faculty.
    static Faculty toDomain(const FacultyModel &model) { return Faculty{model.id, model.name}; }
};

struct GroupModelMapper {
    static Group toDomain(const GroupModel &model) { return Group{model.id, model.name}; }
};

} // namespace pylo::hub
