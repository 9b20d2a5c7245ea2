// The main-tab frame on screen: its three layouts by window width, tab taps through the sidebar
// and the bottom bar, the floating-bar preference followed at once, keys forwarded to the frame,
// the connection message, the consent question after the first frame, and pictures at 800 and
// 1280 px in light and dark.
#include <QAccessible>
#include <QQmlComponent>
#include <QTemporaryDir>
#include <QtTest>

#include "frame_test_support.h"
#include "page_test_support.h"
#include "platform/preferences_store.h"
#include "presentation/analytics/utils/analytics_router_observer.h"
#include "presentation/router/app_router.h"
#include "presentation/shell/view/main_frame_controller.h"
#include "presentation/theme/bloc/theme_bloc.h"
#include "presentation/widgets/cached_image.h"
#include "standin_server.h"
#include "test_await.h"
#include "theme/app_theme.h"
#include "view_harness.h"

using pylo::core::AppTheme;
using pylo::core::Brightness;
using pylo::hub::MainFrameController;
using pylo::test::ViewHarness;

// Loads the frame from inline QML into a test window and drives it with clicks, keys, resizes and
// values pushed through fakes, then compares what is on screen with what those fakes recorded. A
// test makes a Screen, sets the theme, session or consent it needs, and then calls open(), which
// builds the controller first because the QML properties point at it. Input travels through the
// window to the frame and its controller, and comes out as navigation switches, analytics records
// and schedule events. Animated values are awaited with the QTRY macros, while values that must be
// right at once are compared directly.
Q_DECLARE_METATYPE(pylo::core::Brightness)

namespace {

// A frame whose tabs hold plain pages that say which tab they are.
const QByteArray kFrame = R"(
import QtQuick
import Pylo.Hub

PyloAdaptiveScaffold {
    branchDelegate: Component {
        Rectangle {
            required property int branchIndex
            property var frameProperties
            objectName: "branchPage" + branchIndex
            color: "transparent"
            Text {
                anchors.centerIn: parent
                text: ["Расписание", "Новости", "Меню"][parent.branchIndex]
                color: Theme.colors.onSurface
                font.pixelSize: 24
            }
        }
    }
    SnackBarOverlay { anchors.fill: parent; z: 30 }
}
)";

// Holds one frame with its window, holders and fakes, built afresh for each run so that no state
// passes from one data row to the next. The order of the members matters: auth is initialised from
// authRepo, so authRepo has to stand before it, and whatever the destructor does not release goes
// in reverse order.
struct Screen {
    // Declared first and so removed last, after the theme holder whose p.json lies in it.
    QTemporaryDir dir;
    std::shared_ptr<frame_test::EventLog> log = std::make_shared<frame_test::EventLog>();
    std::shared_ptr<auth_test::FakeAuthRepository> authRepo = std::make_shared<auth_test::FakeAuthRepository>();
    std::shared_ptr<pylo::hub::AuthBloc> auth = frame_test::authBlocOver(authRepo);
    std::shared_ptr<pylo::hub::ThemeBloc> themeBloc;
    std::shared_ptr<frame_test::PlacedSchedule> schedule;
    std::shared_ptr<pylo::hub::NewsBloc> news;
    std::shared_ptr<frame_test::ManualNetworkInfo> network = std::make_shared<frame_test::ManualNetworkInfo>();
    std::shared_ptr<frame_test::ConsentAnalytics> analytics = std::make_shared<frame_test::ConsentAnalytics>();
    std::shared_ptr<frame_test::RecordingNavigation> navigation = std::make_shared<frame_test::RecordingNavigation>();
    std::unique_ptr<pylo::hub::AppRouter> router;
    std::unique_ptr<MainFrameController> controller;
    // Destroyed before the controller member declared above it, although the controller is given a
    // pointer to this harness's search registry. That is why the destructor resets the controller
    // by hand.
    ViewHarness h;
    // Null until open() has loaded the frame. The destructor deletes it, so a test must not.
    QQuickItem *view = nullptr;

