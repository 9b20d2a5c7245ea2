#pragma once

#include <optional>
#include <vector>

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include "presentation/router/page_recipe.h"

namespace pylo::hub {

// One location of the application and the page it builds.
struct RouteDefinition {
    // "/news/:id": segments that start with ':' take any one segment as a named parameter.
    QString pattern;
    // The page's QML file inside the Pylo.Hub module ("qml/news/NewsListPage.qml"); empty for a
    // location that only redirects.
    QString page;
    // 0, 1 or 2 for the three tabs of the main frame; -1 for a page of the root stack.
    int branch = -1;
    // Where the location always goes on to (after the top-level redirect let it pass).
    std::optional<QString> redirectTo;
    // The page's arguments from the navigation, before any recipe adds its state holders.
    QVariantMap (*arguments)(const RouteArguments &) = nullptr;

    bool isBranch() const { return branch >= 0; }
    QVariantMap argumentsOf(const RouteArguments &navigation) const {
        return arguments ? arguments(navigation) : QVariantMap{};
    }
};

using RouteTable = std::vector<RouteDefinition>;

namespace routes {
inline const QString schedule = QStringLiteral("/schedule");
inline const QString news = QStringLiteral("/news");
inline const QString menu = QStringLiteral("/menu");
inline const QString home = QStringLiteral("/");
inline const QString login = QStringLiteral("/login");
inline const QString admin = QStringLiteral("/admin");
inline const QString devmode = QStringLiteral("/devmode");
// The recipe key of the main-tab frame, which is no location of its own.
inline const QString shell = QStringLiteral("shell");
inline constexpr int kBranchCount = 3;
} // namespace routes

// The application's routes in match order: the three tab branches first, in tab order.
const RouteTable &appRoutes();

// The module file of a page ("qml/app/SplashView.qml") as the URL the engine loads it from.
QString pageUrl(const QString &modulePath);

} // namespace pylo::hub
