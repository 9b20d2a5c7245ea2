#include "presentation/router/app_router.h"

#include "core/analytics/analytics_router_observer.h"
#include "presentation/auth/bloc/auth_bloc.h"

namespace pylo::hub {

AppRouter::AppRouter(std::shared_ptr<AuthBloc> authBloc, std::shared_ptr<AnalyticsRouterObserver> routeObserver,
                     QObject *parent)
    : QObject(parent), m_authBloc(std::move(authBloc)), m_routeObserver(std::move(routeObserver)) {}

AppRouter::~AppRouter() = default;

void AppRouter::setPageRecipe(const QString &routePattern, PageRecipe recipe) {
    m_pageRecipes.insert(routePattern, std::move(recipe));
}

PageRecipe AppRouter::pageRecipe(const QString &routePattern) const { return m_pageRecipes.value(routePattern); }

} // namespace pylo::hub
