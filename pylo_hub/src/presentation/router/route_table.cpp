/*
 * Holds the application's fixed list of locations and the small functions that turn a navigation's
 * parameters or extra value into page arguments. Tabs, root-stack pages and the redirecting home
 * entry share one RouteDefinition type and differ in branch, page and redirectTo. A lookup walks
 * the list in order, and the chosen entry's argumentsOf then calls its function, if it has one.
 */
#include "presentation/router/route_table.h"

namespace pylo::hub {

namespace {

// The id stays text as it stood in the path; without one the page gets an empty string.
QVariantMap newsArticle(const RouteArguments &navigation) {
    return {{QStringLiteral("newsId"), navigation.params.value(QStringLiteral("id"), QString()).toString()}};
}

// Absent: a new theme; a whole number: that local theme. Anything else names no theme.
QVariantMap themeToEdit(const RouteArguments &navigation) {
    const QVariant &extra = navigation.extra;
    QVariant themeId;
    switch (extra.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
        themeId = extra.toInt();
        break;
    case QMetaType::Double: // numbers from views arrive as doubles
        // Accepts a double only if it survives the round trip through int: 3.0 gives theme 3,
        // while 3.5 becomes 3, differs, and leaves themeId invalid.
        if (const double value = extra.toDouble(); value == static_cast<double>(static_cast<int>(value)))
            themeId = static_cast<int>(value);
        break;
    default:
        break;
    }
    // The key is present in every case; an invalid value is what tells the page that no theme was
    // named.
    return {{QStringLiteral("themeId"), themeId}};
}

// Without an arguments function, argumentsOf gives the page an empty map.
RouteDefinition page(QString pattern, QString file, QVariantMap (*arguments)(const RouteArguments &) = nullptr) {
    return RouteDefinition{std::move(pattern), std::move(file), -1, std::nullopt, arguments};
}

RouteDefinition tab(int branch, QString pattern, QString file) {
    return RouteDefinition{std::move(pattern), std::move(file), branch, std::nullopt, nullptr};
}

} // namespace

const RouteTable &appRoutes() {
    // Built once, on the first call, and constant afterwards, so pointers to its entries stay
    // valid between navigations.
    static const RouteTable table{
        tab(0, routes::schedule, QStringLiteral("qml/schedule/SchedulePage.qml")),
        tab(1, routes::news, QStringLiteral("qml/news/NewsListPage.qml")),
        tab(2, routes::menu, QStringLiteral("qml/menu/MenuPage.qml")),
        RouteDefinition{routes::home, QString(), -1, routes::schedule, nullptr},
        page(routes::login, QStringLiteral("qml/auth/LoginPage.qml")),
        page(QStringLiteral("/workmode"), QStringLiteral("qml/workmode/WorkModePage.qml")),
        page(QStringLiteral("/appearance"), QStringLiteral("qml/settings/AppearancePage.qml")),
        page(QStringLiteral("/devices"), QStringLiteral("qml/settings/DevicesPage.qml")),
        page(QStringLiteral("/notifications_settings"), QStringLiteral("qml/settings/NotificationsSettingsPage.qml")),
        page(QStringLiteral("/about"), QStringLiteral("qml/settings/AboutPage.qml")),
        page(QStringLiteral("/news/:id"), QStringLiteral("qml/news/NewsDetailPage.qml"), &newsArticle),
        page(QStringLiteral("/store"), QStringLiteral("qml/store/StorePage.qml")),
        page(routes::admin, QStringLiteral("qml/admin/AdminPage.qml")),
        page(routes::devmode, QStringLiteral("qml/devmode/DevModePage.qml")),
        page(QStringLiteral("/timetravel"), QStringLiteral("qml/timetravel/TimeTravelPage.qml")),
        page(QStringLiteral("/shader_test"), QStringLiteral("qml/shader/ShaderTestPage.qml")),
        page(QStringLiteral("/report"), QStringLiteral("qml/report/ReportPage.qml")),
        page(QStringLiteral("/custom_themes"), QStringLiteral("qml/theme/CustomThemesPage.qml")),
        page(QStringLiteral("/themes_catalog"), QStringLiteral("qml/theme/ThemesCatalogPage.qml")),
        page(QStringLiteral("/theme_editor"), QStringLiteral("qml/theme/ThemeEditorPage.qml"), &themeToEdit),
    };
    return table;
}

// The prefix ends in a slash, so modulePath must come without a leading one.
QString pageUrl(const QString &modulePath) { return QStringLiteral("qrc:/Pylo/Hub/") + modulePath; }

} // namespace pylo::hub