    // The schedule and news holders are made here rather than in member initialisers because the
    // observer has to be in place before they exist.
    Screen() {
        themeBloc = pylo::hub::ThemeBloc::create(
            std::make_shared<pylo::core::SettingsPreferencesStore>(dir.filePath(QStringLiteral("p.json"))), nullptr,
            nullptr);
        // The observer is installed just around the making of the schedule and news holders.
        // Events they handle later still reach the log, as keysReachTheFrame shows, while the auth
        // and theme holders, made outside this span, are not meant to be in it.
        pylo::core::StateHolderBase::installObserver(log);
        schedule = std::make_shared<frame_test::PlacedSchedule>();
        news = frame_test::quietNewsBloc();
        pylo::core::StateHolderBase::installObserver(nullptr);
        router = std::make_unique<pylo::hub::AppRouter>(
            auth, std::make_shared<pylo::hub::AnalyticsRouterObserver>(analytics, nullptr));
    }
    // Takes things down from the view inwards: the view has raw pointers to the controller and the
    // holders, and the controller points into the harness. Each must go while what it points at
    // still exists.
    ~Screen() {
        delete view;
        controller.reset();
        // The network and the repository are settled after the controller has gone, so answers
        // released here find no frame to act on, and before auth is closed.
        frame_test::ManualNetworkInfo::settle(network);
        authRepo->answerUnanswered();
        auth->close();
        themeBloc->close();
    }
    // The initial properties of the QML root, passed as raw pointers that stay owned by this
    // struct. Call it after makeController(), because before that the controller entry is null.
    QVariantMap frameProperties() {
        return {{QStringLiteral("router"), QVariant::fromValue<QObject *>(router.get())},
                {QStringLiteral("controller"), QVariant::fromValue<QObject *>(controller.get())},
                {QStringLiteral("scheduleBloc"), QVariant::fromValue<QObject *>(schedule.get())},
                {QStringLiteral("newsBloc"), QVariant::fromValue<QObject *>(news.get())}};
    }
    // Fills in the dependencies without clocks, unlike Frame::open in the controller's tests, so
    // tests here cannot move time by hand. Apart from open(), it is called directly by the test
    // that creates the QML object in steps.
    void makeController() {
        MainFrameController::Dependencies d;
        d.authBloc = auth;
        d.themeBloc = themeBloc;
        d.scheduleBloc = schedule;
        d.newsBloc = news;
        d.networkInfo = network;
        d.analytics = analytics;
        d.navigation = navigation;
        d.searchRegistry = &h.searchRegistry();
        controller = std::make_unique<MainFrameController>(std::move(d));
    }
    // Themes, consent, sessions and schedule states that should hold from the first frame have to
    // be set before this call. Returns false when the QML gave no view, so callers wrap it in
    // QVERIFY.
    bool open(QSize size) {
        makeController();
        view = h.loadQml(kFrame, frameProperties(), size);
        return view != nullptr;
    }
    QQuickItem *item(const QString &name) const { return h.find(name); }
    // Restores a session rather than logging in. The answer is queued before checkSession() asks
    // for it, and the state is awaited because it arrives through the event loop.
    void signIn() {
        authRepo->presetChecks.emplace_back(pylo::core::Right(frame_test::person()));
        auth->checkSession();
        QVERIFY(pylo::test::spinUntil([&] { return auth->authenticated(); }));
    }
};

// Gives an empty string when the item has no accessibility interface, so a comparison with the
// expected label fails instead of crashing.
QString accessibleName(QQuickItem *item) {
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(item);
    return iface ? iface->text(QAccessible::Name) : QString();
}

} // namespace

// A slot ending in _data supplies the rows for the slot of the same name, which then runs once per
// row with its own Screen.
class TstMainFrame : public QObject {
    Q_OBJECT

private slots:
    void layoutByWidth_data();
    void layoutByWidth();
    void theFrameIsMadeForItsWidth_data();
    void theFrameIsMadeForItsWidth();
    void resizingSpringsTheSidebarToItsNewWidth();
    void tappingTabsSwitchesAndKeepsTheirPages_data();
    void tappingTabsSwitchesAndKeepsTheirPages();
    void eachTabsIconScalesInWhenChosen_data();
    void eachTabsIconScalesInWhenChosen();
    void theFloatingBarPreferenceAppliesAtOnce();
    void keysReachTheFrame();
    void losingTheConnectionShowsTheMessage_data();
    void losingTheConnectionShowsTheMessage();
    void theConsentQuestionComesAfterTheFirstFrame();
    void pictures_data();
    void pictures();
    void sidebarLabelsFitTheLargestTextScale();
    void panelsBlurTheCustomPicture_data();
    void panelsBlurTheCustomPicture();
    void theThemeBackgroundComesThroughTheLoader_data();
    void theThemeBackgroundComesThroughTheLoader();
};

// The rows stand on both sides of the two limits: 839 and 840 for bottom bar against sidebar, 1199
// and 1200 for collapsed against expanded. The sidebarWidth of 0 in the first row is never
// compared.
void TstMainFrame::layoutByWidth_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("bottomBar");
    QTest::addColumn<int>("sidebarWidth");
    QTest::newRow("839: bottom bar") << 839 << true << 0;
    QTest::newRow("840: collapsed sidebar") << 840 << false << 88;
    QTest::newRow("1199: collapsed sidebar") << 1199 << false << 88;
    QTest::newRow("1200: expanded sidebar") << 1200 << false << 240;
}

