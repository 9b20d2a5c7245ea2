// What a screen reader finds in a window while accessibility is on: the shown texts as labels
// named by their text, the kit's fields named (the password field too), and no button that is
// not drawn. Real views in a real window on the session's display, whose accessibility bridge
// the suite switches on, read through Qt's accessibility interfaces.
#include <QAccessible>
#include <QtTest>

#include "presentation/widgets/accessible_texts.h"
#include "view_harness.h"

using namespace pylo::hub;
using pylo::test::ViewHarness;

// Loads QML snippets or single kit components into a fresh ViewHarness for each test row, then
// checks what Qt's accessibility tree says of them. QtTest runs initTestCase first, and the rest
// depends on it, since nothing is worth reading until accessibility is active. The label tests
// hand the window to AccessibleTexts::install and wait for a label to appear; the control tests
// query an item's interface directly and run its actions, counting the effects in properties of
// the loaded root item. The helpers below walk the tree from the window down and share no state
// between calls.
class TstAccessibleTexts : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void shownTextsAreLabelsOnce_data();
    void shownTextsAreLabelsOnce();
    void aLabelFollowsItsText();
    void aTextThatShowsLaterIsReadThen();
    void kitFieldsKeepTheirNames_data();
    void kitFieldsKeepTheirNames();
    void aButtonThatIsNotDrawnIsNotInTheTreeNorPressable();
    void twoStateControlsActOnTheirToggle_data();
    void twoStateControlsActOnTheirToggle();
    void tabsSayWhichIsCurrent_data();
    void tabsSayWhichIsCurrent();
};

namespace {

// Nearly every Text here is the case of one row or test, so its wording has to match the expected
// names exactly. The two aliases are the handles by which tests change the view while it runs.
// Rename one and setProperty with the old name would only add a dynamic property to the root,
// leaving the text as it was.
const QByteArray kTexts = R"(
import QtQuick
import Pylo.Hub
Column {
    property alias countdown: countdown.text
    property alias laterShown: later.visible
    Text { text: "Режим работы не выбран" }
    Text { text: "<b>На этой неделе</b> пар нет"; textFormat: Text.RichText }
    Text { text: "Свой текст"; Accessible.name: "Название от вида" }
    Text { text: "Не для чтения"; Accessible.ignored: true }
    Rectangle {
        width: 200; height: 40
        Accessible.role: Accessible.AlertMessage
        Accessible.name: "Расширение установлено"
        Text { text: "Расширение установлено" }
    }
    Text { id: countdown; text: "До окончания: 41:07" }
    Text { id: later; text: "Выбранное время"; visible: false }
}
)";

// The accessible objects of the window, depth first.
void collect(QAccessibleInterface *at, QList<QAccessibleInterface *> &into) {
    // A window or child without an interface comes back as null; it ends this branch, and its
    // siblings are still visited.
    if (!at)
        return;
    // The parent goes in before its children, so the window itself is the first entry of the list.
    into << at;
    for (int i = 0; i < at->childCount(); ++i)
        collect(at->child(i), into);
}

// Builds the list anew on each call, so a check made after a change sees the new tree. The
// pointers are borrowed from Qt's accessibility cache and last no longer than their objects: use
// the list at once and don't keep it past a change of the view.
QList<QAccessibleInterface *> treeOf(QQuickWindow *window) {
    QList<QAccessibleInterface *> all;
    collect(QAccessible::queryAccessibleInterface(window), all);
    return all;
}

// How many shown labels of the window are named `name`.
int labelsNamed(QQuickWindow *window, const QString &name) {
    int count = 0;
    // The role test keeps the alert box out of the count: it bears the same name as the text
    // inside it, but as AlertMessage, not StaticText. A node that is in the tree but marked
    // invisible doesn't count either.
    for (QAccessibleInterface *node : treeOf(window))
        if (node->role() == QAccessible::StaticText && !node->state().invisible && node->text(QAccessible::Name) == name)
            ++count;
    return count;
}

