// The view kit and the theme object as a user meets them: real views of the
// Pylo.Hub module in a real window, pressed, hovered and typed into; plus the search slot and
// the theme assembly in C++.
#include <algorithm>

#include <QSignalSpy>
#include <QtTest>

#include "platform/preferences_store.h"
#include "presentation/theme/bloc/theme_bloc.h"
#include "presentation/theme/view/theme_provider.h"
#include "presentation/widgets/search_focus_registry.h"
#include "test_await.h"
#include "view_harness.h"

using namespace pylo::hub;
using pylo::core::AppTheme;
using pylo::core::Brightness;
using pylo::core::ThemePreset;
using pylo::test::ViewHarness;

// The theme mode and the brightness travel through QtTest's data tables, which store each column
// as a QVariant and so need both enumerations known as metatypes. The macro specialises a
// template, so it stands at global scope, ahead of the first addColumn that names the type.
Q_DECLARE_METATYPE(pylo::hub::ThemeMode)
Q_DECLARE_METATYPE(pylo::core::Brightness)

class TstViewKit : public QObject {
    Q_OBJECT

private slots:
    void searchSlotHoldsOnePagesCallback();
    // QtTest pairs a slot with the one of the same name ending in _data: that one fills the table,
    // and the test then runs once for each row. Renaming one of a pair without the other leaves
    // the test with no rows to fetch.
    void themeAssembly_data();
    void themeAssembly();
    void themeFollowsThePreferences();
    void buttonPresses_data();
    void buttonPresses();
    void aLoadingButtonShowsOnlyItsSpinnerAndDoesNotGrow();
    void aFieldHoldingTextIsActiveWithoutFocus();
    void aLogoWhosePictureIsMissingShowsTheIcon();
    void everyColourRoleReachesTheViews();
    void kitSheets_data();
    void kitSheets();
    void aPressIsAClickHoweverLongItIsHeld_data();
    void aPressIsAClickHoweverLongItIsHeld();
    void theKeyboardReachesAndPressesEveryControl_data();
    void theKeyboardReachesAndPressesEveryControl();
    void aQuestionTakesTheKeyboardAndGivesItBack_data();
    void aQuestionTakesTheKeyboardAndGivesItBack();
    void aPressOnAControlInsideAPressableIsTheControlsAlone_data();
    void aPressOnAControlInsideAPressableIsTheControlsAlone();
    void aSwitchedOffAdminButtonTakesNoPress();
};

namespace {

// The press counter and the loading switch live on the root item, which loadQml hands back, so a
// test reads and sets them there. The button sees loading only through its binding, so a change on
// the host after the load reaches it too.
const QByteArray kButtonHost = R"(
import QtQuick
import Pylo.Hub
Item {
    id: host
    property int presses: 0
    property bool loading: false
    PyloButton {
        objectName: "button"
        x: 40; y: 100; width: 300
        text: "Войти"
        isLoading: host.loading
        onPressed: host.presses++
    }
}
)";

// Nothing in the sheet has an objectName, because no test looks inside it: it is drawn whole and
// saved as a picture. The background comes from Theme, so the sheet shows the theme that was set
// before the load.
const QByteArray kKitSheet = R"(
import QtQuick
import Pylo.Hub
Rectangle {
    color: Theme.pageBackground
    Column {
        x: 24; y: 24; width: parent.width - 48; spacing: 16
        PyloButton { width: parent.width; text: "Основная"; icon: "settings" }
        PyloButton { width: parent.width; text: "Вторичная"; type: PyloButton.Secondary }
        PyloButton { width: parent.width; text: "Опасная"; type: PyloButton.Danger; icon: "logout" }
        PyloButton { width: parent.width; text: "Загрузка"; isLoading: true }
        PyloTextField { width: parent.width; label: "Логин"; hint: "Логин"; prefixIcon: "person" }
        PyloTextField { width: parent.width; label: "Группа"; text: "ИВТ-21"; prefixIcon: "grid";
                        errorText: "Введите группу" }
        MenuButton { width: parent.width; title: "Оформление"; icon: "settings" }
        MenuButton { width: parent.width; title: "Выйти"; icon: "logout"; isDestructive: true }
        Row { spacing: 16
            AppLogo { width: 40; height: 40 }
            ShimmerPlaceholder { width: 200; height: 40; radius: 8 }
        }
        LessonCardShimmer { width: parent.width }
        NewsCardShimmer { width: parent.width }
    }
}
)";

