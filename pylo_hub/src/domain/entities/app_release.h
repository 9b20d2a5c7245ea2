/*
 * Describes one release as a plain value, so two answers can be compared field by field or hashed.
 */
#pragma once

#include <optional>

#include <QString>

#include "domain/entities/entity_hash.h"

namespace pylo::hub {

// A release offered by the update check.
struct AppRelease {
    QString id;
    QString version;     // "3.1.0"
    QString buildNumber; // "26w30g"
    QString platform;
    QString channel;
    QString downloadUrl;
    QString changelog;
    std::optional<QString> minOsVersion;

    // Texts are compared exactly as stored: "3.1.0" and "3.1" are unequal, and nothing here tells
    // which release is newer.
    friend bool operator==(const AppRelease &, const AppRelease &) = default;
    friend size_t qHash(const AppRelease &v, size_t seed = 0) {
        return entity_hash::fields(seed, v.id, v.version, v.buildNumber, v.platform, v.channel, v.downloadUrl, v.changelog,
                                   v.minOsVersion);
    }
};

} // namespace pylo::hub
