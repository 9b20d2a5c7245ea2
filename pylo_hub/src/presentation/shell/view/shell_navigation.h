#pragma once

#include <QString>

#include "utils/stream.h"

namespace pylo::hub {

// What the main-tab frame and the pages inside it ask of the router: which tab is shown, a switch
// to another tab that keeps each tab's own stack of pages, going back one page, and opening a
// page above the frame. The router (or an adapter over it) implements this; suites hand in a
// recording stand-in.
class ShellNavigation {
public:
    virtual ~ShellNavigation() = default;

    // The tab shown: 0 the schedule, 1 the news, 2 the menu.
    virtual int currentBranchIndex() const = 0;
    // Shows that tab as its stack left it.
    virtual void goBranch(int index) = 0;
    // Every change of the tab shown, whoever made it.
    virtual core::Stream<int> branchIndexChanges() const = 0;
    // Whether the navigator that holds the frame has a page to go back from.
    virtual bool canPop() const = 0;
    virtual void pop() = 0;
    // Opens the location on the root navigator, above the frame.
    virtual void push(const QString &location) = 0;
};

} // namespace pylo::hub
