// Every file the router shows compiles in the module: the page of each route of the table, the
// frame, the splash and the router's own pages. A wrong path or a broken page shows here rather
// than at the first navigation a user makes.
#include <QtTest>

#include <QQmlComponent>

#include "presentation/router/route_table.h"
#include "view_harness.h"

using namespace pylo::hub;

class TstAppRouterPages : public QObject {
    Q_OBJECT

private slots:
    void everyPageLoads_data();
    void everyPageLoads();
};

void TstAppRouterPages::everyPageLoads_data() {
    QTest::addColumn<QString>("file");
    for (const RouteDefinition &route : appRoutes())
        if (!route.page.isEmpty())
            QTest::newRow(qPrintable(route.pattern)) << route.page;
    QTest::newRow("frame") << "qml/shell/PyloAdaptiveScaffold.qml";
    QTest::newRow("root stack") << "qml/app/RouterView.qml";
    QTest::newRow("tab stack") << "qml/app/BranchStack.qml";
    QTest::newRow("splash") << "qml/app/SplashView.qml";
    QTest::newRow("not found") << "qml/app/NotFoundPage.qml";
    QTest::newRow("router error") << "qml/app/RouterErrorPage.qml";
}

void TstAppRouterPages::everyPageLoads() {
    QFETCH(QString, file);
    pylo::test::ViewHarness h;
    QQmlComponent component(&h.engine(), QUrl(pageUrl(file)), QQmlComponent::PreferSynchronous);
    QVERIFY2(component.isReady(), qPrintable(component.errorString()));
}

PYLO_VIEW_TEST_MAIN(TstAppRouterPages)
#include "tst_app_router_pages.moc"
