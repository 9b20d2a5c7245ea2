/*
 * Hands shell navigation calls on to the router and republishes its branch changes as a stream of
 * tab indexes. The router is held by a QPointer, which turns null when it dies, so each call tests
 * it first.
 */
#include "di/router_shell_navigation.h"

#include "presentation/router/app_router.h"

namespace pylo::hub {

RouterShellNavigation::RouterShellNavigation(AppRouter *router) : m_router(router) {
    if (router)
        m_watch = QObject::connect(router, &AppRouter::currentBranchChanged,
                                   [this] { m_changes.add(m_router ? m_router->currentBranch() : 0); });
}

// The connected lambda captures `this` without a context object, so it must be cut here, or a
// later branch change would run on a destroyed object.
RouterShellNavigation::~RouterShellNavigation() { QObject::disconnect(m_watch); }

int RouterShellNavigation::currentBranchIndex() const { return m_router ? m_router->currentBranch() : 0; }

void RouterShellNavigation::goBranch(int index) {
    if (m_router)
        m_router->goBranch(index);
}

bool RouterShellNavigation::canPop() const { return m_router && m_router->canPop(); }

void RouterShellNavigation::pop() {
    if (m_router)
        m_router->pop();
}

void RouterShellNavigation::push(const QString &location) {
    if (m_router)
        m_router->push(location);
}

} // namespace pylo::hub
