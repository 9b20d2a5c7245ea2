/*
 * Holds one add-on as a plain value that can be compared and used as a hash key. Equality is
 * generated from the members, while the hash walks a hand-written list of the same fields.
 */
#pragma once

#include <optional>

#include <QString>

#include "domain/entities/entity_hash.h"

namespace pylo::hub {

// An add-on of the store, the developer cabinet and the moderation list.
struct Addon {
    QString id;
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
    std::optional<QString> devUserId;

    friend bool operator==(const Addon &, const Addon &) = default;
    // A new member joins operator== by itself but must be added to this list by hand; left out,
    // add-ons differing just in it would hash alike.
    friend size_t qHash(const Addon &v, size_t seed = 0) {
        return entity_hash::fields(seed, v.id, v.name, v.version, v.description, v.devName, v.iconUrl, v.manifestJson,
                                   v.downloads, v.isActive, v.status, v.slug, v.devUserId);
    }
};

} // namespace pylo::hub
