#pragma once

#include <optional>

#include <QStringView>
#include <QTimeZone>

namespace pylo::hub {

// Unix seconds of an ISO 8601 date or date-time as the records API writes it: "2024-03-01",
// "2024-03-01T10:00", "2024-03-01 10:00:00.123Z", "20240301T100000+0300". The fraction of a
// second is dropped; "Z" or a numeric offset gives the zone, none means `localZone` (the
// process's local time when not given). A calendar date that does not exist (31.02) or a time
// out of range does not parse.
std::optional<qint64> isoToUnixSeconds(QStringView text, const std::optional<QTimeZone> &localZone = std::nullopt);

} // namespace pylo::hub
