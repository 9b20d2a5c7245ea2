/*
 * Derives what a devices page row shows from one session, keeping nothing between calls.
 * sessionRowValues gathers the row: deviceIconKind sorts the device by words found in its type and
 * OS, deviceIconName turns that kind into a name, and the label and question come from their own
 * helpers.
 */
#include "presentation/settings/utils/session_row_text.h"

namespace pylo::hub {

QString deviceIconName(DeviceIconKind kind) {
    switch (kind) {
    case DeviceIconKind::phone:
        return QStringLiteral("phone");
    case DeviceIconKind::tablet:
        return QStringLiteral("tablet");
    case DeviceIconKind::desktop:
        return QStringLiteral("desktop");
    case DeviceIconKind::other:
        // Leaves the switch for the shared return below, which also answers for a value outside
        // the enum.
        break;
    }
    return QStringLiteral("deviceOther");
}

// Matching is by substring, and the first hit wins. Type "Android Tablet" is a phone because
// "android" is tested before "tablet", while type "iPad" with OS "iPadOS" is a tablet, since
// "ipados" does not contain "ios".
DeviceIconKind deviceIconKind(const QString &deviceType, const std::optional<QString> &os) {
    const QString type = deviceType.toLower();
    const QString system = os.value_or(QString()).toLower();
    const auto typeHas = [&type](const char *word) { return type.contains(QLatin1String(word)); };
    const auto osHas = [&system](const char *word) { return system.contains(QLatin1String(word)); };
    // The order matters: an iPad that reports iOS counts as a phone.
    if (typeHas("iphone") || typeHas("mobile") || typeHas("android") || osHas("ios") || osHas("android"))
        return DeviceIconKind::phone;
    if (typeHas("ipad") || typeHas("tablet"))
        return DeviceIconKind::tablet;
    if (typeHas("mac") || typeHas("desktop") || typeHas("windows") || osHas("mac") || osHas("windows"))
        return DeviceIconKind::desktop;
    return DeviceIconKind::other;
}

QString sessionOsLabel(const UserSession &session) {
    // Lower case serves only the comparison; the OS is returned as it was spelled.
    if (session.os && !session.os->isEmpty() && session.os->toLower() != QLatin1String("unknown"))
        return *session.os;
    if (session.deviceType.isEmpty())
        return {};
    // Only the first letter changes: "desktop" becomes "Desktop", and a one-letter type works
    // because mid(1) is then empty.
    return session.deviceType.left(1).toUpper() + session.deviceType.mid(1);
}

QString revokeSessionQuestion(const QString &deviceName) {
    return QStringLiteral("Вы уверены, что хотите завершить сеанс на устройстве \"%1\"?").arg(deviceName);
}

QVariantMap sessionRowValues(const UserSession &session) {
    return {{QStringLiteral("id"), session.id},
            {QStringLiteral("deviceName"), session.deviceName},
            {QStringLiteral("osLabel"), sessionOsLabel(session)},
            {QStringLiteral("icon"), deviceIconName(deviceIconKind(session.deviceType, session.os))},
            {QStringLiteral("revokeQuestion"), revokeSessionQuestion(session.deviceName)}};
}

} // namespace pylo::hub
