#include "presentation/theme/bloc/custom_themes_cubit.h"

namespace pylo::hub {

// The shell's version: the real constructor and initial state, and no work yet; the custom themes page
// gives loadThemes its work.
CustomThemesCubit::CustomThemesCubit(std::shared_ptr<LocalStorageContract> storage,
                                     std::shared_ptr<ThemeBloc> themeBloc)
    : Cubit(CustomThemesState{}), _storage(std::move(storage)), _themeBloc(std::move(themeBloc)) {}

QCoro::Task<> CustomThemesCubit::loadThemes() { co_return; }

} // namespace pylo::hub
