#pragma once

#include <chrono>
#include <memory>

#include <QList>

#include "data/datasources/remote/update_api_service.h"
#include "data/models/server_addresses.h"
#include "domain/repositories/update_repository.h"
#include "utils/input_limits.h"

namespace pylo::hub {

// How an installer download waits and whom it trusts.
struct UpdateDownloadOptions {
    std::chrono::milliseconds connectTimeout{15000};
    // The body may pause this long between two chunks.
    std::chrono::milliseconds inactivityTimeout{30000};
    // Trusted besides the system's authorities (a private deployment, the stand-in).
    core::ExtraCertificates extraCaCertificates;
    // A larger installer fails (announced or not) instead of filling the disk.
    qint64 maxBytes = core::limits::kInstallerBytes;
};

// Releases from the site's records collection, and installer downloads through an HTTP client of
// their own (the one HTTP client type, without the API client's interceptors), whose
// answer goes to the file as it arrives.
//
// A download follows redirects only to HTTPS addresses, fails when no answer comes within the
// connect time-out or when the body stalls for longer than the inactivity time-out, writes into
// a file it creates itself (never an existing file or a symbolic link) and removes that file on
// any failure.
class UpdateRepositoryImpl final : public UpdateRepository {
public:
    static inline const QString kLogger = QStringLiteral("PYLO_HUB_UPDATE_REPOSITORY");
    static inline const QString kCheckFailure = QStringLiteral("Ошибка проверки обновлений");
    static inline const QString kDownloadFailure = QStringLiteral("Ошибка скачивания обновления");
    static inline const QByteArray kUserAgent =
        "Mozilla/5.0 (Linux; Android 10; Mobile) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.0.0 Mobile "
        "Safari/537.36 Pylo-Hub-App/1.0";

    using DownloadOptions = UpdateDownloadOptions;

    UpdateRepositoryImpl(std::shared_ptr<UpdateApiService> api, ServerAddresses addresses,
                         DownloadOptions downloadOptions = UpdateDownloadOptions());

    QCoro::Task<core::Result<std::optional<AppRelease>>> getLatestRelease(QString channel, QString platform) override;
    QCoro::Task<core::Result<core::Unit>> downloadRelease(DownloadProgress onProgress, QString filePath,
                                                          QString url) override;

private:
    std::shared_ptr<UpdateApiService> m_api;
    ServerAddresses m_addresses;
    DownloadOptions m_download;
};

} // namespace pylo::hub