// Sizes are compared without waiting, so this also requires that a new frame starts in its final
// layout and does not animate into it.
void TstMainFrame::layoutByWidth() {
    QFETCH(int, width);
    QFETCH(bool, bottomBar);
    QFETCH(int, sidebarWidth);
    Screen s;
    QVERIFY(s.open(QSize(width, 800)));
    QQuickItem *bar = s.item(QStringLiteral("bottomNavBar"));
    QQuickItem *sidebar = s.item(QStringLiteral("desktopSidebar"));
    QCOMPARE(ViewHarness::isShown(bar), bottomBar);
    QCOMPARE(ViewHarness::isShown(sidebar), !bottomBar);
    QQuickItem *branches = s.item(QStringLiteral("frameBranches"));
    if (!bottomBar) {
        QCOMPARE(sidebar->width(), qreal(sidebarWidth));
        // The tabs fill what the sidebar leaves.
        QCOMPARE(branches->x(), qreal(sidebarWidth));
        // For 840 px this is 840 - 88 = 752, and for 1200 px it is 1200 - 240 = 960, so the page
        // is narrower just above a limit than just below it.
        QCOMPARE(branches->width(), qreal(width - sidebarWidth));
        // Labels only when expanded.
        QQuickItem *tab = s.item(QStringLiteral("sidebarTab0"));
        // The width stands in for the label check: an expanded tab takes 240 - 56 = 184 px and a
        // collapsed one 88 - 24 = 64 px.
        QCOMPARE(tab->width(), sidebarWidth == 240 ? 184.0 : 64.0);
    } else {
        // The page goes on beneath the bar.
        QCOMPARE(branches->x(), 0.0);
        // 800 is the whole window height, so the bar's own height is not taken off the page.
        QCOMPARE(branches->height(), 800.0);
    }
    for (int i = 0; i < 3; ++i) {
        QQuickItem *tab = s.item((bottomBar ? QStringLiteral("bottomTab%1") : QStringLiteral("sidebarTab%1")).arg(i));
        QVERIFY(tab);
        // The name has to be there in the collapsed sidebar too, where no label is drawn and a
        // screen reader has nothing else to go by.
        QCOMPARE(accessibleName(tab),
                 (QStringList{QStringLiteral("Расписание"), QStringLiteral("Новости"), QStringLiteral("Меню")}[i]));
    }
}

// barsMade counts how often the bottom bar's holder loads during creation, not whether a bar is
// there at the end. A bar that was built and dropped again would still count as 1.
void TstMainFrame::theFrameIsMadeForItsWidth_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("barsMade");
    QTest::newRow("wide") << 1280 << 0;
    QTest::newRow("narrow") << 600 << 1;
}

// Made as the router makes a page, its size given before its bindings are evaluated, the frame
// builds what its width needs and nothing it would drop at once: a wide start no bottom bar.
void TstMainFrame::theFrameIsMadeForItsWidth() {
    QFETCH(int, width);
    QFETCH(int, barsMade);
    Screen s;
    s.makeController();
    QQmlComponent component(&s.h.engine());
    component.setData(kFrame, QUrl(QStringLiteral("qrc:/tst_main_frame/Frame.qml")));
    // beginCreate() makes the objects but leaves their bindings unevaluated until
    // completeCreate(). The spy, the properties and the size all have to be put in place between
    // the two calls.
    QObject *made = component.beginCreate(s.h.engine().rootContext());
    auto *frame = qobject_cast<QQuickItem *>(made);
    QVERIFY2(frame, qPrintable(component.errorString()));
    // Declared after the Screen and the component, so the frame is destroyed before the controller
    // and the engine it uses. The Screen's own view stays null in this test.
    std::unique_ptr<QQuickItem> owner(frame);
    QObject *holder = frame->findChild<QObject *>(QStringLiteral("bottomNavBarHolder"));
    QVERIFY(holder);
    // The spy uses the signal's name because the holder is known here as a plain QObject. Attached
    // after completeCreate(), it would miss a load made during creation.
    QSignalSpy bars(holder, SIGNAL(loaded()));
    component.setInitialProperties(frame, s.frameProperties());
    // Without a size at this point the bindings would first see a width of 0, which counts as
    // narrow, and a wide start would build a bottom bar.
    frame->setSize(QSizeF(width, 800));
    component.completeCreate();
    QVERIFY2(!component.isError(), qPrintable(component.errorString()));
    QCOMPARE(bars.count(), barsMade);
    // Checks that the controller learnt the width during creation as well, since nothing in this
    // test calls setWindowWidth() on it.
    QCOMPARE(s.controller->isWide(), barsMade == 0);
}

