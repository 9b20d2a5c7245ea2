#pragma once

#include <optional>

#include <QString>
#include <QVariantMap>

#include "domain/entities/user_session.h"

namespace pylo::hub {

// What one row of the devices page shows of a session.
enum class DeviceIconKind { phone, tablet, desktop, other };

// The icon's name in the view kit: "phone", "tablet", "desktop" or "deviceOther".
QString deviceIconName(DeviceIconKind kind);

// The first of these that holds, device type and OS (none counts as empty) compared in lower
// case: a phone for a type naming an iPhone, a mobile or Android, or an OS naming iOS or
// Android; a tablet for a type naming an iPad or a tablet; a desktop computer for a type naming
// a Mac, a desktop or Windows, or an OS naming macOS or Windows; any other device otherwise.
DeviceIconKind deviceIconKind(const QString &deviceType, const std::optional<QString> &os);

// The session's OS when it says something ("unknown" in any case does not), else the device
// type with its first letter upper-cased.
QString sessionOsLabel(const UserSession &session);

// The question before ending one session: its device name between straight double quotes.
QString revokeSessionQuestion(const QString &deviceName);

// One row for the page: "id", "deviceName", "osLabel", "icon" and "revokeQuestion".
QVariantMap sessionRowValues(const UserSession &session);

} // namespace pylo::hub
