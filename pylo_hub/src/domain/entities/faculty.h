#pragma once

#include <QString>

#include "domain/entities/entity_hash.h"

namespace pylo::hub {

// A faculty offered by the work-mode choice.
struct Faculty {
    qint64 id = 0;
    QString name; // shown, and the key of all further requests

    friend bool operator==(const Faculty &, const Faculty &) = default;
    friend size_t qHash(const Faculty &v, size_t seed = 0) { return entity_hash::fields(seed, v.id, v.name); }
};

} // namespace pylo::hub