// Goes down and up through the limits in one frame: 1280 to 1000 collapses the sidebar, 1200
// expands it again, and 839 replaces it with the bottom bar.
void TstMainFrame::resizingSpringsTheSidebarToItsNewWidth() {
    Screen s;
    QVERIFY(s.open(QSize(1280, 800)));
    QQuickItem *sidebar = s.item(QStringLiteral("desktopSidebar"));
    s.view->setWidth(1000);
    QTRY_COMPARE(sidebar->width(), 88.0);
    // Compared at once after the sidebar has settled, so the pages must follow the sidebar's width
    // directly: 1000 - 88 = 912.
    QCOMPARE(s.item(QStringLiteral("frameBranches"))->width(), 1000.0 - 88.0);
    s.view->setWidth(1200);
    QTRY_COMPARE(sidebar->width(), 240.0);
    s.view->setWidth(839);
    // The change to the bottom bar is expected within a frame, so there is no wait for a spring as
    // in the two steps before.
    s.h.waitForFrame();
    QVERIFY(ViewHarness::isShown(s.item(QStringLiteral("bottomNavBar"))));
    QVERIFY(!ViewHarness::isShown(sidebar));
}

// 800 and 1280 px pick the two kinds of tab, and the name pattern takes the tab's index.
void TstMainFrame::tappingTabsSwitchesAndKeepsTheirPages_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("tabName");
    QTest::newRow("bottom bar") << 800 << QStringLiteral("bottomTab%1");
    QTest::newRow("sidebar") << 1280 << QStringLiteral("sidebarTab%1");
}

// Follows three taps, on tab 1, tab 1 again and tab 0, and looks at the pages, the controller, the
// navigation and the analytics after them.
void TstMainFrame::tappingTabsSwitchesAndKeepsTheirPages() {
    QFETCH(int, width);
    QFETCH(QString, tabName);
    Screen s;
    QVERIFY(s.open(QSize(width, 800)));
    QVERIFY(ViewHarness::isShown(s.item(QStringLiteral("branchPage0"))));
    QVERIFY(!s.item(QStringLiteral("branchPage1"))); // not built before it is shown
    s.h.click(s.item(tabName.arg(1)));
    QCOMPARE(s.controller->currentIndex(), 1);
    QVERIFY(ViewHarness::isShown(s.item(QStringLiteral("branchPage1"))));
    // Each tab's stack gets the holders the frame owns, for the pages that show them.
    const QVariantMap handed = s.item(QStringLiteral("branchPage1"))->property("frameProperties").toMap();
    QCOMPARE(handed.value(QStringLiteral("scheduleBloc")).value<QObject *>(), static_cast<QObject *>(s.schedule.get()));
    QCOMPARE(handed.value(QStringLiteral("newsBloc")).value<QObject *>(), static_cast<QObject *>(s.news.get()));
    QQuickItem *first = s.item(QStringLiteral("branchPage0"));
    QVERIFY(first && !ViewHarness::isShown(first)); // kept, hidden
    s.h.click(s.item(tabName.arg(1)));              // the tab already shown
    s.h.click(s.item(tabName.arg(0)));
    // The same item as before, not merely one with the same name: leaving a tab and coming back
    // must not rebuild its page, or the page's state would be lost.
    QCOMPARE(s.item(QStringLiteral("branchPage0")), first);
    // Three taps give two switches, because the second tap on tab 1 finds it already shown.
    QCOMPARE(s.navigation->switches, (std::vector<int>{1, 0}));
    // Analytics records arrive through the event loop, so they are awaited. There is one view for
    // each of the two switches and none for the repeated tap.
    QTRY_COMPARE(s.analytics->named(QStringLiteral("tab_view")).size(), 2);
}

// A change of selection changes a tab's icon (another one, or the same one filled in) and the new
// one scales in, on every tab: the two whose icon keeps its name as much as the menu's.
void TstMainFrame::eachTabsIconScalesInWhenChosen_data() {
    QTest::addColumn<int>("tab");
    QTest::newRow("news: the same icon filled in") << 1;
    QTest::newRow("menu: another icon") << 2;
    QTest::newRow("schedule: back to the first, filled in") << 0;
}

