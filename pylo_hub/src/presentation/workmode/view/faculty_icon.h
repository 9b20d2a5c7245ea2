#pragma once

#include <QString>

namespace pylo::hub {

// The icon a faculty row shows, chosen by the first subject stem its lower-cased name contains
// (stems match inside longer words); the graduation cap when none does. Answers an icon name of
// the views' icon set.
QString facultyIconName(const QString &facultyName);

} // namespace pylo::hub
