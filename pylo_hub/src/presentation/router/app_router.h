#pragma once

#include <array>
#include <functional>
#include <memory>

#include <QHash>
#include <QLoggingCategory>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQmlIntegration>
#include <qcoro/qcorotask.h>

#include "presentation/router/page_recipe.h"
#include "presentation/router/route_entry.h"
#include "presentation/router/route_resolver.h"

namespace pylo::hub {

class AnalyticsRouterObserver;
class AuthBloc;
class BlocRefreshListenable;

// "PYLO_HUB_ROUTER": locations that lead nowhere, pages that cannot be shown.
const QLoggingCategory &routerLog();

// The application's one router: the route table, the tab shell and the sign-in and role
// redirects, re-evaluated on every new state of the authentication holder.
//
// It holds what is shown; the views only mirror it. The root stack holds the main-tab frame
// (the "shell" entry) or the pages of the root, each covering everything below it. The frame
// holds three tab branches, each a stack of its own: a branch is built the first time its tab is
// shown while the frame exists and keeps its stack while other tabs are shown; it is forgotten
// when the frame goes (the splash view takes its place, or the frame leaves the root stack).
// Only the root stack's moves are told to the route observer.
class AppRouter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The one router comes from the composition root")
    Q_PROPERTY(pylo::hub::RouteStackModel *rootStack READ rootStack CONSTANT)
    Q_PROPERTY(int currentBranch READ currentBranch NOTIFY currentBranchChanged)
    // While the session is being found out the frame gives way to the splash view.
    Q_PROPERTY(bool shellShowsSplash READ shellShowsSplash NOTIFY shellShowsSplashChanged)
    // The location shown: the top of the root stack, or of the current branch under the frame.
    Q_PROPERTY(QString location READ location NOTIFY locationChanged)
    Q_PROPERTY(bool canPop READ canPop NOTIFY locationChanged)
    // The view that hosts the root stack, for views with no page nearby (dialogs).
    Q_PROPERTY(QQuickItem *rootNavigatorKey READ rootNavigatorKey WRITE setRootNavigatorKey NOTIFY rootNavigatorKeyChanged)

public:
    // How the user leaves a page that could not be built: the one button of its error screen.
    enum class WayBack {
        // Back where they came from: the page below it; for a tab's own page the tab shown before
        // (or another one); for another page at the bottom of the root stack, home.
        Back,
        // Nothing lies behind it (the frame, or the page home leads to: the sign-in page while
        // signed out): the page is made anew.
        Retry,
    };
    Q_ENUM(WayBack)

    // The view-error handler of the root view: it logs and records a page that could not be
    // built and answers the text its error screen shows (secrets masked).
    using PageErrorHandler = std::function<QString(const QString &typeName, const QString &text)>;

    AppRouter(std::shared_ptr<AuthBloc> authBloc, std::shared_ptr<AnalyticsRouterObserver> routeObserver,
              QObject *parent = nullptr);
    ~AppRouter() override;

    // Installed by the composition root; a route without a recipe gets only its arguments.
    void setPageRecipe(const QString &routePattern, PageRecipe recipe);
    PageRecipe pageRecipe(const QString &routePattern) const;
    // The initial properties of the page of `entry`: what its recipe makes, or without one its
    // arguments.
    QVariantMap pageProperties(const RouteEntry &entry, QObject *scope) const;

    // Shows `location` in place of everything on the root stack (the frame stays when the
    // location is one of its tabs).
    Q_INVOKABLE void go(const QString &location);
    // Puts the page of `location` on top of the root stack. Answers its entry, whose `completed`
    // carries the result it is popped with; nullptr when the navigation ended elsewhere (a
    // redirect, a tab, an unknown location), which then happened as with go().
    Q_INVOKABLE pylo::hub::RouteEntry *push(const QString &location, const QVariant &extra = QVariant());
    // push() for C++: completes with the result of the pop (nothing when the page left otherwise).
    QCoro::Task<QVariant> pushForResult(const QString &location, const QVariant &extra = QVariant());
    // Takes the topmost page off, handing `result` to whoever pushed it. False when nothing can
    // go, or when the topmost page refuses its pop (it is told so and stays).
    Q_INVOKABLE bool pop(const QVariant &result = QVariant());
    // Shows tab `index` of the frame, keeping every branch's stack.
    Q_INVOKABLE void goBranch(int index);
    // Pushes `location` once, as soon as a signed-in user is on the frame's tabs (at once when
    // that is already so); the redirects decide as for any push. A launch uses it to open a page
    // that no screen links to. A later call replaces a location not yet opened; an empty one
    // forgets it.
    void openWhenSignedIn(const QString &location);

    void setPageErrorHandler(PageErrorHandler handler) { m_pageErrorHandler = std::move(handler); }
    // From a page's host when the page could not be built: answers the text its error screen
    // shows (without a handler, the text itself). Never throws.
    QString reportPageFailure(const QString &typeName, const QString &text) const;
    WayBack wayBackFrom(const RouteEntry *entry) const;
    // Takes the Back way from the failed page of `entry`. False when its way is Retry, or when it
    // is not the page shown: its host then makes the page anew.
    bool leaveFailedPage(RouteEntry *entry);

    RouteStackModel *rootStack() const { return m_root; }
    Q_INVOKABLE pylo::hub::RouteStackModel *branchStack(int index) const;
    int currentBranch() const { return m_currentBranch; }
    bool shellShowsSplash() const { return m_auth.showsSplash(); }
    QString location() const;
    bool canPop() const;
    QQuickItem *rootNavigatorKey() const { return m_rootNavigator; }
    void setRootNavigatorKey(QQuickItem *item);

signals:
    void currentBranchChanged();
    void shellShowsSplashChanged();
    void locationChanged();
    void rootNavigatorKeyChanged();

private:
    enum class Mode { go, push };
    // Applies where a navigation ended; answers the pushed entry, if one was pushed.
    RouteEntry *apply(const Resolution &resolution, const QString &requested, const QVariant &extra, Mode mode);
    void refresh();
    // Tells an entry that refuses pops of the pop that reached it; false for one that takes it.
    bool refusedPop(RouteEntry *entry);
    void showBranch(int index, const Resolution &resolution, const QVariant &extra);
    void ensureBranchBuilt(int index);
    void forgetBranches();
    void replaceRoot(RouteEntry *entry);
    RouteEntry *makeEntry(const Resolution &resolution, const QVariant &extra);
    void dropEntries(std::vector<RouteEntry *> entries);
    void tellPush(RouteEntry *entry, RouteEntry *previous);
    void tellPop(RouteEntry *entry, RouteEntry *previous);
    void changed(const QString &before);
    void openPendingLocation();
    void setCurrentBranch(int index);
    // The tab a failed tab page leads back to: the one shown before it, else the first other.
    int tabToLeaveFor(int failed) const;

    std::shared_ptr<AuthBloc> m_authBloc;
    std::shared_ptr<AnalyticsRouterObserver> m_routeObserver;
    QHash<QString, PageRecipe> m_pageRecipes;
    AuthSnapshot m_auth;
    BlocRefreshListenable *m_refresh = nullptr;
    RouteStackModel *m_root = nullptr;
    std::array<RouteStackModel *, routes::kBranchCount> m_branches{};
    int m_currentBranch = 0;
    // The tab shown before the current one while the frame exists; -1: none yet.
    int m_previousBranch = -1;
    PageErrorHandler m_pageErrorHandler;
    bool m_couldPop = false;
    QString m_pendingLocation;
    QPointer<QQuickItem> m_rootNavigator;
};

} // namespace pylo::hub
