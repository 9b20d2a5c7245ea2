// The admin page under a real window over the real state holder, the real admin repository
// against the stand-in and a real analytics file: every tab in light and dark (pictures saved),
// a zero counter shown as "0", a ban and a broadcast that reach the stand-in, a blank broadcast
// refused, and the demonstration caption only over an empty analytics period.
#include <QtTest>

#include <QTemporaryDir>

#include "data/datasources/local/analytics/analytics_dao.h"
#include "data/datasources/local/analytics/analytics_database.h"
#include "data/datasources/remote/admin_api_service.h"
#include "data/datasources/remote/teacher_api_service.h"
#include "data/repositories/admin_repository_impl.h"
#include "data/repositories/local_admin_analytics_repository_impl.h"
#include "page_test_support.h"
#include "presentation/admin/bloc/admin_bloc.h"
#include "presentation/admin/view/admin_news_editor_model.h"
#include "repo_test_support.h"
#include "theme/app_theme.h"
#include "view_harness.h"

using namespace pylo::hub;
using pylo::core::AppTheme;
using pylo::core::Brightness;
using pylo::test::ViewHarness;

Q_DECLARE_METATYPE(pylo::core::Brightness)

namespace {
QString T(const char *s) { return QString::fromUtf8(s); }
} // namespace

class TstAdminPage : public QObject {
    Q_OBJECT
    pylo::test::TestCerts certs = pylo::test::TestCerts::fromEnvironment();
    std::unique_ptr<pylo::standin::StandinServer> server;
    QTemporaryDir dir;
    std::shared_ptr<AnalyticsDatabase> db;
    std::shared_ptr<AdminBloc> bloc;
    std::unique_ptr<AdminNewsContentSource> content;
    std::unique_ptr<ViewHarness> h;
    QQuickItem *page = nullptr;

    bool open(QSize size = QSize(900, 860)) {
        auto client = repo_test::makeClient(certs, server->baseUrl());
        ServerAddresses addresses{server->baseUrl().toString(), server->baseUrl().toString(), {}};
        auto api = std::make_shared<AdminApiServiceImpl>(client, addresses.siteBase);
        auto repo = std::make_shared<AdminRepositoryImpl>(api, std::make_shared<TeacherApiServiceImpl>(client),
                                                          std::make_shared<repo_test::SwitchableNetworkInfo>(), addresses);
        bloc = std::make_shared<AdminBloc>(repo, std::make_shared<LocalAdminAnalyticsRepositoryImpl>(db, T("127.0.0.1")));
        content = std::make_unique<AdminNewsContentSource>(api);
        page = h->load(QStringLiteral("AdminPage"),
                       {{QStringLiteral("adminBloc"), QVariant::fromValue<QObject *>(bloc.get())},
                        {QStringLiteral("newsContent"), QVariant::fromValue<QObject *>(content.get())}},
                       size);
        return page != nullptr;
    }
    void showTab(int index) {
        h->click(h->find(QStringLiteral("adminTab_%1").arg(index)));
        QVERIFY(h->waitForFrame());
    }
    QString text(const QString &name) const {
        QQuickItem *item = h->find(name);
        return item ? item->property("text").toString() : QString();
    }
    // The latest snack bar the page asked for.
    QString snack() const { return page_test::snackBars(h->engine())->currentText(); }
    void insertToday(const QString &name) {
        AnalyticsEventsCompanion c;
        c.eventUuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
        c.name = name;
        c.clientTs = QDateTime::currentDateTime().addSecs(-30);
        c.propsJson = T(R"({"platform": "windows"})");
        c.userId = T("2");
        c.installUuid = T("install");
        c.sessionId = T("session");
        pylo::test::await(db->analyticsDao().insertEvent(c));
    }

private slots:
    void initTestCase() { QVERIFY(certs.isValid()); }
    void init() {
        server = pylo::test::startStandin(certs);
        AnalyticsDatabase::Options o;
        o.directory = dir.path();
        db = std::make_shared<AnalyticsDatabase>(o);
        pylo::test::await(db->analyticsDao().clearAll());
        h = std::make_unique<ViewHarness>();
    }
    void cleanup() {
        delete page;
        page = nullptr;
        if (bloc)
            bloc->close();
        h.reset();
        bloc.reset();
        content.reset();
        pylo::test::await(db->close());
        db.reset();
        server.reset();
    }

