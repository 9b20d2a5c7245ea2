#pragma once

#include <functional>
#include <memory>

#include <QObject>
#include <QQmlEngine>
#include <QTimer>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <optional>

#include "presentation/auth/bloc/auth_bloc.h"
#include "presentation/router/app_router.h"
#include "presentation/schedule/bloc/subgroup_registry_cubit.h"
#include "presentation/theme/bloc/theme_bloc.h"
#include "presentation/title_bar/title_bar_controller.h"
#include "presentation/update/bloc/update_bloc.h"
#include "theme/app_theme.h"

namespace pylo::hub {

class CrashHandler;
class DeviceProfileProvider;
class ThemeProvider;
class ViewErrorWatch;

// The root view's logic (PyloHubApp): the process-wide state holders every view below it reads,
// the one session check of the run, the reaction to each sign-in, the window's metrics for the
// device profile, and the view-error handler: the error screen in place of the screen or of a
// page of the router that could not be built, and the record of every view that could not be
// made.
class RootController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The root view's controller is made by start-up")
    Q_PROPERTY(pylo::hub::AuthBloc *authBloc READ authBloc CONSTANT)
    Q_PROPERTY(pylo::hub::ThemeBloc *themeBloc READ themeBloc CONSTANT)
    // Made at its first read.
    Q_PROPERTY(pylo::hub::SubgroupRegistryCubit *subgroupRegistry READ subgroupRegistry CONSTANT)
    // Made when the first screen is built, with the run's first update check.
    Q_PROPERTY(pylo::hub::UpdateBloc *updateBloc READ updateBloc NOTIFY updateBlocChanged)
    Q_PROPERTY(pylo::hub::AppRouter *router READ router CONSTANT)
    Q_PROPERTY(pylo::hub::TitleBarController *titleBar READ titleBar CONSTANT)
    // What the window shows below the title bar, and its initial properties.
    Q_PROPERTY(QUrl screenUrl READ screenUrl CONSTANT)
    Q_PROPERTY(QVariantMap screenProperties READ screenProperties CONSTANT)
    // Not empty once the screen failed: the error screen shows this text (secrets masked).
    Q_PROPERTY(QString viewError READ viewError NOTIFY viewErrorChanged)

public:
    // What start-up gives the controller: the state holders and services it uses, the first screen
    // and the engine that makes the views.
    struct Dependencies {
        std::shared_ptr<AuthBloc> authBloc;
        std::shared_ptr<ThemeBloc> themeBloc;
        // A new registry holder; asked once, at the first read.
        std::function<std::shared_ptr<SubgroupRegistryCubit>()> makeSubgroupRegistry;
        std::shared_ptr<AppRouter> router;
        std::shared_ptr<core::DesktopWindowContract> window;
        std::shared_ptr<DeviceProfileProvider> deviceProfiles;
        std::shared_ptr<CrashHandler> crashHandler;
        // The theme every view binds to; when given, it follows the interface preferences
        // through this controller, each new look cross-faded over the old one.
        ThemeProvider *theme = nullptr;
        // A new update holder; asked once, when the first screen is built.
        std::function<std::shared_ptr<UpdateBloc>()> makeUpdateBloc;
        // Runs once, when the first screen is built.
        std::function<void()> onFirstScreen;
        QUrl screenUrl;
        QVariantMap screenProperties;
        // The engine the views are made by: the views it cannot make inside a page are recorded
        // as the pages the router cannot build are.
        QQmlEngine *engine = nullptr;
    };

    explicit RootController(Dependencies parts, QObject *parent = nullptr);
    ~RootController() override;

    // Subscribes to the authentication holder, then asks it once for the saved session.
    // Later calls do nothing: a second check would bounce a signed-in user through the splash.
    void start();

    AuthBloc *authBloc() const { return m_parts.authBloc.get(); }
    ThemeBloc *themeBloc() const { return m_parts.themeBloc.get(); }
    SubgroupRegistryCubit *subgroupRegistry();
    UpdateBloc *updateBloc() const { return m_updateBloc.get(); }
    AppRouter *router() const { return m_parts.router.get(); }
    TitleBarController *titleBar() const { return m_titleBar.get(); }
    QUrl screenUrl() const { return m_parts.screenUrl; }
    QVariantMap screenProperties() const { return m_parts.screenProperties; }
    QString viewError() const { return m_viewError; }

    // From the view on every change of the window's size or pixel ratio; never fails.
    Q_INVOKABLE void reportScreenMetrics(double width, double height, double devicePixelRatio);
    // From the view when the first screen is shown.
    Q_INVOKABLE void firstScreenShown();
    // From the view when its screen could not be built: logged, recorded, shown in its place.
    Q_INVOKABLE void viewFailed(const QString &typeName, const QString &text);
    // From the view once it holds a picture of the old look (or could not take one): the new
    // look applies now.
    Q_INVOKABLE void applyPendingTheme();
    bool hasPendingTheme() const { return m_pendingTheme.has_value(); }

signals:
    void viewErrorChanged();
    // A new look waits: the view takes a picture of the old one, then calls applyPendingTheme.
    void themeChanging();
    void updateBlocChanged();

private:
    void onAuthState();
    void onThemeState();
    // The view-error handler: logs and records the failure, answers the text its error screen
    // shows.
    QString reportViewError(const QString &typeName, const QString &text);

    Dependencies m_parts;
    std::shared_ptr<SubgroupRegistryCubit> m_registry;
    std::shared_ptr<UpdateBloc> m_updateBloc;
    std::unique_ptr<TitleBarController> m_titleBar;
    bool m_started = false;
    bool m_wasAuthenticated = false;
    bool m_firstScreenShown = false;
    QString m_viewError;
    std::unique_ptr<ViewErrorWatch> m_viewErrorWatch;
    std::optional<core::ThemeData> m_pendingTheme;
    QTimer m_themeDeadline;
};

} // namespace pylo::hub