// Every control of the kit that is pressed, each counting its presses in host.presses. The
// first item takes the keyboard before the test presses Tab.
QList<std::pair<const char *, QByteArray>> kitControls() {
    // Each text is pasted into kitHost, so it must name its item "control" and raise host.presses
    // from whichever signal its type has (onPressed, onTapped, onToggled or onActivated). One
    // entry here gives two rows to the long press test and one to the keyboard test: the 14
    // entries make 28 and 14.
    return {
        {"pill button", R"(PyloButton { objectName: "control"; width: 300; text: "Войти"; onPressed: host.presses++ })"},
        {"menu row",
         R"(MenuButton { objectName: "control"; width: 300; title: "Оформление"; icon: "settings"; onTapped: host.presses++ })"},
        {"card",
         R"(AnimatedInteractiveCard { objectName: "control"; width: 200; height: 80; tappable: true; onTapped: host.presses++
                        Rectangle { width: 200; height: 80; color: "#ddd" } })"},
        {"back arrow", R"(BackButton { objectName: "control"; onActivated: host.presses++ })"},
        {"link", R"(LinkText { objectName: "control"; text: "политику конфиденциальности"; onActivated: host.presses++ })"},
        {"chip", R"(FilterChip { objectName: "control"; text: "45 мин"; onToggled: host.presses++ })"},
        {"switch row", R"(SwitchTile { objectName: "control"; width: 300; title: "AMOLED"; onToggled: host.presses++ })"},
        {"pressable",
         R"(Pressable { objectName: "control"; width: 120; height: 40; radius: 20; Accessible.name: "Установить"; onActivated: host.presses++ })"},
        {"dialog button", R"(DialogTextButton { objectName: "control"; text: "Отмена"; onActivated: host.presses++ })"},
        // The features' own controls built on the kit's press.
        {"admin button", R"(AdminActionButton { objectName: "control"; text: "Повторить"; onActivated: host.presses++ })"},
        {"admin icon button",
         R"(AdminActionButton { objectName: "control"; text: "Удалить новость"; icon: "delete"; onActivated: host.presses++ })"},
        {"admin filter", R"(AdminChip { objectName: "control"; text: "Студенты"; onActivated: host.presses++ })"},
        {"like", R"(LikeButton { objectName: "control"; count: 3; liked: false; onToggled: host.presses++ })"},
        {"theme card action",
         R"(ThemeIconAction { objectName: "control"; icon: "edit"; label: "Редактировать"; onActivated: host.presses++ })"},
    };
}

// "start" is declared before the Flickable, so one Tab from it should land on the control. The
// content is 600 high in a view of 300, so the page can really scroll and a vertical drag is one
// it may take over from the control.
QByteArray kitHost(const QByteArray &control) {
    return "import QtQuick\nimport Pylo.Hub\nItem {\n    id: host\n    property int presses: 0\n"
           "    TextInput { objectName: \"start\"; width: 100; height: 20; activeFocusOnTab: true }\n"
           // On a scrolling page, as the views hold them: a page's Flickable can take a press.
           "    Flickable { x: 40; y: 100; width: 400; height: 300; contentWidth: 400; contentHeight: 600\n        " +
           control + "\n    }\n}\n";
}

} // namespace

// The registry holds one callback at a time together with its owner: a later registration replaces
// the earlier one, and only the owner held at the moment can clear it. The result of triggerSearch
// tells whether there was a callback to run.
void TstViewKit::searchSlotHoldsOnePagesCallback() {
    SearchFocusRegistry registry;
    QVERIFY(!registry.triggerSearch()); // empty at start

    // The two objects serve only as owners, the keys by which the registry tells one page from
    // another.
    QObject pageA, pageB;
    int a = 0, b = 0;
    registry.registerCallback(&pageA, [&] { ++a; });
    registry.registerCallback(&pageB, [&] { ++b; });
    // When pages change, the new one may register before the old one unregisters. The late call
    // from pageA must leave pageB's callback in place, so the trigger below raises b to 1 and a
    // stays 0.
    registry.unregisterCallback(&pageA); // not the one held
    QVERIFY(registry.triggerSearch());
    QCOMPARE(a, 0);
    QCOMPARE(b, 1);

    registry.unregisterCallback(&pageB);
    QVERIFY(!registry.triggerSearch());
    QCOMPARE(b, 1);

    // A page that went away without unregistering is never called back.
    int gone = 0;
    {
        // The owner dies at the end of this block with its callback still registered, so the
        // registry has to notice the destruction by itself. The counter is declared outside the
        // block because it is read after the owner is gone.
        QObject shortLived;
        registry.registerCallback(&shortLived, [&] { ++gone; });
    }
    QVERIFY(!registry.triggerSearch());
    QCOMPARE(gone, 0);
}