    void everyTabInPictures_data() {
        QTest::addColumn<Brightness>("brightness");
        QTest::newRow("light") << Brightness::light;
        QTest::newRow("dark") << Brightness::dark;
    }
    void everyTabInPictures() {
        QFETCH(Brightness, brightness);
        insertToday(T("session_start"));
        insertToday(T("schedule_loaded"));
        h->theme().setTheme(AppTheme::buildThemeData(brightness, pylo::core::ThemePreset::classicBlue, false));
        QVERIFY(open());
        const QString suffix = brightness == Brightness::dark ? T("_dark") : T("_light");
        QTRY_VERIFY(ViewHarness::isShown(h->find(QStringLiteral("statBox_5"))));
        // A zero counter is a measured zero, not a load that never ends.
        QCOMPARE(h->find(QStringLiteral("statBox_2"))->property("counter").toString(), T("0"));
        h->saveScreenshot(T("overview") + suffix);
        const QStringList names{T("overview"), T("analytics"), T("news"), T("users"), T("teachers"), T("addons"), T("push")};
        const QStringList ready{T("statBox_0"),    T("analyticsBars"), T("newsRow_n1"), T("userRow_1"),
                                T("teacherRow_0"), T("addonCard_6"),   T("pushSend")};
        for (int i = 1; i < names.size(); ++i) {
            showTab(i);
            QTRY_VERIFY2(h->find(ready[i]) && ViewHarness::isShown(h->find(ready[i])), qPrintable(names[i]));
            QVERIFY(h->waitForFrame());
            h->saveScreenshot(names[i] + suffix);
        }
    }

    // Another tab's answer says nothing about the overview's own load: its spinner stays, with no
    // error and no retry, until the counters come.
    void overviewWaitsForItsOwnLoad() {
        using namespace std::chrono_literals;
        const pylo::standin::Json stats = {{"stats",
                                            {{"users", 10},
                                             {"active_sessions", 4},
                                             {"push_subs", 1},
                                             {"schedule_rows", 120},
                                             {"addons_approved", 1},
                                             {"news_published", 1}}}};
        server->script("GET", T("/api/admin/stats"), pylo::standin::ScriptedAnswer::json(200, stats).after(2500ms));
        QVERIFY(open());
        showTab(2);
        QTRY_VERIFY(h->find(QStringLiteral("newsRow_n1")));
        QCOMPARE(bloc->state().status, AdminStatus::success);
        QVERIFY(!bloc->state().stats);
        showTab(0);
        QVERIFY(ViewHarness::isShown(h->find(QStringLiteral("statsSpinner"))));
        QVERIFY(!ViewHarness::isShown(h->find(QStringLiteral("statsError"))));
        QTRY_VERIFY_WITH_TIMEOUT(ViewHarness::isShown(h->find(QStringLiteral("statBox_0"))), 8000);
        QVERIFY(!ViewHarness::isShown(h->find(QStringLiteral("statsSpinner"))));
    }

