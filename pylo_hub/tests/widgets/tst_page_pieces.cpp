// The shared pieces pages are built from, as a user meets them in a real window: the page
// scaffold, the confirmation dialog, the time picker, filter chips, the bottom sheet, the snack
// bar host with its overlay, and the browser and touch-feedback singletons behind their
// interfaces.
#include <QAccessible>
#include <QSignalSpy>
#include <QtTest>

#include "page_test_support.h"
#include "theme/app_theme.h"
#include "view_harness.h"

using pylo::hub::SnackBarHost;
using pylo::test::ViewHarness;

// Qt Test runs these slots in order. A slot whose name ends in _data fills the table for its
// namesake, which then runs once per row and reads its columns with QFETCH or QTEST. Each test
// builds its own ViewHarness, so no window, engine or counter passes from one to the next.
class TstPagePieces : public QObject {
    Q_OBJECT

private slots:
    void scaffoldCentresItsListAndScrolls_data();
    void scaffoldCentresItsListAndScrolls();
    void scaffoldBackLeavesThePage();
    void confirmDialogAnswers_data();
    void confirmDialogAnswers();
    void timePickerChoosesATime_data();
    void timePickerChoosesATime();
    void filterChipsAskTheOwner();
    void bottomSheetResizesAndCloses();
    void snackBarsAreRecordedAndDrawn();
    void aSnackBarDismissedFromCodeGoes_data();
    void aSnackBarDismissedFromCodeGoes();
    void urlOpenerOpensOnlyWebAddresses_data();
    void urlOpenerOpensOnlyWebAddresses();
    void hapticsReachTheBackend();
    void pictures();
};

namespace {

// Reads the name assistive technology would be given, not the item's own text property. An item
// without an accessible interface yields an empty string, so the comparison fails instead of
// dereferencing null.
QString accessibleName(QQuickItem *item) {
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(item);
    return iface ? iface->text(QAccessible::Name) : QString();
}

// Twenty rows of 60 make at least 1200 of content, more than the 700-high window the scroll test
// uses. The backs counter lets C++ tell one request from two.
const QByteArray kScaffold = R"(
import QtQuick
import Pylo.Hub
PageScaffold {
    id: page
    property int backs: 0
    title: "Оформление"
    onBackRequested: page.backs++
    Repeater {
        model: 20
        Rectangle {
            objectName: "row" + index
            width: parent.width
            height: 60
            radius: 12
            color: Theme.colors.surfaceContainerHighest
        }
    }
}
)";

// The two answers are counted separately, so a test can see that one came and that the other did
// not. The parts of the dialog are looked up by its objectName plus a suffix, as in
// questionConfirm.
const QByteArray kDialogHost = R"(
import QtQuick
import QtQuick.Controls
import Pylo.Hub
Item {
    id: host
    property int confirms: 0
    property int cancels: 0
    ConfirmDialog {
        id: dialog
        objectName: "question"
        title: "Завершение сеансов"
        text: "Вы уверены, что хотите завершить все остальные активные сеансы?"
        confirmText: "Завершить"
        onConfirmed: host.confirms++
        onCancelled: host.cancels++
    }
    function openIt() { dialog.open() }
}
)";

// Chosen times are collected in a list, so both a cancel (empty list) and a doubled signal (two
// entries) would show. The concat builds a new array because changing the old one in place would
// not notify the property.
const QByteArray kPickerHost = R"(
import QtQuick
import Pylo.Hub
Item {
    id: host
    property var chosen: []
    property string initial
    TimePickerDialog {
        id: picker
        objectName: "picker"
        helpText: "Выберите время начала тишины"
        onTimeChosen: (time) => host.chosen = host.chosen.concat([time])
    }
    function openIt() { picker.openAt(host.initial) }
}
)";

