// The look of the program as a person sees it: the program's own composition and root view in a
// real window, signed in against the stand-in, pictured at every route of the route table and
// with every view it shows over a page, in one set of look (theme and window width) per run. Each
// picture is taken once it is still, checked for what a person sees wrong whatever a reference
// says (look_checks.h), and compared with its reviewed reference (look_pictures.h).
//
// A run pictures the set named by PYLO_LOOK_SET ("light-480": theme, then window width); each set
// is a test of its own, in a test session of its own (X display, bus and keyring), so that the
// sets run side by side. Without a set only the checks of the suite's own parts run.
#include <QtTest>

#include <QApplication>
#include <QDir>
#include <QQuickItem>
#include <QStandardPaths>
#include <QStyleHints>
#include <functional>
#include <set>

#include "addon_store.h"
#include "app/composition.h"
#include "app/crash_handler.h"
#include "app/root_controller.h"
#include "app/startup.h"
#include "calendar_weeks.h"
#include "core/analytics/analytics_events.h"
#include "core/analytics/analytics_repository.h"
#include "data/datasources/local/analytics/analytics_dao.h"
#include "data/datasources/local/analytics/analytics_database.h"
#include "di/injection.h"
#include "di/service_locator.h"
#include "fake_interfaces.h"
#include "look_checks.h"
#include "look_pictures.h"
#include "network/http_client.h"
#include "network/network_info.h"
#include "page_test_support.h"
#include "platform/preferences_store.h"
#include "presentation/admin/view/admin_analytics_model.h"
#include "presentation/auth/bloc/auth_bloc.h"
#include "presentation/router/app_router.h"
#include "presentation/router/route_table.h"
#include "presentation/schedule/bloc/schedule_bloc.h"
#include "presentation/theme/bloc/theme_bloc.h"
#include "repo_test_support.h"
#include "state/state_holder.h"
#include "test_certs.h"
#include "test_standin.h"
#include "themes_service.h"
#include "utils/app_clock.h"
#include "utils/detach.h"
#include "view_harness.h"

using namespace pylo::hub;
using pylo::core::getIt;
using pylo::standin::ReceivedRequest;
using pylo::standin::ScriptedAnswer;
using pylo::test::ViewHarness;

namespace {

// "Now" for every picture: a Wednesday during its lesson (the sample week's Wednesday lesson runs
// 11:30-13:05), so the timetable draws the live lesson, its countdown and progress.
const QDateTime kNow(QDate(2026, 3, 11), QTime(12, 0), QTimeZone::systemTimeZone());

enum class Who { SignedOut, Student, Admin };

// What the suite provokes on purpose, logged by the program as it should be: an installer's
// download cut off, a screen that could not be built.
const QStringList kProvokedWarnings{
    QStringLiteral("^Exception encountered: Ошибка скачивания обновления"),
    QStringLiteral(
        "^A view could not be built: qrc:/Pylo/Hub/qml/shell/PyloAdaptiveScaffold\\.qml:1: Type Frame unavailable"),
    // The weeks a broken server answers with its failure.
    QStringLiteral(
        "^Exception encountered: Ошибка загрузки расписания \\(error: ServerException: Внутренняя ошибка сервера\\)"),
};

// One picture: who is signed in, the location the router shows, and what is opened over it.
struct Scene {
    QString name;
    Who who = Who::Student;
    QString location;
    // Also pictured at text scale 1.5 (dialogs, whose texts must still fit their card).
    bool dialog = false;
    // Pictured only at window widths up to this (the mode popup belongs to a narrow window).
    int narrowest = 0;
    // Opens what the picture is of over the page; false (after a failed check) when it did not come.
    std::function<bool()> open;
    // Closes it again, leaving the page as it was.
    std::function<void()> close;
    // Pictured as a first start on this computer shows it; every other scene of a user who keeps
    // a work mode on the server is pictured once this computer has read it.
    bool firstStart = false;
};

struct LookSet {
    QString name;
    bool dark = false;
    int width = 0;
};

std::optional<LookSet> lookSetOf(const QString &name) {
    const QStringList parts = name.split(QLatin1Char('-'));
    bool ok = false;
    const int width = parts.value(1).toInt(&ok);
    if (parts.size() != 2 || !ok || (parts[0] != QLatin1String("light") && parts[0] != QLatin1String("dark")))
        return std::nullopt;
    return LookSet{name, parts[0] == QLatin1String("dark"), width};
}

// The suite's home, emptied before each run: every run starts as a first start on this computer.
// All of it goes, not only the program's own folders: the timetable's database lives in the
// documents folder and the crash log beside it, and a week or a teacher list an earlier run left
// there would be drawn at once where a first start shows it coming in.
void startFromAnEmptyHome() {
    const QString home = qEnvironmentVariable("PYLO_TEST_HOME");
    if (home.isEmpty())
        return;
    QDir dir(home);
    for (const QFileInfo &entry : dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (entry.isDir() && !entry.isSymLink())
            QDir(entry.filePath()).removeRecursively();
        else
            dir.remove(entry.fileName());
    }
    const QString config = home + QStringLiteral("/.config");
    const QString data = home + QStringLiteral("/.local/share");
    const QString cache = home + QStringLiteral("/.cache");
    // The test session points these at its own folders; the program's files belong in the home.
    qputenv("XDG_CONFIG_HOME", config.toUtf8());
    qputenv("XDG_DATA_HOME", data.toUtf8());
    qputenv("XDG_CACHE_HOME", cache.toUtf8());
}

// The computer's network interfaces as the suite says they are: one connection, until a picture of
// the program offline takes it away. The machine's own cannot be switched off under a running
// suite, and may differ from one machine to the next.
using LookInterfaces = pylo::test::FakeInterfaces;

QObject *findObjectIn(QObject *root, const std::function<bool(QObject *)> &wanted) {
    if (!root)
        return nullptr;
    if (wanted(root))
        return root;
    for (QObject *child : root->children())
        if (QObject *found = findObjectIn(child, wanted))
            return found;
    if (auto *item = qobject_cast<QQuickItem *>(root))
        for (QQuickItem *child : item->childItems())
            if (child->parent() != root)
                if (QObject *found = findObjectIn(child, wanted))
                    return found;
    return nullptr;
}

} // namespace

class TstLook : public QObject {
    Q_OBJECT

    std::optional<LookSet> m_set;
    pylo::test::TestCerts m_certs = pylo::test::TestCerts::fromEnvironment();
    std::unique_ptr<pylo::standin::StandinServer> m_server;
    std::shared_ptr<pylo::standin::ThemesService> m_themes;
    repo_test::StorageRoutes m_storage;
    std::shared_ptr<CrashHandler> m_crash;
    std::unique_ptr<ViewHarness> m_h;
    std::unique_ptr<RootController> m_root;
    QQuickItem *m_view = nullptr;
    std::vector<Scene> m_scenes;
    Who m_signedIn = Who::SignedOut;
    // Those whose work mode this computer has read from the server.
    std::set<Who> m_modeTaken;
    // Owned by the program's NetworkInfo.
    QPointer<LookInterfaces> m_interfaces;

    std::shared_ptr<AuthBloc> auth() { return getIt().get<AuthBloc>(); }
    std::shared_ptr<AppRouter> router() { return getIt().get<AppRouter>(); }
    QQuickWindow *window() { return m_h->window(); }

    QObject *findObject(const QString &objectName) {
        return findObjectIn(window()->contentItem(), [&](QObject *o) { return o->objectName() == objectName; });
    }
    QObject *findOfType(const char *typeName) {
        const QByteArray prefix = QByteArray(typeName) + '_';
        return findObjectIn(window()->contentItem(), [&](QObject *o) {
            const QByteArray name = o->metaObject()->className();
            return name == typeName || name.startsWith(prefix);
        });
    }
    // The first item of that name that is drawn: the rows of a list share their buttons' names,
    // and a row may hide a button another row shows.
    QQuickItem *shownItem(const QString &objectName) {
        return qobject_cast<QQuickItem *>(findObjectIn(window()->contentItem(), [&](QObject *o) {
            auto *item = qobject_cast<QQuickItem *>(o);
            return item && o->objectName() == objectName && ViewHarness::isShown(item);
        }));
    }

