// The schedule page in a real window over the frame's schedule holder: every state finds its
// texts by object name, the controls send their events, the timeline and the grid show, the
// offline banner changes and leaves in its own look, the cards lie on the theme's gradient, and the
// screenshots of the main looks (narrow and wide, day, week and timeline, a running lesson and a
// running break, light and dark) are saved for a person to look at.
#include <functional>

#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest>

#include "frame_test_support.h"
#include "page_test_support.h"
#include "platform/preferences_store.h"
#include "presentation/schedule/view/schedule_page_model.h"
#include "presentation/theme/bloc/theme_bloc.h"
#include "presentation/theme/view/theme_provider.h"
#include "presentation/widgets/cached_image.h"
#include "schedule_view_test_support.h"
#include "standin_server.h"
#include "test_await.h"
#include "theme/app_theme.h"
#include "view_harness.h"

using namespace pylo::hub;
using namespace schedule_view_test;
using pylo::core::AppTheme;
using pylo::core::Brightness;
using pylo::core::ThemePreset;
using pylo::standin::ScriptedAnswer;
using pylo::standin::StandinServer;
using pylo::test::ViewHarness;

namespace {

const QDate kMonday(2025, 9, 1);

// One page with its holder, clock and preferences.
struct Page {
    QTemporaryDir dir;
    TestClock clock;
    std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
    std::shared_ptr<ThemeBloc> theme;
    std::shared_ptr<frame_test::EventLog> log = std::make_shared<frame_test::EventLog>();
    std::shared_ptr<frame_test::PlacedSchedule> bloc;
    std::unique_ptr<SchedulePageModel> model;
    ViewHarness h;
    QQuickItem *view = nullptr;

    explicit Page(const QDateTime &now) : clock(now) {
        theme =
            ThemeBloc::create(std::make_shared<pylo::core::SettingsPreferencesStore>(dir.filePath(QStringLiteral("p.json"))),
                              nullptr, nullptr);
        // The log lists what the page sends to the holder.
        pylo::core::StateHolderBase::installObserver(log);
        bloc = std::make_shared<frame_test::PlacedSchedule>();
        pylo::core::StateHolderBase::installObserver(nullptr);
        SchedulePageModel::Dependencies deps;
        deps.services = services(clock, sink);
        deps.themeBloc = theme;
        model = std::make_unique<SchedulePageModel>(std::move(deps));
    }
    ~Page() {
        delete view;
        frame.reset();
        bloc->close();
        theme->close();
    }
    bool load(QSize size, bool dark = false) {
        h.theme().setTheme(
            AppTheme::buildThemeData(dark ? Brightness::dark : Brightness::light, ThemePreset::classicBlue, false));
        view = h.load(QStringLiteral("SchedulePage"),
                      {{QStringLiteral("pageModel"), QVariant::fromValue<QObject *>(model.get())},
                       {QStringLiteral("scheduleBloc"), QVariant::fromValue<QObject *>(bloc.get())}},
                      size);
        return view != nullptr;
    }
    // The page with the window's snack bar overlay above it, as the root view has one.
    bool loadWithMessages(QSize size) {
        view = h.loadQml(R"(
import QtQuick
import Pylo.Hub
Item {
    id: host
    required property SchedulePageModel pageModel
    required property ScheduleBloc scheduleBloc
    SchedulePage { anchors.fill: parent; pageModel: host.pageModel; scheduleBloc: host.scheduleBloc }
    SnackBarOverlay { anchors.fill: parent; z: 5 }
}
)",
                         {{QStringLiteral("pageModel"), QVariant::fromValue<QObject *>(model.get())},
                          {QStringLiteral("scheduleBloc"), QVariant::fromValue<QObject *>(bloc.get())}},
                         size);
        return view != nullptr;
    }
    // The page as the first tab of the main-tab frame, with the window's snack bar overlay.
    std::unique_ptr<frame_test::FrameParts> frame;
    bool loadInFrame(QSize size) {
        frame = std::make_unique<frame_test::FrameParts>(theme, bloc, &h.searchRegistry());
        QVariantMap properties = frame->properties();
        properties.insert(QStringLiteral("pageModel"), QVariant::fromValue<QObject *>(model.get()));
        view = h.loadQml(R"(
import QtQuick
import Pylo.Hub
PyloAdaptiveScaffold {
    id: frame
    required property SchedulePageModel pageModel
    branchDelegate: Component {
        SchedulePage {
            required property int branchIndex
            property var frameProperties
            pageModel: frame.pageModel
            scheduleBloc: frameProperties.scheduleBloc
        }
    }
    SnackBarOverlay { anchors.fill: parent; z: 30 }
}
)",
                         properties, size);
        return view != nullptr;
    }
    QString text(const QString &name) const {
        const QList<QQuickItem *> items = all(name);
        return items.isEmpty() ? QStringLiteral("<none>") : items.first()->property("text").toString();
    }
    bool shown(const QString &name) const { return !all(name).isEmpty(); }
    // 0 until a row of that name is shown.
    double opacityOf(const QString &name) const {
        const QList<QQuickItem *> items = all(name);
        return items.isEmpty() ? 0.0 : items.first()->opacity();
    }
    // Every item of that name in the page.
    QList<QQuickItem *> all(const QString &name) const {
        QList<QQuickItem *> out;
        collect(view, name, out);
        return out;
    }
    // Views made by loaders and repeaters hang in the item tree, not always in the object tree.
    static void collect(QQuickItem *item, const QString &name, QList<QQuickItem *> &out) {
        if (!item || !ViewHarness::isShown(item))
            return;
        if (item->objectName() == name)
            out << item;
        for (QQuickItem *child : item->childItems())
            collect(child, name, out);
    }
    // The names of the events the holder received since the last call.
    QStringList takeEvents() {
        QStringList out;
        for (const auto &[holder, event] : std::exchange(log->events, {}))
            out << event.section(u'(', 0, 0);
        return out;
    }
    QStringList texts(const QString &name) const {
        QStringList out;
        for (QQuickItem *item : all(name))
            out << item->property("text").toString();
        return out;
    }
};

ScheduleLoaded loaded(const ScheduleWeek &week, int day, qint64 offset = 0) {
    ScheduleLoaded l;
    l.week = week;
    l.activeDayIndex = day;
    l.weekOffset = offset;
    return l;
}

// Monday two pairs, Tuesday none, Wednesday pairs 1, 2 and 4 (a break between), Saturday one.
ScheduleWeek sampleWeek() { return week(kMonday, {{1, 2}, {}, {1, 2, 4}, {}, {}, {3}}); }

QDateTime wednesdayAt(const char *hms) {
    return QDateTime(kMonday.addDays(2), QTime::fromString(QString::fromLatin1(hms), QStringLiteral("HH:mm:ss")));
}

} // namespace

