#pragma once

#include <optional>

#include <QString>

#include "domain/entities/addon.h"
#include "domain/entities/entity_hash.h"
#include "utils/json_read.h"

namespace pylo::hub {

// An add-on of the store, the user's installed list, the developer's list and the admin list.
// "id" and "dev_user_id" are taken as the server sends them (numbers or texts); a missing one
// is JSON null.
struct AddonModel {
    core::Json id;
    QString name;
    QString version;
    std::optional<QString> description;
    std::optional<QString> devName;
    std::optional<QString> iconUrl;
    std::optional<QString> manifestJson;
    qint64 downloads = 0;
    bool isActive = false;
    std::optional<QString> status;
    std::optional<QString> slug;
    core::Json devUserId;

    static AddonModel fromJson(const core::Json &object);
    core::Json toJson() const;
    QString toString() const;

    // `id` and `devUserId` compare deeply (objects regardless of key order, 42 equal to 42.0).
    friend bool operator==(const AddonModel &a, const AddonModel &b);
    friend size_t qHash(const AddonModel &v, size_t seed = 0) {
        size_t h = core::json::deepHash(v.id, seed);
        h = entity_hash::fields(h, v.name, v.version, v.description, v.devName, v.iconUrl, v.manifestJson, v.downloads,
                                v.isActive, v.status, v.slug);
        return core::json::deepHash(v.devUserId, h);
    }
};

struct AddonModelMapper {
    // The ids become their text form: a whole number as its digits, a text unchanged. An add-on
    // without "id" gets the empty id.
    static Addon toDomain(const AddonModel &model);
};

} // namespace pylo::hub