void TstMainFrame::eachTabsIconScalesInWhenChosen() {
    QFETCH(int, tab);
    Screen s;
    QVERIFY(s.open(QSize(600, 800)));
    // The schedule is selected when the frame opens, so another tab has to be chosen first or the
    // tap below would change nothing.
    if (tab == 0)
        s.h.click(s.item(QStringLiteral("bottomTab1")));
    QQuickItem *icon = nullptr;
    // The search stays inside the one tab because the same object name is used for the icon in
    // each tab.
    for (QQuickItem *child : s.item(QStringLiteral("bottomTab%1").arg(tab))->findChildren<QQuickItem *>())
        if (child->objectName() == QLatin1String("tabIcon"))
            icon = child;
    QVERIFY(icon);
    // Lets any animation still running finish first. In the schedule row, leaving that tab has
    // just changed its icon, and those scale values must not be taken for the ones under test.
    QTRY_COMPARE(icon->scale(), 1.0);
    QList<qreal> scales;
    // Collects the values on the way, since the scale is 1.0 both before and after the animation
    // and the end state alone proves nothing.
    connect(icon, &QQuickItem::scaleChanged, icon, [&] { scales << icon->scale(); });
    s.h.click(s.item(QStringLiteral("bottomTab%1").arg(tab)));
    QTRY_COMPARE(icon->scale(), 1.0);
    // An icon that never animates leaves the list empty and fails here, even though the wait above
    // was satisfied at once. The 0.9 asks for a visible change and not just a rounding step.
    QVERIFY2(!scales.isEmpty() && *std::min_element(scales.cbegin(), scales.cend()) < 0.9,
             "the chosen tab's icon did not scale in");
}

// Switches the preference off and on again in an open frame, which must follow without being
// reopened.
void TstMainFrame::theFloatingBarPreferenceAppliesAtOnce() {
    Screen s;
    QVERIFY(s.open(QSize(600, 800)));
    QQuickItem *panel = s.item(QStringLiteral("bottomBarPanel"));
    QCOMPARE(panel->property("radius").toReal(), 30.0);
    // A floating bar keeps a gap to the window's sides. A docked one fills all 600 px, as checked
    // after the switch.
    QVERIFY(panel->width() < 600);
    s.themeBloc->setUseFloatingBottomBar(false);
    QTRY_COMPARE(panel->property("radius").toReal(), 0.0);
    // The radius has arrived by now, but the new width may need another layout pass, so one more
    // frame is drawn before it is compared.
    s.h.waitForFrame();
    QCOMPARE(panel->width(), 600.0);
    s.h.saveScreenshot(QStringLiteral("docked_bar"));
    s.themeBloc->setUseFloatingBottomBar(true);
    QTRY_COMPARE(panel->property("radius").toReal(), 30.0);
}

