#pragma once

#include <QPointer>
#include <QQmlComponent>
#include <QQuickItem>
#include <QtQmlIntegration>

namespace pylo::hub {

class AppRouter;
class RouteEntry;

// Shows the page of one stack entry, filling itself: the page's file is created with the
// properties the router makes for it (its arguments, the state holders of its recipe), the
// router itself when the page declares a `router` and its entry when it declares `routeEntry`.
// Those state holders live in a scope that ends with the page. The frame's entry shows the
// splash view while the router says so and the frame otherwise, which then also gets
// `branchDelegate`, the component of one tab's stack.
// A page that asks to go somewhere (a `navigationRequested(string)` signal) is taken there.
// The first time a page holds the keyboard, it hands it on to its first control: the item a
// page names in `initialFocus` (once it names one that is shown), else the first item Tab
// reaches inside it, so that typing or Return acts at once. Later, the page keeps whatever had
// the keyboard when it was covered: a page pushed over it and popped again leaves the focus
// where it was.
// Inside the frame, `frameProperties` are what the frame hands its tab pages (the schedule and
// news holders it owns): each page gets those it declares, unless its recipe gave them.
// A page that cannot be built (its file does not compile, its recipe fails, a property it
// requires is missing) is handed to the router's view-error handler and the error screen stands
// in its place, in this host alone: a tab page's frame stays around it. Its one button takes the
// router's way back from it, or makes the page anew where nothing lies behind it.
class RoutePage : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(pylo::hub::AppRouter *router READ router WRITE setRouter NOTIFY routerChanged)
    Q_PROPERTY(pylo::hub::RouteEntry *entry READ entry WRITE setEntry NOTIFY entryChanged REQUIRED)
    Q_PROPERTY(QQmlComponent *branchDelegate READ branchDelegate WRITE setBranchDelegate NOTIFY branchDelegateChanged)
    Q_PROPERTY(QVariantMap frameProperties READ frameProperties WRITE setFrameProperties NOTIFY framePropertiesChanged)
    // The page shown, once made.
    Q_PROPERTY(QQuickItem *page READ page NOTIFY pageChanged)
    // The error screen shown in place of a page that could not be built, or nullptr.
    Q_PROPERTY(QQuickItem *errorScreen READ errorScreen NOTIFY errorScreenChanged)

public:
    explicit RoutePage(QQuickItem *parent = nullptr);
    ~RoutePage() override;

    AppRouter *router() const { return m_router; }
    void setRouter(AppRouter *router);
    RouteEntry *entry() const { return m_entry; }
    void setEntry(RouteEntry *entry);
    QQmlComponent *branchDelegate() const { return m_branchDelegate; }
    void setBranchDelegate(QQmlComponent *component);
    QVariantMap frameProperties() const { return m_frameProperties; }
    void setFrameProperties(const QVariantMap &properties);
    QQuickItem *page() const { return m_page; }
    QQuickItem *errorScreen() const { return m_errorScreen; }

signals:
    void routerChanged();
    void entryChanged();
    void branchDelegateChanged();
    void framePropertiesChanged();
    void pageChanged();
    void errorScreenChanged();

protected:
    void componentComplete() override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private slots:
    // The error screen's button.
    void takeWayBack();

private:
    void rebuild();
    void dropPage();
    // Also when the page names another first control.
    Q_SLOT void focusFirstControl();
    // Reports the failure and shows the error screen in the page's place.
    void showFailure(const QString &typeName, const QString &text);

    QPointer<AppRouter> m_router;
    QPointer<RouteEntry> m_entry;
    QPointer<QQmlComponent> m_branchDelegate;
    QVariantMap m_frameProperties;
    QPointer<QQuickItem> m_page;
    QPointer<QQuickItem> m_errorScreen;
    QPointer<QObject> m_scope;
    QMetaObject::Connection m_splashWatch;
    bool m_showingSplash = false;
    // Until the page's first control had the keyboard once.
    bool m_firstFocusPending = false;
    QMetaObject::Connection m_initialFocusWatch;
};

} // namespace pylo::hub