    // A popup (dialog or sheet) of that object name, opened as its page opens it.
    bool openPopup(const QString &objectName) {
        QObject *popup = nullptr;
        if (!QTest::qWaitFor([&] { return (popup = findObject(objectName)) != nullptr; }, 10000)) {
            QTest::qFail(qPrintable(objectName + QStringLiteral(" is not on the page")), __FILE__, __LINE__);
            return false;
        }
        QMetaObject::invokeMethod(popup, "open");
        if (!QTest::qWaitFor([&] { return popup->property("opened").toBool(); }, 10000)) {
            QTest::qFail(qPrintable(objectName + QStringLiteral(" did not open")), __FILE__, __LINE__);
            return false;
        }
        return true;
    }
    // A popup of that object name (or, for one its view does not name, of that type) is open.
    bool popupOpened(const QString &name, const char *what) {
        return waitFor(
            [&] {
                QObject *popup = findObject(name);
                popup = popup ? popup : findOfType(qPrintable(name));
                return popup && popup->property("opened").toBool();
            },
            what);
    }
    // A press on a control of the page, as a person gives it, and the popup it opens.
    bool clickOpens(const QString &control, const QString &popupName, const char *what) {
        return clickOn(control) && popupOpened(popupName, what);
    }
    void closePopup(const QString &objectName) {
        if (QObject *popup = findObject(objectName)) {
            QMetaObject::invokeMethod(popup, "close");
            waitFor([&] { return !popup->property("visible").toBool(); }, "the popup did not close", 10000);
        }
    }

    bool signIn(Who who) {
        if (m_signedIn == who)
            return true;
        if (m_signedIn != Who::SignedOut) {
            auth()->logout();
            if (!QTest::qWaitFor([&] { return !auth()->authenticated() && !auth()->loading(); }, 20000)) {
                QTest::qFail("the sign-out did not end", __FILE__, __LINE__);
                return false;
            }
            m_signedIn = Who::SignedOut;
        }
        if (who == Who::SignedOut)
            return QTest::qWaitFor([&] { return router()->location() == routes::login; }, 20000);
        auth()->login(who == Who::Admin ? QStringLiteral("admin") : QStringLiteral("student"), QStringLiteral("secret"));
        if (!QTest::qWaitFor([&] { return auth()->authenticated() && router()->location() == routes::schedule; }, 30000)) {
            QTest::qFail(qPrintable(QStringLiteral("the sign-in did not reach the timetable: %1 at %2")
                                        .arg(auth()->stateName(), router()->location())),
                         __FILE__, __LINE__);
            return false;
        }
        m_signedIn = who;
        return timetableSettled();
    }
    // The timetable's first state after a sign-in: the week once its sync is over or, on a first
    // start on this computer, the unconfigured view, which stays (the timetable reads the work
    // mode from this computer only).
    bool timetableSettled() {
        return waitFor(
            [&] {
                ScheduleBloc *schedule = scheduleBloc();
                if (!schedule)
                    return false;
                if (std::holds_alternative<ScheduleUnconfigured>(schedule->state()))
                    return true;
                const auto *loaded = std::get_if<ScheduleLoaded>(&schedule->state());
                return loaded && !loaded->isSyncing && !loaded->isPlaceholder;
            },
            "the timetable settled neither on a week nor on its unconfigured view");
    }
    // A first start shows "Режим работы не выбран" although the server keeps the user's work mode.
    // As a user does, the suite presses "Выбрать режим": the choice's page reads the server's
    // choice into this computer, the timetable follows it, and the suite goes back to the week.
    bool takeTheModeFromTheServer() {
        if (m_modeTaken.count(m_signedIn) != 0)
            return true;
        if (!show(routes::schedule) || !timetableSettled())
            return false;
        const QPointer<ScheduleBloc> schedule = scheduleBloc();
        if (std::holds_alternative<ScheduleUnconfigured>(schedule->state())) {
            if (!clickOn(QStringLiteral("chooseWorkMode")) ||
                !waitFor([&] { return router()->location() == QStringLiteral("/workmode"); },
                         "\"Выбрать режим\" did not open the choice"))
                return false;
            if (!waitFor(
                    [&] {
                        const auto *loaded = schedule ? std::get_if<ScheduleLoaded>(&schedule->state()) : nullptr;
                        return loaded && !loaded->isSyncing && !loaded->isPlaceholder;
                    },
                    "the timetable did not follow the work mode the choice read from the server"))
                return false;
            if (!show(routes::schedule) || !timetableSettled())
                return false;
        }
        m_modeTaken.insert(m_signedIn);
        return true;
    }

    bool show(const QString &location) {
        if (location.isEmpty() || router()->location() == location)
            return true;
        router()->go(location);
        if (!QTest::qWaitFor([&] { return router()->location() == location; }, 20000)) {
            QTest::qFail(
                qPrintable(QStringLiteral("the router did not show %1 (it shows %2)").arg(location, router()->location())),
                __FILE__, __LINE__);
            return false;
        }
        return true;
    }

    bool waitFor(const std::function<bool()> &condition, const char *what, int ms = 30000) {
        if (QTest::qWaitFor(condition, ms))
            return true;
        QTest::qFail(what, __FILE__, __LINE__);
        return false;
    }
    bool clickOn(const QString &objectName) {
        QQuickItem *item = nullptr;
        if (!waitFor([&] { return (item = shownItem(objectName)) != nullptr; },
                     qPrintable(objectName + QStringLiteral(" is not shown"))))
            return false;
        bringIntoViewSideways(item);
        m_h->click(item);
        return true;
    }
    // Scrolls a strip that scrolls sideways (the admin panel's tabs in a narrow window) until the
    // item is in it, as a person scrolls to a tab before pressing it.
    void bringIntoViewSideways(QQuickItem *item) {
        for (QQuickItem *p = item->parentItem(); p; p = p->parentItem()) {
            if (!p->inherits("QQuickFlickable"))
                continue;
            auto *content = p->property("contentItem").value<QQuickItem *>();
            const qreal widest = std::max<qreal>(0, p->property("contentWidth").toReal() - p->width());
            if (!content || widest <= 0)
                continue;
            const QRectF box = item->mapRectToItem(content, QRectF(0, 0, item->width(), item->height()));
            const qreal left = p->property("contentX").toReal();
            qreal wanted = left;
            if (box.right() > left + p->width())
                wanted = box.right() - p->width() + 8;
            if (box.left() < wanted)
                wanted = box.left() - 8;
            p->setProperty("contentX", std::clamp<qreal>(wanted, 0, widest));
        }
        m_h->waitForFrame();
    }
    // The view a DeferredView of that object name made, or nullptr.
    QObject *madeBy(const QString &holderName) {
        QObject *holder = findObject(holderName);
        return holder ? holder->property("item").value<QObject *>() : nullptr;
    }
    QObject *schedulePageModel() {
        QObject *page = findObject(QStringLiteral("schedulePage"));
        return page ? page->property("pageModel").value<QObject *>() : nullptr;
    }
    ScheduleBloc *scheduleBloc() {
        QObject *model = schedulePageModel();
        return model ? qobject_cast<ScheduleBloc *>(model->property("scheduleBloc").value<QObject *>()) : nullptr;
    }
    // The timetable's holder once the page shown again has its model and the week.
    ScheduleBloc *shownSchedule() {
        ScheduleBloc *schedule = nullptr;
        waitFor(
            [&] {
                QObject *model = schedulePageModel();
                return (schedule = scheduleBloc()) != nullptr && model->property("showChrome").toBool();
            },
            "the timetable is not shown");
        return schedule;
    }
    // The shown message is taken down as its owner takes it down, by the window's host.
    void hideTheSnackBar() {
        page_test::snackBars(m_h->engine())->dismiss();
        waitFor([&] { return shownItem(QStringLiteral("snackBarOverlayBar")) == nullptr; }, "the snack bar stayed");
    }
    // The admin panel's tab, scrolled into its strip as a person scrolls to it, and chosen.
    bool openAdminTab(int index) {
        QQuickItem *tab = nullptr;
        if (!waitFor([&] { return (tab = shownItem(QStringLiteral("adminTab_%1").arg(index))) != nullptr; },
                     "the admin panel's tab is not shown"))
            return false;
        bringIntoViewSideways(tab);
        findObject(QStringLiteral("adminPage"))->setProperty("currentTab", index);
        return true;
    }
    QObject *fileDialogTitled(const QString &title) {
        return findObjectIn(window()->contentItem(), [&](QObject *o) {
            return QByteArray(o->metaObject()->className()).startsWith("DevFileDialog_") &&
                   o->property("title").toString() == title;
        });
    }
    bool showTheSuitesAnalytics();
    bool offerAnUpdate();
    void closeTheUpdate();
    void failTheWeeks();
    bool weekSyncedAgain();
    bool goOffline();
    void comeBackOnline();
    void addScenes();
    void startTheProgram();
    void endTheProgram();

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void everyRouteOfTheTableIsPictured();
    void aPictureIsComparedWithItsReference_data();
    void aPictureIsComparedWithItsReference();
    void aPictureIsTakenOnceItIsStill();
    void aControlSmallerThanItsIndicatorIsAFault();
    void aFocusRingCutByItsClipIsAFault();
    void aTextRunningUnderAControlIsAFault();

