#pragma once

#include <memory>

#include "data/datasources/remote/themes_api_service.h"
#include "domain/repositories/themes_repository.h"

namespace pylo::hub {

// Catches everything, reading errors of the service's answers included: a catalog page with a
// broken theme is a failure to show, not a crash.
class ThemesRepositoryImpl final : public ThemesRepository {
public:
    explicit ThemesRepositoryImpl(std::shared_ptr<ThemesApiService> api) : m_api(std::move(api)) {}

    QCoro::Task<core::Result<CatalogThemePage>> getAllThemes(std::optional<QString> category, int limit, int page,
                                                             std::optional<QString> search) override;
    QCoro::Task<core::Result<core::Unit>> installTheme(qint64 id) override;
    QCoro::Task<core::Result<bool>> likeTheme(qint64 id) override;
    QCoro::Task<core::Result<QString>> uploadImage(QString fileName, QByteArray bytes) override;

private:
    std::shared_ptr<ThemesApiService> m_api;
};

} // namespace pylo::hub
