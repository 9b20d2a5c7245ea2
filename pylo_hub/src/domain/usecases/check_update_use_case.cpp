/*
 * Asks the repository for a channel's latest release on one platform and passes it on only when
 * the comparator calls it newer; otherwise the answer is an empty success, the same as for no
 * release.
 */
#include "domain/usecases/check_update_use_case.h"

#include "core/utils/build_version_comparator.h"

namespace pylo::hub {

using core::Result;
using core::Right;

QString CheckUpdateUseCase::runningPlatform() {
#if defined(Q_OS_WIN)
    return QStringLiteral("Windows");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("macOS");
#else
    return QStringLiteral("Linux");
#endif
}

CheckUpdateUseCase::CheckUpdateUseCase(std::shared_ptr<UpdateRepository> repository, QString platform)
    : m_repository(std::move(repository)), m_platform(std::move(platform)) {}

QCoro::Task<Result<std::optional<AppRelease>>> CheckUpdateUseCase::call(QString channel) {
    // Copied into the coroutine frame before the first suspension, so the code after it does not
    // depend on this object still existing.
    auto repository = m_repository;
    const QString platform = m_platform;
    Result<std::optional<AppRelease>> found = co_await repository->getLatestRelease(std::move(channel), platform);
    // Failures and empty answers leave here, so the dereference below has a release.
    if (found.isLeft() || !found.rightValue())
        co_return found;
    const AppRelease &release = *found.rightValue();
    if (BuildVersionComparator::isNewer(release.buildNumber, release.version))
        co_return found;
    co_return Right(std::optional<AppRelease>());
}

} // namespace pylo::hub
