#pragma once

#include <optional>
#include <string_view>

#include <QString>

namespace pylo::hub {

// Where the catalog's paging, search and category stand; the catalog adds the themes it loaded.
struct ThemesCatalogState {
    static constexpr std::string_view typeName = "ThemesCatalogState";
    bool isLoading = false;
    bool isLoadingMore = false;
    int page = 1;
    bool hasMore = false;
    std::optional<QString> errorMessage = {};
    QString search = {};
    QString category = {};
    friend bool operator==(const ThemesCatalogState &, const ThemesCatalogState &) = default;
};

} // namespace pylo::hub
