#pragma once

#include <optional>
#include <string_view>

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include "domain/entities/catalog_theme.h"

namespace pylo::hub {

// Where the catalog's paging, search and category stand, with the themes loaded so far.
struct ThemesCatalogState {
    static constexpr std::string_view typeName = "ThemesCatalogState";
    bool isLoading = false;
    bool isLoadingMore = false;
    QList<CatalogTheme> themes = {};
    int page = 1;
    bool hasMore = false;
    std::optional<QString> errorMessage = {};
    QString search = {};
    QString category = {};
    // What the service answered to this user's likes, by theme id: the heart shows that, not a
    // guess. Themes not liked or unliked in this visit are absent.
    QMap<qint64, bool> liked = {};
    // Likes sent and not yet answered; their heart shows the wished-for state until then.
    QSet<qint64> likesInFlight = {};

    QString textForm() const;
    friend bool operator==(const ThemesCatalogState &, const ThemesCatalogState &) = default;
};

} // namespace pylo::hub