    void picture_data();
    void picture();
};

void TstLook::addScenes() {
    const auto add = [this](const QString &name, Who who, const QString &location, std::function<bool()> open = {},
                            std::function<void()> close = {}, bool dialog = false, int narrowest = 0) {
        m_scenes.push_back(Scene{name, who, location, dialog, narrowest, std::move(open), std::move(close)});
    };
    const auto route = [&](const QString &name, const QString &location, Who who = Who::Student) {
        add(name, who, location);
    };
    // A dialog or sheet of the page, opened as the page opens it.
    const auto popup = [&](const QString &name, const QString &location, const QString &objectName, bool dialog,
                           Who who = Who::Student, std::function<bool()> before = {}) {
        add(
            name, who, location, [this, objectName, before] { return (!before || before()) && openPopup(objectName); },
            [this, objectName] { closePopup(objectName); }, dialog);
    };
    const auto adminTab = [this](int index) { return [this, index] { return openAdminTab(index); }; };

    route(QStringLiteral("login"), routes::login, Who::SignedOut);
    // The first sign-in asks the usage-data question over the timetable; it is declined, and
    // asked again for the pictures that follow.
    add(
        QStringLiteral("consent-dialog"), Who::Student, routes::schedule,
        [this] {
            QObject *dialog = nullptr;
            if (!waitFor([&] { return (dialog = madeBy(QStringLiteral("consentDialogHolder"))) != nullptr; },
                         "the usage-data question was not asked"))
                return false;
            if (!dialog->property("opened").toBool())
                QMetaObject::invokeMethod(dialog, "open");
            return waitFor([&] { return dialog->property("opened").toBool(); }, "the usage-data question did not open");
        },
        [this] {
            if (QQuickItem *decline = shownItem(QStringLiteral("analyticsConsentDialogCancel")))
                m_h->click(decline);
            if (QObject *dialog = madeBy(QStringLiteral("consentDialogHolder")))
                waitFor([&] { return !dialog->property("visible").toBool(); }, "the usage-data question stayed");
        },
        true);
    m_scenes.back().firstStart = true;
    route(QStringLiteral("schedule"), routes::schedule);
    add(
        QStringLiteral("schedule-mode-popup"), Who::Student, routes::schedule,
        [this] {
            return clickOn(QStringLiteral("scheduleModeButton")) &&
                   waitFor([&] { return shownItem(QStringLiteral("modeWeek")) != nullptr; }, "the mode popup did not open");
        },
        [this] { closePopup(QStringLiteral("scheduleModePopup")); }, false, 480);
    add(
        QStringLiteral("teacher-sheet"), Who::Student, routes::schedule,
        [this] {
            QMetaObject::invokeMethod(schedulePageModel(), "teacherRequested",
                                      Q_ARG(QString, QStringLiteral("Иванов И.И.")));
            QObject *sheet = nullptr;
            return waitFor(
                [&] { return (sheet = madeBy(QStringLiteral("teacherSheetLoader"))) && sheet->property("opened").toBool(); },
                "the teacher sheet did not open");
        },
        [this] {
            if (QObject *sheet = madeBy(QStringLiteral("teacherSheetLoader")))
                QMetaObject::invokeMethod(sheet, "close");
            waitFor([&] { return madeBy(QStringLiteral("teacherSheetLoader")) == nullptr; }, "the teacher sheet stayed");
        });
    route(QStringLiteral("news"), routes::news);
    add(
        QStringLiteral("article-sheet"), Who::Student, routes::news,
        [this] {
            QObject *sheet = findOfType("NewsArticleSheet");
            if (!sheet)
                return waitFor([] { return false; }, "the news page has no article sheet");
            QMetaObject::invokeMethod(sheet, "openFor", Q_ARG(QVariant, QStringLiteral("n1")));
            return waitFor([&] { return sheet->property("opened").toBool(); }, "the article sheet did not open");
        },
        [this] {
            if (QObject *sheet = findOfType("NewsArticleSheet"))
                QMetaObject::invokeMethod(sheet, "close");
        });
    route(QStringLiteral("menu"), routes::menu);
    popup(QStringLiteral("logout-dialog"), routes::menu, QStringLiteral("logoutDialog"), true);
    for (const auto &each :
         std::initializer_list<std::pair<SnackBarHost::Kind, const char *>>{{SnackBarHost::Info, "info"},
                                                                            {SnackBarHost::Error, "error"},
                                                                            {SnackBarHost::Success, "success"},
                                                                            {SnackBarHost::Primary, "primary"},
                                                                            {SnackBarHost::Online, "online"},
                                                                            {SnackBarHost::Offline, "offline"}}) {
        const SnackBarHost::Kind kind = each.first;
        add(
            QStringLiteral("snack-") + QLatin1String(each.second), Who::Student, routes::menu,
            [this, kind] {
                page_test::snackBars(m_h->engine())->show(QStringLiteral("Сообщение для проверки вида"), 600000, kind);
                return waitFor([&] { return shownItem(QStringLiteral("snackBarOverlayBar")) != nullptr; },
                               "no snack bar came");
            },
            [this] { hideTheSnackBar(); });
    }
    route(QStringLiteral("workmode"), QStringLiteral("/workmode"));
    popup(QStringLiteral("faculty-sheet"), QStringLiteral("/workmode"), QStringLiteral("facultySheet"), false);
    route(QStringLiteral("appearance"), QStringLiteral("/appearance"));
    route(QStringLiteral("devices"), QStringLiteral("/devices"));
    popup(QStringLiteral("revoke-session-dialog"), QStringLiteral("/devices"), QStringLiteral("revokeSessionDialog"), true);
    popup(QStringLiteral("revoke-all-dialog"), QStringLiteral("/devices"), QStringLiteral("revokeAllDialog"), true);
    popup(QStringLiteral("sign-out-dialog"), QStringLiteral("/devices"), QStringLiteral("signOutDialog"), true);
    route(QStringLiteral("notifications"), QStringLiteral("/notifications_settings"));
    popup(QStringLiteral("quiet-start-picker"), QStringLiteral("/notifications_settings"),
          QStringLiteral("quietStartPicker"), true);
    popup(QStringLiteral("reminder-dialog"), QStringLiteral("/notifications_settings"), QStringLiteral("reminderDialog"),
          true);
    route(QStringLiteral("about"), QStringLiteral("/about"));
    route(QStringLiteral("article"), QStringLiteral("/news/n1"));
    route(QStringLiteral("store"), QStringLiteral("/store"));
    route(QStringLiteral("timetravel"), QStringLiteral("/timetravel"));
    popup(QStringLiteral("precision-time-sheet"), QStringLiteral("/timetravel"), QStringLiteral("precisionSheet"), false);
    route(QStringLiteral("shader"), QStringLiteral("/shader_test"));
    route(QStringLiteral("report"), QStringLiteral("/report"));
    route(QStringLiteral("custom-themes"), QStringLiteral("/custom_themes"));
    route(QStringLiteral("themes-catalog"), QStringLiteral("/themes_catalog"));
    route(QStringLiteral("theme-editor"), QStringLiteral("/theme_editor"));
    popup(QStringLiteral("color-picker-dialog"), QStringLiteral("/theme_editor"), QStringLiteral("colorPickerDialog"), true);
    add(
        QStringLiteral("update-offer"), Who::Student, routes::menu, [this] { return offerAnUpdate(); },
        [this] { closeTheUpdate(); }, true);
    add(
        QStringLiteral("update-download"), Who::Student, routes::menu,
        [this] {
            return offerAnUpdate() && clickOn(QStringLiteral("updateDialogUpdate")) &&
                   waitFor([&] { return shownItem(QStringLiteral("updateDialogProgress")) != nullptr; },
                           "the download's progress did not show");
        },
        [this] { closeTheUpdate(); });

    // A popup opened through a method of its own, as its page opens it (a list sheet sets its
    // rows and the keyboard's row first).
    const auto popupBy = [&](const QString &name, const QString &location, const QString &objectName, const char *method,
                             bool dialog, Who who = Who::Student) {
        add(
            name, who, location,
            [this, objectName, method] {
                QObject *shown = nullptr;
                if (!waitFor([&] { return (shown = findObject(objectName)) != nullptr; },
                             qPrintable(objectName + QStringLiteral(" is not on the page"))))
                    return false;
                QMetaObject::invokeMethod(shown, method);
                return waitFor([&] { return shown->property("opened").toBool(); },
                               qPrintable(objectName + QStringLiteral(" did not open")));
            },
            [this, objectName] { closePopup(objectName); }, dialog);
    };
    popupBy(QStringLiteral("group-sheet"), QStringLiteral("/workmode"), QStringLiteral("groupSheet"), "openSheet", false);
    // The teachers' list belongs to the teacher's choice: that tile is pressed first (nothing is
    // saved), and the student's again after.
    add(
        QStringLiteral("workmode-teacher-sheet"), Who::Student, QStringLiteral("/workmode"),
        [this] {
            if (!clickOn(QStringLiteral("teacherTile")))
                return false;
            QObject *sheet = nullptr;
            if (!waitFor([&] { return (sheet = findObject(QStringLiteral("teacherSheet"))) != nullptr; },
                         "the work mode page has no teacher sheet"))
                return false;
            QMetaObject::invokeMethod(sheet, "openSheet");
            return waitFor([&] { return sheet->property("opened").toBool(); }, "the teacher sheet did not open");
        },
        [this] {
            closePopup(QStringLiteral("teacherSheet"));
            clickOn(QStringLiteral("studentTile"));
        });
    // Each asks at the time it changes, as the page opens it: the end of the quiet hours once a
    // start was chosen, the digest's from its row.
    add(
        QStringLiteral("quiet-end-picker"), Who::Student, QStringLiteral("/notifications_settings"),
        [this] {
            QObject *page = nullptr;
            QObject *picker = nullptr;
            if (!waitFor(
                    [&] {
                        page = findObject(QStringLiteral("notificationsSettingsPage"));
                        picker = findObject(QStringLiteral("quietEndPicker"));
                        return page && picker;
                    },
                    "the notification settings have no end of the quiet hours"))
                return false;
            const QVariant end = page->property("cubit").value<QObject *>()->property("quietHoursEnd");
            QMetaObject::invokeMethod(picker, "openAt", Q_ARG(QVariant, end));
            return waitFor([&] { return picker->property("opened").toBool(); }, "the end of the quiet hours was not asked");
        },
        [this] { closePopup(QStringLiteral("quietEndPicker")); }, true);
    add(
        QStringLiteral("digest-picker"), Who::Student, QStringLiteral("/notifications_settings"),
        [this] {
            return clickOpens(QStringLiteral("digestTimeRow"), QStringLiteral("digestPicker"),
                              "the digest's time was not asked");
        },
        [this] { closePopup(QStringLiteral("digestPicker")); }, true);
    // The calendar opens on the day its control gives it, which the fixed clock decides.
    add(
        QStringLiteral("date-picker"), Who::Student, QStringLiteral("/timetravel"),
        [this] { return clickOpens(QStringLiteral("pickDate"), QStringLiteral("datePicker"), "the calendar did not open"); },
        [this] { closePopup(QStringLiteral("datePicker")); }, true);
    popup(QStringLiteral("theme-delete-sheet"), QStringLiteral("/custom_themes"), QStringLiteral("deleteSheet"), false);
    // The timetable's own failures and the program offline, last of the student's pictures: each
    // leaves the week as the sign-in showed it.
    add(
        QStringLiteral("schedule-load-error"), Who::Student, routes::schedule,
        [this] {
            ScheduleBloc *schedule = shownSchedule();
            if (!schedule)
                return false;
            failTheWeeks();
            // A week this run has not asked for yet: nothing of it is stored, so the failure of its
            // first load is all there is to show.
            schedule->changeWeekOffset(2);
            return waitFor([&] { return shownItem(QStringLiteral("scheduleRetry")) != nullptr; },
                           "the failed load showed no error");
        },
        [this] {
            m_server->clearScripts();
            if (ScheduleBloc *schedule = scheduleBloc())
                schedule->changeWeekOffset(-2);
            weekSyncedAgain();
        });
    add(
        QStringLiteral("offline-banner"), Who::Student, routes::schedule, [this] { return goOffline(); },
        [this] { comeBackOnline(); });

    route(QStringLiteral("admin"), routes::admin, Who::Admin);
    // The analytics tab draws what this computer recorded, measured on the dashboard's clock: the
    // suite gives it a month of its own over the fixed clock instead of this run's timings.
    add(
        QStringLiteral("admin-tab-1"), Who::Admin, routes::admin, [this] { return showTheSuitesAnalytics(); },
        [this] { openAdminTab(0); });
    for (int tab = 2; tab <= 6; ++tab)
        add(QStringLiteral("admin-tab-%1").arg(tab), Who::Admin, routes::admin, adminTab(tab), [this] { openAdminTab(0); });
    // A question or sheet of the admin panel, asked by the press on a row that asks it, which also
    // gives it its text.
    const auto adminPress = [&](const QString &name, int tab, const QString &button, const QString &popupName, bool dialog) {
        add(
            name, Who::Admin, routes::admin,
            [this, tab, button, popupName] {
                return openAdminTab(tab) && clickOpens(button, popupName, "the admin panel's question did not open");
            },
            [this, popupName] {
                if (QObject *asked = findObject(popupName) ? findObject(popupName) : findOfType(qPrintable(popupName)))
                    QMetaObject::invokeMethod(asked, "close");
                openAdminTab(0);
            },
            dialog);
    };
    adminPress(QStringLiteral("admin-ban-dialog"), 3, QStringLiteral("userBan"), QStringLiteral("usersConfirm"), true);
    adminPress(QStringLiteral("admin-role-dialog"), 3, QStringLiteral("userDeveloper"), QStringLiteral("usersConfirm"),
               true);
    adminPress(QStringLiteral("admin-teacher-clear-dialog"), 4, QStringLiteral("teacherClear"),
               QStringLiteral("teacherClearDialog"), true);
    adminPress(QStringLiteral("admin-teacher-sheet"), 4, QStringLiteral("teacherEdit"), QStringLiteral("AdminTeacherSheet"),
               false);
    adminPress(QStringLiteral("admin-addon-delete-dialog"), 5, QStringLiteral("addonDelete"),
               QStringLiteral("addonDeleteDialog"), true);
    route(QStringLiteral("devmode"), routes::devmode, Who::Admin);
    popup(QStringLiteral("submit-dialog"), routes::devmode, QStringLiteral("submitDialog"), true, Who::Admin);
    popup(QStringLiteral("time-travel-time-picker"), routes::devmode, QStringLiteral("cardTimePicker"), true, Who::Admin);
    adminPress(QStringLiteral("admin-addon-approve-dialog"), 5, QStringLiteral("addonApprove"),
               QStringLiteral("addonApproveDialog"), true);
    adminPress(QStringLiteral("admin-addon-reject-dialog"), 5, QStringLiteral("addonReject"),
               QStringLiteral("addonRejectDialog"), true);
    adminPress(QStringLiteral("admin-news-delete-dialog"), 2, QStringLiteral("newsDelete"),
               QStringLiteral("newsDeleteDialog"), true);
    add(
        QStringLiteral("manifest-sheet"), Who::Admin, routes::devmode,
        [this] {
            return clickOpens(QStringLiteral("devCreate"), QStringLiteral("manifestSheet"),
                              "the manifest sheet did not open");
        },
        [this] { closePopup(QStringLiteral("manifestSheet")); });
    // The file view's questions, which no press reaches: the server answers every file operation
    // with a failure, so the view stays on its spinner. Each is asked as the view's button asks
    // it, over the cabinet's list.
    for (const auto &[name, title] : std::initializer_list<std::pair<const char *, const char *>>{
             {"dev-create-file-dialog", "Создать текстовый файл"}, {"dev-upload-file-dialog", "Загрузить бинарный файл"}}) {
        const QString asked = QString::fromUtf8(title);
        add(
            QLatin1String(name), Who::Admin, routes::devmode,
            [this, asked] {
                QObject *dialog = nullptr;
                if (!waitFor([&] { return (dialog = fileDialogTitled(asked)) != nullptr; },
                             "the developer page has no such file dialog"))
                    return false;
                QMetaObject::invokeMethod(dialog, "ask");
                return waitFor([&] { return dialog->property("opened").toBool(); }, "the file dialog did not open");
            },
            [this, asked] {
                if (QObject *dialog = fileDialogTitled(asked)) {
                    QMetaObject::invokeMethod(dialog, "close");
                    waitFor([&] { return !dialog->property("visible").toBool(); }, "the file dialog stayed", 10000);
                }
            },
            true);
    }
    add(
        QStringLiteral("time-travel-date-picker"), Who::Admin, routes::devmode,
        [this] {
            QObject *card = nullptr;
            if (!waitFor([&] { return (card = findObject(QStringLiteral("timeTravelCard"))) != nullptr; },
                         "the developer page has no time-travel card"))
                return false;
            QMetaObject::invokeMethod(card, "pickDateTime");
            return waitFor(
                [&] {
                    QObject *picker = findObject(QStringLiteral("cardDatePicker"));
                    return picker && picker->property("opened").toBool();
                },
                "the card's calendar did not open");
        },
        [this] { closePopup(QStringLiteral("cardDatePicker")); }, true);
    // Last: the error screen stands in for the whole screen for the rest of the run.
    add(QStringLiteral("error-screen"), Who::Admin, QString(), [this] {
        m_root->viewFailed(QStringLiteral("QmlComponentError"),
                           QStringLiteral("qrc:/Pylo/Hub/qml/shell/PyloAdaptiveScaffold.qml:1: Type Frame unavailable"));
        return waitFor([&] { return shownItem(QStringLiteral("errorScreen")) != nullptr; }, "the error screen did not come");
    });

    // The week on screen is refreshed and the server fails every week it is asked for: the week
    // stays, and the failed refresh is told with the offer to try again and the close mark. As a
    // user would, the suite closes it, refreshes, and presses "Повторить": each failure is told
    // anew. With the server mended "Повторить" brings the week without a message. It is pictured
    // with the student's pictures of the timetable's failures, ahead of the admin's and of the
    // error screen, which stands in for everything after it.
    {
        const auto snackTold = [this](int before) {
            auto *host = page_test::snackBars(m_h->engine());
            return host && host->shownCount() > before &&
                   host->currentText() == QStringLiteral("Не удалось обновить расписание") &&
                   host->currentAction() == QStringLiteral("Повторить") &&
                   shownItem(QStringLiteral("snackBarOverlayBar")) != nullptr;
        };
        const auto snackGone = [this] { return shownItem(QStringLiteral("snackBarOverlayBar")) == nullptr; };
        add(
            QStringLiteral("sync-snack"), Who::Student, routes::schedule,
            [this, snackTold, snackGone] {
                ScheduleBloc *schedule = shownSchedule();
                if (!schedule)
                    return false;
                auto *host = page_test::snackBars(m_h->engine());
                failTheWeeks();
                int before = host->shownCount();
                schedule->refresh();
                if (!waitFor([&] { return snackTold(before); }, "the failed refresh of the shown week was not told"))
                    return false;
                if (!clickOn(QStringLiteral("snackBarClose")) ||
                    !waitFor(snackGone, "the close mark did not take the message down"))
                    return false;
                before = host->shownCount();
                schedule->refresh();
                if (!waitFor([&] { return snackTold(before); }, "a refresh failed again after the close mark was not told"))
                    return false;
                before = host->shownCount();
                return clickOn(QStringLiteral("snackBarAction")) &&
                       waitFor([&] { return snackTold(before); }, "\"Повторить\" failed again and was not told");
            },
            [this, snackGone] {
                m_server->clearScripts();
                auto *host = page_test::snackBars(m_h->engine());
                const int before = host->shownCount();
                if (shownItem(QStringLiteral("snackBarAction")))
                    clickOn(QStringLiteral("snackBarAction"));
                waitFor(snackGone, "\"Повторить\" did not take the message down");
                if (weekSyncedAgain() && host->shownCount() != before)
                    waitFor([] { return false; }, "the refresh that succeeded was told as a failure");
            });
        const auto firstOfTheAdmin =
            std::find_if(m_scenes.begin(), m_scenes.end(), [](const Scene &scene) { return scene.who == Who::Admin; });
        std::rotate(firstOfTheAdmin, m_scenes.end() - 1, m_scenes.end());
    }
}

