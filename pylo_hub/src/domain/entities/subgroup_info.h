#pragma once

#include <QString>
#include <QStringList>

#include "domain/entities/entity_hash.h"

namespace pylo::hub {

// One entry of the subgroup registry: a base group name and all its subgroups.
struct SubgroupInfo {
    QString baseName;
    QStringList subgroups;

    friend bool operator==(const SubgroupInfo &, const SubgroupInfo &) = default;
    friend size_t qHash(const SubgroupInfo &v, size_t seed = 0) {
        return entity_hash::fields(seed, v.baseName, v.subgroups);
    }
};

} // namespace pylo::hub
