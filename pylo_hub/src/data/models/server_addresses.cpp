/*
 * Prepares the configured base addresses and builds record file addresses on top of them. Bases
 * lose their trailing slashes first, so paths that begin with a slash can simply be appended.
 */
#include "data/models/server_addresses.h"

#include <QUrl>

#include "platform/app_config.h"

namespace pylo::hub {

namespace {
QString baseOf(const QUrl &url) {
    QString text = url.toString(QUrl::FullyEncoded);
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    return text;
}

// Percent-encoding leaves dots unchanged, so dot segments have to be refused instead of encoded.
bool safeSegment(const QString &segment) {
    return !segment.isEmpty() && segment != QLatin1String(".") && segment != QLatin1String("..");
}
} // namespace

ServerAddresses ServerAddresses::fromConfig(const core::AppConfig &config) {
    return ServerAddresses{baseOf(config.apiBaseUrl), baseOf(config.siteBaseUrl), baseOf(config.webBaseUrl)};
}

std::optional<QString> recordFileAddress(const QString &siteBase, const QString &collectionId, const QString &recordId,
                                         const QString &fileName) {
    if (!safeSegment(collectionId) || !safeSegment(recordId) || !safeSegment(fileName))
        return std::nullopt;
    QString address;
    // The 16 covers the 13 characters of fixed path text; encoding can lengthen the segments, and
    // the string then grows.
    address.reserve(siteBase.size() + collectionId.size() + recordId.size() + fileName.size() + 16);
    address += siteBase;
    address += QLatin1String("/api/files/");
    // A name such as "a/b" becomes "a%2Fb". The encoded bytes are plain ASCII, so reading them as
    // Latin-1 loses nothing.
    address += QLatin1String(QUrl::toPercentEncoding(collectionId));
    address += QLatin1Char('/');
    address += QLatin1String(QUrl::toPercentEncoding(recordId));
    address += QLatin1Char('/');
    address += QLatin1String(QUrl::toPercentEncoding(fileName));
    return address;
}

} // namespace pylo::hub
