#pragma once

#include <memory>

#include <QtQmlIntegration>
#include <qcoro/qcorotask.h>

#include "data/datasources/local/local_storage_contract.h"
#include "presentation/theme/bloc/custom_themes_state.h"
#include "presentation/theme/bloc/theme_bloc.h"
#include "state/cubit.h"

namespace pylo::hub {

// The signed-in user's custom themes; applying or removing the active one goes to the interface
// preferences holder it was given.
class CustomThemesCubit : public PYLO_STATE_HOLDER(core::Cubit<CustomThemesState>) {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Each custom themes page gets its own from the composition root")

public:
    CustomThemesCubit(std::shared_ptr<LocalStorageContract> storage, std::shared_ptr<ThemeBloc> themeBloc);

    // Reads every custom theme of the signed-in user; the registration starts it right after construction.
    QCoro::Task<> loadThemes();

private:
    std::shared_ptr<LocalStorageContract> _storage;
    std::shared_ptr<ThemeBloc> _themeBloc;
};

} // namespace pylo::hub