// The rows set out an order of precedence. A custom theme's own darkness decides first, then the
// chosen mode, and the system's darkness counts only in system mode. AMOLED blackens the surface
// of a dark preset, but touches neither a light theme nor a custom background.
void TstViewKit::themeAssembly_data() {
    QTest::addColumn<ThemeMode>("mode");
    QTest::addColumn<bool>("systemDark");
    QTest::addColumn<bool>("amoled");
    QTest::addColumn<int>("manifest"); // 0 none, 1 dark, 2 light
    QTest::addColumn<bool>("expectDark");
    QTest::addColumn<quint32>("surface");
    // A dark system and AMOLED are both switched on here, and neither may show: the result stays
    // light with the light surface.
    QTest::newRow("light mode") << ThemeMode::light << true << true << 0 << false << 0xFFFAF9FDu;
    QTest::newRow("system follows a dark system") << ThemeMode::system << true << false << 0 << true << 0xFF07060Bu;
    QTest::newRow("system follows a light system") << ThemeMode::system << false << true << 0 << false << 0xFFFAF9FDu;
    QTest::newRow("amoled on the dark theme") << ThemeMode::dark << false << true << 0 << true << 0xFF000000u;
    // AMOLED is on in this row too, yet the expected surface is the manifest's 0xFF101010 and not
    // black.
    QTest::newRow("a dark custom theme beats light mode") << ThemeMode::light << false << true << 1 << true << 0xFF101010u;
    QTest::newRow("a light custom theme beats dark mode") << ThemeMode::dark << true << true << 2 << false << 0xFFF0F0F0u;
}

// The assembly is a static function of the state and the system's darkness, so every combination
// can be tried without a window, a bloc or stored preferences.
void TstViewKit::themeAssembly() {
    QFETCH(ThemeMode, mode);
    QFETCH(bool, systemDark);
    QFETCH(bool, amoled);
    QFETCH(int, manifest);
    ThemeState state;
    state.themeMode = mode;
    state.useAmoled = amoled;
    state.themePreset = ThemePreset::deepSpace;
    // With 0 the manifest pointer stays null, which is how the state says that no custom theme is
    // in use; the surface then comes from the preset set above.
    if (manifest) {
        auto m = std::make_shared<pylo::core::CustomThemeManifest>();
        m->name = QStringLiteral("своя");
        m->isDark = manifest == 1;
        m->backgroundColor = pylo::core::Argb{manifest == 1 ? 0xFF101010u : 0xFFF0F0F0u};
        state.customThemeManifest = m;
    }
    const pylo::core::ThemeData theme = ThemeProvider::assemble(state, systemDark);
    // QTEST fetches the expected value from the column it names, which is why expectDark and
    // surface have no QFETCH above.
    QTEST(theme.isDark(), "expectDark");
    QTEST(theme.colorScheme.surface.value, "surface");
}

void TstViewKit::themeFollowsThePreferences() {
    QTemporaryDir dir;
    // The store writes into a temporary directory, so the run starts with nothing saved and the
    // defaults apply; the AMOLED check below relies on that. The directory is declared first and
    // so is removed last, after the store and the bloc are gone.
    auto preferences = std::make_shared<pylo::core::SettingsPreferencesStore>(dir.filePath(QStringLiteral("p.json")));
    auto bloc = ThemeBloc::create(preferences, nullptr, nullptr);
    ThemeProvider theme;
    theme.follow(bloc);
    // The spies are made after follow, so whatever it emits while taking over the first state is
    // not in the counts below.
    QSignalSpy changed(&theme, &ThemeProvider::themeChanged);
    QSignalSpy scaled(&theme, &ThemeProvider::fontScaleChanged);
    bloc->add(SetThemeModeEvent{ThemeMode::dark});
    bloc->add(SetThemePresetEvent{ThemePreset::emeraldForest});
    bloc->add(SetFontScaleEvent{1.2});
    // The event loop has to run before the checks, so that the three events are handled and the
    // provider has heard of the new states.
    pylo::test::drainEvents(20);
    QVERIFY(theme.isDark());
    QCOMPARE(theme.colors().primary, QColor::fromRgba(0xFF81C784));
    QCOMPARE(theme.colors().surface, QColor::fromRgba(0xFF000000)); // AMOLED is on by default
    QCOMPARE(theme.fontScale(), 1.2);
    // The mode and the preset each change the theme once, which makes two. The font scale has a
    // signal of its own and must not raise this count to three, since views would then rebuild
    // their colours for nothing but a change of size.
    QCOMPARE(changed.count(), 2);
    QCOMPARE(scaled.count(), 1);
}