// Compares the object behind each node, not its name, so another control with the same caption
// can't be mistaken for this one.
bool inTree(QQuickWindow *window, const QObject *object) {
    for (QAccessibleInterface *node : treeOf(window))
        if (node->object() == object)
            return true;
    return false;
}

} // namespace

void TstAccessibleTexts::initTestCase() {
    // What a screen reader on the bus does: the bridge reports accessibility on. The bridge
    // learns it from the accessibility bus, which answers once the event loop runs.
    QAccessible::setActive(true);
    // qWaitFor runs the event loop while it polls, which the bridge's answer needs, for up to 10
    // seconds. A skip in initTestCase skips the whole suite, so the tests don't fail one by one
    // where no bridge exists.
    if (!QTest::qWaitFor([] { return QAccessible::isActive(); }, 10000))
        QSKIP("This platform has no accessibility bridge (the suite runs on the X display).");
}

// The second column is the exact number of labels expected. A 1 also fails on a text that is read
// twice, and a 0 on one that should not be a label under that name. The alert row expects 0
// because the box already speaks the words of its inner text.
void TstAccessibleTexts::shownTextsAreLabelsOnce_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("labels");
    QTest::newRow("plain") << "Режим работы не выбран" << 1;
    QTest::newRow("rich, as its plain text") << "На этой неделе пар нет" << 1;
    QTest::newRow("no markup in a name") << "<b>На этой неделе</b> пар нет" << 0;
    QTest::newRow("named by its view") << "Название от вида" << 1;
    QTest::newRow("not its own text then") << "Свой текст" << 0;
    QTest::newRow("ignored by its view") << "Не для чтения" << 0;
    QTest::newRow("said by the alert it is in") << "Расширение установлено" << 0;
    QTest::newRow("hidden") << "Выбранное время" << 0;
}

void TstAccessibleTexts::shownTextsAreLabelsOnce() {
    QFETCH(QString, name);
    QFETCH(int, labels);
    ViewHarness h;
    QVERIFY(h.loadQml(kTexts));
    AccessibleTexts::install(h.window());
    // This waits for a label that has to come whatever the row is. Without it the rows expecting 0
    // would pass on a window whose texts had not been named yet.
    QTRY_COMPARE(labelsNamed(h.window(), QStringLiteral("Режим работы не выбран")), 1);
    // Compared once, without retrying: the labels are in place by now, and a retry could hide an
    // extra label that shows for a moment.
    QCOMPARE(labelsNamed(h.window(), name), labels);
}

void TstAccessibleTexts::aLabelFollowsItsText() {
    ViewHarness h;
    QQuickItem *view = h.loadQml(kTexts);
    QVERIFY(view);
    AccessibleTexts::install(h.window());
    QTRY_COMPARE(labelsNamed(h.window(), QStringLiteral("До окончания: 41:07")), 1);
    // Goes through the root's alias to the Text's own text property, as a ticking countdown would
    // change it.
    view->setProperty("countdown", QStringLiteral("До окончания: 41:06"));
    // No waiting here: the new name has to be readable as soon as the text has changed. The check
    // after it makes sure the old name is gone, so one text never answers to both.
    QCOMPARE(labelsNamed(h.window(), QStringLiteral("До окончания: 41:06")), 1);
    QCOMPARE(labelsNamed(h.window(), QStringLiteral("До окончания: 41:07")), 0);
}

void TstAccessibleTexts::aTextThatShowsLaterIsReadThen() {
    ViewHarness h;
    QQuickItem *view = h.loadQml(kTexts);
    QVERIFY(view);
    AccessibleTexts::install(h.window());
    QTRY_COMPARE(labelsNamed(h.window(), QStringLiteral("Режим работы не выбран")), 1);
    // Taken after the wait above, so the 0 means the hidden text was passed over and not that
    // naming had yet to happen.
    QCOMPARE(labelsNamed(h.window(), QStringLiteral("Выбранное время")), 0);
    view->setProperty("laterShown", true);
    // Retried, unlike the countdown's check, so the label may arrive on a later turn of the event
    // loop.
    QTRY_COMPARE(labelsNamed(h.window(), QStringLiteral("Выбранное время")), 1);
}

