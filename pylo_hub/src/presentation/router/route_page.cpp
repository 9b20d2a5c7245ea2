#include "presentation/router/route_page.h"

#include <memory>

#include <QLoggingCategory>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QScopeGuard>

#include "presentation/router/app_router.h"
#include "presentation/router/route_entry.h"
#include "presentation/router/route_table.h"
#include "state/state_holder.h"

namespace pylo::hub {

namespace {
const QString kSplashPage = QStringLiteral("qml/app/SplashView.qml");
const QString kErrorScreen = QStringLiteral("qml/app/ErrorScreen.qml");
const QString kGoBack = QStringLiteral("Вернуться назад");
const QString kRetry = QStringLiteral("Повторить");
} // namespace

RoutePage::RoutePage(QQuickItem *parent) : QQuickItem(parent) { setFlag(ItemIsFocusScope); }

// The host may go while its page's own handler runs (a button that navigated away).
RoutePage::~RoutePage() { dropPage(); }

void RoutePage::setRouter(AppRouter *router) {
    if (m_router == router)
        return;
    if (m_splashWatch)
        disconnect(m_splashWatch);
    m_router = router;
    if (m_router)
        m_splashWatch = connect(m_router, &AppRouter::shellShowsSplashChanged, this, [this] {
            if (m_entry && m_entry->kind() == RouteEntry::Kind::shell && m_router->shellShowsSplash() != m_showingSplash)
                rebuild();
        });
    emit routerChanged();
    rebuild();
}

void RoutePage::setEntry(RouteEntry *entry) {
    if (m_entry == entry)
        return;
    m_entry = entry;
    emit entryChanged();
    rebuild();
}

void RoutePage::setFrameProperties(const QVariantMap &properties) {
    if (m_frameProperties == properties)
        return;
    m_frameProperties = properties;
    emit framePropertiesChanged();
    rebuild();
}

void RoutePage::setBranchDelegate(QQmlComponent *component) {
    if (m_branchDelegate == component)
        return;
    m_branchDelegate = component;
    emit branchDelegateChanged();
    if (m_entry && m_entry->kind() == RouteEntry::Kind::shell)
        rebuild();
}

void RoutePage::componentComplete() {
    QQuickItem::componentComplete();
    rebuild();
}

void RoutePage::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (m_page)
        m_page->setSize(newGeometry.size());
    if (m_errorScreen)
        m_errorScreen->setSize(newGeometry.size());
}

void RoutePage::itemChange(ItemChange change, const ItemChangeData &value) {
    QQuickItem::itemChange(change, value);
    if ((change == ItemActiveFocusHasChanged && value.boolValue) || (change == ItemVisibleHasChanged && value.boolValue))
        focusFirstControl();
}

void RoutePage::focusFirstControl() {
    if (!m_firstFocusPending || !m_page || !hasActiveFocus() || !isVisible() || !window())
        return;
    // Only while the page itself holds the keyboard: a user who already moved it is left alone.
    if (window()->activeFocusItem() != m_page.data()) {
        m_firstFocusPending = false;
        return;
    }
    QQuickItem *target = nullptr;
    const QMetaObject *meta = m_page->metaObject();
    if (const int named = meta->indexOfProperty("initialFocus"); named >= 0) {
        // A page that names its first control waits until it is there (its content loads).
        target = meta->property(named).read(m_page).value<QQuickItem *>();
        if (!target || !target->isVisible() || !target->isEnabled())
            return;
    } else {
        QQuickItem *next = m_page->nextItemInFocusChain(true);
        if (next && m_page->isAncestorOf(next))
            target = next;
        if (!target)
            return;
    }
    m_firstFocusPending = false;
    target->forceActiveFocus(Qt::OtherFocusReason);
}

void RoutePage::dropPage() {
    // Later, not now: the page may be on the stack of the very call that made it go (a button
    // of the page that signed the user out). The page goes before the holders its bindings read:
    // deferred deletions run in the order they were asked for.
    for (QQuickItem *shown : {m_page.data(), m_errorScreen.data()}) {
        if (!shown)
            continue;
        shown->setVisible(false);
        shown->setParentItem(nullptr);
        shown->deleteLater();
    }
    if (m_scope)
        m_scope->deleteLater();
    if (m_initialFocusWatch)
        disconnect(m_initialFocusWatch);
    m_page = nullptr;
    m_errorScreen = nullptr;
    m_scope = nullptr;
    m_firstFocusPending = false;
}

