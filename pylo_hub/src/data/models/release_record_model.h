#pragma once

#include <optional>

#include <QString>

#include "data/models/server_addresses.h"
#include "domain/entities/app_release.h"
#include "domain/entities/entity_hash.h"
#include "utils/json_read.h"

namespace pylo::hub {

// One record of the site's release collection. The system fields keep the records API's camel
// case ("collectionId"); the others are snake case.
struct ReleaseRecordModel {
    QString id;
    QString collectionId;
    QString collectionName;
    QString version;
    QString buildNumber;
    QString platform;
    QString channel;
    QString file; // the installer's file name
    QString changelog;
    std::optional<QString> minOsVersion;

    static ReleaseRecordModel fromJson(const core::Json &object);
    core::Json toJson() const;
    QString toString() const;

    friend bool operator==(const ReleaseRecordModel &, const ReleaseRecordModel &) = default;
    friend size_t qHash(const ReleaseRecordModel &v, size_t seed = 0) {
        return entity_hash::fields(seed, v.id, v.collectionId, v.collectionName, v.version, v.buildNumber, v.platform,
                                   v.channel, v.file, v.changelog, v.minOsVersion);
    }
};

struct ReleaseRecordModelMapper {
    // The download address is the record's file on the site host. A record whose collection id,
    // record id or file name is empty, "." or ".." has no safe address: its downloadUrl is empty,
    // which the download refuses.
    static AppRelease toDomain(const ReleaseRecordModel &model, const ServerAddresses &addresses);
};

} // namespace pylo::hub