// What this computer recorded is replaced by a month the suite writes, day by day before the fixed
// clock (which the dashboard reads too): sessions of several users on each platform, the content's
// waiting times, the features used and a few errors. The tab then reads it afresh.
bool TstLook::showTheSuitesAnalytics() {
    namespace ev = analytics::event;
    namespace pr = analytics::prop;
    std::vector<AnalyticsEventsCompanion> rows;
    const auto row = [&](const char *name, const QDateTime &at, const QString &user, const pylo::core::Json &props) {
        const int n = int(rows.size());
        AnalyticsEventsCompanion event;
        event.eventUuid = QStringLiteral("look-%1").arg(n);
        event.name = QString::fromLatin1(name);
        event.clientTs = at;
        event.propsJson = QString::fromStdString(props.dump());
        event.userId = user;
        event.installUuid = QStringLiteral("install-") + user;
        event.sessionId = QStringLiteral("session-%1").arg(n);
        event.status = QStringLiteral("sent");
        rows.push_back(std::move(event));
    };
    const char *const platforms[] = {"windows", "android", "windows", "linux", "android", "windows", "windows"};
    const char *const features[] = {ev::scheduleLoaded, ev::newsArticleOpened,   ev::teacherProfileOpened,
                                    ev::themeApplied,   ev::scheduleWeekChanged, ev::addonInstall};
    for (int back = 20; back >= 0; --back) {
        const QDateTime day = kNow.addDays(-back);
        const int users = 2 + (back * 5) % 6;
        for (int u = 0; u < users; ++u) {
            const QString user = QStringLiteral("user-%1").arg(u);
            const QDateTime at = day.addSecs(-600LL * (u + 1));
            row(ev::sessionStart, at, user, {{pr::platform, platforms[u]}});
            row(features[(back + u) % 6], at.addSecs(60), user, pylo::core::Json::object());
        }
        row(ev::ttucScheduleReady, day.addSecs(-300), QStringLiteral("user-0"), {{pr::durationMs, 380 + (back * 37) % 160}});
        row(ev::ttucNewsReady, day.addSecs(-280), QStringLiteral("user-1"), {{pr::durationMs, 240 + (back * 23) % 90}});
        if (back % 3 == 0)
            row(ev::ttucLoginToContent, day.addSecs(-900), QStringLiteral("user-2"),
                {{pr::durationMs, 610 + (back * 41) % 200}});
        if (back % 4 == 1)
            row(ev::apiError, day.addSecs(-1800), QStringLiteral("user-1"),
                {{pr::error, "Истекло время ожидания ответа сервера"}});
    }
    row(ev::blocError, kNow.addDays(-2).addSecs(-4000), QStringLiteral("user-3"), {{pr::bloc, "NewsBloc: пустой ответ"}});
    const auto database = getIt().get<AnalyticsDatabase>();
    pylo::test::await(database->analyticsDao().clearAll());
    pylo::test::await(database->analyticsDao().insertEvents(std::move(rows)));
    if (!openAdminTab(1))
        return false;
    QObject *dashboard = nullptr;
    if (!waitFor(
            [&] {
                return (dashboard = findObjectIn(window()->contentItem(), [](QObject *o) {
                            return qobject_cast<AdminAnalyticsModel *>(o) != nullptr;
                        })) != nullptr;
            },
            "the analytics tab has no dashboard"))
        return false;
    QMetaObject::invokeMethod(dashboard, "reload");
    return waitFor(
        [&] {
            return dashboard->property("subtitle").toString() == QStringLiteral("Обновлено в 12:00:00 (Локальный анализ)") &&
                   !dashboard->property("demonstration").toBool() &&
                   shownItem(QStringLiteral("analyticsDashboard")) != nullptr;
        },
        "the dashboard did not show the suite's month");
}

