/*
 * Holds one page's search callback and runs it on request. C++ pages register directly, while
 * registerSearch() wraps a QML function into the same kind of callback.
 */
#include "presentation/widgets/search_focus_registry.h"

#include <QLoggingCategory>

#include "platform/log_channels.h"

namespace pylo::hub {

const QLoggingCategory &searchLog() { return core::logChannel(QStringLiteral("PYLO_HUB_SEARCH")); }

void SearchFocusRegistry::registerCallback(const QObject *page, Callback callback) {
    m_page = page;
    m_callback = std::move(callback);
    emit slotChanged();
}

// A page that leaves after its successor has registered must not empty the successor's slot, hence
// the comparison.
void SearchFocusRegistry::unregisterCallback(const QObject *page) {
    if (!page || m_page.data() != page)
        return;
    m_page = nullptr;
    m_callback = nullptr;
    emit slotChanged();
}

bool SearchFocusRegistry::hasCallback() const { return m_page && m_callback; }

bool SearchFocusRegistry::triggerSearch() {
    if (!hasCallback())
        return false;
    // A copy: the callback may register another page.
    const Callback callback = m_callback;
    try {
        callback();
    } catch (const std::exception &e) {
        qCWarning(searchLog()).noquote() << "The search callback failed:" << e.what();
    } catch (...) {
        qCWarning(searchLog()) << "The search callback failed";
    }
    // True even when the callback threw: the answer says that there was a callback, not that it
    // succeeded.
    return true;
}

void SearchFocusRegistry::registerSearch(QObject *page, const QJSValue &callback) {
    if (!page || !callback.isCallable())
        return;
    registerCallback(page, [callback]() mutable {
        // A script's exception comes back as an error value, so the catch blocks of
        // triggerSearch() would not see it.
        const QJSValue result = callback.call();
        if (result.isError())
            qCWarning(searchLog()).noquote() << "The search callback failed:" << result.toString();
    });
}

} // namespace pylo::hub
