#pragma once

#include <optional>

#include <QString>

#include "data/models/server_addresses.h"
#include "domain/entities/entity_hash.h"
#include "domain/entities/teacher_info.h"
#include "utils/json_read.h"

namespace pylo::hub {

// An element of the teacher list, the "teacher" object of one teacher's answer, and a row of
// the admin teacher list. Every key may be missing.
struct TeacherInfoModel {
    std::optional<QString> name;
    std::optional<QString> fullName;
    std::optional<QString> department;
    std::optional<QString> email;
    std::optional<QString> phone;
    std::optional<QString> description;
    std::optional<QString> photoUrl;
    std::optional<qint64> lessonsCount;
    std::optional<qint64> groupsCount;

    static TeacherInfoModel fromJson(const core::Json &object);
    core::Json toJson() const;
    QString toString() const;

    friend bool operator==(const TeacherInfoModel &, const TeacherInfoModel &) = default;
    friend size_t qHash(const TeacherInfoModel &v, size_t seed = 0) {
        return entity_hash::fields(seed, v.name, v.fullName, v.department, v.email, v.phone, v.description, v.photoUrl,
                                   v.lessonsCount, v.groupsCount);
    }
};

struct TeacherInfoModelMapper {
    // Photos the server still addresses on a developer's local server ("http://localhost:8000/...")
    // are moved to the configured API host.
    static TeacherInfo toDomain(const TeacherInfoModel &model, const ServerAddresses &addresses);

    // The first "http(s)://localhost:<port>" in `url` replaced by `apiBase`; anything else unchanged.
    static QString rewriteLocalPhotoUrl(const QString &url, const QString &apiBase);
};

} // namespace pylo::hub
