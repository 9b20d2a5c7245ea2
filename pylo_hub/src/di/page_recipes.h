#pragma once

#include <memory>

#include <QObject>
#include <QString>

namespace pylo::core {
class ServiceLocator;
class StateHolderBase;
} // namespace pylo::core

namespace pylo::hub {

class AppRouter;

// The route patterns whose pages the composition root builds, each with its recipe.
namespace route_patterns {
inline const QString shell = QStringLiteral("shell");
inline const QString schedule = QStringLiteral("/schedule");
inline const QString news = QStringLiteral("/news");
inline const QString menu = QStringLiteral("/menu");
inline const QString report = QStringLiteral("/report");
inline const QString login = QStringLiteral("/login");
inline const QString workMode = QStringLiteral("/workmode");
inline const QString appearance = QStringLiteral("/appearance");
inline const QString devices = QStringLiteral("/devices");
inline const QString notificationsSettings = QStringLiteral("/notifications_settings");
inline const QString about = QStringLiteral("/about");
inline const QString newsDetail = QStringLiteral("/news/:id");
inline const QString store = QStringLiteral("/store");
inline const QString admin = QStringLiteral("/admin");
inline const QString devMode = QStringLiteral("/devmode");
inline const QString timeTravel = QStringLiteral("/timetravel");
inline const QString shaderTest = QStringLiteral("/shader_test");
inline const QString customThemes = QStringLiteral("/custom_themes");
inline const QString themesCatalog = QStringLiteral("/themes_catalog");
inline const QString themeEditor = QStringLiteral("/theme_editor");
} // namespace route_patterns

// Gives every route's page its initial properties: the state holders it owns, made by the
// locator's factories, and its arguments; the process-wide holders it shows. The holders a
// recipe makes end with the page's scope: they are closed and released when it goes.
// webBaseUrl: the product's public web site, for the pages that link to it; assetBaseUrl: the
// asset host the article views load their inline icons from.
void installPageRecipes(AppRouter &router, core::ServiceLocator &locator, QString webBaseUrl, QString assetBaseUrl);

// Ties a state holder to a page's scope: the holder lives while the scope does and is closed
// when it goes. Answers the holder as the page's property takes it.
QObject *ownedByScope(std::shared_ptr<core::StateHolderBase> holder, QObject *scope);

} // namespace pylo::hub