void TstViewKit::buttonPresses_data() {
    QTest::addColumn<bool>("loading");
    QTest::addColumn<bool>("dragAway");
    QTest::addColumn<int>("presses");
    QTest::newRow("a click presses once") << false << false << 1;
    QTest::newRow("a press dragged away cancels") << false << true << 0;
    QTest::newRow("a loading button ignores the click") << true << false << 0;
}

// Each row first works the button with the mouse, then presses it once with the keyboard, so a
// cancelled press must also leave the button able to take the next one.
void TstViewKit::buttonPresses() {
    QFETCH(bool, loading);
    QFETCH(bool, dragAway);
    ViewHarness h;
    QQuickItem *host = h.loadQml(kButtonHost, {{QStringLiteral("loading"), loading}});
    QVERIFY(host);
    QQuickItem *button = h.find(QStringLiteral("button"));
    QVERIFY(button);
    // The mouse events go to the window, so the middle of the button is turned from its own
    // coordinates into those of the scene.
    const QPoint centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint();
    if (dragAway) {
        QTest::mousePress(h.window(), Qt::LeftButton, Qt::NoModifier, centre);
        QVERIFY(button->property("isPressed").toBool());
        // The scale is animated, so it is waited for, while isPressed has to be right at once
        // after the event.
        QTRY_VERIFY(button->scale() < 1.0); // it shrinks while held
        // The pointer leaves in two moves and is let go 200 below the middle. The moves matter: a
        // release far away with none before it would not be a drag.
        QTest::mouseMove(h.window(), centre + QPoint(0, 40));
        QTest::mouseMove(h.window(), centre + QPoint(0, 200));
        QTest::mouseRelease(h.window(), Qt::LeftButton, Qt::NoModifier, centre + QPoint(0, 200));
        QVERIFY(!button->property("isPressed").toBool());
        QTRY_COMPARE(button->scale(), 1.0);
    } else {
        h.click(button);
    }
    QTEST(host->property("presses").toInt(), "presses");
    // The keyboard presses it the same way.
    button->forceActiveFocus();
    h.pressKey(Qt::Key_Space);
    // The first part is the Space just pressed, the second the mouse before it. A plain click
    // gives 1 + 1 = 2, a press dragged away 1 + 0 = 1, and a loading button 0 + 0 = 0, as it
    // refuses the key as well as the mouse.
    QCOMPARE(host->property("presses").toInt(), (loading ? 0 : 1) + (dragAway || loading ? 0 : 1));
}

// The same button is looked at twice, first loading and then not, so the test also shows that the
// spinner gives way to the text without the page being loaded again.
void TstViewKit::aLoadingButtonShowsOnlyItsSpinnerAndDoesNotGrow() {
    ViewHarness h;
    QQuickItem *host = h.loadQml(kButtonHost, {{QStringLiteral("loading"), true}});
    QVERIFY(host);
    QQuickItem *button = h.find(QStringLiteral("button"));
    h.hover(button);
    // The pointer is over it, yet it takes no hover and so has no size to grow to.
    QVERIFY(!button->property("isHovered").toBool());
    QCOMPARE(button->scale(), 1.0);
    QVERIFY(ViewHarness::isShown(h.find(QStringLiteral("buttonSpinner"))));
    QVERIFY(!ViewHarness::isShown(h.find(QStringLiteral("buttonContent"))));

    host->setProperty("loading", false);
    // The pointer still lies over the button from the first hover. It is taken to the window's
    // corner, clear of the button at (40, 100), so that the next hover enters it afresh.
    QTest::mouseMove(h.window(), QPoint(2, 2));
    h.hover(button);
    // 1.015 is the size a hovered button grows to. It is reached through an animation and held as
    // a floating point number, hence a wait with a fuzzy comparison.
    QVERIFY(QTest::qWaitFor([&] { return qFuzzyCompare(button->scale(), 1.015); }));
    QVERIFY(!ViewHarness::isShown(h.find(QStringLiteral("buttonSpinner"))));
    QVERIFY(ViewHarness::isShown(h.find(QStringLiteral("buttonText"))));
}