    // No counters and no load of them running: the error view with its retry, also after another
    // tab's load succeeded; the retry brings the tiles.
    void overviewWithoutCountersOffersARetry() {
        server->script("GET", T("/api/admin/stats"),
                       pylo::standin::ScriptedAnswer::json(500, {{"error", "Статистика недоступна"}}));
        h->expectWarning(QRegularExpression(QStringLiteral("Ошибка загрузки статистики")));
        QVERIFY(open());
        QTRY_VERIFY(ViewHarness::isShown(h->find(QStringLiteral("statsError"))));
        QVERIFY(!ViewHarness::isShown(h->find(QStringLiteral("statsSpinner"))));
        showTab(2);
        QTRY_VERIFY(h->find(QStringLiteral("newsRow_n1")));
        showTab(0);
        QQuickItem *error = h->find(QStringLiteral("statsError"));
        QVERIFY(ViewHarness::isShown(error));
        QQuickItem *retry = childNamed(error, QStringLiteral("adminRetry"));
        QVERIFY(retry);
        h->click(retry);
        QTRY_VERIFY(ViewHarness::isShown(h->find(QStringLiteral("statBox_0"))));
        QCOMPARE(server->count("GET", T("/api/admin/stats")), 2);
    }

    // A sideways swipe over a tab moves to its neighbour; a short one stays.
    void tabsFollowASwipe() {
        QVERIFY(open());
        QTRY_VERIFY(ViewHarness::isShown(h->find(QStringLiteral("statBox_0"))));
        const auto swipe = [&](int dx) {
            QQuickItem *body = h->find(QStringLiteral("adminTabBody"));
            const QPoint start = body->mapToScene(QPointF(body->width() / 2, body->height() / 2)).toPoint();
            QTest::mousePress(h->window(), Qt::LeftButton, {}, start);
            for (int i = 1; i <= 10; ++i)
                QTest::mouseMove(h->window(), start + QPoint(dx * i / 10, 0), 16);
            QTest::mouseRelease(h->window(), Qt::LeftButton, {}, start + QPoint(dx, 0), 16);
            QVERIFY(h->waitForFrame());
        };
        swipe(-300);
        QTRY_COMPARE(page->property("currentTab").toInt(), 1);
        QTRY_VERIFY(ViewHarness::isShown(h->find(QStringLiteral("analyticsDashboard"))));
        swipe(-30);
        QCOMPARE(page->property("currentTab").toInt(), 1);
        swipe(300);
        QTRY_COMPARE(page->property("currentTab").toInt(), 0);
        swipe(300);
        QCOMPARE(page->property("currentTab").toInt(), 0);
    }