void TstAccessibleTexts::kitFieldsKeepTheirNames_data() {
    QTest::addColumn<bool>("obscure");
    QTest::newRow("text") << false;
    // A Controls TextField in password mode answered an empty name while accessibility was on.
    QTest::newRow("password") << true;
}

void TstAccessibleTexts::kitFieldsKeepTheirNames() {
    QFETCH(bool, obscure);
    ViewHarness h;
    QQuickItem *view =
        h.load(QStringLiteral("PyloTextField"),
               {{"label", QStringLiteral("Пароль")}, {"hint", QStringLiteral("Введите пароль")}, {"obscureText", obscure}});
    QVERIFY(view);
    auto *input = view->findChild<QQuickItem *>(QStringLiteral("fieldInput"));
    QVERIFY(input);
    // The field is filled before it is queried, so the checks show that its name stays the label
    // and is not replaced by what was typed.
    h.typeInto(input, QStringLiteral("secret"));
    QAccessibleInterface *field = QAccessible::queryAccessibleInterface(input);
    QVERIFY(field);
    QCOMPARE(field->role(), QAccessible::EditableText);
    QCOMPARE(field->text(QAccessible::Name), QStringLiteral("Пароль"));
    QCOMPARE(field->text(QAccessible::Description), QStringLiteral("Введите пароль"));
    // Querying the item directly works even if no parent lists it as a child. A screen reader
    // comes down from the window, so the field has to be reachable that way too.
    QVERIFY(inTree(h.window(), input));
}