void TstViewKit::aFieldHoldingTextIsActiveWithoutFocus() {
    ViewHarness h;
    QQuickItem *field = h.loadQml(R"(
import QtQuick
import Pylo.Hub
Item {
    PyloTextField { objectName: "filled"; y: 20; width: 300; label: "Логин"; text: "bob" }
    PyloTextField { objectName: "empty"; y: 140; width: 300; label: "Пароль" }
}
)");
    QVERIFY(field);
    QQuickItem *filled = h.find(QStringLiteral("filled"));
    QQuickItem *empty = h.find(QStringLiteral("empty"));
    const QColor primary = h.theme().colors().primary;
    // The border is a grouped property, so its colour is read in two steps, through the object
    // behind "border". A field with no child named fieldBox gives an invalid colour, so the wait
    // for the primary one would fail instead of reading through a null pointer.
    auto borderOf = [](QQuickItem *f) {
        QQuickItem *box = nullptr;
        for (QQuickItem *child : f->childItems())
            if (child->objectName() == QLatin1String("fieldBox"))
                box = child;
        return box ? box->property("border").value<QObject *>()->property("color").value<QColor>() : QColor();
    };
    // This rules focus out as the cause: the field is active below because of its text alone.
    QVERIFY(!filled->property("input").value<QQuickItem *>()->hasActiveFocus());
    QVERIFY(filled->property("active").toBool());
    QTRY_COMPARE(borderOf(filled), primary); // at the end of the border's animation
    QVERIFY(!empty->property("active").toBool());
    // The empty field is the counterpart: were the border always primary, the check on the filled
    // one would prove nothing.
    QVERIFY(borderOf(empty) != primary);

    h.typeInto(empty, QStringLiteral("x"));
    QVERIFY(empty->property("active").toBool());
}

void TstViewKit::aLogoWhosePictureIsMissingShowsTheIcon() {
    ViewHarness h;
    // The expected warning is announced before the load, because the missing picture can be
    // reported as soon as the page is created.
    h.expectWarning(QRegularExpression(QStringLiteral("Cannot open.*missing\\.png")));
    // Both sources name the missing file, so the logo fails whichever of them the theme's
    // brightness selects.
    QQuickItem *host = h.loadQml(R"(
import QtQuick
import Pylo.Hub
Item {
    AppLogo { objectName: "logo"; width: 40; height: 20; lightSource: "missing.png"; darkSource: "missing.png" }
    AppLogo { objectName: "present"; y: 40; width: 40; height: 40 }
}
)");
    QVERIFY(host);
    QQuickItem *logo = h.find(QStringLiteral("logo"));
    // A picture's failure may be known only after the page is up, so it is waited for; the
    // fallback icon is looked for once the logo says it has failed.
    QVERIFY(QTest::qWaitFor([&] { return logo->property("failed").toBool(); }));
    QQuickItem *icon = nullptr;
    for (QQuickItem *child : logo->childItems())
        if (child->objectName() == QLatin1String("logoFallback"))
            icon = child;
    QVERIFY(icon && ViewHarness::isShown(icon));
    // The logo is 40 wide and 20 high, and the icon measures 20: it follows the shorter side and
    // so stays within the box.
    QCOMPARE(icon->width(), 20.0);
    QVERIFY(!h.find(QStringLiteral("present"))->property("failed").toBool());
}

// The table of roles drives both halves: it fills the scheme through pointers to members, then
// looks up a property of the same name on ThemeColors. A new role therefore needs a property
// spelled exactly as in the table.
void TstViewKit::everyColourRoleReachesTheViews() {
    // Each role its own colour, so a role shown under another's name cannot pass.
    pylo::core::ColorScheme scheme;
    // The first role gets 0xFF102030, the second 0xFF102031 and so on, so two neighbours differ by
    // a single step and only an exact comparison can tell them apart.
    quint32 next = 0xFF102030;
    for (const pylo::core::ColorRole &role : pylo::core::kColorRoles)
        scheme.*role.member = pylo::core::Argb{next++};
    const ThemeColors colors(scheme);
    const QMetaObject &meta = ThemeColors::staticMetaObject;
    // Equal counts close the other direction: the loop below finds a role without a property, and
    // this finds a property that belongs to no role.
    QCOMPARE(std::size_t(meta.propertyCount()), pylo::core::kColorRoles.size());
    for (const pylo::core::ColorRole &role : pylo::core::kColorRoles) {
        // A role's name comes as a pointer and a length, with no promise of a closing zero. The
        // copy in a QByteArray has one, which indexOfProperty needs.
        const QByteArray name(role.name.data(), qsizetype(role.name.size()));
        const int index = meta.indexOfProperty(name.constData());
        QVERIFY2(index >= 0, name.constData());
        // ThemeColors is a gadget and no QObject, so its property is read through the meta-object
        // with a plain pointer to the value.
        const QColor shown = meta.property(index).readOnGadget(&colors).value<QColor>();
        QCOMPARE(shown, QColor::fromRgba((scheme.*role.member).value));
    }
}

void TstViewKit::kitSheets_data() {
    QTest::addColumn<Brightness>("brightness");
    QTest::newRow("light") << Brightness::light;
    QTest::newRow("dark") << Brightness::dark;
}