void TstMainFrame::keysReachTheFrame() {
    Screen s;
    // Put in place before open(), so the right arrow has a loaded week with day 2 active to step
    // from.
    s.schedule->put(frame_test::loadedWeek(2));
    QVERIFY(s.open(QSize(800, 800)));
    s.h.pressKey(Qt::Key_Right);
    s.h.pressKey(Qt::Key_F5);
    // mid(1) drops the load the frame sends when it opens. At 800 px an arrow moves by a day, so
    // day 2 becomes 3. The F5 straight after the arrow must pass, because the arrows' time window
    // does not hold it back.
    QCOMPARE(s.log->of(QStringLiteral("ScheduleBloc")).mid(1),
             (QStringList{QStringLiteral("ChangeDay(index: 3)"), QStringLiteral("RefreshSchedule()")}));
    QObject page;
    int searches = 0;
    s.h.searchRegistry().registerCallback(&page, [&] { ++searches; });
    s.h.pressKey(Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(searches, 1);
    // Escape needs something to go back to, so the fake navigation is told that it can pop.
    s.navigation->poppable = true;
    s.h.pressKey(Qt::Key_Escape);
    QCOMPARE(s.navigation->pops, 1);
}

// The connection's messages are the window's snack bars: each replaces the message on screen, a
// page's too, and in a narrow window they sit above the bottom tab bar.
void TstMainFrame::losingTheConnectionShowsTheMessage_data() {
    QTest::addColumn<int>("width");
    QTest::newRow("narrow, over the bottom bar") << 600;
    QTest::newRow("wide, beside the sidebar") << 1280;
}

void TstMainFrame::losingTheConnectionShowsTheMessage() {
    QFETCH(int, width);
    Screen s;
    QVERIFY(s.open(QSize(width, 800)));
    // The first answer says online and shows nothing. It sets the state from which the later false
    // is a change.
    s.network->answer(true);
    QQuickItem *bar = s.item(QStringLiteral("snackBarOverlayBar"));
    QQuickItem *text = s.item(QStringLiteral("snackBarText"));
    QVERIFY(bar && text);
    QVERIFY(!ViewHarness::isShown(bar));
    // A page's message is on screen when the connection goes.
    page_test::snackBars(s.h.engine())->show(QStringLiteral("Тема применена"), 60000, pylo::hub::SnackBarHost::Success);
    QTRY_VERIFY(ViewHarness::isShown(bar));
    // The page's message was given 60 seconds, so its text can change within the wait only if the
    // connection's message replaces it.
    s.network->status.add(false);
    QTRY_COMPARE(text->property("text").toString(),
                 QStringLiteral("Отсутствует подключение к сети. Работа в автономном режиме."));
    QCOMPARE(bar->property("color").value<QColor>(), QColor(0xFF, 0x8F, 0x00));
    // The offline message stays for 5 seconds and the one about the restored connection for 3, so
    // the longer one is for the state that lasts.
    QCOMPARE(bar->property("duration").toInt(), 5000);
    QCOMPARE(bar->property("icon").toString(), QStringLiteral("wifiOff"));
    QCOMPARE(accessibleName(bar), text->property("text").toString());
    // Both rectangles are taken in scene coordinates, because the message and the tab bar have
    // different parents and their own y values cannot be compared.
    const QRectF message = bar->mapRectToScene(QRectF(0, 0, bar->width(), bar->height()));
    // In the wide row no bottom bar is shown, so there is nothing to keep clear of and the check
    // is skipped.
    if (QQuickItem *tabs = s.item(QStringLiteral("bottomNavBar")); tabs && ViewHarness::isShown(tabs))
        QVERIFY2(message.bottom() <= tabs->mapRectToScene(QRectF(0, 0, tabs->width(), tabs->height())).top(),
                 "the message lies over the bottom tab bar");
    s.h.saveScreenshot(QStringLiteral("offline_message_%1").arg(width));
    // Sent while the offline message is still up, so the same bar must take the new text, colour
    // and duration without being hidden.
    s.network->status.add(true);
    QTRY_COMPARE(text->property("text").toString(), QStringLiteral("Соединение восстановлено. Данные синхронизированы."));
    QCOMPARE(bar->property("duration").toInt(), 3000);
    QCOMPARE(bar->property("color").value<QColor>(), QColor(0x38, 0x8E, 0x3C));
    QVERIFY(ViewHarness::isShown(bar));
}

void TstMainFrame::theConsentQuestionComesAfterTheFirstFrame() {
    Screen s;
    // Consent and session are both set before open(), because the question is put after the first
    // frame and depends on a signed-in user with no stored choice.
    s.analytics->consent = pylo::hub::AnalyticsConsent::unknown;
    s.signIn();
    QVERIFY(s.open(QSize(1280, 800)));
    QTRY_VERIFY(s.controller->consentQuestion()->isOpen());
    // Looked up through the window rather than the frame's item, where item() searches for the
    // tabs and pages.
    QQuickItem *allow = s.h.findInWindow(QStringLiteral("analyticsConsentDialogConfirm"));
    QTRY_VERIFY(allow && ViewHarness::isShown(allow));
    s.h.saveScreenshot(QStringLiteral("consent_question"));
    s.h.click(allow);
    // Storing the answer is asynchronous, so the count is awaited before the first entry is read.
    // Reading stored[0] earlier could go past the end of an empty list.
    QTRY_COMPARE(s.analytics->stored.size(), std::size_t(1));
    QCOMPARE(s.analytics->stored[0], pylo::hub::AnalyticsConsent::granted);
}

void TstMainFrame::pictures_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<Brightness>("brightness");
    QTest::addColumn<int>("tab");
    // The loop gives four rows, light with the schedule and dark with the menu at both widths. The
    // row after it adds the collapsed sidebar with the news tab, so each layout and each tab is
    // pictured at least once.
    for (int width : {800, 1280}) {
        QTest::addRow("w%d_light", width) << width << Brightness::light << 0;
        QTest::addRow("w%d_dark", width) << width << Brightness::dark << 2;
    }
    QTest::addRow("w1000_light") << 1000 << Brightness::light << 1;
}

void TstMainFrame::pictures() {
    QFETCH(int, width);
    QFETCH(Brightness, brightness);
    QFETCH(int, tab);
    Screen s;
    // Set before open(), so the frame is built in the right colours and no colour change is caught
    // halfway in the picture.
    s.h.theme().setTheme(AppTheme::buildThemeData(brightness, pylo::core::ThemePreset::classicBlue, false));
    QVERIFY(s.open(QSize(width, 800)));
    // The same 840 px limit as in the controller decides which set of tabs can be clicked.
    const QString tabName = width < 840 ? QStringLiteral("bottomTab%1") : QStringLiteral("sidebarTab%1");
    QQuickItem *sidebar = s.item(QStringLiteral("desktopSidebar"));
    if (width >= 840)
        QCOMPARE(sidebar->width(), width >= 1200 ? 240.0 : 88.0); // at its width from the first frame
    if (tab != 0)
        s.h.click(s.item(tabName.arg(tab)));
    QCOMPARE(s.controller->currentIndex(), tab);
    // Moves the pointer onto the page, so that it does not rest on the tab just clicked while the
    // tints are compared.
    s.h.hover(s.item(QStringLiteral("branchPage%1").arg(tab)));
    // The tabs' looks have finished changing: only the selected one is tinted.
    for (int i = 0; i < 3; ++i) {
        auto *background = s.item(tabName.arg(i))->findChild<QQuickItem *>(QStringLiteral("tabBackground"));
        QVERIFY(background);
        // Alpha is stored in steps, so it is compared in whole percent: 15 for the selected tab
        // and 0 for the others. The wait covers the colours' animation.
        QTRY_COMPARE(qRound(background->property("color").value<QColor>().alphaF() * 100), i == tab ? 15 : 0);
    }
    // The row's tag becomes the name of the picture, so a tag has to be unique and usable in a
    // file name.
    s.h.saveScreenshot(QString::fromLatin1(QTest::currentDataTag()));
}

