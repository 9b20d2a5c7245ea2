#pragma once

#include <memory>

#include <QObject>
#include <QtQmlIntegration>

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

private:
    std::shared_ptr<AuthBloc> m_authBloc;
    std::shared_ptr<AnalyticsRouterObserver> m_routeObserver;
};

} // namespace pylo::hub