// A newer release of this platform, offered by a check of the user's own, with an installer that
// comes one byte a minute: the download's progress stays where it starts while it is pictured.
bool TstLook::offerAnUpdate() {
    const pylo::standin::Json release = {{"page", 1},
                                         {"perPage", 1},
                                         {"totalItems", 1},
                                         {"totalPages", 1},
                                         {"items",
                                          {{{"id", "r9"},
                                            {"collectionId", "pbc_rel"},
                                            {"collectionName", "releases"},
                                            {"version", "9.0.0"},
                                            {"build_number", "26w40a"},
                                            {"platform", "Linux"},
                                            {"channel", "stable"},
                                            {"file", "PyloHubSetup.exe"},
                                            {"changelog", "Новое расписание преподавателей\nИсправления ошибок"}}}}};
    m_server->script("GET", QStringLiteral("/api/collections/releases/records"), ScriptedAnswer::json(200, release), -1);
    m_server->script("GET", QStringLiteral("/api/files/pbc_rel/r9/PyloHubSetup.exe"),
                     ScriptedAnswer::trickle(QByteArray(4 << 20, 'x'), "application/octet-stream", std::chrono::minutes(1)),
                     -1);
    if (!waitFor([&] { return m_root->updateBloc() != nullptr; }, "the root view made no update holder"))
        return false;
    m_root->updateBloc()->checkForUpdates(true);
    return waitFor(
        [&] {
            QObject *dialog = findObject(QStringLiteral("updateDialog"));
            return dialog && dialog->property("opened").toBool();
        },
        "the update dialog did not open");
}

