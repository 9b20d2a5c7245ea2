#pragma once

#include <string_view>

#include <QList>
#include <QString>

#include "data/datasources/local/app_database_rows.h"

namespace pylo::hub {

// The user's own custom themes, as the custom themes table holds them.
struct CustomThemesState {
    static constexpr std::string_view typeName = "CustomThemesState";
    QList<CustomTheme> themes = {};
    bool isLoading = false;
    friend bool operator==(const CustomThemesState &, const CustomThemesState &) = default;
};

} // namespace pylo::hub
