#pragma once

#include <optional>

#include <QString>
#include <QStringList>

namespace pylo::core {
struct AppConfig;
}

namespace pylo::hub {

// The configured base addresses the models complete server paths with: scheme and host (and
// port), no trailing slash. Fixed for the whole run.
struct ServerAddresses {
    QString apiBase;  // the API host
    QString siteBase; // the site host's records API and its files
    QString webBase;  // the public web site (avatar paths that begin with "/")

    static ServerAddresses fromConfig(const core::AppConfig &config);

    friend bool operator==(const ServerAddresses &, const ServerAddresses &) = default;
};

// "<siteBase>/api/files/<collection>/<record>/<file name>", each segment percent-encoded as one
// path segment so a server-supplied "?", "#" or "/" stays part of its name. A segment that is
// empty, "." or ".." has no safe encoding (URL parsers fold "%2E%2E" back into a dot segment),
// so such a record has no file address.
std::optional<QString> recordFileAddress(const QString &siteBase, const QString &collectionId, const QString &recordId,
                                         const QString &fileName);

} // namespace pylo::hub
