#pragma once

#include <functional>

#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include "presentation/qml/qml_singletons.h"

class QLoggingCategory;

namespace pylo::hub {

// "PYLO_HUB_SEARCH": a page's search callback that failed.
const QLoggingCategory &searchLog();

// Where Ctrl+F finds the search field of the page on screen: one slot for one page's callback.
// A page is known by its object; a page that went away without unregistering counts as gone,
// so its callback is never called.
class SearchFocusRegistry : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hasCallback READ hasCallback NOTIFY slotChanged)

public:
    using Callback = std::function<void()>;

    explicit SearchFocusRegistry(QObject *parent = nullptr) : QObject(parent) {}

    // The slot holds this page's callback, replacing whatever it held.
    void registerCallback(const QObject *page, Callback callback);
    // Empties the slot only when it holds that page's callback.
    void unregisterCallback(const QObject *page);
    // False for an empty slot; otherwise calls the callback and answers true.
    Q_INVOKABLE bool triggerSearch();
    bool hasCallback() const;

    // For pages in QML: the callback is a function of the page.
    Q_INVOKABLE void registerSearch(QObject *page, const QJSValue &callback);
    Q_INVOKABLE void unregisterSearch(QObject *page) { unregisterCallback(page); }

signals:
    void slotChanged();

private:
    QPointer<const QObject> m_page;
    Callback m_callback;
};

struct SearchFocusRegistrySingleton {
    Q_GADGET
    QML_FOREIGN(pylo::hub::SearchFocusRegistry)
    QML_NAMED_ELEMENT(SearchFocusRegistry)
    QML_SINGLETON

public:
    static SearchFocusRegistry *create(QQmlEngine *engine, QJSEngine *js) {
        return QmlSingleton<SearchFocusRegistry>::create(engine, js);
    }
};

} // namespace pylo::hub