void TstAccessibleTexts::aButtonThatIsNotDrawnIsNotInTheTreeNorPressable() {
    ViewHarness h;
    // The controls counted in presses add different powers of ten, so a wrong total names its
    // culprits: 10100 would mean hiddenButton and hiddenArrow both acted. Give a new control its
    // own unused power; the present sum, 111111101, still fits an int. Those counted in others add
    // 1 each, so that total tells only that something acted.
    QQuickItem *view = h.loadQml(R"(
import QtQuick
import Pylo.Hub
Row {
    id: host
    property int presses: 0
    property int others: 0
    property alias shown: hidden.visible
    DevTextButton { objectName: "shownButton"; text: "Файлы"; onActivated: host.presses += 1 }
    DevTextButton { id: hidden; objectName: "hiddenButton"; text: "На проверку"; visible: false; onActivated: host.presses += 100 }
    PyloButton { objectName: "hiddenKitButton"; text: "Сохранить"; visible: false; onPressed: host.presses += 1000 }
    Item {
        visible: false
        WeekArrowButton { objectName: "hiddenArrow"; accessibleName: "Следующая неделя"; onActivated: host.presses += 10000 }
        FilterChip { objectName: "hiddenChip"; text: "Сброс"; onToggled: host.presses += 100000 }
        AdminActionButton { objectName: "hiddenAdminButton"; text: "Повторить"; onActivated: host.presses += 1000000 }
        // Each of these counts in host.others.
        AdminChip { objectName: "hiddenAdminChip"; text: "Студенты"; onActivated: host.others += 1 }
        LikeButton { objectName: "hiddenLike"; count: 3; liked: false; onToggled: host.others += 1 }
        ThemeIconAction { objectName: "hiddenThemeAction"; icon: "edit"; label: "Редактировать"; onActivated: host.others += 1 }
    }
    // A message bar with an action, closed: its buttons are not drawn.
    SnackBar {
        width: 360
        actionText: "Повторить"
        duration: 0
        onActionPressed: host.others += 1
        onDismissed: host.others += 1
    }
    // A card of the store's catalogue holds the installed section's row too, not drawn there.
    StoreAddonCard {
        width: 360
        addon: ({ id: "a1", name: "Тёмная тема", iconUrl: "", versionText: "v1.0", description: "",
                  downloadsText: "3 загрузок", inProgress: false, installed: true, isActive: true })
        installedSection: false
        onUninstallRequested: host.presses += 10000000
        onToggleRequested: host.presses += 100000000
    }
}
)");
    QVERIFY(view);
    QQuickItem *hidden = h.find(QStringLiteral("hiddenButton"));
    QQuickItem *hiddenKit = h.find(QStringLiteral("hiddenKitButton"));
    // Hidden with the part of the page it is in (the week's arrows before a work mode is chosen).
    QQuickItem *hiddenArrow = h.find(QStringLiteral("hiddenArrow"));
    QQuickItem *hiddenChip = h.find(QStringLiteral("hiddenChip"));
    QQuickItem *hiddenAdmin = h.find(QStringLiteral("hiddenAdminButton"));
    // These two names are not set in the snippet: they belong to items inside StoreAddonCard,
    // which holds its installed row even with installedSection false.
    QQuickItem *hiddenUninstall = h.find(QStringLiteral("addonUninstall"));
    QQuickItem *hiddenSwitch = h.find(QStringLiteral("addonSwitch"));
    // The loops below dereference these pointers, so a renamed item has to stop the test here.
    QVERIFY(hidden && hiddenKit && hiddenArrow && hiddenChip && hiddenAdmin && hiddenUninstall && hiddenSwitch);
    // Shows that the walk does find a drawn button; otherwise an empty tree would satisfy the
    // absence checks that follow.
    QVERIFY(inTree(h.window(), h.find(QStringLiteral("shownButton"))));
    for (QQuickItem *item : {hidden, hiddenKit, hiddenArrow, hiddenChip, hiddenAdmin, hiddenUninstall, hiddenSwitch})
        QVERIFY2(!inTree(h.window(), item), qPrintable(item->objectName()));
    // A reference an assistive tool held from before still cannot press them.
    for (QQuickItem *item : {hidden, hiddenKit, hiddenArrow, hiddenChip, hiddenAdmin, hiddenUninstall}) {
        QAccessibleInterface *button = QAccessible::queryAccessibleInterface(item);
        // The interface and its actions have to exist even for a hidden button, or the press below
        // would prove nothing.
        QVERIFY(button && button->actionInterface());
        button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    }
    QCOMPARE(view->property("presses").toInt(), 0);
    for (const char *name : {"hiddenAdminChip", "hiddenLike", "hiddenThemeAction", "snackBarAction", "snackBarClose"}) {
        QQuickItem *item = h.find(QString::fromLatin1(name));
        QVERIFY2(item, name);
        QVERIFY2(!inTree(h.window(), item), name);
        QAccessibleInterface *control = QAccessible::queryAccessibleInterface(item);
        QVERIFY2(control && control->actionInterface(), name);
        // Runs whatever actions the control offers, since the chip and the like button may offer a
        // toggle besides a press.
        for (const QString &action : control->actionInterface()->actionNames())
            control->actionInterface()->doAction(action);
        // Nor do the keys, given the keyboard behind the page's back.
        item->forceActiveFocus();
        h.pressKey(Qt::Key_Return);
        h.pressKey(Qt::Key_Space);
    }
    QCOMPARE(view->property("others").toInt(), 0);
    QAccessibleInterface *shown = QAccessible::queryAccessibleInterface(h.find(QStringLiteral("shownButton")));
    shown->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The same call on the drawn button does count, so the zeros above come from the controls
    // being hidden and not from doAction reaching nothing.
    QCOMPARE(view->property("presses").toInt(), 1);
    // Drawn again, it is back in the tree and presses.
    view->setProperty("shown", true);
    QVERIFY(inTree(h.window(), hidden));
    QAccessible::queryAccessibleInterface(hidden)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // 1 from the shown button plus 100 from this one: exactly one press each.
    QCOMPARE(view->property("presses").toInt(), 101);
}