    // Every destructive confirmation of the panel is the filled white-on-error action; the
    // question of an action that destroys nothing keeps the plain one.
    void destructiveConfirmationsAreFilled_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("row"); // the item that holds the opener; empty: the tab itself
        QTest::addColumn<QString>("opener");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<bool>("filled");
        QTest::newRow("clear analytics") << 1 << QString() << T("analyticsClear") << T("analyticsClearDialogConfirm")
                                         << true;
        QTest::newRow("delete news") << 2 << T("newsRow_n1") << T("newsDelete") << T("newsDeleteDialogConfirm") << true;
        QTest::newRow("ban") << 3 << T("userRow_1") << T("userBan") << T("usersConfirmConfirm") << true;
        QTest::newRow("developer role") << 3 << T("userRow_1") << T("userDeveloper") << T("usersConfirmConfirm") << false;
        QTest::newRow("clear teacher") << 4 << T("teacherRow_0") << T("teacherClear") << T("teacherClearDialogConfirm")
                                       << true;
        QTest::newRow("reject add-on") << 5 << T("addonCard_6") << T("addonReject") << T("addonRejectDialogConfirm") << true;
        QTest::newRow("delete add-on") << 5 << T("addonCard_6") << T("addonDelete") << T("addonDeleteDialogConfirm") << true;
        QTest::newRow("approve add-on") << 5 << T("addonCard_6") << T("addonApprove") << T("addonApproveDialogConfirm")
                                        << false;
    }
    void destructiveConfirmationsAreFilled() {
        QFETCH(int, tab);
        QFETCH(QString, row);
        QFETCH(QString, opener);
        QFETCH(QString, confirm);
        QFETCH(bool, filled);
        h->theme().setTheme(AppTheme::buildThemeData(Brightness::light, pylo::core::ThemePreset::classicBlue, false));
        QVERIFY(open());
        showTab(tab);
        QQuickItem *button = nullptr;
        if (row.isEmpty()) {
            QTRY_VERIFY(h->find(opener) && ViewHarness::isShown(h->find(opener)));
            button = h->find(opener);
        } else {
            QTRY_VERIFY(h->find(row));
            button = childNamed(h->find(row), opener);
        }
        QVERIFY(button);
        h->click(button);
        QTRY_VERIFY(ViewHarness::isShown(h->findInWindow(confirm)));
        QQuickItem *action = h->findInWindow(confirm);
        QCOMPARE(action->property("isFilled").toBool(), filled);
        if (filled)
            QCOMPARE(action->property("fillColor").value<QColor>(), h->theme().colors().error);
        h->pressKey(Qt::Key_Escape);
    }

    void analyticsShowsMeasuredFiguresOrACaptionedDemonstration() {
        QVERIFY(open());
        showTab(1);
        QTRY_VERIFY(ViewHarness::isShown(h->find(QStringLiteral("analyticsDashboard"))));
        QVERIFY(ViewHarness::isShown(h->find(QStringLiteral("analyticsDemonstration"))));
        QCOMPARE(h->find(QStringLiteral("analyticsBars"))->property("barCount").toInt(), 14);
        // The platform rows and the header's actions draw icons of the kit.
        const QStringList platformIcons{T("desktop"), T("phone"), T("deviceOther")};
        for (int i = 0; i < platformIcons.size(); ++i) {
            QQuickItem *icon = childNamed(h->find(QStringLiteral("analyticsPlatform_%1").arg(i)), T("platformIcon"));
            QVERIFY(icon && ViewHarness::isShown(icon));
            QCOMPARE(icon->property("name").toString(), platformIcons[i]);
        }
        for (const QString &action : {T("analyticsClear"), T("analyticsReload")}) {
            QQuickItem *icon = childNamed(h->find(action), T("actionIcon"));
            QVERIFY2(icon && ViewHarness::isShown(icon), qPrintable(action));
        }
        insertToday(T("session_start"));
        h->click(h->find(QStringLiteral("analyticsPeriod7")));
        QTRY_COMPARE(h->find(QStringLiteral("analyticsBars"))->property("barCount").toInt(), 7);
        QTRY_VERIFY(!ViewHarness::isShown(h->find(QStringLiteral("analyticsDemonstration"))));
        QVERIFY(ViewHarness::isShown(h->find(QStringLiteral("analyticsNoErrors"))));
    }

    void banReachesTheStandin() {
        QVERIFY(open());
        showTab(3);
        QTRY_VERIFY(h->find(QStringLiteral("userRow_1")));
        QQuickItem *row = h->find(QStringLiteral("userRow_1"));
        QQuickItem *ban = nullptr;
        for (QQuickItem *c : row->findChildren<QQuickItem *>())
            if (c->objectName() == QLatin1String("userBan"))
                ban = c;
        QVERIFY(ban);
        h->click(ban);
        QTRY_VERIFY(ViewHarness::isShown(h->findInWindow(QStringLiteral("usersConfirmConfirm"))));
        QCOMPARE(h->findInWindow(QStringLiteral("usersConfirmText"))->property("text").toString(),
                 T("Вы уверены, что хотите забанить пользователя Петров Иван?"));
        QCOMPARE(h->findInWindow(QStringLiteral("usersConfirmConfirm"))->property("text").toString(), T("Подтвердить"));
        h->click(h->findInWindow(QStringLiteral("usersConfirmConfirm")));
        QTRY_COMPARE(server->count("POST", QStringLiteral("/api/admin/users/1/ban")), 1);
        QTRY_COMPARE(snack(), T("Пользователь успешно забанен"));
        QCOMPARE(page_test::snackBars(h->engine())->messages().last().kind, pylo::hub::SnackBarHost::Success);
    }

    QQuickItem *childNamed(QQuickItem *parent, const QString &name) const {
        for (QQuickItem *c : parent->findChildren<QQuickItem *>())
            if (c->objectName() == name)
                return c;
        return nullptr;
    }

    void aRejectionSendsTheTypedReason() {
        QVERIFY(open());
        showTab(5);
        QTRY_VERIFY(h->find(QStringLiteral("addonCard_6")));
        QQuickItem *reject = childNamed(h->find(QStringLiteral("addonCard_6")), QStringLiteral("addonReject"));
        QVERIFY(reject);
        h->click(reject);
        QTRY_VERIFY(ViewHarness::isShown(h->findInWindow(QStringLiteral("addonRejectReason"))));
        QCOMPARE(h->findInWindow(QStringLiteral("addonRejectDialogText"))->property("text").toString(),
                 T("Укажите причину отклонения расширения:"));
        h->typeInto(h->findInWindow(QStringLiteral("addonRejectReason")), T("Нет описания"));
        h->click(h->findInWindow(QStringLiteral("addonRejectDialogConfirm")));
        QTRY_COMPARE(server->count("POST", QStringLiteral("/api/admin/addons/6/review")), 1);
        const auto sent = server->received();
        for (const auto &r : sent)
            if (r.path == QLatin1String("/api/admin/addons/6/review"))
                QCOMPARE(QString::fromStdString(r.jsonBody().value("reason", std::string())), T("Нет описания"));
        QTRY_COMPARE(snack(), T("Расширение успешно отклонено"));
    }

    void anEmptyNewsFormIsRefusedWithAMessage() {
        QVERIFY(open());
        showTab(2);
        QTRY_VERIFY(h->find(QStringLiteral("newsRow_n1")));
        QQuickItem *add = h->find(QStringLiteral("newsAdd"));
        QVERIFY(add);
        h->click(add);
        QTRY_VERIFY(ViewHarness::isShown(h->find(QStringLiteral("newsSave"))));
        h->click(h->find(QStringLiteral("newsSave")));
        QTRY_COMPARE(snack(), T("Заголовок и содержимое обязательны для заполнения"));
        QCOMPARE(page_test::snackBars(h->engine())->messages().last().kind, pylo::hub::SnackBarHost::Error);
        QCOMPARE(server->count("POST", QStringLiteral("/api/admin/news")), 0);
    }

    void broadcastIsCheckedTrimmedAndKeptUntilSent() {
        QVERIFY(open());
        showTab(6);
        QQuickItem *title = h->find(QStringLiteral("pushTitle"));
        QQuickItem *body = h->find(QStringLiteral("pushBody"));
        h->typeInto(title, T("   "));
        h->typeInto(body, T("Текст"));
        h->click(h->find(QStringLiteral("pushSend")));
        QTRY_COMPARE(text(QStringLiteral("pushTitleError")), T("Введите заголовок"));
        QCOMPARE(server->count("POST", QStringLiteral("/api/admin/broadcast")), 0);

        server->script("POST", QStringLiteral("/api/admin/broadcast"),
                       pylo::standin::ScriptedAnswer::json(500, {{"error", "Сервис рассылки недоступен"}}));
        h->expectWarning(QRegularExpression(QStringLiteral("Ошибка отправки push-рассылки")));
        h->typeInto(title, T("Важно"));
        h->click(h->find(QStringLiteral("pushSend")));
        QTRY_COMPARE(snack(), T("Сервис рассылки недоступен"));
        QCOMPARE(page_test::snackBars(h->engine())->messages().last().kind, pylo::hub::SnackBarHost::Error);
        QCOMPARE(title->property("text").toString().trimmed(), T("Важно"));

        h->click(h->find(QStringLiteral("pushSend")));
        QTRY_COMPARE(snack(), T("Рассылка успешно отправлена"));
        QTRY_COMPARE(title->property("text").toString(), QString());
        const auto sent = server->received();
        QCOMPARE(QString::fromUtf8(sent.last().body), T(R"({"title":"Важно","body":"Текст"})"));
    }
};

PYLO_VIEW_TEST_MAIN(TstAdminPage)
#include "tst_admin_page.moc"
