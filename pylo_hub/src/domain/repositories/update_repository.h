#pragma once

#include <functional>
#include <optional>

#include <QString>

#include <qcoro/qcorotask.h>

#include "domain/entities/app_release.h"
#include "error/failure.h"

namespace pylo::hub {

// Bytes received so far and the announced total (0 when the server announced no length).
using DownloadProgress = std::function<void(qint64 received, qint64 total)>;

// The newest release of a channel and the download of its installer.
class UpdateRepository {
public:
    virtual ~UpdateRepository() = default;
    // None when the channel has no release for the platform.
    virtual QCoro::Task<core::Result<std::optional<AppRelease>>> getLatestRelease(QString channel, QString platform) = 0;
    // Streams the file at `url` into a new file at `filePath`. On failure nothing is left at the
    // path.
    virtual QCoro::Task<core::Result<core::Unit>> downloadRelease(DownloadProgress onProgress, QString filePath,
                                                                  QString url) = 0;
};

} // namespace pylo::hub