void TstAccessibleTexts::twoStateControlsActOnTheirToggle_data() {
    // Each control counts its own activation in host.acts.
    QTest::addColumn<QByteArray>("control");
    // Each row is a QML fragment pasted into the host item below, so it has to be one complete
    // control whose handler adds 1 to host.acts. The signal differs by control: onTapped,
    // onActivated or onToggled.
    QTest::newRow("work mode tile") << QByteArray(R"(BigModeBox { label: "Студент"; onTapped: host.acts += 1 })");
    QTest::newRow("theme mode card") << QByteArray(R"(ThemeModeCard { label: "Темная"; onTapped: host.acts += 1 })");
    QTest::newRow("colour scheme card") << QByteArray(R"(ThemePresetCard { label: "Синий"; onTapped: host.acts += 1 })");
    QTest::newRow("catalog category") << QByteArray(R"(CategoryChip { label: "Все"; onTapped: host.acts += 1 })");
    QTest::newRow("admin filter") << QByteArray(R"(AdminChip { text: "Студенты"; onActivated: host.acts += 1 })");
    QTest::newRow("like") << QByteArray(R"(LikeButton { count: 3; liked: false; onToggled: host.acts += 1 })");
    QTest::newRow("filter chip") << QByteArray(R"(FilterChip { text: "Лекции"; onToggled: host.acts += 1 })");
}

void TstAccessibleTexts::twoStateControlsActOnTheirToggle() {
    // Qt offers "Toggle" first on a check box or radio button; an assistive tool's activation
    // takes it, and the control has to act on it as on its press.
    QFETCH(QByteArray, control);
    ViewHarness h;
    QQuickItem *view = h.loadQml("import QtQuick\nimport Pylo.Hub\nItem {\n    id: host\n    width: 300; height: 200\n"
                                 "    property int acts: 0\n    " +
                                 control + "\n}\n");
    QVERIFY(view);
    QVERIFY(!view->childItems().isEmpty());
    // The pasted control is the host's only declared child, so the first child item is the one
    // under test.
    QAccessibleInterface *at = QAccessible::queryAccessibleInterface(view->childItems().constFirst());
    QVERIFY(at && at->actionInterface());
    QVERIFY(at->role() == QAccessible::CheckBox || at->role() == QAccessible::RadioButton);
    const QStringList actions = at->actionInterface()->actionNames();
    QVERIFY(!actions.isEmpty());
    QCOMPARE(actions.constFirst(), QAccessibleActionInterface::toggleAction());
    at->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    // Exactly 1: a toggle that set off the handler twice fails as surely as one that did nothing.
    // The press after it brings the count to 2.
    QCOMPARE(view->property("acts").toInt(), 1);
    at->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(view->property("acts").toInt(), 2);
}

void TstAccessibleTexts::tabsSayWhichIsCurrent_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("current");
    QTest::newRow("sidebar, current") << "SidebarItem" << true;
    QTest::newRow("sidebar, another") << "SidebarItem" << false;
    QTest::newRow("bottom bar, current") << "BottomNavItem" << true;
    QTest::newRow("bottom bar, another") << "BottomNavItem" << false;
}

void TstAccessibleTexts::tabsSayWhichIsCurrent() {
    // A screen reader tells the current tab by its selected state, as of any tab list.
    QFETCH(QString, type);
    QFETCH(bool, current);
    ViewHarness h;
    // Both tab types take the same four properties, which lets one body serve all the rows.
    QQuickItem *tab = h.load(type, {{"label", QStringLiteral("Новости")},
                                    {"icon", QStringLiteral("newspaper")},
                                    {"selectedIcon", QStringLiteral("newspaper")},
                                    {"isSelected", current}});
    QVERIFY(tab);
    QAccessibleInterface *at = QAccessible::queryAccessibleInterface(tab);
    QVERIFY(at);
    QCOMPARE(at->role(), QAccessible::PageTab);
    QVERIFY(at->state().selectable);
    // The state's fields are single bits of an integer, so the cast gives QCOMPARE two values of
    // the same type.
    QCOMPARE(bool(at->state().selected), current);
    tab->setProperty("isSelected", !current);
    // state() is asked again through the interface already held, so a tab that changes under a
    // reader has to report it without a new query. Flipping the value tests both directions across
    // the rows.
    QCOMPARE(bool(at->state().selected), !current);
}

PYLO_VIEW_TEST_MAIN(TstAccessibleTexts)
#include "tst_accessible_texts.moc"
