#pragma once

#include <optional>

#include <QString>

namespace pylo::hub {

// Whether a release (its build code and version) is newer than the running program
// (BuildVersion). The version decides; the build code only between equal versions.
class BuildVersionComparator {
public:
    // compare(buildCode, version) < 0.
    static bool isNewer(const QString &buildCode, const QString &version);
    // Negative when the running program is older than the release, 0 when equal, positive when
    // newer.
    static int compare(const QString &buildCode, const QString &version);

private:
    // Sign of the running version against the given one: dotted numbers ("v" prefix, pre-release
    // and "+metadata" ignored, missing or unreadable pieces 0), then the metadata numbers when
    // both have one.
    static int _compareSemver(const QString &version);
    // Sign of the running build code against the given one.
    static int _compareBuildNumbers(const QString &buildCode);
    // The number after the first "+", when there is one and it reads as a number.
    static std::optional<qint64> _parseVersionSuffix(const QString &version);
};

} // namespace pylo::hub