// The selection lives in the host, and the row only shows it through the selectedValue binding.
// Switching on writes the new value back; switching off is merely logged, so the value stays. The
// log keeps the order in which the signals came.
const QByteArray kChipsHost = R"(
import QtQuick
import Pylo.Hub
Item {
    id: host
    property var selected: 15
    property var log: []
    FilterChipRow {
        objectName: "chips"
        x: 16; y: 16; width: 440
        model: [5, 10, 15, 30].map(n => ({ label: n + " мин", value: n }))
        selectedValue: host.selected
        onChipSelected: (value) => { host.log = host.log.concat(["on " + value]); host.selected = value }
        onChipUnselected: (value) => host.log = host.log.concat(["off " + value])
    }
}
)";

// The fractions are of the window height: in the 800-high window of the test they give 400 on
// opening, 240 at the least and 720 at the most.
const QByteArray kSheetHost = R"(
import QtQuick
import Pylo.Hub
Rectangle {
    color: Theme.pageBackground
    // The page under the sheet keeps the keyboard for its own keys, as the schedule does.
    property int pageEscapes: 0
    Item {
        objectName: "page"
        anchors.fill: parent
        focus: true
        Keys.onEscapePressed: parent.pageEscapes += 1
    }
    BottomSheet {
        id: sheet
        objectName: "sheet"
        title: "Лист"
        initialFraction: 0.5; minFraction: 0.3; maxFraction: 0.9
        Text { text: "Содержимое"; color: Theme.colors.onSurface; x: 24; y: 8 }
    }
    function openIt() { sheet.open() }
}
)";

// Plain functions wrap the singleton so that C++ can call it by name through the meta-object. The
// action's callback counts its runs, which shows whether a dismissed message still fires it.
const QByteArray kSnackHost = R"(
import QtQuick
import Pylo.Hub
Rectangle {
    id: host
    property int actions: 0
    color: Theme.pageBackground
    function say(text, ms, kind) { SnackBarHost.show(text, ms, kind) }
    function ask(text, action) { SnackBarHost.showAction(host, text, action, () => host.actions++) }
    SnackBarOverlay { anchors.fill: parent }
}
)";

// openIt returns the opener's own answer for C++ to compare. The order of the three calls in buzz
// is what the haptics test expects to find recorded.
const QByteArray kOpenerHost = R"(
import QtQuick
import Pylo.Hub
Item {
    function openIt(address) { return UrlOpener.openText(address) }
    function buzz() { Haptics.lightImpact(); Haptics.selectionClick(); Haptics.mediumImpact() }
}
)";

// A page made only for screenshots. The message lasts a minute so that it is still up for both
// pictures. The dialog has no objectName, so its button is looked up as plain Confirm, with no
// prefix.
const QByteArray kPiecesSheet = R"(
import QtQuick
import Pylo.Hub
PageScaffold {
    title: "Детали страниц"
    Text { text: "ФИЛЬТРЫ"; color: Theme.colors.onSurfaceVariant; font.pixelSize: 12 * Theme.fontScale }
    FilterChipRow {
        width: parent.width
        model: [5, 10, 15, 30, 45, 60, 120].map(n => ({ label: n + " мин", value: n }))
        selectedValue: 45
    }
    Item { width: 1; height: 360 }
    SnackBarOverlay { width: parent.width; height: 80 }
    function openIt() {
        SnackBarHost.show("Вы нашли пасхалку! Вы восхитительны!", 60000)
        dialog.open()
    }
    ConfirmDialog {
        id: dialog
        title: "Завершение сеанса"
        text: "Вы уверены, что хотите завершить сеанс на устройстве \"Ноутбук\"?"
        confirmText: "Завершить"
    }
}
)";

// Mouse events are sent in window coordinates, hence the mapping from the item's own space to the
// scene. The result is rounded to whole pixels.
QPoint centreOf(QQuickItem *item) { return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint(); }

// Calls the host's argument-less openIt and waits for one frame. A host that failed to load is
// passed on as null for the caller's QVERIFY to catch. One frame may not finish an opening
// transition, so callers wait for the final state with QTRY macros.
QQuickItem *opened(ViewHarness &h, QQuickItem *host) {
    if (host) {
        QMetaObject::invokeMethod(host, "openIt");
        h.waitForFrame();
    }
    return host;
}