void TstLook::closeTheUpdate() {
    m_server->clearScripts();
    // A download still running ends with its connection; the dialog then offers to go on later.
    m_server->closeConnections();
    if (QQuickItem *later = shownItem(QStringLiteral("updateDialogLater")))
        m_h->click(later);
    if (QObject *dialog = findObject(QStringLiteral("updateDialog")))
        QMetaObject::invokeMethod(dialog, "close");
    waitFor(
        [&] {
            QObject *dialog = findObject(QStringLiteral("updateDialog"));
            return !dialog || !dialog->property("visible").toBool();
        },
        "the update dialog stayed");
    // A download that was running says that it failed; that message is not the next picture's.
    if (QTest::qWaitFor(
            [&] {
                auto *host = page_test::snackBars(m_h->engine());
                return host && host->currentText().startsWith(QStringLiteral("Ошибка скачивания"));
            },
            5000))
        hideTheSnackBar();
}

// Every week the timetable asks for fails as a server that broke would answer it.
void TstLook::failTheWeeks() {
    m_server->script("GET", QStringLiteral("/api/schedule/week"),
                     ScriptedAnswer::json(500, {{"error", "Внутренняя ошибка сервера"}, {"code", "INTERNAL_ERROR"}}), -1);
}

// The timetable shows the current week again as the sign-in did, its sync done: the next picture
// of it must not find a failure or a sync of this one's.
bool TstLook::weekSyncedAgain() {
    ScheduleBloc *schedule = scheduleBloc();
    if (!schedule)
        return waitFor([] { return false; }, "the timetable has no holder");
    return waitFor(
        [&] {
            return schedule->isLoaded() && schedule->weekOffset() == 0 && !schedule->isSyncing() &&
                   schedule->syncError().isEmpty() && !schedule->isOffline() && !schedule->showRestoredBanner();
        },
        "the timetable did not show the current week again");
}

// The connection goes, as a cable pulled out: the program says so once and the timetable marks
// the week it shows as the saved copy. The message goes by itself after a few seconds, so it is
// taken away before the picture (its look is pictured with the other messages').
bool TstLook::goOffline() {
    if (!shownSchedule())
        return false;
    m_interfaces->setConnected(false);
    const bool told = waitFor(
        [&] {
            auto *host = page_test::snackBars(m_h->engine());
            return host && host->currentText().startsWith(QStringLiteral("Отсутствует подключение"));
        },
        "going offline was not told");
    if (!told)
        return false;
    hideTheSnackBar();
    // A week nothing was saved of, which the timetable then shows empty under the banner: the
    // lesson cards of the current week draw some of their semibold texts with other pixels from
    // one run to the next (why the timetable's own picture is not compared yet).
    ScheduleBloc *schedule = scheduleBloc();
    schedule->changeWeekOffset(2);
    return waitFor(
        [&] {
            return schedule->weekOffset() == 2 && schedule->isLoaded() && schedule->isPlaceholder() &&
                   shownItem(QStringLiteral("offlineBannerOffline")) != nullptr;
        },
        "the timetable did not say that it shows the saved copy");
}

void TstLook::comeBackOnline() {
    if (ScheduleBloc *schedule = scheduleBloc())
        schedule->changeWeekOffset(-2);
    m_interfaces->setConnected(true);
    if (QTest::qWaitFor(
            [&] {
                auto *host = page_test::snackBars(m_h->engine());
                return host && host->currentText().startsWith(QStringLiteral("Соединение восстановлено"));
            },
            10000))
        hideTheSnackBar();
    // The banner of the connection back goes by itself; the week is fetched again meanwhile.
    if (ScheduleBloc *schedule = scheduleBloc())
        waitFor(
            [&] {
                return !schedule->isOffline() && !schedule->showRestoredBanner() && !schedule->isSyncing() &&
                       shownItem(QStringLiteral("offlineBanner")) == nullptr;
            },
            "the timetable did not come back online");
}

void TstLook::startTheProgram() {
    QVERIFY(m_certs.isValid());
    // On the port the set is given (PYLO_LOOK_PORT, one for each set, so that the sets run side
    // by side): addresses the stand-in serves (a teacher's photo) are drawn in the admin panel's
    // sheet, so the port is part of the picture.
    pylo::standin::StandinServer::Options options;
    options.certificateFile = m_certs.serverCert();
    options.keyFile = m_certs.serverKey();
    options.port = quint16(qEnvironmentVariableIntValue("PYLO_LOOK_PORT"));
    m_server = std::make_unique<pylo::standin::StandinServer>(options);
    QVERIFY2(
        m_server->listen(),
        qPrintable(
            QStringLiteral("the stand-in cannot listen on port %1: %2").arg(options.port).arg(m_server->errorString())));
    const QString fixtures = QStringLiteral(PYLO_STANDIN_FIXTURES_DIR);
    m_themes = pylo::standin::ThemesService::install(*m_server, fixtures + QStringLiteral("/themes/catalog.json"));
    pylo::standin::serveAddonStore(*m_server, fixtures + QStringLiteral("/store"));
    pylo::standin::serveCalendarWeeks(*m_server, fixtures + QStringLiteral("/schedule/week.json"),
                                      fixtures + QStringLiteral("/schedule/teacher_week.json"), [] { return kNow.date(); });
    // Both users study in the sample group: the timetable shows the sample week.
    m_storage.stored = {
        {"work_mode", "student"}, {"faculty_name", "Факультет информационных технологий"}, {"group_name", "ИС-21_1"}};
    m_storage.attach(*m_server);

    // The program's configuration, as ./run.sh gives it: every service is the stand-in.
    const QByteArray base = m_server->baseUrl().toString().toUtf8();
    for (const char *name : {"PYLO_API_BASE_URL", "PYLO_SITE_BASE_URL", "PYLO_THEMES_BASE_URL", "PYLO_ASSET_BASE_URL"})
        qputenv(name, base);
    qputenv("PYLO_WEB_BASE_URL", "https://web.test");
    qputenv("PYLO_PRODUCT_DOMAIN", "127.0.0.1");
    qputenv("PYLO_API_CERT_PINS", m_certs.serverPin().toUtf8());
    qputenv("PYLO_EXTRA_CA_FILE", m_certs.caFile().toUtf8());
    pylo::test::await(registerServicesWith(getIt(), [this](PlatformEdges &edges) {
        edges.networkInterfaces = [this]() -> std::unique_ptr<pylo::core::InterfaceStatusSource> {
            auto made = std::make_unique<LookInterfaces>();
            m_interfaces = made.get();
            return made;
        };
        edges.dashboardClock = [] { return kNow; };
    }));
    QVERIFY(m_interfaces);

    // The clock stands still at kNow, as the time-travel page's fixed time does.
    const auto preferences = getIt().get<pylo::core::PreferencesStore>();
    preferences->write(pylo::core::PreferencesBatch()
                           .setBool(pylo::core::AppClock::kEnabledKey, true)
                           .setString(pylo::core::AppClock::kModeKey, QStringLiteral("fixed"))
                           .setInt(pylo::core::AppClock::kFixedTimeKey, kNow.toMSecsSinceEpoch()));
    getIt().get<pylo::core::AppClock>()->loadFromStorage(preferences);
    QCOMPARE(getIt().get<pylo::core::AppClock>()->now(), kNow);

    const auto theme = getIt().get<ThemeBloc>();
    theme->setThemeMode(m_set->dark ? QStringLiteral("dark") : QStringLiteral("light"));
    theme->setFontScale(1.0);

    m_h = std::make_unique<ViewHarness>();
    for (const QString &pattern : kProvokedWarnings)
        m_h->allowWarning(QRegularExpression(pattern));
    m_crash = std::make_shared<CrashHandler>([] { return getIt().get<AnalyticsRepository>(); },
                                             QDir(qEnvironmentVariable("PYLO_TEST_HOME")).filePath(QStringLiteral("logs")));
    RootController::Dependencies parts = rootControllerParts(getIt(), m_crash);
    parts.theme = &m_h->theme();
    parts.engine = &m_h->engine();
    m_root = std::make_unique<RootController>(std::move(parts));
    m_root->start();
    m_view =
        m_h->load(QStringLiteral("PyloHubApp"),
                  {{QStringLiteral("controller"), QVariant::fromValue<QObject *>(m_root.get())}}, QSize(m_set->width, 800));
    QVERIFY(m_view);
    QTRY_COMPARE_WITH_TIMEOUT(router()->location(), routes::login, 20000);
}

