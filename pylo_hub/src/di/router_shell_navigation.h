#pragma once

#include <QMetaObject>
#include <QPointer>

#include "presentation/shell/view/shell_navigation.h"
#include "utils/stream.h"

namespace pylo::hub {

class AppRouter;

// The frame's and the menu's navigation, done by the application's router. A router that is gone
// answers the first tab and nothing to go back to, and takes no moves.
class RouterShellNavigation final : public ShellNavigation {
public:
    explicit RouterShellNavigation(AppRouter *router);
    ~RouterShellNavigation() override;
    RouterShellNavigation(const RouterShellNavigation &) = delete;
    RouterShellNavigation &operator=(const RouterShellNavigation &) = delete;

    int currentBranchIndex() const override;
    void goBranch(int index) override;
    core::Stream<int> branchIndexChanges() const override { return m_changes.stream(); }
    bool canPop() const override;
    void pop() override;
    void push(const QString &location) override;

private:
    QPointer<AppRouter> m_router;
    core::StreamController<int> m_changes;
    QMetaObject::Connection m_watch;
};

} // namespace pylo::hub