void TstViewKit::kitSheets() {
    QFETCH(Brightness, brightness);
    ViewHarness h;
    // The theme is set before the load, so the sheet is created in its final colours and the
    // picture does not catch an animation from one theme to the other.
    h.theme().setTheme(AppTheme::buildThemeData(brightness, ThemePreset::classicBlue, false));
    QVERIFY(h.loadQml(kKitSheet, {}, QSize(480, 1000)));
    // The row's tag goes into the name, giving kit_light and kit_dark, so the second row does not
    // overwrite the first. Only the file's existence is checked; how the controls look is left to
    // whoever opens the picture.
    const QString path = h.saveScreenshot(QStringLiteral("kit_") + QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(QFile::exists(path));
}

void TstViewKit::aPressIsAClickHoweverLongItIsHeld_data() {
    QTest::addColumn<QByteArray>("control");
    QTest::addColumn<bool>("dragOff");
    QTest::addColumn<int>("presses");
    // The row names are formatted from string literals and the control's text is copied into the
    // table, so nothing here depends on the list after the loop.
    for (const auto &[name, control] : kitControls()) {
        QTest::addRow("%s, held 1.2 s", name) << control << false << 1;
        QTest::addRow("%s, dragged off", name) << control << true << 0;
    }
    // The title bar button is not in kitControls, so it gets this one row by hand: it is tested
    // for the long hold, but neither for dragging off nor in the keyboard test.
    QTest::newRow("title bar button, held 1.2 s")
        << QByteArray(
               R"(TitleBarButton { objectName: "control"; accessibleName: "Свернуть"; iconName: "minimize"; onActivated: host.presses++ })")
        << false << 1;
}

void TstViewKit::aPressIsAClickHoweverLongItIsHeld() {
    // People with a tremor and touchpad users hold a press longer than Qt's long-press threshold
    // (0.8 s); released on the control, it is still a click. Dragged off, it is none.
    QFETCH(QByteArray, control);
    QFETCH(bool, dragOff);
    ViewHarness h;
    QQuickItem *host = h.loadQml(kitHost(control));
    QVERIFY(host);
    QQuickItem *target = h.find(QStringLiteral("control"));
    QVERIFY(target);
    const QPoint centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
    QTest::mousePress(h.window(), Qt::LeftButton, Qt::NoModifier, centre);
    // The release has to happen where the pointer was last, so this follows every move; without a
    // drag it stays at the middle.
    QPoint end = centre;
    if (dragOff) {
        // Adding the whole height to the middle puts even the first move outside. For a control 40
        // high the lower edge is 20 below the middle, the first move 50 below and the last 240.
        // Twenty small steps let the Flickable see a real drag, which it may take as scrolling.
        for (int dy = 10; dy <= 200; dy += 10)
            QTest::mouseMove(h.window(), end = centre + QPoint(0, int(target->height()) + dy));
    }
    // Held 1.2 s by the events' own clock, which is what the handlers judge a press by.
    QTest::mouseRelease(h.window(), Qt::LeftButton, Qt::NoModifier, end, 1200);
    h.waitForFrame();
    QTEST(host->property("presses").toInt(), "presses");
}

void TstViewKit::theKeyboardReachesAndPressesEveryControl_data() {
    QTest::addColumn<QByteArray>("control");
    for (const auto &[name, control] : kitControls())
        QTest::addRow("%s", name) << control;
}

void TstViewKit::theKeyboardReachesAndPressesEveryControl() {
    // Tab reaches it and marks it; Return, Enter and Space each press it once; hidden, Tab passes
    // it by and no key presses it.
    QFETCH(QByteArray, control);
    ViewHarness h;
    QQuickItem *host = h.loadQml(kitHost(control));
    QVERIFY(host);
    QQuickItem *target = h.find(QStringLiteral("control"));
    QQuickItem *mark = nullptr;
    // The mark is searched for at any depth below the control, since each type may nest it
    // differently; if there were several, the last one found would be used.
    for (QQuickItem *item : target->findChildren<QQuickItem *>(QStringLiteral("focusMark")))
        mark = item;
    QVERIFY(mark);
    // Focus is first put on the field before the control. That gives Tab a known starting point
    // and lets the next check show that an unfocused control has no mark.
    h.find(QStringLiteral("start"))->forceActiveFocus();
    h.waitForFrame();
    QVERIFY(!ViewHarness::isShown(mark));
    h.pressKey(Qt::Key_Tab);
    QVERIFY(target->hasActiveFocus());
    QVERIFY(ViewHarness::isShown(mark));
    h.pressKey(Qt::Key_Return);
    // Qt reports the main Return key and the keypad's Enter as two different keys, so a control
    // has to handle both.
    h.pressKey(Qt::Key_Enter);
    h.pressKey(Qt::Key_Space);
    // Three keys must give exactly three: a control that acted on both the press and the release
    // of a key would show more.
    QCOMPARE(host->property("presses").toInt(), 3);

    // Focus is taken off the control before it is hidden, so the Tab below starts from the same
    // place as before and only the hiding can make the outcome differ.
    h.find(QStringLiteral("start"))->forceActiveFocus();
    target->setVisible(false);
    h.pressKey(Qt::Key_Tab);
    QVERIFY(!target->hasActiveFocus());
    h.pressKey(Qt::Key_Return);
    h.pressKey(Qt::Key_Space);
    // The count is never reset, so an unchanged 3 means that the keys pressed after the hiding did
    // nothing.
    QCOMPARE(host->property("presses").toInt(), 3);
}

void TstViewKit::aQuestionTakesTheKeyboardAndGivesItBack_data() {
    QTest::addColumn<bool>("destructive");
    QTest::addColumn<QString>("defaultButton");
    QTest::addColumn<QString>("otherButton");
    // A Return pressed without reading does no harm where the action cannot be undone.
    QTest::newRow("a destructive question focuses Отмена") << true << "questionCancel"
                                                           << "questionConfirm";
    QTest::newRow("another question focuses its action") << false << "questionConfirm"
                                                         << "questionCancel";
}

// The dialog is opened twice from the keyboard, closed first with Escape and then with its other
// button. Both ways must give the focus back to the opener, and the two counters run on from the
// first round into the second.
void TstViewKit::aQuestionTakesTheKeyboardAndGivesItBack() {
    QFETCH(bool, destructive);
    QFETCH(QString, defaultButton);
    QFETCH(QString, otherButton);
    ViewHarness h;
    QQuickItem *host = h.loadQml(R"(
import QtQuick
import Pylo.Hub
Item {
    id: host
    property int confirmed: 0
    property int cancelled: 0
    property bool destructive: false
    PyloButton { objectName: "opener"; width: 300; text: "Выйти из аккаунта"; onPressed: question.open() }
    ConfirmDialog {
        id: question
        objectName: "question"
        title: "Выход из аккаунта"
        text: "Вы уверены?"
        confirmText: "Выйти"
        destructive: host.destructive
        onConfirmed: host.confirmed++
        onCancelled: host.cancelled++
    }
}
)",
                                 {{QStringLiteral("destructive"), destructive}});
    QVERIFY(host);
    QQuickItem *opener = h.find(QStringLiteral("opener"));
    opener->forceActiveFocus();
    // The button is looked up anew on every call and a missing one counts as not focused, so the
    // test can start waiting before the dialog has shown its buttons.
    auto focused = [&](const QString &name) {
        QQuickItem *item = h.findInWindow(name);
        return item && item->hasActiveFocus();
    };
    // Opened from the keyboard: the default button has it, Tab goes between the two buttons.
    h.pressKey(Qt::Key_Return);
    QTRY_VERIFY(focused(defaultButton));
    h.pressKey(Qt::Key_Tab);
    QVERIFY(focused(otherButton));
    // The second Tab comes back to the first button, so the focus goes round within the dialog and
    // does not slip to the page behind it.
    h.pressKey(Qt::Key_Tab);
    QVERIFY(focused(defaultButton));
    // Escape closes it without its action; the keyboard is back on the button that opened it.
    h.pressKey(Qt::Key_Escape);
    QTRY_VERIFY(opener->hasActiveFocus());
    QCOMPARE(host->property("confirmed").toInt(), 0);
    // Escape is reported as a cancellation, not as a silent close, so the page hears of it just as
    // it does of the cancel button.
    QCOMPARE(host->property("cancelled").toInt(), 1);
    // Return on the other button does what it says.
    h.pressKey(Qt::Key_Space);
    QTRY_VERIFY(focused(defaultButton));
    h.pressKey(Qt::Key_Tab);
    h.pressKey(Qt::Key_Return);
    QTRY_VERIFY(opener->hasActiveFocus());
    // In a destructive question the other button confirms: confirmed becomes 1 and cancelled stays
    // at the 1 from Escape. Otherwise the other button cancels: confirmed stays 0 and cancelled
    // becomes 1 + 1 = 2.
    QCOMPARE(host->property("confirmed").toInt(), destructive ? 1 : 0);
    QCOMPARE(host->property("cancelled").toInt(), destructive ? 1 : 2);
}

