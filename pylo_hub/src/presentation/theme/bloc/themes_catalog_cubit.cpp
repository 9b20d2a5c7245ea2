#include "presentation/theme/bloc/themes_catalog_cubit.h"

namespace pylo::hub {

// The shell's version: the real constructor and initial state, and no work yet; the themes catalog
// gives loadInitial its work.
ThemesCatalogCubit::ThemesCatalogCubit(std::shared_ptr<ThemesRepository> repository,
                                       std::shared_ptr<CustomThemesCubit> customThemes)
    : Cubit(ThemesCatalogState{}), _repository(std::move(repository)), _customThemes(std::move(customThemes)) {}

QCoro::Task<> ThemesCatalogCubit::loadInitial() { co_return; }

} // namespace pylo::hub
