#pragma once

#include <memory>

#include "core/utils/platform_installer_service.h"
#include "domain/repositories/update_repository.h"

namespace pylo::hub {

// Downloads a release and hands it to the installer; the self-update chain fills it in.
class DownloadAndInstallUseCase {
public:
    DownloadAndInstallUseCase(std::shared_ptr<UpdateRepository> repository,
                              std::shared_ptr<PlatformInstallerService> installer)
        : m_repository(std::move(repository)), m_installer(std::move(installer)) {}

private:
    std::shared_ptr<UpdateRepository> m_repository;
    std::shared_ptr<PlatformInstallerService> m_installer;
};

} // namespace pylo::hub