void TstViewKit::aPressOnAControlInsideAPressableIsTheControlsAlone_data() {
    // A tappable card with a button on it, a news row of the admin panel with its delete
    // button: the outer one takes presses of its own, the inner one sits on it.
    QTest::addColumn<QByteArray>("outer");
    // The text leaves its brace open on purpose: the test adds the filling and the inner button,
    // then closes it, so both become children of the outer item.
    QTest::newRow("card") << QByteArray("AnimatedInteractiveCard { objectName: \"outer\"; tappable: true; "
                                        "width: 300; height: 120; onTapped: host.outer++\n");
    QTest::newRow("row") << QByteArray("Pressable { objectName: \"outer\"; width: 300; height: 120; "
                                       "Accessible.name: \"Новость\"; onActivated: host.outer++\n");
}

void TstViewKit::aPressOnAControlInsideAPressableIsTheControlsAlone() {
    QFETCH(QByteArray, outer);
    ViewHarness h;
    // The two counters are kept apart, so a press that reaches both items shows as such and is not
    // lost in a sum.
    QQuickItem *host =
        h.loadQml("import QtQuick\nimport Pylo.Hub\nItem {\n    id: host\n    property int outer: 0\n"
                  "    property int inner: 0\n"
                  "    Flickable { x: 40; y: 100; width: 400; height: 300; contentWidth: 400; contentHeight: 600\n"
                  "        " +
                  outer +
                  "            Rectangle { width: 300; height: 120; color: \"#ddd\" }\n"
                  "            AdminActionButton { objectName: \"inner\"; x: 240; y: 40; icon: \"delete\"; "
                  "text: \"Удалить\"; onActivated: host.inner++ }\n"
                  "        }\n    }\n}\n");
    QVERIFY(host);
    QQuickItem *outerItem = h.find(QStringLiteral("outer"));
    QQuickItem *inner = h.find(QStringLiteral("inner"));
    QVERIFY(outerItem && inner);
    h.click(inner);
    QCOMPARE(host->property("inner").toInt(), 1);
    QCOMPARE(host->property("outer").toInt(), 0);
    // Held long on the inner control: still its press alone, and the outer one is not left
    // looking pressed.
    const QPoint centre = inner->mapToScene(QPointF(inner->width() / 2, inner->height() / 2)).toPoint();
    QTest::mousePress(h.window(), Qt::LeftButton, Qt::NoModifier, centre);
    QTest::mouseRelease(h.window(), Qt::LeftButton, Qt::NoModifier, centre, 1200);
    h.waitForFrame();
    QCOMPARE(host->property("inner").toInt(), 2);
    QCOMPARE(host->property("outer").toInt(), 0);
    // The two outer types name their pressed state differently. An unknown property reads as an
    // invalid QVariant, which selects the name this type really has; a wrong name would read as
    // false and pass unnoticed.
    const char *pressedName = outerItem->property("isPressed").isValid() ? "isPressed" : "pressed";
    QVERIFY(!outerItem->property(pressedName).toBool());
    // Beside the inner control the press is the outer one's.
    h.click(outerItem);
    QCOMPARE(host->property("outer").toInt(), 1);
    QCOMPARE(host->property("inner").toInt(), 2);
}