// The sidebar keeps its width at every text scale; its labels still show whole words.
void TstMainFrame::sidebarLabelsFitTheLargestTextScale() {
    Screen s;
    // Set before open(), so the labels are laid out at this scale from the start.
    s.h.theme().setFontScale(1.3);
    QVERIFY(s.open(QSize(1280, 800)));
    QCOMPARE(s.item(QStringLiteral("desktopSidebar"))->width(), 240.0);
    for (int i = 0; i < 3; ++i) {
        auto *label = s.item(QStringLiteral("sidebarTab%1").arg(i))->findChild<QQuickItem *>(QStringLiteral("tabLabel"));
        QVERIFY(label);
        // A Text item reports truncated when its text was elided or cut. The label's text is the
        // failure message, which tells which tab did not fit.
        QVERIFY2(!label->property("truncated").toBool(), qPrintable(label->property("text").toString()));
    }
    s.h.saveScreenshot(QStringLiteral("w1280_text_scale_130"));
}

void TstMainFrame::panelsBlurTheCustomPicture_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("panel");
    QTest::newRow("sidebar") << 1280 << QStringLiteral("sidebarBackdrop");
    QTest::newRow("bottom bar") << 600 << QStringLiteral("bottomBarBackdrop");
}

// A custom theme's picture of fine stripes: the page between the panels shows the stripes, the
// panels show them blurred to an even colour under their tint.
void TstMainFrame::panelsBlurTheCustomPicture() {
    QFETCH(int, width);
    QFETCH(QString, panel);
    pylo::standin::StandinServer::Options options;
    options.tls = false;
    options.fixturesDir.clear();
    // Declared before the Screen and so destroyed after it, which keeps the picture's address
    // answering for as long as the frame may ask for it.
    pylo::standin::StandinServer server(options);
    QVERIFY(server.listen());
    QImage stripes(400, 400, QImage::Format_ARGB32);
    // Makes upright stripes 4 px wide: x from 0 to 3 is blue, 4 to 7 red, 8 to 11 blue again. A
    // row of pixels therefore crosses many edges, which is what the count below relies on.
    for (int x = 0; x < stripes.width(); ++x)
        for (int y = 0; y < stripes.height(); ++y)
            stripes.setPixelColor(x, y, (x / 4) % 2 ? Qt::red : Qt::blue);
    const QByteArray png = pylo::test::pngBytes(stripes);
    server.script("GET", QStringLiteral("/stripes.png"), pylo::standin::ScriptedAnswer::text(200, png, "image/png"), -1);

    Screen s;
    pylo::core::ThemeData theme = AppTheme::buildThemeData(Brightness::light, pylo::core::ThemePreset::classicBlue, false);
    theme.extension.backgroundImage = server.baseUrl().resolved(QUrl(QStringLiteral("/stripes.png"))).toString();
    s.h.theme().setTheme(theme);
    QVERIFY(s.open(QSize(width, 800)));
    QQuickItem *backdrop = s.item(panel);
    QVERIFY(backdrop && ViewHarness::isShown(backdrop));
    QQuickItem *blur = backdrop->findChild<QQuickItem *>(QStringLiteral("panelPictureBlur"));
    QVERIFY(blur && ViewHarness::isShown(blur));
    // Stripe edges along one row, between x0 and x1.
    const auto edges = [&](const QImage &shot, int y, int x0, int x1) {
        // Counts neighbouring pixels whose red or blue differs by more than 20. A border smoothed
        // over several pixels can count more than once, and the slight changes left by a strong
        // blur do not count.
        int count = 0;
        for (int x = x0; x < x1; ++x) {
            const QColor a = shot.pixelColor(x, y);
            const QColor b = shot.pixelColor(x + 1, y);
            if (std::abs(a.red() - b.red()) > 20 || std::abs(a.blue() - b.blue()) > 20)
                ++count;
        }
        return count;
    };
    const QRectF box = backdrop->mapRectToScene(QRectF(0, 0, backdrop->width(), backdrop->height()));
    // A row of the panel clear of its tabs, and a row of the page beside or above it.
    const int panelRow = panel == QLatin1String("sidebarBackdrop") ? int(box.bottom()) - 60 : int(box.top()) + 4;
    // Going in 32 px from both sides passes the rounded corners, whose radius on the floating bar
    // is 30 px. Otherwise a corner showing the sharp page would add edges.
    const int x0 = int(box.left()) + 32;
    const int x1 = int(box.right()) - 32;
    // Beside the sidebar the same row can be used, starting 40 px to its right. The bottom bar
    // spans most of the width, so the page is read 40 px above it.
    const int pageRow = panel == QLatin1String("sidebarBackdrop") ? panelRow : int(box.top()) - 40;
    const int pageX0 = panel == QLatin1String("sidebarBackdrop") ? int(box.right()) + 40 : x0;
    QImage shot;
    // The comma expression takes a new picture of the window at each retry. This check has to come
    // first: until the stripes have loaded the panel has no edges either, and the next check would
    // pass without any blur.
    QTRY_VERIFY_WITH_TIMEOUT((shot = s.h.window()->grabWindow(), edges(shot, pageRow, pageX0, pageX0 + 200) > 20), 10000);
    // Not one edge may be left across the panel. The sharp page was seen just before, so an even
    // row here is the work of the blur.
    QTRY_VERIFY_WITH_TIMEOUT((shot = s.h.window()->grabWindow(), edges(shot, panelRow, x0, x1) == 0), 10000);
    // These row tags may contain spaces, as in "bottom bar", which are turned into underscores for
    // the file name.
    s.h.saveScreenshot(QStringLiteral("blurred_") + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_'));
}

// The tests defined below this line run as well, since Qt Test finds them through the slots the
// class declares and not by their place in the file.
PYLO_VIEW_TEST_MAIN(TstMainFrame)
// The custom theme's picture behind the tabs comes through the picture loader (and so is kept on
// disk, for the next start offline); an address into this computer shows nothing and reads
// nothing.
void TstMainFrame::theThemeBackgroundComesThroughTheLoader_data() {
    QTest::addColumn<bool>("web");
    QTest::newRow("web picture") << true;
    QTest::newRow("a file of this computer") << false;
}

// Checks the outcome in four places: the item's status, whether it is shown, the file in the
// cache, and the requests the server counted.
void TstMainFrame::theThemeBackgroundComesThroughTheLoader() {
    QFETCH(bool, web);
    pylo::standin::StandinServer::Options plain;
    plain.tls = false;
    plain.fixturesDir.clear();
    pylo::standin::StandinServer host(plain);
    QVERIFY(host.listen());
    QImage red(40, 40, QImage::Format_ARGB32);
    red.fill(Qt::red);
    const QByteArray png = pylo::test::pngBytes(red);
    host.script("GET", QStringLiteral("/bg.png"), pylo::standin::ScriptedAnswer::text(200, png, "image/png"), -1);
    // The local address names a file that exists on Linux, so the expected Error does not come
    // from a missing file.
    const QUrl address =
        web ? host.baseUrl().resolved(QUrl(QStringLiteral("/bg.png"))) : QUrl(QStringLiteral("file:///proc/self/environ"));
    Screen s;
    pylo::core::ThemeData theme = AppTheme::buildThemeData(Brightness::light, pylo::core::ThemePreset::classicBlue, false);
    theme.extension.backgroundImage = address.toString();
    // Without the mask the picture's colour reaches the screen unchanged, which the comparison
    // with pure red at the end needs.
    theme.extension.backgroundColorMask = false;
    s.h.theme().setTheme(theme);
    QVERIFY(s.open(QSize(800, 600)));
    QQuickItem *background = s.item(QStringLiteral("frameBackgroundImage"));
    QVERIFY(background);
    const int wanted = int(web ? pylo::hub::CachedImage::Status::Ready : pylo::hub::CachedImage::Status::Error);
    QTRY_COMPARE(background->property("status").toInt(), wanted);
    QCOMPARE(ViewHarness::isShown(background), web);
    QCOMPARE(QFileInfo::exists(s.h.images().cacheFileFor(address)), web);
    // Exactly one request in the web row, so showing and caching share a single download.
    QCOMPARE(host.count("GET", QStringLiteral("/bg.png")), web ? 1 : 0);
    if (web) {
        QVERIFY(s.h.waitForFrame());
        const QImage frame = s.h.window()->grabWindow();
        // The point is 100 px above the middle of the 800 x 600 window, clear of the page's
        // centred text. It is scaled because the grabbed picture is in device pixels.
        QCOMPARE(frame.pixelColor(QPoint(400, 200) * frame.devicePixelRatio()), QColor(Qt::red));
    }
}

#include "tst_main_frame.moc"