void TstLook::endTheProgram() {
    // Views before the holders they show, the holders before the services, as the program ends.
    m_h.reset();
    m_root.reset();
    pylo::core::StateHolderBase::installObserver(nullptr);
    getIt().reset();
    pylo::core::cancelApplicationThreadRequests();
    pylo::core::settleDetachedWork(std::chrono::seconds(5));
    m_themes.reset();
    m_server.reset();
}

void TstLook::initTestCase() {
    // A text cursor that blinks would be on in one picture and off in the next.
    QGuiApplication::styleHints()->setCursorFlashTime(0);
    addScenes();
    const QString named = qEnvironmentVariable("PYLO_LOOK_SET");
    if (named.isEmpty())
        return;
    m_set = lookSetOf(named);
    QVERIFY2(m_set, qPrintable(QStringLiteral("no such set of look: ") + named));
    startTheProgram();
}

void TstLook::cleanupTestCase() {
    if (m_set)
        endTheProgram();
}

void TstLook::init() {
    // Whatever a picture's views log is a fault of theirs, as in every view suite, but for what the
    // suite provokes.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("^(?!(%1))").arg(kProvokedWarnings.join(u'|'))));
}

// A route added to the table without its picture fails here.
void TstLook::everyRouteOfTheTableIsPictured() {
    QStringList pictured;
    for (const Scene &scene : m_scenes)
        pictured << scene.location;
    for (const RouteDefinition &route : appRoutes()) {
        if (route.page.isEmpty())
            continue;
        const QString location = QString(route.pattern).replace(QStringLiteral(":id"), QStringLiteral("n1"));
        QVERIFY2(pictured.contains(location), qPrintable(route.pattern + QStringLiteral(" has no picture")));
    }
}

void TstLook::aPictureIsComparedWithItsReference_data() {
    QTest::addColumn<QString>("change"); // what the new picture does to the reference
    QTest::addColumn<bool>("matches");
    QTest::newRow("the same") << "none" << true;
    QTest::newRow("antialiasing a few levels off everywhere") << "shade" << true;
    QTest::newRow("a few stray pixels") << "speckle" << true;
    QTest::newRow("a line two pixels lower") << "line" << false;
    QTest::newRow("a line one pixel lower, as a text laid out half a pixel over") << "nudge" << true;
    QTest::newRow("a colour changed") << "colour" << false;
    QTest::newRow("another size") << "size" << false;
    QTest::newRow("no reference") << "missing" << false;
}

void TstLook::aPictureIsComparedWithItsReference() {
    QFETCH(QString, change);
    QFETCH(bool, matches);
    QTemporaryDir dir;
    QImage reference(120, 80, QImage::Format_ARGB32);
    reference.fill(QColor(0xf4, 0xf4, 0xf4));
    for (int x = 10; x < 110; ++x)
        reference.setPixelColor(x, 40, QColor(0x20, 0x20, 0x20));
    for (int y = 10; y < 30; ++y)
        for (int x = 10; x < 30; ++x)
            reference.setPixelColor(x, y, QColor(0x1e, 0x88, 0xe5));
    QImage picture = reference.copy();
    if (change == QLatin1String("shade")) {
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const QColor c = picture.pixelColor(x, y);
                picture.setPixelColor(x, y, QColor(qMax(0, c.red() - 20), c.green(), qMin(255, c.blue() + 20)));
            }
    } else if (change == QLatin1String("speckle")) {
        for (int i = 0; i < 16; ++i)
            picture.setPixelColor(5 + i * 7, 70, Qt::black);
    } else if (change == QLatin1String("line") || change == QLatin1String("nudge")) {
        const int below = change == QLatin1String("line") ? 2 : 1;
        for (int x = 10; x < 110; ++x) {
            picture.setPixelColor(x, 40, QColor(0xf4, 0xf4, 0xf4));
            picture.setPixelColor(x, 40 + below, QColor(0x20, 0x20, 0x20));
        }
    } else if (change == QLatin1String("colour")) {
        for (int y = 10; y < 30; ++y)
            for (int x = 10; x < 30; ++x)
                picture.setPixelColor(x, y, QColor(0xe5, 0x39, 0x35));
    } else if (change == QLatin1String("size")) {
        picture = picture.copy(0, 0, 120, 79);
    }
    const QString referenceFile = dir.filePath(QStringLiteral("references/picture.png"));
    QDir().mkpath(dir.filePath(QStringLiteral("references")));
    if (change != QLatin1String("missing"))
        QVERIFY(reference.save(referenceFile));
    const QString outDir = dir.filePath(QStringLiteral("out"));
    const QString verdict = pylo::test::checkPicture(picture, referenceFile, outDir, QStringLiteral("picture"));
    QCOMPARE(verdict.isEmpty(), matches);
    const QString newFile = outDir + QStringLiteral("/picture.png");
    const QString diffFile = outDir + QStringLiteral("/picture.diff.png");
    // A picture that fails leaves itself and its difference, and names both.
    QCOMPARE(QFile::exists(newFile), !matches);
    QCOMPARE(QFile::exists(diffFile), !matches);
    if (matches)
        return;
    QVERIFY2(verdict.contains(newFile) && verdict.contains(diffFile), qPrintable(verdict));
    QCOMPARE(QImage(newFile).convertToFormat(QImage::Format_ARGB32), picture.convertToFormat(QImage::Format_ARGB32));
    if (change == QLatin1String("missing")) {
        QVERIFY2(verdict.startsWith(QStringLiteral("no reference yet")), qPrintable(verdict));
    } else if (change == QLatin1String("line")) {
        // The pixels that changed are marked, the others are not.
        const QImage marked(diffFile);
        QCOMPARE(marked.pixelColor(50, 42), QColor(255, 0, 255));
        QVERIFY(marked.pixelColor(50, 60) != QColor(255, 0, 255));
    }
}

// A picture is taken only once two in a row are the same: an item still moving is not pictured
// half-way, and one that never stops is reported.
void TstLook::aPictureIsTakenOnceItIsStill() {
    ViewHarness harness;
    QQuickItem *root = harness.loadQml(R"(
import QtQuick
Rectangle {
    color: "white"
    property alias moving: slide.running
    Rectangle {
        id: box
        width: 20; height: 20; color: "black"
        NumberAnimation on x { id: slide; from: 0; to: 100; duration: 600 }
    }
    Rectangle {
        y: 40; width: 20; height: 20; color: "black"
        visible: spin.running
        RotationAnimation on rotation { id: spin; from: 0; to: 360; duration: 1000; loops: Animation.Infinite; running: false }
    }
    function spinForever() { spin.running = true }
}
)",
                                       {}, QSize(200, 100));
    QVERIFY(root);
    bool settled = false;
    const QImage still = pylo::test::settledPicture(harness.window(), std::chrono::seconds(10), &settled);
    QVERIFY(settled);
    QVERIFY(!root->property("moving").toBool());
    QCOMPARE(still.pixelColor(qRound(100 * still.devicePixelRatio()) + 5, 5), QColor(Qt::black));
    QMetaObject::invokeMethod(root, "spinForever");
    pylo::test::settledPicture(harness.window(), std::chrono::seconds(1), &settled);
    QVERIFY(!settled);
}

