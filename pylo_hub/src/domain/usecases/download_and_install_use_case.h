#pragma once

#include <memory>

#include "core/services/installer/installer_signature_verifier.h"
#include "core/services/installer/platform_installer_service.h"
#include "domain/repositories/update_repository.h"

namespace pylo::hub {

// Downloads a release's installer, checks that the update publisher signed it and hands it to
// the installer, which ends the application.
//
// The installer goes into a directory only this user may enter (0700), made anew under a name
// nobody can have prepared, inside the user's own cache directory, and the download creates the
// file itself: the file whose signature was checked is the file that is run. What earlier
// attempts left there is removed first, without following a link: a link is left as it is.
class DownloadAndInstallUseCase {
public:
    static inline const QString kInstallerName = QStringLiteral("pylo_hub_setup.exe");
    static inline const QString kWorkspacePrefix = QStringLiteral("pylo_hub_update-");
    static inline const QString kPreparationFailure = QStringLiteral("Ошибка подготовки окружения для установки: ");
    static inline const QString kNotVerified = QStringLiteral("Не удалось проверить подпись установщика обновления: ");

    // `workRoot`: where the update's directory is made, a directory of this user's alone;
    // "update" in the user's cache directory when empty.
    DownloadAndInstallUseCase(std::shared_ptr<UpdateRepository> repository,
                              std::shared_ptr<PlatformInstallerService> installer,
                              std::shared_ptr<InstallerSignatureVerifier> verifier, QString workRoot = {});

    QCoro::Task<core::Result<core::Unit>> call(DownloadProgress onProgress, AppRelease release);

private:
    std::shared_ptr<UpdateRepository> m_repository;
    std::shared_ptr<PlatformInstallerService> m_installer;
    std::shared_ptr<InstallerSignatureVerifier> m_verifier;
    QString m_workRoot;
};

} // namespace pylo::hub