// A press, a drag in small steps and a release, as a hand moves a handle.
void dragBy(QQuickWindow *window, QQuickItem *item, int dy) {
    // Taken once, before the press: the item may move along with the drag, and a centre read again
    // later would add that movement to the pointer's path.
    const QPoint start = centreOf(item);
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, start);
    const int steps = 12;
    // Multiplying before dividing keeps the rounding from adding up: for dy = -400 the offsets run
    // -33, -66, -100 and end at exactly -400, whereas a step rounded first would stop at -396.
    for (int i = 1; i <= steps; ++i)
        QTest::mouseMove(window, start + QPoint(0, dy * i / steps));
    // Released at the point of the last move, so the release itself adds no distance.
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, start + QPoint(0, dy));
}

} // namespace

void TstPagePieces::scaffoldCentresItsListAndScrolls_data() {
    QTest::addColumn<int>("windowWidth");
    QTest::addColumn<int>("listWidth");
    // 480 less 16 on both sides is 448, still under the limit of 680.
    QTest::newRow("narrow: the list keeps 16 on each side") << 480 << 448;
    // 1200 less the margins would be 1168, so the limit applies and 260 is left on each side.
    QTest::newRow("wide: at most 680, centred") << 1200 << 680;
}

void TstPagePieces::scaffoldCentresItsListAndScrolls() {
    QFETCH(int, windowWidth);
    QFETCH(int, listWidth);
    ViewHarness h;
    QQuickItem *page = h.loadQml(kScaffold, {}, QSize(windowWidth, 700));
    QVERIFY(page);
    QCOMPARE(h.find(QStringLiteral("pageTitle"))->property("text").toString(), QStringLiteral("Оформление"));
    QCOMPARE(accessibleName(page), QStringLiteral("Оформление"));
    QQuickItem *list = h.find(QStringLiteral("pageContent"));
    QCOMPARE(qRound(list->width()), listWidth);
    // Equal space left and right means twice the left edge plus the width is the window: 2 * 16 +
    // 448 = 480, or 2 * 260 + 680 = 1200.
    QCOMPARE(qRound(list->x() * 2 + list->width()), windowWidth);
    QQuickItem *row = h.find(QStringLiteral("row0"));
    QCOMPARE(qRound(row->width()), listWidth);

    // Twenty rows do not fit: the list scrolls, the title bar stays.
    QQuickItem *scroller = h.find(QStringLiteral("pageScroller"));
    // A precondition of the drag below: content that fitted would have nowhere to scroll.
    QVERIFY(scroller->property("contentHeight").toReal() > scroller->height());
    dragBy(h.window(), scroller, -400);
    // The bound is well under the 400 dragged, because a flickable may use up part of the movement
    // before it starts and may go on moving after the release. The test asks that it scrolled, not
    // how far.
    QTRY_VERIFY(scroller->property("contentY").toReal() > 100);
    QVERIFY(ViewHarness::isShown(h.find(QStringLiteral("pageTitle"))));
}

void TstPagePieces::scaffoldBackLeavesThePage() {
    ViewHarness h;
    QQuickItem *page = h.loadQml(kScaffold);
    QVERIFY(page);
    QQuickItem *back = h.find(QStringLiteral("pageBack"));
    QCOMPARE(accessibleName(back), QStringLiteral("Назад"));
    h.click(back);
    QCOMPARE(page->property("backs").toInt(), 1);
    // The key goes to whichever item has the focus, so the page is given it first. The count is
    // cumulative: one from the click, the second from Esc.
    page->forceActiveFocus();
    h.pressKey(Qt::Key_Escape);
    QCOMPARE(page->property("backs").toInt(), 2);
}

