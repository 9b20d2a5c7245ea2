/*
 * Turns locations into stacks of page entries: a root stack, whose bottom entry may be the shell
 * with the tabs, and one stack for each tab. go, push and refresh resolve a location against the
 * last auth snapshot and let apply() choose the stack, while pop() takes the top entry off again.
 * Such a move passes through changed(), which needs the location from before it, signals the
 * difference and tries a location still pending from the launch. An entry that leaves a stack is
 * completed first, so whoever waits for its result is answered, and is deleted later.
 */
#include "presentation/router/app_router.h"

#include <algorithm>

#include <QFuture>
#include <QLoggingCategory>
#include <QPromise>
#include <qcoro/qcorofuture.h>

#include "error/exceptions.h"
#include "platform/log_channels.h"
#include "presentation/analytics/utils/analytics_router_observer.h"
#include "presentation/auth/bloc/auth_bloc.h"
#include "presentation/router/bloc_refresh_listenable.h"

namespace pylo::hub {

namespace {

const QString kShellPage = QStringLiteral("qml/shell/PyloAdaptiveScaffold.qml");
const QString kNotFoundPage = QStringLiteral("qml/app/NotFoundPage.qml");
const QString kErrorPage = QStringLiteral("qml/app/RouterErrorPage.qml");
const QString kRedirectsKey = QStringLiteral("redirects");

// How the route observer knows an entry: pages by their pattern, the frame and the router's own
// pages by their kind.
AnalyticsRoute observedRoute(const RouteEntry &entry) {
    switch (entry.kind()) {
    case RouteEntry::Kind::page:
        return AnalyticsRoute{entry.pattern(), QStringLiteral("page")};
    case RouteEntry::Kind::shell:
        return AnalyticsRoute{std::nullopt, QStringLiteral("shell")};
    case RouteEntry::Kind::notFound:
    case RouteEntry::Kind::error:
        break;
    }
    return AnalyticsRoute{std::nullopt, QStringLiteral("error")};
}

const RouteDefinition *routeOfPattern(const QString &pattern) {
    for (const RouteDefinition &route : appRoutes())
        if (route.pattern == pattern)
            return &route;
    return nullptr;
}

// Callers use the answer unchecked, so each index from 0 to kBranchCount - 1 needs a route in
// appRoutes().
const RouteDefinition *routeOfBranch(int branch) {
    for (const RouteDefinition &route : appRoutes())
        if (route.branch == branch)
            return &route;
    return nullptr;
}

// The future is taken by value, so the coroutine's frame keeps it alive while it is suspended.
QCoro::Task<QVariant> resultOf(QFuture<QVariant> popped) {
    const QVariant result = co_await popped;
    co_return result;
}

} // namespace

const QLoggingCategory &routerLog() { return core::logChannel(QStringLiteral("PYLO_HUB_ROUTER")); }

AppRouter::AppRouter(std::shared_ptr<AuthBloc> authBloc, std::shared_ptr<AnalyticsRouterObserver> routeObserver,
                     QObject *parent)
    : QObject(parent), m_authBloc(std::move(authBloc)), m_routeObserver(std::move(routeObserver)),
      m_root(new RouteStackModel(this)) {
    for (auto &branch : m_branches)
        branch = new RouteStackModel(this);
    if (m_authBloc) {
        // Must come before the first go() below, whose resolve() reads the snapshot.
        m_auth = AuthSnapshot::of(m_authBloc->state());
        m_refresh = new BlocRefreshListenable(m_authBloc.get(), this);
        connect(m_refresh, &BlocRefreshListenable::notified, this, &AppRouter::refresh);
    }
    // A desktop window has no start route of its own to offer.
    go(initialLocation(routes::home));
}

AppRouter::~AppRouter() {
    // As a child the listenable is deleted only in QObject's destructor, when the members, our
    // hold on the bloc among them, are already released; here both are still in place.
    if (m_refresh)
        m_refresh->dispose();
}

// A second recipe for a pattern replaces the first. The frame's recipe is looked up under
// routes::shell.
void AppRouter::setPageRecipe(const QString &routePattern, PageRecipe recipe) { m_pageRecipes.insert(routePattern, recipe); }

PageRecipe AppRouter::pageRecipe(const QString &routePattern) const { return m_pageRecipes.value(routePattern); }

// The map gathered in the switch counts only when no recipe is registered for the entry; a
// recipe's map is returned instead of it, not merged with it.
QVariantMap AppRouter::pageProperties(const RouteEntry &entry, QObject *scope) const {
    QVariantMap properties;
    QString recipeKey;
    switch (entry.kind()) {
    case RouteEntry::Kind::page:
        if (const RouteDefinition *route = routeOfPattern(entry.pattern()))
            properties = route->argumentsOf(entry.arguments());
        recipeKey = entry.pattern();
        break;
    case RouteEntry::Kind::shell:
        recipeKey = routes::shell;
        break;
    case RouteEntry::Kind::error:
        // makeEntry() stored the chain of redirects under this key; the error page gets it
        // together with the location.
        properties.insert(kRedirectsKey, entry.arguments().params.value(kRedirectsKey));
        [[fallthrough]];
    case RouteEntry::Kind::notFound:
        properties.insert(QStringLiteral("location"), entry.location());
        break;
    }
    // A recipe names every property of its page, the arguments included, in the page's words.
    if (const PageRecipe recipe = m_pageRecipes.value(recipeKey))
        return recipe(entry.arguments(), scope);
    return properties;
}

void AppRouter::go(const QString &location) { apply(resolve(location, m_auth), location, QVariant(), Mode::go); }

// Answers the new entry only when apply() laid it on top of the root stack. A tab, a redirected
// location, an unknown page or an endless redirect is shown as go() would show it, and the answer
// is nullptr.
RouteEntry *AppRouter::push(const QString &location, const QVariant &extra) {
    return apply(resolve(location, m_auth), location, extra, Mode::push);
}

QCoro::Task<QVariant> AppRouter::pushForResult(const QString &location, const QVariant &extra) {
    RouteEntry *entry = push(location, extra);
    // Without an entry nothing would ever complete, so the waiter gets an empty QVariant at once.
    if (!entry)
        return resultOf(QtFuture::makeReadyFuture(QVariant()));
    // QPromise can only be moved; the shared pointer lets the callback be copied and keeps the
    // promise alive for as long as the entry holds that callback.
    auto popped = std::make_shared<QPromise<QVariant>>();
    popped->start();
    entry->onCompleted([popped](const QVariant &result) {
        popped->addResult(result);
        popped->finish();
    });
    return resultOf(popped->future());
}

// Pages above the frame go before the pages of the current tab. With the root at [shell, A] and
// the tab at [X, Y], the first pop takes A, the second Y, and the third answers false because X is
// the tab's last page. False also means that the page refused.
bool AppRouter::pop(const QVariant &result) {
    const QString before = location();
    if (m_root->count() > 1) {
        if (refusedPop(m_root->top()))
            return false;
        RouteEntry *gone = m_root->takeTop();
        tellPop(gone, m_root->top());
        if (gone->kind() == RouteEntry::Kind::shell)
            forgetBranches();
        // Completed once it is off the stack, so code run by the answer no longer finds it there;
        // the deletion waits for the event loop, so callers further up may still hold the pointer.
        gone->complete(result);
        gone->deleteLater();
        changed(before);
        return true;
    }
    RouteStackModel *branch = m_branches[static_cast<std::size_t>(m_currentBranch)];
    if (m_root->top() && m_root->top()->kind() == RouteEntry::Kind::shell && branch->count() > 1) {
        if (refusedPop(branch->top()))
            return false;
        // Unlike a root page, a tab's page leaves without a word to the route observer: tellPush()
        // and tellPop() serve the root stack alone.
        RouteEntry *gone = branch->takeTop();
        gone->complete(result);
        gone->deleteLater();
        changed(before);
        return true;
    }
    return false;
}

bool AppRouter::refusedPop(RouteEntry *entry) {
    if (!entry || !entry->refusesPop())
        return false;
    // The page may navigate in its answer; the entry is looked at no more.
    emit entry->popRefused();
    return true;
}

// With the frame on top only the current tab changes, and the tab's stack stays as it was left: a
// tab two pages deep shows its second page again, where go() to its pattern would cut it back to
// the first. Without the frame on top this is an ordinary go(), redirects included.
void AppRouter::goBranch(int index) {
    if (index < 0 || index >= routes::kBranchCount) {
        qCWarning(routerLog()) << "no tab" << index;
        return;
    }
    RouteEntry *top = m_root->top();
    if (!top || top->kind() != RouteEntry::Kind::shell) {
        go(routeOfBranch(index)->pattern);
        return;
    }
    const QString before = location();
    setCurrentBranch(index);
    // During the splash the tab stays empty; refresh() builds it when the splash ends.
    if (!m_auth.showsSplash())
        ensureBranchBuilt(index);
    changed(before);
}

void AppRouter::setCurrentBranch(int index) {
    // Choosing the shown tab again must not touch m_previousBranch, or it would name the current
    // tab and tabToLeaveFor() would lose the one before.
    if (m_currentBranch == index)
        return;
    m_previousBranch = m_currentBranch;
    m_currentBranch = index;
    emit currentBranchChanged();
}

RouteStackModel *AppRouter::branchStack(int index) const {
    if (index < 0 || index >= routes::kBranchCount)
        return nullptr;
    return m_branches[static_cast<std::size_t>(index)];
}

// The frame never answers with its own location but with that of the current tab's top page. While
// that tab is empty, as during the splash, its pattern stands in, which gives refresh() a location
// to resolve.
QString AppRouter::location() const {
    RouteEntry *top = m_root->top();
    if (!top)
        return {};
    if (top->kind() != RouteEntry::Kind::shell)
        return top->location();
    if (RouteEntry *page = m_branches[static_cast<std::size_t>(m_currentBranch)]->top())
        return page->location();
    return routeOfBranch(m_currentBranch)->pattern;
}

// Tells only whether there is a page to take off; that page may still refuse, so pop() can answer
// false after this answered true.
bool AppRouter::canPop() const {
    if (m_root->count() > 1)
        return true;
    RouteEntry *top = m_root->top();
    return top && top->kind() == RouteEntry::Kind::shell &&
           m_branches[static_cast<std::size_t>(m_currentBranch)]->count() > 1;
}

void AppRouter::setRootNavigatorKey(QQuickItem *item) {
    if (m_rootNavigator == item)
        return;
    m_rootNavigator = item;
    emit rootNavigatorKeyChanged();
}

RouteEntry *AppRouter::apply(const Resolution &resolution, const QString &requested, const QVariant &extra, Mode mode) {
    const QString before = location();
    RouteEntry *pushed = nullptr;
    // The two kinds without a matched route are dealt with first, because the branches after them
    // read resolution.route.
    if (resolution.kind == Resolution::Kind::notFound) {
        qCWarning(routerLog()).noquote() << "no page for" << requested;
        replaceRoot(makeEntry(resolution, extra));
    } else if (resolution.kind == Resolution::Kind::tooManyRedirects) {
        qCWarning(routerLog()).noquote() << "too many redirects:" << resolution.chain.join(QStringLiteral(" -> "));
        replaceRoot(makeEntry(resolution, extra));
    } else if (resolution.route->isBranch()) {
        // A tab's location is never stacked above the frame, even when pushed: it selects the tab,
        // and the caller gets no entry.
        showBranch(resolution.route->branch, resolution, extra);
    } else if (mode == Mode::push && resolution.chain.size() == 1 && m_root->count() > 0) {
        // A chain of one location means that nothing redirected. A push of A that is sent on to B
        // falls to the last branch and replaces the stack instead of laying B on top.
        pushed = makeEntry(resolution, extra);
        RouteEntry *previous = m_root->top();
        m_root->push(pushed);
        tellPush(pushed, previous);
    } else {
        replaceRoot(makeEntry(resolution, extra));
    }
    changed(before);
    return pushed;
}

void AppRouter::refresh() {
    const bool splashBefore = m_auth.showsSplash();
    // Replaced before anything else, since resolve(), showBranch() and the splash checks below
    // read the new state from it.
    m_auth = AuthSnapshot::of(m_authBloc->state());
    const bool splash = m_auth.showsSplash();
    RouteEntry *top = m_root->count() > 0 ? m_root->at(0) : nullptr;
    const bool hasShell = top && top->kind() == RouteEntry::Kind::shell;
    if (splash != splashBefore) {
        if (splash) {
            // The frame goes first, then what it showed.
            emit shellShowsSplashChanged();
            // The current tab's index survives this, so location() falls back to that tab's start
            // page, however deep its stack was.
            forgetBranches();
        } else {
            // The tab shown is there before the frame that shows it. But when the frame is about
            // to give way to a page of its own (a start without a session goes from the splash to
            // the sign-in page), neither the frame nor its tab is built just to go: that page
            // takes the splash's place first.
            if (hasShell) {
                const QString current = location();
                const Resolution resolution = resolve(current, m_auth);
                const bool moves = resolution.chain.size() > 1 || resolution.kind == Resolution::Kind::tooManyRedirects;
                // A redirect that ends at a tab keeps the frame, so it is not handled here but by
                // the common end of this method.
                if (moves && !(resolution.isMatched() && resolution.route->isBranch())) {
                    apply(resolution, current, QVariant(), Mode::go);
                    emit shellShowsSplashChanged();
                    return;
                }
                ensureBranchBuilt(m_currentBranch);
            }
            emit shellShowsSplashChanged();
        }
    }
    // Asked anew, because the steps above may have emptied the tab's stack or filled it.
    const QString current = location();
    const Resolution resolution = resolve(current, m_auth);
    // The location shown still stands: nothing moves.
    if (resolution.chain.size() == 1 && resolution.kind != Resolution::Kind::tooManyRedirects) {
        // The location is compared with itself, so this signals only when canPop() has changed, as
        // after a tab with several pages was emptied. It also gives a pending launch location its
        // chance once the user is signed in.
        changed(current);
        return;
    }
    apply(resolution, current, QVariant(), Mode::go);
}

void AppRouter::showBranch(int index, const Resolution &resolution, const QVariant &extra) {
    RouteEntry *bottom = m_root->count() > 0 ? m_root->at(0) : nullptr;
    if (bottom && bottom->kind() == RouteEntry::Kind::shell) {
        // The frame's entry stays, and only the pages above it go.
        dropEntries(m_root->truncate(1));
    } else {
        replaceRoot(new RouteEntry(RouteEntry::Kind::shell, routes::shell, routes::shell, pageUrl(kShellPage), {}));
    }
    RouteStackModel *branch = m_branches[static_cast<std::size_t>(index)];
    // Going to a tab shows the start of its stack; another location of the tab than the one
    // its stack starts at begins the stack anew.
    if (branch->count() > 0)
        dropEntries(branch->truncate(branch->at(0)->location() == resolution.location ? 1 : 0));
    if (branch->count() == 0 && !m_auth.showsSplash())
        branch->push(makeEntry(resolution, extra));
    // Comes last, so that outside the splash the tab already has its page when
    // currentBranchChanged is emitted.
    setCurrentBranch(index);
}

// Builds a tab's start page on its first showing and leaves a tab that has pages alone, so it may
// be called on every switch. The pattern serves as the location too, which fits tab routes without
// parameters.
void AppRouter::ensureBranchBuilt(int index) {
    RouteStackModel *branch = m_branches[static_cast<std::size_t>(index)];
    if (branch->count() > 0)
        return;
    const RouteDefinition *route = routeOfBranch(index);
    branch->push(new RouteEntry(RouteEntry::Kind::page, route->pattern, route->pattern, pageUrl(route->page), {}));
}

void AppRouter::forgetBranches() {
    for (RouteStackModel *branch : m_branches)
        dropEntries(branch->truncate(0));
    // -1 means that there is no earlier tab, so tabToLeaveFor() cannot lead back to one from
    // before. The current tab's index is kept.
    m_previousBranch = -1;
}

// Takes over the entry: it either becomes the only one on the root stack or is deleted here.
// Callers must not use it afterwards.
void AppRouter::replaceRoot(RouteEntry *entry) {
    RouteEntry *bottom = m_root->count() > 0 ? m_root->at(0) : nullptr;
    // The same page again keeps its view (and what the user typed there).
    if (bottom && bottom->kind() == entry->kind() && bottom->location() == entry->location()) {
        dropEntries(m_root->truncate(1));
        // It was never on a stack and nobody waits for it, so it can go at once. Its extra goes
        // with it, and the observer is told nothing.
        delete entry;
        return;
    }
    const bool frameLeaves = bottom && bottom->kind() == RouteEntry::Kind::shell;
    dropEntries(m_root->truncate(0));
    // The tabs' pages belong to the frame; left in place, they would come up again under the next
    // one.
    if (frameLeaves)
        forgetBranches();
    m_root->push(entry);
    tellPush(entry, nullptr);
}

// The new entry is on no stack yet: the caller has to push it or delete it. Only the matched case
// may read resolution.route.
RouteEntry *AppRouter::makeEntry(const Resolution &resolution, const QVariant &extra) {
    switch (resolution.kind) {
    case Resolution::Kind::matched:
        return new RouteEntry(RouteEntry::Kind::page, resolution.location, resolution.route->pattern,
                              pageUrl(resolution.route->page), RouteArguments{resolution.params, extra, resolution.query});
    case Resolution::Kind::notFound:
        return new RouteEntry(RouteEntry::Kind::notFound, resolution.location, QString(), pageUrl(kNotFoundPage),
                              RouteArguments{{}, extra, resolution.query});
    case Resolution::Kind::tooManyRedirects:
        break;
    }
    return new RouteEntry(RouteEntry::Kind::error, resolution.location, QString(), pageUrl(kErrorPage),
                          RouteArguments{{{kRedirectsKey, resolution.chain}}, extra, resolution.query});
}

void AppRouter::dropEntries(std::vector<RouteEntry *> entries) {
    for (RouteEntry *entry : entries) {
        // The empty result answers a pushForResult() whose page was cleared away rather than
        // popped; without it the waiter would hang.
        entry->complete(QVariant());
        entry->deleteLater();
    }
}

void AppRouter::tellPush(RouteEntry *entry, RouteEntry *previous) {
    if (!m_routeObserver)
        return;
    m_routeObserver->didPush(observedRoute(*entry),
                             previous ? std::optional<AnalyticsRoute>(observedRoute(*previous)) : std::nullopt);
}

void AppRouter::tellPop(RouteEntry *entry, RouteEntry *previous) {
    if (!m_routeObserver)
        return;
    m_routeObserver->didPop(observedRoute(*entry),
                            previous ? std::optional<AnalyticsRoute>(observedRoute(*previous)) : std::nullopt);
}

// Call it after the stacks have moved, with the location() from before. canPop() is compared as
// well, because pushing B onto [B] leaves the location as it was while a way back appears.
void AppRouter::changed(const QString &before) {
    const bool couldPop = m_couldPop;
    m_couldPop = canPop();
    if (location() != before || couldPop != m_couldPop)
        emit locationChanged();
    if (!m_pendingLocation.isEmpty())
        openPendingLocation();
}

QString AppRouter::reportPageFailure(const QString &typeName, const QString &text) const {
    if (!m_pageErrorHandler)
        return text;
    try {
        return m_pageErrorHandler(typeName, text);
    } catch (...) {
        // A handler that throws costs only its own wording; the caller still gets the original
        // text.
        qCWarning(routerLog()).noquote() << "the view-error handler failed:" << core::textFormOf(std::current_exception());
    }
    return text;
}

// Answers Retry where leaving would lead nowhere else: for the frame at the bottom, and for a
// bottom page that home itself resolves to. If home redirects to the failed page, going home would
// arrive there again, and replaceRoot() would keep the same entry.
AppRouter::WayBack AppRouter::wayBackFrom(const RouteEntry *entry) const {
    const std::vector<RouteEntry *> &root = m_root->entries();
    if (root.empty() || root.front() != entry)
        return WayBack::Back;
    if (entry->kind() == RouteEntry::Kind::shell)
        return WayBack::Retry;
    const Resolution home = resolve(routes::home, m_auth);
    const bool homeIsHere = home.isMatched() && !home.route->isBranch() && home.location == entry->location();
    return homeIsHere ? WayBack::Retry : WayBack::Back;
}

// Never answers the failed tab itself: without a usable previous tab, 0 gives 1 and any other
// index gives 0.
int AppRouter::tabToLeaveFor(int failed) const {
    if (m_previousBranch >= 0 && m_previousBranch != failed)
        return m_previousBranch;
    return failed == 0 ? 1 : 0;
}

// Answers true only when it has navigated. An entry that has already left the stacks is merely
// compared by address, never read, and gives false.
bool AppRouter::leaveFailedPage(RouteEntry *entry) {
    if (!entry || wayBackFrom(entry) != WayBack::Back)
        return false;
    const std::vector<RouteEntry *> &root = m_root->entries();
    if (const auto at = std::find(root.begin(), root.end(), entry); at != root.end()) {
        if (at == root.begin()) {
            go(routes::home);
            return true;
        }
        // Only the topmost page is shown, so only its error screen can be pressed.
        return entry == m_root->top() && pop();
    }
    for (int index = 0; index < routes::kBranchCount; ++index) {
        const RouteStackModel *branch = m_branches[static_cast<std::size_t>(index)];
        const std::vector<RouteEntry *> &pages = branch->entries();
        const auto at = std::find(pages.begin(), pages.end(), entry);
        if (at == pages.end())
            continue;
        // pop() takes whatever is on top, so it may run only when that is this very entry;
        // otherwise it would close another page.
        if (at != pages.begin())
            return index == m_currentBranch && m_root->count() == 1 && entry == branch->top() && pop();
        // A tab's first page cannot be popped, so another tab is shown, and the failed page stays
        // in its stack.
        goBranch(tabToLeaveFor(index));
        return true;
    }
    return false;
}

// One location is held at a time: a later call replaces it, and an empty one withdraws it. If the
// tabs are not there yet, changed() tries again after each move.
void AppRouter::openWhenSignedIn(const QString &location) {
    m_pendingLocation = location;
    if (!m_pendingLocation.isEmpty())
        openPendingLocation();
}

void AppRouter::openPendingLocation() {
    const auto ready = [this] {
        // A page lying above the frame holds the launch location back until it is gone.
        return m_auth.status == AuthSnapshot::Status::authenticated && m_root->count() == 1 &&
               m_root->at(0)->kind() == RouteEntry::Kind::shell;
    };
    if (!ready())
        return;
    // Not from inside the navigation that brought the tabs: that one finishes first.
    QMetaObject::invokeMethod(
        this,
        [this, ready] {
            // Checked again, because the state may have changed since this was queued, and several
            // calls of changed() may have queued it more than once; the first run takes the
            // location and the others find none.
            if (m_pendingLocation.isEmpty() || !ready())
                return;
            // Cleared before the push, whose own changed() would otherwise find the location still
            // pending and could queue it again.
            const QString location = std::exchange(m_pendingLocation, QString());
            qCInfo(routerLog()).noquote() << "Opening" << location << "as the launch asked";
            push(location);
        },
        Qt::QueuedConnection);
}

} // namespace pylo::hub
