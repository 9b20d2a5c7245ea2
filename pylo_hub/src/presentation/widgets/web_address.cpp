/*
 * Tests an address by scheme and host, and shortens one for logs, without keeping any state.
 */
#include "presentation/widgets/web_address.h"

namespace pylo::hub {

bool isWebAddress(const QUrl &url) {
    // An http address without a host can still parse as valid, so the host needs its own test.
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("https") || scheme == QLatin1String("http");
}

QString addressForLog(const QUrl &url) {
    constexpr int kLongest = 200;
    const QString text = url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment).toDisplayString();
    return text.size() > kLongest ? text.left(kLongest) + QStringLiteral("…") : text;
}

} // namespace pylo::hub
