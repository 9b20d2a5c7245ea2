#pragma once

#include <QString>

namespace pylo::hub {

// The pseudonym under which a sign-in is recorded: SHA-256 (64 lower-case hex digits) of a
// fixed salt followed by the user name's UTF-8 bytes. The salt is the same on every
// installation so the dashboard can count one person across machines; the plain name never
// reaches the usage data.
QString hashUsername(const QString &userName);

} // namespace pylo::hub
