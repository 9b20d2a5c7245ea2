#pragma once

#include <memory>

#include <QtQmlIntegration>
#include <qcoro/qcorotask.h>

#include "domain/repositories/themes_repository.h"
#include "presentation/theme/bloc/custom_themes_cubit.h"
#include "presentation/theme/bloc/themes_catalog_state.h"
#include "state/cubit.h"

namespace pylo::hub {

// The shared themes catalog: its pages, search and category. Installed themes become local custom
// themes through the catalog's own custom themes holder, which it never shows or closes.
class ThemesCatalogCubit : public PYLO_STATE_HOLDER(core::Cubit<ThemesCatalogState>) {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Each themes catalog page gets its own from the composition root")

public:
    ThemesCatalogCubit(std::shared_ptr<ThemesRepository> repository, std::shared_ptr<CustomThemesCubit> customThemes);

    // Loads the first catalog page; the registration starts it right after construction.
    QCoro::Task<> loadInitial();
    // Its own, made by the registration for this catalog.
    const std::shared_ptr<CustomThemesCubit> &customThemes() const { return _customThemes; }

private:
    std::shared_ptr<ThemesRepository> _repository;
    std::shared_ptr<CustomThemesCubit> _customThemes;
};

} // namespace pylo::hub
