#pragma once

#include <QString>

#include "domain/entities/entity_hash.h"
#include "utils/json_read.h"

namespace pylo::hub {

// The answer of a single-key read of the server's key-value storage. No entity: the settings
// repository uses `value` directly.
struct StorageGetResponseModel {
    QString key;
    QString value; // "" when the server has null

    static StorageGetResponseModel fromJson(const core::Json &object);
    core::Json toJson() const;
    QString toString() const;

    friend bool operator==(const StorageGetResponseModel &, const StorageGetResponseModel &) = default;
    friend size_t qHash(const StorageGetResponseModel &v, size_t seed = 0) {
        return entity_hash::fields(seed, v.key, v.value);
    }
};

} // namespace pylo::hub