class TstSchedulePage : public QObject {
    Q_OBJECT

private slots:
    void statesShowTheirViews_data() {
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("shownName");
        QTest::addColumn<QString>("text");
        QTest::newRow("loading") << 0 << "scheduleSkeleton"
                                 << "";
        QTest::newRow("error") << 1 << "scheduleErrorMessage"
                               << "Сервер не отвечает";
        QTest::newRow("unconfigured") << 2 << "unconfiguredTitle"
                                      << "Режим работы не выбран";
        QTest::newRow("placeholder") << 3 << "scheduleEmptyTitle"
                                     << "Данные отсутствуют в кэше";
        QTest::newRow("empty week") << 4 << "scheduleEmptyTitle"
                                    << "На этой неделе пар нет";
        QTest::newRow("day without lessons") << 5 << "scheduleEmptyTitle"
                                             << "На этот день пар нет";
    }
    void statesShowTheirViews() {
        QFETCH(int, state);
        QFETCH(QString, shownName);
        QFETCH(QString, text);
        Page p(wednesdayAt("10:00:00"));
        QVERIFY(p.load(QSize(480, 800)));
        switch (state) {
        case 0:
            p.bloc->put(ScheduleLoading{});
            break;
        case 1:
            p.bloc->put(ScheduleError{QStringLiteral("Сервер не отвечает")});
            break;
        case 2:
            p.bloc->put(ScheduleUnconfigured{});
            break;
        case 3: {
            ScheduleLoaded l = loaded(week(kMonday, {}), 0);
            l.isPlaceholder = true;
            l.isOffline = true;
            p.bloc->put(l);
            break;
        }
        case 4:
            p.bloc->put(loaded(week(kMonday, {}), 0));
            break;
        default:
            p.bloc->put(loaded(sampleWeek(), 1));
            break;
        }
        QTRY_VERIFY(p.shown(shownName));
        if (!text.isEmpty())
            QCOMPARE(p.text(shownName), text);
        // Nothing above the invitation to choose a work mode.
        QCOMPARE(p.shown(QStringLiteral("weekNavigator")), state != 2);
        QCOMPARE(p.shown(QStringLiteral("daySelector")), state == 5);
        QTRY_COMPARE(p.all(QStringLiteral("offlineBannerText")).size(), state == 3 ? 1 : 0);
        p.h.saveScreenshot(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_'));
    }

    // The running lesson, the break and the next lesson of the day as cards; the navigator, the
    // day selector and the controls send their events.
    void theDayListAndItsControls() {
        Page p(wednesdayAt("10:38:53"));
        QVERIFY(p.load(QSize(800, 1000)));
        ScheduleLoaded l = loaded(sampleWeek(), 2);
        p.bloc->put(l);
        QTRY_COMPARE(p.texts(QStringLiteral("lessonSubject")).size(), 3);
        QCOMPARE(p.text(QStringLiteral("weekLabel")), QStringLiteral("Текущая неделя"));
        QCOMPARE(p.text(QStringLiteral("weekRange")), QStringLiteral("01.09.2025 — 07.09.2025"));
        QCOMPARE(p.texts(QStringLiteral("dayTileDate")),
                 (QStringList{"01.09", "02.09", "03.09", "04.09", "05.09", "06.09"}));
        QCOMPARE(p.texts(QStringLiteral("lessonRemaining")), QStringList{"До окончания: 41:07"});
        QVERIFY(p.shown(QStringLiteral("lessonNowChip")));
        QVERIFY(p.shown(QStringLiteral("lessonProgress")));
        QCOMPARE(p.text(QStringLiteral("breakTimes")), QStringLiteral("11:20 — 13:35 (2 ч 15 мин)"));
        QCOMPARE(p.sink->shown.size(), 1);
        QTRY_COMPARE(p.opacityOf(QStringLiteral("scheduleRow_day_group_4")), 1.0);
        QVERIFY(p.h.waitForFrame());
        p.h.saveScreenshot(QStringLiteral("day_running_lesson_800_light"));

        // A tick of the application clock moves the countdown.
        p.clock.tickAt(wednesdayAt("11:19:51"));
        QTRY_COMPARE(p.texts(QStringLiteral("lessonRemaining")), QStringList{"До окончания: 9 с."});

        p.takeEvents();
        p.h.click(p.h.find(QStringLiteral("weekNext")));
        p.h.click(p.h.find(QStringLiteral("weekPrevious")));
        p.h.click(p.h.find(QStringLiteral("dayTile5")));
        QCOMPARE(p.takeEvents(), (QStringList{"ChangeWeekOffset", "ChangeWeekOffset", "ChangeDay"}));
    }

    // The error view is made when a load first fails: it follows a later error's message, and
    // its button asks for the week again.
    void theErrorViewFollowsItsMessageAndRetries() {
        Page p(wednesdayAt("10:00:00"));
        QVERIFY(p.load(QSize(480, 800)));
        p.bloc->put(ScheduleError{QStringLiteral("Сервер не отвечает")});
        QTRY_COMPARE(p.text(QStringLiteral("scheduleErrorMessage")), QStringLiteral("Сервер не отвечает"));
        p.bloc->put(ScheduleError{QStringLiteral("Нет подключения к интернету")});
        QTRY_COMPARE(p.text(QStringLiteral("scheduleErrorMessage")), QStringLiteral("Нет подключения к интернету"));
        p.takeEvents();
        p.h.click(p.h.find(QStringLiteral("scheduleRetry")));
        QCOMPARE(p.takeEvents(), QStringList{"LoadWeek"});
    }

    // The narrow page's mode menu: its popup is made at the first opening, marks the mode in use
    // and switches the page to the one chosen, and opens again after that.
    void theModeMenuSwitchesBetweenDayAndWeek() {
        Page p(wednesdayAt("10:00:00"));
        QVERIFY(p.load(QSize(480, 800)));
        p.bloc->put(loaded(sampleWeek(), 2));
        QTRY_VERIFY(p.shown(QStringLiteral("scheduleModeButton")));
        QVERIFY(!p.h.findInWindow(QStringLiteral("modeWeek")));
        p.h.click(p.h.find(QStringLiteral("scheduleModeButton")));
        QTRY_VERIFY(ViewHarness::isShown(p.h.findInWindow(QStringLiteral("modeWeek"))));
        QCOMPARE(p.h.findInWindow(QStringLiteral("modeDay"))->property("current").toBool(), true);
        p.h.saveScreenshot(QStringLiteral("mode_menu_open"));
        p.h.click(p.h.findInWindow(QStringLiteral("modeWeek")));
        QTRY_COMPARE(p.model->mode(), SchedulePageModel::Mode::Week);
        QTRY_VERIFY(!ViewHarness::isShown(p.h.findInWindow(QStringLiteral("modeWeek"))));
        p.h.click(p.h.find(QStringLiteral("scheduleModeButton")));
        QTRY_VERIFY(ViewHarness::isShown(p.h.findInWindow(QStringLiteral("modeDay"))));
        QCOMPARE(p.h.findInWindow(QStringLiteral("modeWeek"))->property("current").toBool(), true);
        p.h.click(p.h.findInWindow(QStringLiteral("modeDay")));
        QTRY_COMPARE(p.model->mode(), SchedulePageModel::Mode::Day);
    }

    // The failed sync's message is the window's snack bar: it replaces a message on screen, stays
    // until it is dismissed or its action pressed, and the same error again does not bring it back.
    void theSyncSnackBarOffersARefresh() {
        Page p(wednesdayAt("10:00:00"));
        QVERIFY(p.loadWithMessages(QSize(480, 800)));
        ScheduleLoaded l = loaded(sampleWeek(), 2);
        p.bloc->put(l);
        QTRY_VERIFY(p.shown(QStringLiteral("lessonSubject")));
        QVERIFY(!p.shown(QStringLiteral("snackBarOverlayBar")));
        page_test::snackBars(p.h.engine())->show(QStringLiteral("Тема применена"), 60000, SnackBarHost::Success);
        QTRY_VERIFY(p.shown(QStringLiteral("snackBarOverlayBar")));
        l.syncError = QStringLiteral("Сервер недоступен");
        p.bloc->put(l);
        QTRY_COMPARE(p.text(QStringLiteral("snackBarText")), QStringLiteral("Не удалось обновить расписание"));
        QVERIFY(p.shown(QStringLiteral("snackBarAction")));
        QVERIFY(p.shown(QStringLiteral("snackBarClose")));
        // It does not close by itself.
        QTest::qWait(1500);
        QVERIFY(p.shown(QStringLiteral("snackBarOverlayBar")));
        p.takeEvents();
        p.h.click(p.h.find(QStringLiteral("snackBarAction")));
        QCOMPARE(p.takeEvents(), QStringList{"RefreshSchedule"});
        QVERIFY(!p.shown(QStringLiteral("snackBarOverlayBar")));
        // The same error again does not bring it back; a pressed action runs once.
        const int shownBefore = page_test::snackBars(p.h.engine())->shownCount();
        l.isSyncing = true;
        p.bloc->put(l);
        QVERIFY(p.h.waitForFrame());
        QVERIFY(!p.shown(QStringLiteral("snackBarOverlayBar")));
        QCOMPARE(page_test::snackBars(p.h.engine())->shownCount(), shownBefore);
        page_test::snackBars(p.h.engine())->triggerAction();
        QVERIFY(p.takeEvents().isEmpty());
    }

    // The failed sync's message goes once a later sync of the week goes through (a pull to
    // refresh, the connection back), not while that sync runs; a message shown over it since is
    // not the page's to take down.
    void theSyncSnackBarGoesOnceASyncGoesThrough() {
        Page p(wednesdayAt("10:00:00"));
        QVERIFY(p.loadWithMessages(QSize(480, 800)));
        ScheduleLoaded l = loaded(sampleWeek(), 2);
        l.syncError = QStringLiteral("Сервер недоступен");
        p.bloc->put(l);
        QTRY_COMPARE(p.text(QStringLiteral("snackBarText")), QStringLiteral("Не удалось обновить расписание"));
        l.syncError.reset();
        l.isSyncing = true;
        p.bloc->put(l);
        QVERIFY(p.h.waitForFrame());
        QVERIFY(p.shown(QStringLiteral("snackBarOverlayBar")));
        l.isSyncing = false;
        p.bloc->put(l);
        QTRY_VERIFY(!p.shown(QStringLiteral("snackBarOverlayBar")));

        l.syncError = QStringLiteral("Сервер недоступен");
        p.bloc->put(l);
        QTRY_VERIFY(p.shown(QStringLiteral("snackBarOverlayBar")));
        page_test::snackBars(p.h.engine())->show(QStringLiteral("Тема применена"), 60000, SnackBarHost::Success);
        QTRY_COMPARE(p.text(QStringLiteral("snackBarText")), QStringLiteral("Тема применена"));
        l.syncError.reset();
        p.bloc->put(l);
        QVERIFY(p.h.waitForFrame());
        QTest::qWait(300);
        QVERIFY(p.shown(QStringLiteral("snackBarOverlayBar")));
        QCOMPARE(p.text(QStringLiteral("snackBarText")), QStringLiteral("Тема применена"));
    }

    // The page in the main-tab frame: wide or narrow by the window's width, so beside the sidebar
    // a 900 px window shows the grid; in a narrow window the failed sync's message sits above the
    // bottom tab bar.
    void thePageInTheFrame_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("grid");
        QTest::addColumn<int>("sidebar");
        QTest::newRow("480: the list over the bottom bar") << 480 << false << 0;
        QTest::newRow("900: the grid beside the collapsed sidebar") << 900 << true << 88;
        QTest::newRow("1280: the grid beside the expanded sidebar") << 1280 << true << 240;
    }
    void thePageInTheFrame() {
        QFETCH(int, width);
        QFETCH(bool, grid);
        QFETCH(int, sidebar);
        Page p(wednesdayAt("10:00:00"));
        QVERIFY(p.loadInFrame(QSize(width, 800)));
        ScheduleLoaded l = loaded(sampleWeek(), 2);
        p.bloc->put(l);
        QTRY_VERIFY(p.shown(QStringLiteral("lessonSubject")));
        QQuickItem *page = p.h.find(QStringLiteral("schedulePage"));
        QVERIFY(page);
        QTRY_COMPARE(qRound(page->width()), width - sidebar);
        QCOMPARE(p.model->isWide(), grid);
        QCOMPARE(p.shown(QStringLiteral("desktopScheduleGrid")), grid);
        QCOMPARE(p.shown(QStringLiteral("daySelector")), !grid);
        l.syncError = QStringLiteral("Сервер недоступен");
        p.bloc->put(l);
        QTRY_VERIFY(p.shown(QStringLiteral("snackBarOverlayBar")));
        QQuickItem *bar = p.h.find(QStringLiteral("snackBarOverlayBar"));
        const QRectF message = bar->mapRectToScene(QRectF(0, 0, bar->width(), bar->height()));
        QVERIFY(message.bottom() <= 800 - 16);
        if (QQuickItem *tabs = p.h.find(QStringLiteral("bottomNavBar")); tabs && ViewHarness::isShown(tabs)) {
            const QRectF tabBar = tabs->mapRectToScene(QRectF(0, 0, tabs->width(), tabs->height()));
            QVERIFY2(message.bottom() <= tabBar.top(), "the message lies over the bottom tab bar");
        } else {
            QVERIFY(sidebar > 0);
        }
        p.h.saveScreenshot(QStringLiteral("in_the_frame_%1").arg(width));
    }