void RoutePage::rebuild() {
    const bool hadPage = m_page;
    const QQuickItem *errorScreenBefore = m_errorScreen.data();
    dropPage();
    const auto told = qScopeGuard([&] {
        if (hadPage || m_page)
            emit pageChanged();
        if (m_errorScreen.data() != errorScreenBefore)
            emit errorScreenChanged();
    });
    if (!isComponentComplete() || !m_router || !m_entry)
        return;
    QQmlEngine *engine = qmlEngine(this);
    QQmlContext *context = qmlContext(this);
    if (!engine || !context)
        return;

    const bool shell = m_entry->kind() == RouteEntry::Kind::shell;
    m_showingSplash = shell && m_router->shellShowsSplash();
    QVariantMap properties;
    QString url;
    auto scope = std::make_unique<QObject>();
    if (m_showingSplash) {
        url = pageUrl(kSplashPage);
    } else {
        url = m_entry->pageUrl();
        // A recipe that fails (a holder it cannot make) is a page that cannot be built.
        try {
            properties = m_router->pageProperties(*m_entry, scope.get());
        } catch (...) {
            const core::ErrorRecord failure = core::ErrorRecord::from(std::current_exception());
            qCWarning(routerLog()).noquote() << "cannot show" << m_entry->location() << failure.message;
            showFailure(failure.typeName, failure.message);
            return;
        }
    }

    QQmlComponent component(engine, QUrl(url), QQmlComponent::PreferSynchronous);
    QObject *made = component.isReady() ? component.beginCreate(context) : nullptr;
    auto *item = qobject_cast<QQuickItem *>(made);
    if (!item) {
        qCWarning(routerLog()).noquote() << "cannot show" << m_entry->location() << "from" << url << component.errorString();
        delete made;
        showFailure(QStringLiteral("QmlComponentError"), component.errorString());
        return;
    }
    // The router's own additions go only to pages that take them.
    const QMetaObject *meta = item->metaObject();
    if (meta->indexOfProperty("router") >= 0)
        properties.insert(QStringLiteral("router"), QVariant::fromValue<QObject *>(m_router.data()));
    // A page that declares `routeEntry` gets its own entry (to refuse pops while it shows an inner view).
    if (meta->indexOfProperty("routeEntry") >= 0)
        properties.insert(QStringLiteral("routeEntry"), QVariant::fromValue<QObject *>(m_entry.data()));
    if (shell && !m_showingSplash && meta->indexOfProperty("branchDelegate") >= 0)
        properties.insert(QStringLiteral("branchDelegate"), QVariant::fromValue<QObject *>(m_branchDelegate.data()));
    for (auto it = m_frameProperties.cbegin(); it != m_frameProperties.cend(); ++it)
        if (!properties.contains(it.key()) && meta->indexOfProperty(it.key().toUtf8().constData()) >= 0)
            properties.insert(it.key(), it.value());
    QQmlEngine::setObjectOwnership(item, QQmlEngine::CppOwnership);
    component.setInitialProperties(item, properties);
    item->setParentItem(this);
    item->setSize(size());
    component.completeCreate();
    if (component.isError()) {
        qCWarning(routerLog()).noquote() << "cannot show" << m_entry->location() << component.errorString();
        delete item;
        showFailure(QStringLiteral("QmlComponentError"), component.errorString());
        return;
    }
    if (const int signal = meta->indexOfSignal("navigationRequested(QString)"); signal >= 0) {
        const QMetaObject *routerMeta = m_router->metaObject();
        connect(item, meta->method(signal), m_router.data(), routerMeta->method(routerMeta->indexOfMethod("go(QString)")));
    }
    m_page = item;
    m_scope = scope.release();
    // The host is a focus scope: the page takes the focus whenever the host is given it. The
    // frame passes it on to its tabs' pages, which do the rest; the splash has no control.
    item->setFocus(true);
    m_firstFocusPending = !shell;
    if (const int named = meta->indexOfProperty("initialFocus"); named >= 0 && meta->property(named).hasNotifySignal()) {
        const QMetaMethod changed = meta->property(named).notifySignal();
        m_initialFocusWatch =
            connect(item, changed, this, metaObject()->method(metaObject()->indexOfMethod("focusFirstControl()")));
    }
    focusFirstControl();
}

void RoutePage::showFailure(const QString &typeName, const QString &text) {
    const QString shown = m_router->reportPageFailure(typeName, text);
    const bool retry = m_router->wayBackFrom(m_entry) == AppRouter::WayBack::Retry;
    QQmlComponent component(qmlEngine(this), QUrl(pageUrl(kErrorScreen)), QQmlComponent::PreferSynchronous);
    QObject *made = component.isReady() ? component.beginCreate(qmlContext(this)) : nullptr;
    auto *screen = qobject_cast<QQuickItem *>(made);
    if (!screen) {
        delete made;
        qCWarning(routerLog()).noquote() << "cannot show the error screen" << component.errorString();
        return;
    }
    QQmlEngine::setObjectOwnership(screen, QQmlEngine::CppOwnership);
    component.setInitialProperties(
        screen, {{QStringLiteral("errorText"), shown}, {QStringLiteral("actionText"), retry ? kRetry : kGoBack}});
    screen->setParentItem(this);
    screen->setSize(size());
    component.completeCreate();
    connect(screen, SIGNAL(action()), this, SLOT(takeWayBack()));
    m_errorScreen = screen;
    // Return or Space at once takes the way out, with no click first.
    screen->setFocus(true);
}

void RoutePage::takeWayBack() {
    // After the button's own handler: going back may end this host, and its error screen with it.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!m_router || !m_entry || !m_errorScreen)
                return;
            if (!m_router->leaveFailedPage(m_entry))
                rebuild();
        },
        Qt::QueuedConnection);
}

} // namespace pylo::hub
