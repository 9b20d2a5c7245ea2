#pragma once

#include <memory>

#include <QHash>

#include <QObject>
#include <QtQmlIntegration>

#include "presentation/router/page_recipe.h"

namespace pylo::hub {

class AnalyticsRouterObserver;
class AuthBloc;

// The application's one router: the route table, the tab shell and the sign-in and role
// redirects, re-evaluated on every new state of the authentication holder.
class AppRouter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The one router comes from the composition root")

public:
    AppRouter(std::shared_ptr<AuthBloc> authBloc, std::shared_ptr<AnalyticsRouterObserver> routeObserver,
              QObject *parent = nullptr);
    ~AppRouter() override;

    // Installed by the composition root; a route without a recipe gets only its arguments.
    void setPageRecipe(const QString &routePattern, PageRecipe recipe);
    PageRecipe pageRecipe(const QString &routePattern) const;

private:
    std::shared_ptr<AuthBloc> m_authBloc;
    std::shared_ptr<AnalyticsRouterObserver> m_routeObserver;
    QHash<QString, PageRecipe> m_pageRecipes;
};

} // namespace pylo::hub
