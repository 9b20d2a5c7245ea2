#pragma once

#include <QString>

namespace pylo::hub {

// The running program's identity, in one place: the update check compares every release with it,
// the usage records report its version and the About page shows both.
struct BuildVersion {
    static inline const QString kVersion = QStringLiteral("3.1.0");
    // Year's last two digits, "w", the week, the day's letter ("a" Monday to "g" Sunday) and an
    // optional counter of builds that day.
    static inline const QString kBuildCode = QStringLiteral("26w30g");
};

} // namespace pylo::hub
