#pragma once

#include <optional>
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
    // What went wrong last, in words for the user.
    std::optional<QString> errorMessage = {};

    // Copies replace `errorMessage` always: a copy that names no error clears it.
    CustomThemesState copyWith(std::optional<QList<CustomTheme>> nextThemes, std::optional<bool> nextLoading,
                               std::optional<QString> nextError = std::nullopt) const {
        return CustomThemesState{std::move(nextThemes).value_or(themes), nextLoading.value_or(isLoading),
                                 std::move(nextError)};
    }
    QString textForm() const {
        return QStringLiteral("CustomThemesState(themes: %1, isLoading: %2, errorMessage: %3)")
            .arg(themes.size())
            .arg(isLoading ? QStringLiteral("true") : QStringLiteral("false"),
                 errorMessage.value_or(QStringLiteral("null")));
    }
    friend bool operator==(const CustomThemesState &, const CustomThemesState &) = default;
};

} // namespace pylo::hub