// A switch whose label the kit leaves out is only its padding wide unless it says its size: its
// track then hangs past the row and the card that hold it.
void TstLook::aControlSmallerThanItsIndicatorIsAFault() {
    ViewHarness harness;
    QQuickItem *root = harness.loadQml(R"(
import QtQuick
import QtQuick.Controls
Item {
    component Track: Rectangle { implicitWidth: 52; implicitHeight: 32; color: "steelblue" }
    Switch {
        objectName: "bare"
        x: 20; y: 10
        contentItem: Item {}
        indicator: Track { x: parent.leftPadding; y: (parent.height - height) / 2 }
    }
    Switch {
        objectName: "sized"
        x: 20; y: 60
        padding: 0
        implicitWidth: implicitIndicatorWidth
        implicitHeight: implicitIndicatorHeight
        contentItem: Item {}
        indicator: Track { x: parent.leftPadding; y: (parent.height - height) / 2 }
    }
}
)",
                                       {}, QSize(200, 120));
    QVERIFY(root);
    const QStringList faults = pylo::test::partsOutsideTheirControl(harness.window());
    QCOMPARE(faults.size(), 1);
    QVERIFY2(faults.first().contains(QLatin1String("bare")), qPrintable(faults.first()));
}

// The ring lies just outside its control, so an area that clips at its controls' edges (for a
// height it animates, say) cuts the ring's sides away while the control itself shows whole. The
// ring is measured whether or not the keyboard is on it; a control scrolled half out of sight
// takes its ring with it and is no fault, and a row that fills its list draws its ring inside.
void TstLook::aFocusRingCutByItsClipIsAFault() {
    ViewHarness harness;
    QQuickItem *root = harness.loadQml(R"(
import QtQuick
import Pylo.Hub
Item {
    Item {
        x: 20; y: 10; width: 160; height: 40
        clip: true
        Rectangle { objectName: "flush"; width: parent.width; height: 40; FocusMark {} }
    }
    Item {
        x: 20; y: 70; width: 160; height: 50
        clip: true
        Rectangle { objectName: "roomy"; x: 6; y: 6; width: 148; height: 38; FocusMark {} }
    }
    Item {
        x: 20; y: 130; width: 160; height: 30
        clip: true
        Rectangle { objectName: "halfOut"; y: 10; width: 160; height: 40; FocusMark {} }
    }
    Rectangle { objectName: "atTheEdge"; x: 0; y: 170; width: 40; height: 20; FocusMark {} }
    Flickable {
        x: 20; y: 200; width: 160; height: 40
        contentHeight: 120
        clip: true
        Rectangle { objectName: "scrolledToTheTop"; x: 6; width: 148; height: 40; FocusMark {} }
    }
    Flickable {
        x: 20; y: 250; width: 160; height: 40
        contentHeight: 120
        clip: true
        Rectangle { objectName: "acrossTheList"; y: 6; width: 160; height: 30; FocusMark {} }
    }
    Rectangle {
        objectName: "ringInside"; x: 20; y: 300; width: 160; height: 30; clip: true
        Rectangle { anchors.fill: parent; FocusMark { inside: true } }
    }
}
)",
                                       {}, QSize(200, 340));
    QVERIFY(root);
    const QStringList faults = pylo::test::focusMarksCutOff(harness.window());
    QCOMPARE(faults.size(), 3);
    QVERIFY2(faults.at(0).contains(QLatin1String("flush")), qPrintable(faults.at(0)));
    QVERIFY2(faults.at(1).contains(QLatin1String("atTheEdge")), qPrintable(faults.at(1)));
    // A list that scrolls up and down brings the control clear of its top and bottom as the
    // keyboard moves to it, but not of its sides.
    QVERIFY2(faults.at(2).contains(QLatin1String("acrossTheList")), qPrintable(faults.at(2)));
}

// A title laid out at its own width runs on under the button at the end of its line; the checks
// of texts against their sibling texts and pictures do not see it, the button being neither.
// Wrapped within its room, under a control laid over a whole row, scrolled under a bar that
// stays, or drawn over the control (a card moved over it), a text is no fault.
void TstLook::aTextRunningUnderAControlIsAFault() {
    ViewHarness harness;
    QQuickItem *root = harness.loadQml(R"qml(
import QtQuick
Item {
    component Chip: Rectangle { width: 56; height: 28; color: "steelblue"; activeFocusOnTab: true }
    readonly property string title: "Time Travel (Динамическое время)"
    Item {
        y: 10; width: 220; height: 36
        Row { Text { objectName: "runsOn"; text: title; font.pixelSize: 12 } }
        Chip { anchors.right: parent.right }
    }
    Item {
        y: 60; width: 220; height: 36
        Row { Text { objectName: "wraps"; width: 150; wrapMode: Text.WordWrap; text: title; font.pixelSize: 12 } }
        Chip { anchors.right: parent.right }
    }
    Item {
        y: 110; width: 220; height: 36
        Text { objectName: "rowText"; text: title; font.pixelSize: 12 }
        Rectangle { anchors.fill: parent; color: "transparent"; activeFocusOnTab: true }
    }
    Flickable {
        y: 160; width: 220; height: 60
        contentHeight: 200
        Text { objectName: "scrolls"; y: 40; text: title; font.pixelSize: 12 }
    }
    Chip { x: 100; y: 196 }
    Item {
        y: 240; width: 220; height: 36
        Chip { x: 120 }
        Text { objectName: "drawnOver"; text: title; font.pixelSize: 12 }
    }
}
)qml",
                                       {}, QSize(240, 290));
    QVERIFY(root);
    const QStringList faults = pylo::test::textsUnderControls(harness.window());
    QCOMPARE(faults.size(), 1);
    QVERIFY2(faults.first().contains(QLatin1String("runsOn")), qPrintable(faults.first()));
    QVERIFY(pylo::test::lookFaults(harness.window()).contains(faults.first()));
}

void TstLook::picture_data() {
    QTest::addColumn<int>("scene");
    QTest::addColumn<double>("scale");
    if (!m_set)
        return;
    for (std::size_t i = 0; i < m_scenes.size(); ++i) {
        const Scene &scene = m_scenes[i];
        if (scene.narrowest && m_set->width > scene.narrowest)
            continue;
        QTest::newRow(qPrintable(scene.name)) << int(i) << 1.0;
        if (scene.dialog)
            QTest::newRow(qPrintable(scene.name + QStringLiteral("@1.5"))) << int(i) << 1.5;
    }
}

void TstLook::picture() {
    if (!m_set)
        QSKIP("no set of look named (PYLO_LOOK_SET)");
    QFETCH(int, scene);
    QFETCH(double, scale);
    const Scene &s = m_scenes[std::size_t(scene)];
    const auto theme = getIt().get<ThemeBloc>();
    if (!qFuzzyCompare(m_h->theme().fontScale(), scale)) {
        theme->setFontScale(scale);
        QTRY_VERIFY(qFuzzyCompare(m_h->theme().fontScale(), scale));
    }
    QVERIFY(signIn(s.who));
    if (s.who == Who::Student && !s.firstStart)
        QVERIFY(takeTheModeFromTheServer());
    QVERIFY(show(s.location));
    if (s.open)
        QVERIFY(s.open());
    // The pointer rests on the title bar's caption, where nothing answers it: a control that
    // happened to lie under it after the last press would show its hover, or not, as the frames
    // fell.
    QTest::mouseMove(window(), QPoint(window()->width() / 2, 12));
    bool settled = false;
    const QImage image = pylo::test::settledPicture(window(), std::chrono::seconds(20), &settled);
    const QStringList faults = pylo::test::lookFaults(window());
    if (s.close)
        s.close();
    if (!qFuzzyCompare(scale, 1.0)) {
        theme->setFontScale(1.0);
        QTRY_VERIFY(qFuzzyCompare(m_h->theme().fontScale(), 1.0));
    }
    const QString setName = qFuzzyCompare(scale, 1.0) ? m_set->name : m_set->name + QStringLiteral("-x1.5");
    const QString verdict = pylo::test::checkPicture(
        image, QStringLiteral(PYLO_LOOK_REFERENCES "/") + setName + QLatin1Char('/') + s.name + QStringLiteral(".png"),
        QStringLiteral(PYLO_LOOK_OUT "/") + setName, s.name);
    QVERIFY2(settled, "the window was still moving after 20 s");
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    QVERIFY2(verdict.isEmpty(), qPrintable(verdict));
}

int main(int argc, char **argv) {
    if (!qEnvironmentVariableIsEmpty("PYLO_LOOK_SET"))
        startFromAnEmptyHome();
    pylo::test::prepareViewTestEnvironment();
    // The program's own application: its widgets (the tray) and its names, which name its folders.
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Pylo"));
    QCoreApplication::setApplicationName(QStringLiteral("Pylo Hub"));
    pylo::test::configureViewApplication();
    TstLook tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_look.moc"
