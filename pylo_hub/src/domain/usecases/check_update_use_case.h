#pragma once

#include <memory>

#include "domain/repositories/update_repository.h"

namespace pylo::hub {

// The newest release of a channel for the running platform, kept only when it is newer than
// the running program.
class CheckUpdateUseCase {
public:
    // The platform name releases are filed under for the system this program was built for:
    // "Windows" there, so that no other build is ever offered a Windows installer.
    static QString runningPlatform();

    explicit CheckUpdateUseCase(std::shared_ptr<UpdateRepository> repository, QString platform = runningPlatform());

    QCoro::Task<core::Result<std::optional<AppRelease>>> call(QString channel);

private:
    std::shared_ptr<UpdateRepository> m_repository;
    QString m_platform;
};

} // namespace pylo::hub