void TstViewKit::aSwitchedOffAdminButtonTakesNoPress() {
    // "Сохранить" of the news editor while nothing can be saved: drawn faint, passed by Tab,
    // and no click, key or assistive press acts.
    ViewHarness h;
    QQuickItem *host = h.loadQml(kitHost(
        R"(AdminActionButton { objectName: "control"; text: "Сохранить"; enabledState: false; onActivated: host.presses++ })"));
    QVERIFY(host);
    QQuickItem *target = h.find(QStringLiteral("control"));
    QVERIFY(target);
    h.click(target);
    h.find(QStringLiteral("start"))->forceActiveFocus();
    h.pressKey(Qt::Key_Tab);
    QVERIFY(!target->hasActiveFocus());
    // Focus is forced onto the button although Tab passes it by, so that the keys below really are
    // sent to it and it has to refuse them itself.
    target->forceActiveFocus();
    h.pressKey(Qt::Key_Return);
    h.pressKey(Qt::Key_Space);
    // The method is called by name, past mouse and keyboard alike, so the refusal must sit in
    // activate itself and not only in the handlers that lead to it.
    QMetaObject::invokeMethod(target, "activate");
    QCOMPARE(host->property("presses").toInt(), 0);
    // Switched on, the same button presses.
    target->setProperty("enabledState", true);
    // A total of exactly 1 also shows that none of the refused presses was kept back and carried
    // out once the button was switched on.
    h.click(target);
    QCOMPARE(host->property("presses").toInt(), 1);
}

// The test class is declared in a source file and not in a header, so the moc output is included
// after it; without that include, the code Q_OBJECT promises, the list of test slots among it,
// would be missing.
PYLO_VIEW_TEST_MAIN(TstViewKit)
#include "tst_view_kit.moc"