    // Narrow, the title bar with the mode menu lies over the list that scrolls under it; Tab and
    // a screen reader still meet it first, as they read the page from its top.
    void theNarrowPageIsReadFromItsTitleBarDown() {
        Page p(wednesdayAt("10:00:00"));
        QVERIFY(p.load(QSize(480, 800)));
        p.bloc->put(loaded(sampleWeek(), 2));
        QTRY_VERIFY(p.shown(QStringLiteral("weekPrevious")));
        QTRY_VERIFY(p.shown(QStringLiteral("scheduleModeButton")));
        // The stops in the window's order, from its first.
        QStringList stops;
        QQuickItem *first = p.h.window()->contentItem()->nextItemInFocusChain(true);
        for (QQuickItem *item = first; item && stops.size() < 40; item = item->nextItemInFocusChain(true)) {
            if (!stops.isEmpty() && item == first)
                break;
            stops << item->objectName();
        }
        const qsizetype menu = stops.indexOf(QStringLiteral("scheduleModeButton"));
        const qsizetype previous = stops.indexOf(QStringLiteral("weekPrevious"));
        const qsizetype next = stops.indexOf(QStringLiteral("weekNext"));
        QVERIFY2(menu >= 0 && previous > menu && next > previous, qPrintable(stops.join(QLatin1Char(' '))));
        // Drawn over the list all the same.
        QQuickItem *bar = p.h.find(QStringLiteral("scheduleTopBar"));
        QQuickItem *list = p.h.find(QStringLiteral("scheduleList"));
        QVERIFY(bar && list);
        QVERIFY(bar->z() > list->z());
    }