// In each row exactly one counter ends at 1, so an answer given twice, or both answers at once,
// fails.
void TstPagePieces::confirmDialogAnswers_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("confirms");
    QTest::addColumn<int>("cancels");
    QTest::newRow("the confirming action") << "confirm" << 1 << 0;
    QTest::newRow("Отмена") << "cancel" << 0 << 1;
    QTest::newRow("a tap outside is Отмена") << "outside" << 0 << 1;
    QTest::newRow("Esc is Отмена") << "escape" << 0 << 1;
}

void TstPagePieces::confirmDialogAnswers() {
    QFETCH(QString, action);
    ViewHarness h;
    QQuickItem *host = opened(h, h.loadQml(kDialogHost));
    QVERIFY(host);
    QTRY_VERIFY(ViewHarness::isShown(h.findInWindow(QStringLiteral("questionConfirm"))));
    QCOMPARE(h.findInWindow(QStringLiteral("questionTitle"))->property("text").toString(),
             QStringLiteral("Завершение сеансов"));
    QQuickItem *confirm = h.findInWindow(QStringLiteral("questionConfirm"));
    QQuickItem *cancel = h.findInWindow(QStringLiteral("questionCancel"));
    QCOMPARE(accessibleName(confirm), QStringLiteral("Завершить"));
    QCOMPARE(accessibleName(cancel), QStringLiteral("Отмена"));
    if (action == QLatin1String("confirm")) {
        h.click(confirm);
    } else if (action == QLatin1String("cancel")) {
        h.click(cancel);
    } else if (action == QLatin1String("outside")) {
        // A point in the window's top left corner, away from the dialog in the middle. There is no
        // item to name here, so the click is sent to the window directly.
        QTest::mouseClick(h.window(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        h.waitForFrame();
    } else {
        h.pressKey(Qt::Key_Escape);
    }
    // The button is looked up anew on each try instead of through the confirm pointer, so the wait
    // does not depend on the item outliving the close.
    QTRY_VERIFY(!ViewHarness::isShown(h.findInWindow(QStringLiteral("questionConfirm"))));
    // The counters are read only after the dialog has gone, so an answer sent while it closes is
    // counted too.
    QTEST(host->property("confirms").toInt(), "confirms");
    QTEST(host->property("cancels").toInt(), "cancels");
}

void TstPagePieces::timePickerChoosesATime_data() {
    QTest::addColumn<QString>("initial");
    QTest::addColumn<int>("hourSteps");   // Down presses on the hours (negative: Up)
    QTest::addColumn<int>("minuteSteps"); // the same on the minutes
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<QStringList>("chosen");
    QTest::newRow("unchanged") << "22:00" << 0 << 0 << true << QStringList{"22:00"};
    // 22 + 8 = 30, which wraps to 6; the minutes go from 0 to 30.
    QTest::newRow("hours wrap past midnight") << "22:00" << 8 << 30 << true << QStringList{"06:30"};
    // The two columns wrap independently. The hours go from 0 to 23 and the minutes from 0 to 59;
    // a borrow from the hours would have given 22:59.
    QTest::newRow("up from zero wraps to the end") << "00:00" << -1 << -1 << true << QStringList{"23:59"};
    // Both columns are moved before the cancel, so there is a changed time that must not be
    // reported.
    QTest::newRow("cancel chooses nothing") << "07:30" << 1 << 1 << false << QStringList{};
    // The hours are left alone and the minutes take five steps, so 00:05 shows that the picker
    // started from 00:00 and not from the 7 in the text.
    QTest::newRow("a text that is not a time opens at midnight") << "7 утра" << 0 << 5 << true << QStringList{"00:05"};
}

void TstPagePieces::timePickerChoosesATime() {
    QFETCH(QString, initial);
    QFETCH(int, hourSteps);
    QFETCH(int, minuteSteps);
    QFETCH(bool, confirm);
    ViewHarness h;
    // The initial text is set while loading because openIt, called straight afterwards, hands it
    // to the picker.
    QQuickItem *host = opened(h, h.loadQml(kPickerHost, {{QStringLiteral("initial"), initial}}));
    QVERIFY(host);
    QTRY_VERIFY(ViewHarness::isShown(h.findInWindow(QStringLiteral("pickerConfirm"))));
    QCOMPARE(h.findInWindow(QStringLiteral("pickerHelp"))->property("text").toString(),
             QStringLiteral("Выберите время начала тишины"));
    QQuickItem *hours = h.findInWindow(QStringLiteral("pickerHours"));
    QQuickItem *minutes = h.findInWindow(QStringLiteral("pickerMinutes"));
    // The hours take the focus by themselves on opening. Keys pressed before that would not reach
    // them.
    QTRY_VERIFY(hours->hasActiveFocus());
    // The sign picks the key and the absolute value the number of presses; zero presses nothing.
    for (int i = 0; i < std::abs(hourSteps); ++i)
        h.pressKey(hourSteps > 0 ? Qt::Key_Down : Qt::Key_Up);
    minutes->forceActiveFocus();
    for (int i = 0; i < std::abs(minuteSteps); ++i)
        h.pressKey(minuteSteps > 0 ? Qt::Key_Down : Qt::Key_Up);
    // Only the beginning is compared, as the rest of the name depends on the row.
    QVERIFY(accessibleName(minutes).startsWith(QStringLiteral("Минуты ")));
    h.click(h.findInWindow(confirm ? QStringLiteral("pickerConfirm") : QStringLiteral("pickerCancel")));
    QTRY_VERIFY(!ViewHarness::isShown(h.findInWindow(QStringLiteral("pickerConfirm"))));
    // The whole list is compared: one time after a confirm, none after a cancel.
    QTEST(host->property("chosen").toStringList(), "chosen");
}

void TstPagePieces::filterChipsAskTheOwner() {
    ViewHarness h;
    QQuickItem *host = h.loadQml(kChipsHost);
    QVERIFY(host);
    // A chip's name is the row's objectName, an underscore and the chip's value.
    QQuickItem *chip15 = h.find(QStringLiteral("chips_15"));
    QQuickItem *chip30 = h.find(QStringLiteral("chips_30"));
    QVERIFY(chip15 && chip30);
    QCOMPARE(accessibleName(chip30), QStringLiteral("30 мин"));
    // The host starts with 15 selected, so this chip must report itself as a checked box before
    // anything is clicked.
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(chip15);
    QCOMPARE(iface->role(), QAccessible::CheckBox);
    QVERIFY(iface->state().checked);

    // The round trip: the click emits chipSelected, the host stores 30, and the binding turns this
    // chip on and the chip for 15 off.
    h.click(chip30);
    QVERIFY(chip30->property("selected").toBool());
    QVERIFY(!chip15->property("selected").toBool());
    // The chip that is on only reports the tap; the owner keeps its value.
    h.click(chip30);
    QVERIFY(chip30->property("selected").toBool());
    // The keyboard works the same.
    chip15->forceActiveFocus();
    h.pressKey(Qt::Key_Space);
    // Three presses, three entries. The second is an off for 30 although the chip stayed on, and
    // the third came from Space.
    QCOMPARE(host->property("log").toStringList(), (QStringList{"on 30", "off 30", "on 15"}));
    // The host now holds 15 again, and the accessible state has to follow that value just as the
    // drawing does.
    QVERIFY(!QAccessible::queryAccessibleInterface(chip30)->state().checked);
}

void TstPagePieces::bottomSheetResizesAndCloses() {
    ViewHarness h;
    QVERIFY(opened(h, h.loadQml(kSheetHost, {}, QSize(480, 800))));
    // A popup is drawn in the window's overlay and not under the item that declares it, so its
    // parts are searched for from the window.
    QQuickItem *handle = h.findInWindow(QStringLiteral("sheetHandle"));
    QVERIFY(handle);
    // This relies on the handle sitting exactly two levels below that item; another wrapper in the
    // sheet would make the heights below those of the wrong item.
    QQuickItem *sheetItem = handle->parentItem()->parentItem(); // the popup's own item
    QTRY_COMPARE(qRound(sheetItem->height()), 400);
    // The bottom edge has to rest on the window's lower edge. The sheet may still be sliding in,
    // hence the wait.
    QTRY_COMPARE(qRound(sheetItem->y() + sheetItem->height()), 800);
    QCOMPARE(accessibleName(handle), QStringLiteral("Изменить высоту"));

    // Pulled up far: it stops at the maximum.
    dragBy(h.window(), handle, -500);
    // 400 + 500 would be 900, beyond the maximum of 0.9 * 800 = 720.
    QTRY_COMPARE(qRound(sheetItem->height()), 720);
    // The keyboard steps it down; never below the minimum.
    handle->forceActiveFocus();
    // From 720 down to 240 is 480, so eight presses reach the minimum only if each takes off 60 or
    // more. A smaller keyboard step would need more presses here.
    for (int i = 0; i < 8; ++i)
        h.pressKey(Qt::Key_Down);
    QCOMPARE(qRound(sheetItem->height()), 240);
    QVERIFY(ViewHarness::isShown(handle));
    // Let go a little below the minimum: it springs back.
    dragBy(h.window(), handle, 20);
    // The drag asks for 240 - 20 = 220, under the minimum but not far enough to close.
    QTRY_COMPARE(qRound(sheetItem->height()), 240);
    // Pulled well below it: the sheet closes.
    dragBy(h.window(), handle, 200);
    // This one asks for 240 - 200 = 40. The handle is looked up again rather than kept, as the
    // sheet is going away.
    QTRY_VERIFY(!ViewHarness::isShown(h.findInWindow(QStringLiteral("sheetHandle"))));
    // Opened again, Esc closes it at once: the sheet takes the keyboard when it opens, nothing
    // needs a click first.
    h.find(QStringLiteral("page"))->forceActiveFocus();
    // The page was given the focus just before, so Esc can close the sheet only if opening it
    // moved the focus.
    QVERIFY(opened(h, h.view()));
    QTRY_VERIFY(ViewHarness::isShown(h.findInWindow(QStringLiteral("sheetHandle"))));
    h.pressKey(Qt::Key_Escape);
    QTRY_VERIFY(!ViewHarness::isShown(h.findInWindow(QStringLiteral("sheetHandle"))));
    // A count of 1 would mean that the same key press had also reached the page beneath.
    QCOMPARE(h.view()->property("pageEscapes").toInt(), 0);
    // Closed, the keyboard is the page's again.
    QTRY_VERIFY(h.find(QStringLiteral("page"))->hasActiveFocus());
    h.pressKey(Qt::Key_Escape);
    QCOMPARE(h.view()->property("pageEscapes").toInt(), 1);
}

void TstPagePieces::snackBarsAreRecordedAndDrawn() {
    ViewHarness h;
    QQuickItem *host = h.loadQml(kSnackHost);
    QVERIFY(host);
    SnackBarHost *snacks = page_test::snackBars(h.engine());
    QVERIFY(snacks);
    QQuickItem *bar = h.find(QStringLiteral("snackBarOverlayBar"));
    QVERIFY(!ViewHarness::isShown(bar));

    // Parameters of a QML function without declared types are QVariant to the meta-object, so the
    // arguments are wrapped as such; other types would not match the function.
    QMetaObject::invokeMethod(host, "say", Q_ARG(QVariant, QStringLiteral("Готово")), Q_ARG(QVariant, 2000),
                              Q_ARG(QVariant, int(SnackBarHost::Info)));
    QMetaObject::invokeMethod(host, "say", Q_ARG(QVariant, QStringLiteral("   ")), Q_ARG(QVariant, 2000),
                              Q_ARG(QVariant, int(SnackBarHost::Info)));
    QMetaObject::invokeMethod(host, "say", Q_ARG(QVariant, QStringLiteral("Нет подключения к интернету")),
                              Q_ARG(QVariant, 10), Q_ARG(QVariant, int(SnackBarHost::Error)));
    h.waitForFrame();
    // The empty one is dropped; a too short one lasts a second; the newest is drawn.
    const QList<SnackBarHost::Message> expected{
        {QStringLiteral("Готово"), 2000, SnackBarHost::Info, {}},
        {QStringLiteral("Нет подключения к интернету"), 1000, SnackBarHost::Error, {}}};
    // The host keeps both messages although the overlay draws only the last, so the record is
    // checked apart from the bar.
    QCOMPARE(snacks->messages(), expected);
    QCOMPARE(page_test::snackTexts(h.engine()).size(), 2);
    QVERIFY(ViewHarness::isShown(bar));
    QCOMPARE(h.find(QStringLiteral("snackBarText"))->property("text").toString(),
             QStringLiteral("Нет подключения к интернету"));
    // The kind decides the colour: an error takes the theme's error colour.
    QCOMPARE(bar->property("color").value<QColor>(), h.theme().colors().error);
    QCOMPARE(accessibleName(bar), QStringLiteral("Нет подключения к интернету"));
    // It closes by itself.
    QTRY_VERIFY_WITH_TIMEOUT(!ViewHarness::isShown(bar), 10000);
}

void TstPagePieces::aSnackBarDismissedFromCodeGoes_data() {
    QTest::addColumn<bool>("withAction"); // else a message that would stay up for a minute
    QTest::newRow("timed") << false;
    QTest::newRow("with an action") << true;
}

// dismiss() from code takes the bar down at once, whatever its kind, without running its action,
// and the next message is drawn as ever.
void TstPagePieces::aSnackBarDismissedFromCodeGoes() {
    // Timed or with an action, the steps from the first dismissal on are the same, so one body
    // serves both rows.
    QFETCH(bool, withAction);
    ViewHarness h;
    QQuickItem *host = h.loadQml(kSnackHost);
    QVERIFY(host);
    SnackBarHost *snacks = page_test::snackBars(h.engine());
    QQuickItem *bar = h.find(QStringLiteral("snackBarOverlayBar"));
    QVERIFY(snacks && bar);
    const QString first = QStringLiteral("Не удалось обновить расписание");
    // The timed message is given a minute so that its vanishing within the few seconds of the wait
    // below can only come from dismiss().
    if (withAction)
        QMetaObject::invokeMethod(host, "ask", Q_ARG(QVariant, first), Q_ARG(QVariant, QStringLiteral("Повторить")));
    else
        QMetaObject::invokeMethod(host, "say", Q_ARG(QVariant, first), Q_ARG(QVariant, 60000),
                                  Q_ARG(QVariant, int(SnackBarHost::Info)));
    QVERIFY(h.waitForFrame());
    QVERIFY(ViewHarness::isShown(bar));
    // A timed message must leave the action text empty.
    QCOMPARE(snacks->currentAction(), withAction ? QStringLiteral("Повторить") : QString());

    snacks->dismiss();
    QTRY_VERIFY(!ViewHarness::isShown(bar));
    QCOMPARE(host->property("actions").toInt(), 0);
    // Its action went with it: the overlay's press of it afterwards runs nothing.
    snacks->triggerAction();
    QCOMPARE(host->property("actions").toInt(), 0);

    const QString next = QStringLiteral("Сохранено");
    // Again a minute, so the bar cannot run out by itself before the second dismissal is checked.
    QMetaObject::invokeMethod(host, "say", Q_ARG(QVariant, next), Q_ARG(QVariant, 60000),
                              Q_ARG(QVariant, int(SnackBarHost::Success)));
    QVERIFY(h.waitForFrame());
    QVERIFY(ViewHarness::isShown(bar));
    QCOMPARE(h.find(QStringLiteral("snackBarText"))->property("text").toString(), next);
    QCOMPARE(accessibleName(bar), next);
    QCOMPARE(snacks->currentText(), next);
    // Dismissed again, it goes again.
    snacks->dismiss();
    QTRY_VERIFY(!ViewHarness::isShown(bar));
}

void TstPagePieces::urlOpenerOpensOnlyWebAddresses_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("opened");
    QTest::newRow("https") << "https://pylo.example/privacy" << true;
    QTest::newRow("https with a query") << "https://example.org/a?b=1" << true;
    QTest::newRow("http") << "http://pylo.example/" << true;
    // QUrl lowers the scheme while parsing, on the expected side of the comparison too, so the
    // spelling makes no difference.
    QTest::newRow("http upper case") << "HTTP://example.org" << true;
    QTest::newRow("spaces around are trimmed") << "  https://pylo.example/a  " << true;
    QTest::newRow("a file of this computer") << "file:///etc/passwd" << false;
    QTest::newRow("a script") << "javascript:alert(1)" << false;
    // Blanks and capitals around a refused scheme do not change the answer.
    QTest::newRow("a script with blanks") << "  JavaScript:alert(1)" << false;
    QTest::newRow("a data page") << "data:text/html,<script>1</script>" << false;
    QTest::newRow("relative") << "/news/5" << false;
    QTest::newRow("mail") << "mailto:a@pylo.example" << false;
    // The scheme is accepted but nothing stands between the second and third slash, so the address
    // names no host.
    QTest::newRow("no host") << "https:///path" << false;
    QTest::newRow("empty") << "" << false;
}

void TstPagePieces::urlOpenerOpensOnlyWebAddresses() {
    QFETCH(QString, address);
    QFETCH(bool, opened);
    ViewHarness h;
    QQuickItem *host = h.loadQml(kOpenerHost);
    QVERIFY(host);
    // The recorder needs the engine, so it comes after loading, and it has to be in place before
    // openIt for the address to land in it.
    auto recorder = page_test::recordUrls(h.engine());
    QVariant answer;
    QMetaObject::invokeMethod(host, "openIt", Q_RETURN_ARG(QVariant, answer), Q_ARG(QVariant, address));
    QCOMPARE(answer.toBool(), opened);
    // The returned answer and the recorded calls are checked separately: a refusal must also leave
    // the recorder empty.
    QCOMPARE(recorder->opened.size(), opened ? 1 : 0);
    // Guarded because a refused address leaves no first element to read.
    if (opened)
        QCOMPARE(recorder->opened.first(), QUrl(address.trimmed()));
}

void TstPagePieces::hapticsReachTheBackend() {
    ViewHarness h;
    QQuickItem *host = h.loadQml(kOpenerHost);
    QVERIFY(host);
    // The application's own backend does nothing, and says nothing.
    QMetaObject::invokeMethod(host, "buzz");
    // Installed between the two calls of buzz, so only the second is recorded: three entries, not
    // six.
    auto recorder = page_test::recordHaptics(h.engine());
    QMetaObject::invokeMethod(host, "buzz");
    QCOMPARE(recorder->calls, (QStringList{"light", "selection", "medium"}));
}

// Nothing is compared with a stored picture. The test checks that the dialog opened and saves the
// same page twice for a person to look at.
void TstPagePieces::pictures() {
    ViewHarness h;
    QVERIFY(opened(h, h.loadQml(kPiecesSheet, {}, QSize(480, 800))));
    QTRY_VERIFY(ViewHarness::isShown(h.findInWindow(QStringLiteral("Confirm"))));
    h.waitForFrame();
    h.saveScreenshot(QStringLiteral("pieces_light"));
    // The theme and the font scale are changed on the open page, so the second picture also shows
    // that what is already drawn follows both. The frame after them has to be waited for, or the
    // old look could be saved.
    h.theme().setTheme(
        pylo::core::AppTheme::buildThemeData(pylo::core::Brightness::dark, pylo::core::ThemePreset::classicBlue, false));
    h.theme().setFontScale(1.5);
    h.waitForFrame();
    h.saveScreenshot(QStringLiteral("pieces_dark_1_5"));
}

// The class is declared in a .cpp, so the moc output for its Q_OBJECT has to be included here,
// after the declaration.
PYLO_VIEW_TEST_MAIN(TstPagePieces)
#include "tst_page_pieces.moc"