    void theWeekModeListsOnlyDaysWithLessons() {
        Page p(wednesdayAt("10:00:00"));
        QVERIFY(p.load(QSize(480, 900)));
        p.bloc->put(loaded(sampleWeek(), 2));
        QTRY_VERIFY(p.shown(QStringLiteral("lessonSubject")));
        p.model->setMode(SchedulePageModel::Mode::Week);
        QTRY_COMPARE(p.texts(QStringLiteral("scheduleDayHeading")), (QStringList{"01.09.2025", "03.09.2025", "06.09.2025"}));
        QVERIFY(!p.shown(QStringLiteral("daySelector")));
        QTRY_COMPARE(p.all(QStringLiteral("lessonCard")).size(), 6);
        QTRY_COMPARE(p.opacityOf(QStringLiteral("scheduleRow_week_group_01.09.2025_1")), 1.0);
        QTRY_COMPARE(p.opacityOf(QStringLiteral("scheduleRow_week_group_06.09.2025_3")), 1.0);
        QVERIFY(p.h.waitForFrame());
        p.h.saveScreenshot(QStringLiteral("week_800_light"));
    }

    void theTimelineShowsTheDay_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("time");
        QTest::newRow("running_lesson_light") << false << "10:00:00";
        QTest::newRow("running_lesson_dark") << true << "10:00:00";
        QTest::newRow("running_break_light") << false << "12:00:00";
        QTest::newRow("running_break_dark") << true << "12:00:00";
    }
    void theTimelineShowsTheDay() {
        QFETCH(bool, dark);
        QFETCH(QString, time);
        Page p(QDateTime(kMonday.addDays(2), QTime::fromString(time, QStringLiteral("HH:mm:ss"))));
        p.theme->setUseTimelineSchedule(true);
        QTRY_VERIFY(p.theme->useTimelineSchedule());
        QVERIFY(p.load(QSize(800, 1000), dark));
        p.bloc->put(loaded(sampleWeek(), 2));
        QTRY_COMPARE(p.all(QStringLiteral("timelineLessonCard")).size(), 3);
        QTRY_COMPARE(p.shown(QStringLiteral("timelineNowBadge")), time == QStringLiteral("10:00:00"));
        QTRY_COMPARE(p.shown(QStringLiteral("timelineBreakProgress")), time == QStringLiteral("12:00:00"));
        QTRY_COMPARE(p.opacityOf(QStringLiteral("timelineRow_timeline_end")), 1.0);
        QCOMPARE(p.text(QStringLiteral("timelineEndBadge")), QStringLiteral("Конец дня"));
        // The running row's strip on the rail glows softly in the primary colour.
        const bool lesson = time == QStringLiteral("10:00:00");
        const QString strip = lesson ? QStringLiteral("timelineProgress") : QStringLiteral("timelineBreakProgress");
        const QList<QQuickItem *> glows = p.all(strip + QStringLiteral("Glow"));
        QCOMPARE(glows.size(), 1);
        QQuickItem *bar = p.all(strip).value(0);
        QVERIFY(bar);
        QCOMPARE(glows.first()->size(), bar->size());
        QCOMPARE(glows.first()->mapToScene(QPointF(0, 0)), bar->mapToScene(QPointF(0, 0)));
        QCOMPARE(glows.first()->property("blurRadius").toDouble(), 4.0);
        const QColor glow = glows.first()->property("color").value<QColor>();
        const QColor primary = bar->property("color").value<QColor>();
        QCOMPARE(glow.rgb(), primary.rgb());
        QVERIFY(qAbs(glow.alphaF() - 0.4) < 0.01);
        // The running node glows: the primary colour at half strength spread 3 px around it and
        // blurred over 10, not moved; the "СЕЙЧАС" badge casts a soft shadow of its colour below.
        const QList<QQuickItem *> nodeGlows = p.all(QStringLiteral("timelineNodeGlow"));
        QCOMPARE(nodeGlows.size(), 1);
        QQuickItem *nodeGlow = nodeGlows.first();
        QCOMPARE(nodeGlow->size(), nodeGlow->parentItem()->size());
        QCOMPARE(nodeGlow->property("blurRadius").toDouble(), 10.0);
        QCOMPARE(nodeGlow->property("spreadRadius").toDouble(), 3.0);
        QCOMPARE(QPointF(nodeGlow->property("offsetX").toDouble(), nodeGlow->property("offsetY").toDouble()), QPointF());
        const QColor nodeGlowColor = nodeGlow->property("color").value<QColor>();
        QCOMPARE(nodeGlowColor.rgb(), primary.rgb());
        QVERIFY(qAbs(nodeGlowColor.alphaF() - 0.5) < 0.01);
        const QList<QQuickItem *> badgeShadows = p.all(QStringLiteral("timelineNowBadgeShadow"));
        QCOMPARE(badgeShadows.size(), lesson ? 1 : 0);
        if (lesson) {
            QQuickItem *shadow = badgeShadows.first();
            QCOMPARE(shadow->size(), shadow->parentItem()->size());
            QCOMPARE(shadow->property("blurRadius").toDouble(), 6.0);
            QCOMPARE(shadow->property("offsetY").toDouble(), 2.0);
            QVERIFY(qAbs(shadow->property("color").value<QColor>().alphaF() - 0.35) < 0.01);
        }
        // The end tile's line runs through the middle of its row.
        QQuickItem *endLine = p.all(QStringLiteral("timelineEndLine")).value(0);
        QVERIFY(endLine);
        QCOMPARE(endLine->y() + endLine->height() / 2, endLine->parentItem()->height() / 2);
        p.h.saveScreenshot(QStringLiteral("timeline_") + QString::fromLatin1(QTest::currentDataTag()) +
                           QStringLiteral("_800"));
    }

    // Stepping between weeks that place their pairs differently: the grid shows each week's
    // lessons and breaks, the views made for the first visit to a week serve every later one
    // (a place switches between a pair and a break without a new view), and nothing warns.
    void weekStepsReuseTheViews() {
        Page p(wednesdayAt("10:00:00"));
        QVERIFY(p.load(QSize(1280, 900)));
        const ScheduleLoaded first = loaded(sampleWeek(), 2);
        // Monday pairs 2 and 3, Tuesday 1, Wednesday 2, 4 and 6 (two breaks), Saturday none.
        const ScheduleLoaded second = loaded(week(kMonday.addDays(7), {{2, 3}, {1}, {2, 4, 6}, {}, {}, {}}), 2, 1);
        const QStringList firstSubjects{"Предмет 1", "Предмет 2", "Предмет 1", "Предмет 2", "Предмет 4", "Предмет 3"};
        const QStringList secondSubjects{"Предмет 2", "Предмет 3", "Предмет 1", "Предмет 2", "Предмет 4", "Предмет 6"};
        QList<QQuickItem *> views[2];
        for (int step = 0; step < 4; ++step) {
            const bool odd = step % 2 == 1;
            p.bloc->put(odd ? second : first);
            QTRY_COMPARE(p.texts(QStringLiteral("lessonSubject")), odd ? secondSubjects : firstSubjects);
            QCOMPARE(p.all(QStringLiteral("coffeeBreakCard")).size(), odd ? 2 : 1);
            QCOMPARE(p.all(QStringLiteral("gridDayEmpty")).size(), 3);
            const QStringList breaks = odd ? QStringList{"11:20 — 13:35 (2 ч 15 мин)", "15:10 — 17:05 (1 ч 55 мин)"}
                                           : QStringList{"11:20 — 13:35 (2 ч 15 мин)"};
            QCOMPARE(p.texts(QStringLiteral("breakTimes")), breaks);
            QVERIFY(p.h.waitForFrame());
            QList<QQuickItem *> shown = p.all(QStringLiteral("lessonCard")) + p.all(QStringLiteral("coffeeBreakCard"));
            if (step < 2)
                views[step] = shown;
            else
                QCOMPARE(shown, views[step % 2]);
        }
        // Monday's places show a pair in both weeks: the same two card views.
        QVERIFY(views[1].contains(views[0].at(0)));
        QVERIFY(views[1].contains(views[0].at(1)));
    }

    // A week taller than the window: the day columns out of the view are hidden (the scene
    // graph does not walk them each frame) and keep their places, and scrolling to them shows
    // them where they were laid out, the columns scrolled past hiding in turn.
    void theGridHidesTheColumnsOutOfView() {
        Page p(wednesdayAt("10:00:00"));
        QVERIFY(p.load(QSize(1280, 700)));
        p.bloc->put(loaded(week(kMonday, {{1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}, {}, {6}}), 2));
        QTRY_COMPARE(p.all(QStringLiteral("lessonCard")).size(), 15);
        QCOMPARE(p.texts(QStringLiteral("gridDayName")), (QStringList{"Пн", "Вт", "Ср"}));
        QQuickItem *grid = p.all(QStringLiteral("desktopScheduleGrid")).value(0);
        QVERIFY(grid);
        auto *content = grid->property("contentItem").value<QQuickItem *>();
        // Every day column, shown or not, and where it lies in the grid's content.
        QList<QQuickItem *> columns;
        const std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            if (item->objectName() == QStringLiteral("gridDay"))
                columns << item;
            for (QQuickItem *child : item->childItems())
                walk(child);
        };
        walk(grid);
        QCOMPARE(columns.size(), 6);
        const auto spans = [&] {
            QList<QPair<double, double>> out;
            for (QQuickItem *column : columns)
                out << qMakePair(column->mapToItem(content, QPointF(0, 0)).y(),
                                 column->mapToItem(content, QPointF(0, column->height())).y());
            return out;
        };
        const QList<QPair<double, double>> laidOut = spans();
        const double contentHeight = grid->property("contentHeight").toDouble();
        QVERIFY(laidOut.at(3).first > grid->height());

        // Down to Thursday's row, past the end of the first one and its shadows.
        grid->setProperty("contentY", laidOut.at(3).first + 40);
        QTRY_COMPARE(p.texts(QStringLiteral("gridDayName")), (QStringList{"Чт", "Пт", "Сб"}));
        QCOMPARE(p.all(QStringLiteral("lessonCard")).size(), 6);
        QCOMPARE(p.texts(QStringLiteral("gridDayEmpty")), QStringList{"Пар нет"});
        QCOMPARE(spans(), laidOut);
        QCOMPARE(grid->property("contentHeight").toDouble(), contentHeight);

        grid->setProperty("contentY", 0);
        QTRY_COMPARE(p.texts(QStringLiteral("gridDayName")), (QStringList{"Пн", "Вт", "Ср"}));
        QCOMPARE(p.all(QStringLiteral("lessonCard")).size(), 15);
        QCOMPARE(spans(), laidOut);
        QVERIFY(p.h.waitForFrame());
    }

    // A teacher with a photo: the card shows it through the picture view; without one the
    // account icon alone stands in its place.
    void theTeacherAvatarShowsAPhotoWhenThereIsOne() {
        StandinServer::Options plain;
        plain.tls = false;
        plain.fixturesDir.clear();
        StandinServer server(plain);
        QVERIFY(server.listen());
        QImage photo(QSize(24, 24), QImage::Format_ARGB32);
        photo.fill(Qt::red);
        server.script("GET", QStringLiteral("/ivanov.png"),
                      ScriptedAnswer::text(200, pylo::test::pngBytes(photo), "image/png"));
        Page p(wednesdayAt("10:00:00"));
        QVERIFY(p.load(QSize(480, 900)));
        ScheduleLoaded l = loaded(sampleWeek(), 2);
        l.week.days[2].lessons[1].teacherPhotoUrl =
            QStringLiteral(" ") + server.baseUrl().resolved(QUrl(QStringLiteral("/ivanov.png"))).toString();
        p.bloc->put(l);
        QTRY_COMPARE(p.all(QStringLiteral("lessonCard")).size(), 3);
        QTRY_COMPARE(p.all(QStringLiteral("networkImagePicture")).size(), 1);
        QQuickItem *picture = p.all(QStringLiteral("networkImagePicture")).first();
        QTRY_COMPARE(picture->property("status").toInt(), int(CachedImage::Status::Ready));
        QCOMPARE(p.all(QStringLiteral("teacherAvatarIcon")).size(), 2);
        QVERIFY(p.all(QStringLiteral("networkImageFallback")).isEmpty());
        // The photo sits in the second card's teacher row.
        const QList<QQuickItem *> rows = p.all(QStringLiteral("lessonTeacherRow"));
        QCOMPARE(rows.size(), 3);
        QVERIFY(rows.at(1)->isAncestorOf(picture));
        QVERIFY(p.h.waitForFrame());
    }

    // A click on a card's teacher asks for that teacher's sheet with the lesson's raw teacher
    // text; a click elsewhere on the card asks for nothing.
    void aClickOnTheTeacherAsksForTheSheet() {
        Page p(wednesdayAt("10:00:00"));
        QVERIFY(p.load(QSize(480, 900)));
        ScheduleLoaded l = loaded(sampleWeek(), 2);
        l.week.days[2].lessons[1].teacher = QStringLiteral("Петров П. П.");
        p.bloc->put(l);
        QTRY_COMPARE(p.all(QStringLiteral("lessonTeacherRow")).size(), 3);
        QTRY_COMPARE(p.opacityOf(QStringLiteral("scheduleRow_day_group_4")), 1.0);
        QSignalSpy asked(p.model.get(), &SchedulePageModel::teacherRequested);
        p.h.click(p.all(QStringLiteral("lessonSubject")).at(1));
        QCOMPARE(asked.size(), 0);
        p.h.click(p.all(QStringLiteral("lessonTeacherName")).at(1));
        QTRY_COMPARE(asked.size(), 1);
        QCOMPARE(asked.first().first().toString(), QStringLiteral("Петров П. П."));
    }

    // The pointer turns into the click cursor over a card's teacher row and back to the arrow
    // over the rest of the card, in the day list and in the timeline.
    void theTeacherRowShowsTheClickCursor_data() {
        QTest::addColumn<bool>("timeline");
        QTest::addColumn<QString>("rowName");
        QTest::newRow("list") << false << QStringLiteral("lessonTeacherRow");
        QTest::newRow("timeline") << true << QStringLiteral("timelineTeacherRow");
    }
    void theTeacherRowShowsTheClickCursor() {
        QFETCH(bool, timeline);
        QFETCH(QString, rowName);
        Page p(wednesdayAt("10:00:00"));
        p.theme->setUseTimelineSchedule(timeline);
        QTRY_COMPARE(p.theme->useTimelineSchedule(), timeline);
        QVERIFY(p.load(QSize(480, 900)));
        p.bloc->put(loaded(sampleWeek(), 2));
        QTRY_COMPARE(p.all(rowName).size(), 3);
        QTRY_COMPARE(
            p.opacityOf(timeline ? QStringLiteral("timelineRow_timeline_end") : QStringLiteral("scheduleRow_day_group_4")),
            1.0);
        QQuickItem *row = p.all(rowName).at(1);
        QQuickWindow *window = p.h.window();
        p.h.hover(row);
        QTRY_COMPARE(window->cursor().shape(), Qt::PointingHandCursor);
        // The subject of the same card, above the row.
        QQuickItem *card = row->parentItem();
        while (card &&
               card->objectName() != (timeline ? QStringLiteral("timelineLessonCard") : QStringLiteral("lessonCard")))
            card = card->parentItem();
        QVERIFY(card);
        QTest::mouseMove(window, card->mapToScene(QPointF(card->width() / 2, 8)).toPoint());
        QTRY_COMPARE(window->cursor().shape(), Qt::ArrowCursor);
        p.h.hover(row);
        QTRY_COMPARE(window->cursor().shape(), Qt::PointingHandCursor);
    }

    // A state with the same identity updates the rows where they are; another day enters anew.
    void entryAnimationsRunForANewIdentityOnly() {
        Page p(wednesdayAt("10:00:00"));
        QVERIFY(p.load(QSize(480, 900)));
        ScheduleLoaded l = loaded(sampleWeek(), 2);
        p.bloc->put(l);
        QTRY_COMPARE(p.opacityOf(QStringLiteral("scheduleRow_day_group_4")), 1.0);
        l.isSyncing = true;
        p.bloc->put(l);
        QCOMPARE(p.opacityOf(QStringLiteral("scheduleRow_day_group_1")), 1.0);
        QVERIFY(p.h.waitForFrame());
        QCOMPARE(p.opacityOf(QStringLiteral("scheduleRow_day_group_4")), 1.0);
        // Monday: two rows, which start their entry again.
        l.activeDayIndex = 0;
        p.bloc->put(l);
        QTRY_COMPARE(p.all(QStringLiteral("lessonCard")).size(), 2);
        QVERIFY(p.opacityOf(QStringLiteral("scheduleRow_day_group_2")) < 1.0);
        QVERIFY(!p.shown(QStringLiteral("scheduleRow_day_group_4")));
        QTRY_COMPARE(p.opacityOf(QStringLiteral("scheduleRow_day_group_2")), 1.0);
        QCOMPARE(p.texts(QStringLiteral("lessonSubject")), (QStringList{"Предмет 1", "Предмет 2"}));
    }

    // A sync that adds a pair to the shown day enters that row alone: the rows that stay keep
    // their views, stay fully shown and move to their new places; one that drops a pair takes
    // that row away and moves the rest up. The running lesson's notification stays as it was.
    // In the list and in the timeline alike.
    void aSyncEntersOnlyTheRowsItAdds_data() {
        QTest::addColumn<bool>("timeline");
        QTest::newRow("list") << false;
        QTest::newRow("timeline") << true;
    }
    void aSyncEntersOnlyTheRowsItAdds() {
        QFETCH(bool, timeline);
        Page p(wednesdayAt("10:00:00"));
        p.theme->setUseTimelineSchedule(timeline);
        QTRY_COMPARE(p.theme->useTimelineSchedule(), timeline);
        QVERIFY(p.load(QSize(480, 1200)));
        const auto row = [&](int pair) {
            return timeline ? QStringLiteral("timelineRow_timeline_group_%1_0").arg(pair)
                            : QStringLiteral("scheduleRow_day_group_%1").arg(pair);
        };
        const auto rowItem = [&](int pair) { return p.all(row(pair)).value(0); };
        const auto stackedInOrder = [&](const QList<int> &pairs) {
            for (qsizetype i = 1; i < pairs.size(); ++i)
                if (!(rowItem(pairs.at(i - 1))->mapToScene(QPointF()).y() < rowItem(pairs.at(i))->mapToScene(QPointF()).y()))
                    return false;
            return true;
        };
        p.bloc->put(loaded(sampleWeek(), 2));
        QTRY_COMPARE(p.opacityOf(row(4)), 1.0);
        QTRY_COMPARE(p.opacityOf(row(1)), 1.0);
        QCOMPARE(p.sink->shown.size(), 1);
        QList<QQuickItem *> kept{rowItem(1), rowItem(2), rowItem(4)};

        // Pair 3 fills Wednesday's break.
        p.bloc->put(loaded(week(kMonday, {{1, 2}, {}, {1, 2, 3, 4}, {}, {}, {3}}), 2));
        QTRY_VERIFY(p.shown(row(3)));
        QVERIFY(p.opacityOf(row(3)) < 1.0);
        QCOMPARE((QList<QQuickItem *>{rowItem(1), rowItem(2), rowItem(4)}), kept);
        for (int pair : {1, 2, 4})
            QCOMPARE(p.opacityOf(row(pair)), 1.0);
        QVERIFY(p.h.waitForFrame());
        for (int pair : {1, 2, 4})
            QCOMPARE(p.opacityOf(row(pair)), 1.0);
        QTRY_COMPARE(p.opacityOf(row(3)), 1.0);
        QVERIFY(
            p.all(timeline ? QStringLiteral("timelineRow_timeline_break_3_3") : QStringLiteral("scheduleRow_day_break_3_3"))
                .isEmpty());
        QTRY_VERIFY(stackedInOrder({1, 2, 3, 4}));

        // Pair 1 is dropped: the others move up as they are.
        p.bloc->put(loaded(week(kMonday, {{1, 2}, {}, {2, 3, 4}, {}, {}, {3}}), 2));
        QTRY_VERIFY(!p.shown(row(1)));
        QCOMPARE(rowItem(2), kept.at(1));
        QCOMPARE(rowItem(4), kept.at(2));
        for (int pair : {2, 3, 4})
            QCOMPARE(p.opacityOf(row(pair)), 1.0);
        QTRY_VERIFY(stackedInOrder({2, 3, 4}));
        QCOMPARE(p.sink->cancelled, 0);
        QCOMPARE(p.sink->shown.size(), 1);
    }

    // With no work mode chosen, the narrow page's invitation fills the list under the bar and
    // nothing follows it, so there is nothing to scroll; the same invitation for a work-mode
    // error stands under the navigator with the usual 100 px after it.
    void theInvitationHasNoTail_data() {
        QTest::addColumn<bool>("unconfigured");
        QTest::newRow("unconfigured") << true;
        QTest::newRow("work-mode error") << false;
    }
    void theInvitationHasNoTail() {
        QFETCH(bool, unconfigured);
        Page p(wednesdayAt("10:00:00"));
        QVERIFY(p.load(QSize(480, 800)));
        if (unconfigured)
            p.bloc->put(ScheduleUnconfigured{});
        else
            p.bloc->put(ScheduleError{QStringLiteral("Режим работы не настроен.")});
        QTRY_VERIFY(p.shown(QStringLiteral("unconfiguredTitle")));
        QVERIFY(p.h.waitForFrame()); // laid out
        QCOMPARE(p.shown(QStringLiteral("weekNavigator")), !unconfigured);
        QQuickItem *list = p.h.find(QStringLiteral("scheduleList"));
        QVERIFY(list);
        QQuickItem *content = list->property("contentItem").value<QQuickItem *>();
        QQuickItem *button = p.h.find(QStringLiteral("chooseWorkMode"));
        QVERIFY(button);
        const double contentHeight = list->property("contentHeight").toDouble();
        const double buttonBottom = button->mapToItem(content, QPointF(0, button->height())).y();
        if (unconfigured) {
            QVERIFY2(contentHeight <= list->height() + 1, qPrintable(QString::number(contentHeight)));
            QVERIFY(buttonBottom <= list->height());
        } else {
            QVERIFY2(contentHeight >= buttonBottom + 100, qPrintable(QString::number(contentHeight)));
        }
        p.h.saveScreenshot(QStringLiteral("invitation_") + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_'));
    }

    // A press on a day tile inks it: a disc of the tile's text colour spreads from the press and
    // covers the tile, but not the corners outside its rounding, and fades after the release,
    // which selects the day as before.
    void theDayTilesInkAPress_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("tile");
        QTest::newRow("light") << false << 0;
        QTest::newRow("dark") << true << 0;
        QTest::newRow("selected tile, dark") << true << 2;
    }
    void theDayTilesInkAPress() {
        QFETCH(bool, dark);
        QFETCH(int, tile);
        Page p(wednesdayAt("10:00:00"));
        QVERIFY(p.load(QSize(480, 800), dark));
        p.bloc->put(loaded(sampleWeek(), 2));
        QQuickItem *target = nullptr;
        QTRY_VERIFY((target = p.h.find(QStringLiteral("dayTile%1").arg(tile))) && ViewHarness::isShown(target));
        QQuickItem *ripple = p.h.find(QStringLiteral("dayTile%1Ripple").arg(tile));
        QVERIFY(ripple);
        QVERIFY(!ripple->isVisible());
        QTest::mouseMove(p.h.window(), QPoint(2, 2));
        QVERIFY(p.h.waitForFrame());
        const QImage before = p.h.window()->grabWindow();
        // The software renderer's picture does not carry its scale.
        const double ratio = double(before.width()) / p.h.window()->width();
        const auto pixel = [&](const QImage &image, QPointF at) {
            return image.pixelColor((target->mapToScene(at) * ratio).toPoint());
        };
        // Off the middle, as a finger lands.
        const QPointF pressed(target->width() * 0.3, target->height() * 0.6);
        const QList<QPointF> inside{pressed, QPointF(target->width() - 6, 4), QPointF(4, target->height() / 2)};
        const QPointF corner(1, 1); // outside the 12 px rounding of the top left corner
        QTest::mousePress(p.h.window(), Qt::LeftButton, {}, target->mapToScene(pressed).toPoint());
        QTRY_VERIFY(ripple->isVisible());
        QTRY_COMPARE(ripple->property("spread").toDouble(), 1.0);
        QVERIFY(p.h.waitForFrame());
        const QImage held = p.h.window()->grabWindow();
        for (const QPointF &at : inside)
            QVERIFY2(pixel(held, at) != pixel(before, at), qPrintable(pixel(held, at).name()));
        QCOMPARE(pixel(held, corner), pixel(before, corner));
        p.h.saveScreenshot(QStringLiteral("day_tile_ink_") +
                           QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_').remove(u',') +
                           QStringLiteral("_x%1").arg(ratio));
        p.takeEvents();
        QTest::mouseRelease(p.h.window(), Qt::LeftButton, {}, target->mapToScene(pressed).toPoint());
        QCOMPARE(p.takeEvents(), QStringList{"ChangeDay"});
        QTRY_VERIFY(!ripple->isVisible());
    }

    // A hairline is one pixel of the screen: the border of a timeline card that neither runs nor
    // comes next, and of a compact break that does not run, at every scale of the screen (the
    // suite runs once more at twice the scale).
    void hairlinesAreOnePixelOfTheScreen_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void hairlinesAreOnePixelOfTheScreen() {
        QFETCH(bool, dark);
        // Wednesday 15:30: pairs 1, 2 and 4 and the break between them are over.
        Page p(wednesdayAt("15:30:00"));
        p.theme->setUseTimelineSchedule(true);
        QTRY_VERIFY(p.theme->useTimelineSchedule());
        QVERIFY(p.load(QSize(480, 1000), dark));
        p.bloc->put(loaded(sampleWeek(), 2));
        QTRY_COMPARE(p.opacityOf(QStringLiteral("timelineRow_timeline_end")), 1.0);
        QTest::mouseMove(p.h.window(), QPoint(2, 2));
        QVERIFY(p.h.waitForFrame());
        const QImage image = p.h.window()->grabWindow();
        const double ratio = double(image.width()) / p.h.window()->width();
        // How many screen pixels, inward from a frame's left edge at half its height, differ from
        // the fill further in.
        const auto borderPixels = [&](QQuickItem *frame) {
            const QPoint edge = (frame->mapToScene(QPointF(0, frame->height() / 2)) * ratio).toPoint();
            const QColor fill = image.pixelColor(edge + QPoint(int(8 * ratio), 0));
            int count = 0;
            for (int dx = 0; dx < int(6 * ratio); ++dx) {
                const QColor c = image.pixelColor(edge + QPoint(dx, 0));
                if (std::max({qAbs(c.red() - fill.red()), qAbs(c.green() - fill.green()), qAbs(c.blue() - fill.blue())}) <=
                    3)
                    break;
                ++count;
            }
            return count;
        };
        p.h.saveScreenshot(QStringLiteral("timeline_hairlines_") + QString::fromLatin1(QTest::currentDataTag()) +
                           QStringLiteral("_x%1").arg(ratio));
        QList<QQuickItem *> frames = p.all(QStringLiteral("timelineLessonFrame"));
        QCOMPARE(frames.size(), 3);
        frames << p.all(QStringLiteral("coffeeBreakFrame"));
        QCOMPARE(frames.size(), 4);
        for (QQuickItem *frame : frames)
            QCOMPARE(borderPixels(frame), 1);
    }

    // Coming back online the offline pill gives way to the restored one; when the restored
    // message times out it fades and shrinks as itself, never in the offline look.
    void theBannerKeepsItsLookWhileItGoes() {
        const QString offlineText = QStringLiteral("Автономный режим • Отображаются сохранённые данные");
        const QString restoredText = QStringLiteral("Подключение восстановлено • Расписание обновлено");
        Page p(wednesdayAt("10:00:00"));
        QVERIFY(p.load(QSize(480, 800)));
        ScheduleLoaded l = loaded(sampleWeek(), 2);
        l.isOffline = true;
        p.bloc->put(l);
        QTRY_COMPARE(p.opacityOf(QStringLiteral("offlineBannerOffline")), 1.0);
        QCOMPARE(p.texts(QStringLiteral("offlineBannerText")), QStringList{offlineText});

        // A change of look runs the transition: for a while both pills show, then the new one.
        l.isOffline = false;
        l.showRestoredBanner = true;
        p.bloc->put(l);
        bool bothAtOnce = false;
        for (int frame = 0; frame < 600 && p.opacityOf(QStringLiteral("offlineBannerRestored")) < 1; ++frame) {
            bothAtOnce =
                bothAtOnce || p.texts(QStringLiteral("offlineBannerText")) == QStringList{offlineText, restoredText};
            QVERIFY(p.h.waitForFrame());
        }
        QVERIFY(bothAtOnce);
        QTRY_COMPARE(p.opacityOf(QStringLiteral("offlineBannerRestored")), 1.0);
        QTRY_VERIFY(!p.shown(QStringLiteral("offlineBannerOffline")));
        QCOMPARE(p.texts(QStringLiteral("offlineBannerText")), QStringList{restoredText});
        QVERIFY(p.h.waitForFrame());
        p.h.saveScreenshot(QStringLiteral("banner_restored_480_light"));

        // The message times out: every frame of its way out shows the restored look alone.
        l.showRestoredBanner = false;
        p.bloc->put(l);
        QStringList seen;
        int fading = 0;
        for (int frame = 0; frame < 600 && p.shown(QStringLiteral("offlineBanner")); ++frame) {
            for (const QString &text : p.texts(QStringLiteral("offlineBannerText")))
                if (!seen.contains(text))
                    seen << text;
            const double opacity = p.opacityOf(QStringLiteral("offlineBannerRestored"));
            if (opacity > 0 && opacity < 1)
                ++fading;
            QVERIFY(p.h.waitForFrame());
        }
        QVERIFY(!p.shown(QStringLiteral("offlineBanner")));
        QVERIFY(fading > 0);
        QCOMPARE(seen, QStringList{restoredText});
    }

    // A theme's background gradient lies under the lesson cards that are not running and under
    // a full-size break that is over, as under the news cards; a running lesson keeps its tint.
    void cardsFollowTheThemeGradient_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void cardsFollowTheThemeGradient() {
        QFETCH(bool, dark);
        // Wednesday at 14:00: pairs 1 and 2 and the break after them are over, pair 4 runs.
        Page p(wednesdayAt("14:00:00"));
        QVERIFY(p.load(QSize(480, 1200), dark));
        pylo::core::ThemeData theme =
            AppTheme::buildThemeData(dark ? Brightness::dark : Brightness::light, ThemePreset::classicBlue, false);
        const QColor from = dark ? QColor(0xFF4A1830) : QColor(0xFFFFC8D8);
        const QColor to = dark ? QColor(0xFF18304A) : QColor(0xFFC8D8FF);
        // Corner to corner: the box draws it from top to bottom.
        theme.extension.backgroundGradient =
            pylo::core::LinearGradient2::diagonal(pylo::core::Argb{from.rgba()}, pylo::core::Argb{to.rgba()});
        p.h.theme().setTheme(theme);
        p.bloc->put(loaded(sampleWeek(), 2));
        QTRY_COMPARE(p.all(QStringLiteral("lessonCardFrame")).size(), 3);
        QTRY_COMPARE(p.opacityOf(QStringLiteral("scheduleRow_day_group_4")), 1.0);
        QVERIFY(p.h.waitForFrame());
        const QImage image = p.h.window()->grabWindow();
        const double ratio = image.devicePixelRatio();
        // The colours at the top and the bottom of a card, inside its border.
        const auto ends = [&](QQuickItem *frame) {
            const QPointF top = frame->mapToScene(QPointF(frame->width() / 2, 4)) * ratio;
            const QPointF bottom = frame->mapToScene(QPointF(frame->width() / 2, frame->height() - 4)) * ratio;
            return qMakePair(image.pixelColor(top.toPoint()), image.pixelColor(bottom.toPoint()));
        };
        const auto near = [](const QColor &a, const QColor &b) {
            return qAbs(a.red() - b.red()) <= 12 && qAbs(a.green() - b.green()) <= 12 && qAbs(a.blue() - b.blue()) <= 12;
        };
        QList<QQuickItem *> onGradient = p.all(QStringLiteral("lessonCardFrame")).mid(0, 2);
        onGradient << p.all(QStringLiteral("coffeeBreakFrame"));
        QCOMPARE(onGradient.size(), 3);
        for (QQuickItem *frame : onGradient) {
            const auto [top, bottom] = ends(frame);
            QVERIFY2(near(top, from) && near(bottom, to), qPrintable(top.name() + QLatin1Char(' ') + bottom.name() +
                                                                     QStringLiteral(" on ") + frame->objectName()));
        }
        const auto [top, bottom] = ends(p.all(QStringLiteral("lessonCardFrame")).at(2));
        QVERIFY2(near(top, bottom) && !near(top, from), qPrintable(top.name() + QLatin1Char(' ') + bottom.name()));
        p.h.saveScreenshot(QStringLiteral("gradient_cards_480_") + QString::fromLatin1(QTest::currentDataTag()));
    }

    void theGridAtWideWidths_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("grid");
        QTest::newRow("839_light") << 839 << false << false;
        QTest::newRow("840_light") << 840 << false << true;
        QTest::newRow("1280_light") << 1280 << false << true;
        QTest::newRow("1280_dark") << 1280 << true << true;
    }
    void theGridAtWideWidths() {
        QFETCH(int, width);
        QFETCH(bool, dark);
        QFETCH(bool, grid);
        Page p(wednesdayAt("12:00:00"));
        QVERIFY(p.load(QSize(width, 900), dark));
        ScheduleLoaded l = loaded(sampleWeek(), 2);
        l.isOffline = true;
        p.bloc->put(l);
        QTRY_COMPARE(p.shown(QStringLiteral("desktopScheduleGrid")), grid);
        QCOMPARE(p.shown(QStringLiteral("daySelector")), !grid);
        QTRY_COMPARE(p.text(QStringLiteral("offlineBannerText")),
                     QStringLiteral("Автономный режим • Отображаются сохранённые данные"));
        if (grid) {
            QCOMPARE(p.text(QStringLiteral("gridDayDate")), QStringLiteral("1 сентября 2025 г."));
            QCOMPARE(p.all(QStringLiteral("gridDayEmpty")).size(), 3);
            QCOMPARE(p.all(QStringLiteral("lessonCard")).size(), 6);
            QCOMPARE(p.all(QStringLiteral("coffeeBreakCard")).size(), 1);
        }
        QTRY_COMPARE(p.opacityOf(QStringLiteral("offlineBannerOffline")), 1.0);
        QVERIFY(p.h.waitForFrame());
        p.h.saveScreenshot(QStringLiteral("grid_") + QString::fromLatin1(QTest::currentDataTag()));
    }
};

PYLO_VIEW_TEST_MAIN(TstSchedulePage)
#include "tst_schedule_page.moc"
