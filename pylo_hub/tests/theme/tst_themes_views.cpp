// The themes screens in a real window over their real holders: the user's themes over a real
// database, the editor with its colour picker, and the catalog over the stand-in's themes
// service; what each shows, what taps do, and pictures of each in the light and dark look.
#include <QSignalSpy>
#include <QtTest>

#include <QQuickItem>

#include "page_test_support.h"
#include "presentation/theme/bloc/themes_catalog_cubit.h"
#include "presentation/theme/view/theme_editor_model.h"
#include "test_await.h"
#include "theme/app_theme.h"
#include "themes_test_support.h"
#include "view_harness.h"

using namespace pylo::hub;
using namespace pylo::core;
using namespace pylo::standin;
using pylo::test::await;
using pylo::test::ViewHarness;
using themes_test::UserThemes;

namespace {
QString T(const char *s) { return QString::fromUtf8(s); }

void useLook(ViewHarness &h, bool dark) {
    h.theme().setTheme(
        AppTheme::buildThemeData(dark ? Brightness::dark : Brightness::light, ThemePreset::classicBlue, false));
}

// Whether the item lies wholly inside the window, where a click can reach it.
bool onScreen(ViewHarness &h, const QString &objectName) {
    QQuickItem *item = h.findInWindow(objectName);
    if (!item || !ViewHarness::isShown(item))
        return false;
    const QRectF r = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    return QRectF(0, 0, h.window()->width(), h.window()->height()).contains(r);
}

// Scrolls the flickable so that the item stands in the middle of its view.
void scrollIntoView(ViewHarness &h, const QString &flickableName, const QString &itemName) {
    QQuickItem *flickable = h.find(flickableName);
    QQuickItem *item = h.find(itemName);
    QVERIFY(flickable && item);
    QQuickItem *content = flickable->property("contentItem").value<QQuickItem *>();
    const double y = item->mapToItem(content, QPointF()).y();
    flickable->setProperty("contentY", std::max(0.0, y - flickable->height() / 2));
    QVERIFY(h.waitForFrame());
}

QString shownText(ViewHarness &h, const QString &objectName) {
    QQuickItem *item = h.findInWindow(objectName);
    return item ? item->property("text").toString() : QStringLiteral("<none>");
}
} // namespace

class TstThemesViews : public QObject {
    Q_OBJECT

    pylo::test::TestCerts certs = pylo::test::TestCerts::fromEnvironment();
    std::unique_ptr<StandinServer> server;
    std::shared_ptr<ThemesService> service;

    std::unique_ptr<ThemeEditorModel> editorFor(UserThemes &u, std::optional<qint64> id,
                                                std::shared_ptr<CustomThemesCubit> cubit) {
        return themes_test::openEditor(u, id, std::move(cubit), nullptr, QUrl(QStringLiteral("https://127.0.0.1:9")));
    }

private slots:
    void initTestCase() { QVERIFY(certs.isValid()); }
    void init() {
        server = pylo::test::startStandin(certs);
        service = ThemesService::install(*server, ThemesService::defaultCatalogFile());
    }
    void cleanup() {
        pylo::test::drainEvents(10);
        service.reset();
        server.reset();
        // A request a test left unanswered ends with its server, retries included: here, not in
        // the next test.
        QTest::qWait(1000);
    }

    void customThemesEmpty() {
        UserThemes u;
        auto cubit = u.cubit();
        await(cubit->loadThemes());
        ViewHarness h;
        QVERIFY(h.load(QStringLiteral("CustomThemesPage"), {{"customThemesCubit", QVariant::fromValue(cubit.get())}}));
        QVERIFY(ViewHarness::isShown(h.find(QStringLiteral("customThemesEmpty"))));
        QVERIFY(ViewHarness::isShown(h.find(QStringLiteral("createFirstTheme"))));
        QCOMPARE(shownText(h, QStringLiteral("headerSubtitle")), T("Создайте свою цветовую схему"));
    }

    // A tap applies a theme or takes it back; deleting asks first and the card goes.
    void customThemesList_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void customThemesList() {
        QFETCH(bool, dark);
        UserThemes u;
        const qint64 ocean = u.insert(themes_test::manifestText(T("Океан"), false, 0xFF0077B6), true);
        const qint64 night = u.insert(themes_test::manifestText(T("Ночь"), true, 0xFF7C4DFF));
        u.insert(QStringLiteral("{повреждена"));
        auto cubit = u.cubit();
        await(cubit->loadThemes());
        ViewHarness h;
        useLook(h, dark);
        QVERIFY(h.load(QStringLiteral("CustomThemesPage"), {{"customThemesCubit", QVariant::fromValue(cubit.get())}},
                       QSize(480, 900)));
        QCOMPARE(shownText(h, QStringLiteral("headerSubtitle")), T("3 темы"));
        QQuickItem *first = h.find(QStringLiteral("themeCard_%1").arg(ocean));
        QVERIFY(first);
        QTRY_COMPARE(first->opacity(), 1.0);
        QVERIFY(h.find(QStringLiteral("themeCard_%1").arg(night)));
        QTRY_VERIFY(h.waitForFrame());
        h.saveScreenshot(QStringLiteral("custom_themes_") + (dark ? "dark" : "light"));

        h.click(h.find(QStringLiteral("themeCard_%1").arg(night)));
        QTRY_VERIFY(cubit->state().themes[1].isActive);
        u.settle();
        QCOMPARE(u.activeName(), T("Ночь"));

        h.click(h.find(QStringLiteral("deleteTheme_%1").arg(night)));
        QTRY_VERIFY(onScreen(h, QStringLiteral("confirmDelete")));
        QTRY_VERIFY(h.findInWindow(QStringLiteral("confirmDelete"))->mapToScene(QPointF()).y() +
                        h.findInWindow(QStringLiteral("confirmDelete"))->height() + 20 <=
                    h.window()->height());
        QTRY_VERIFY(h.waitForFrame());
        if (!dark)
            h.saveScreenshot(QStringLiteral("custom_themes_delete_sheet"));
        h.click(h.findInWindow(QStringLiteral("confirmDelete")));
        QTRY_COMPARE(cubit->themeCount(), 2);
        QTRY_VERIFY(!ViewHarness::isShown(h.findInWindow(QStringLiteral("confirmDelete"))));
        u.settle();
        QCOMPARE(u.activeName(), QString());
        // The damaged theme cannot be applied and says why.
        const qint64 damaged = cubit->state().themes[1].id;
        h.click(h.find(QStringLiteral("themeCard_%1").arg(damaged)));
        QTRY_COMPARE(page_test::snackBars(h.engine())->currentText(), CustomThemesCubit::kUnreadable);
        QVERIFY(!u.rows()[1].isActive);
    }

    // The editor's picker: typing a colour changes the row after "Готово"; "Отмена" keeps it.
    void editorAndPicker_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void editorAndPicker() {
        QFETCH(bool, dark);
        UserThemes u;
        auto cubit = u.cubit();
        auto editor = editorFor(u, std::nullopt, cubit);
        ViewHarness h;
        useLook(h, dark);
        QVERIFY(h.load(QStringLiteral("ThemeEditorPage"),
                       {{"customThemesCubit", QVariant::fromValue(cubit.get())},
                        {"editor", QVariant::fromValue(editor.get())},
                        {"isEdit", false},
                        {"themeId", -1}},
                       QSize(520, 1000)));
        QCOMPARE(shownText(h, QStringLiteral("editorTitle")), T("Новая тема"));
        QTRY_COMPARE(h.find(QStringLiteral("editorSection_3"))->opacity(), 1.0);
        QTRY_VERIFY(h.waitForFrame());
        h.saveScreenshot(QStringLiteral("editor_") + (dark ? "dark" : "light"));

        h.click(h.find(QStringLiteral("modeDark")));
        QTRY_COMPARE(shownText(h, QStringLiteral("previewModeText")), T("Тёмная"));
        QCOMPARE(shownText(h, QStringLiteral("colorHex__accent_color")), QStringLiteral("#4C9AFF"));

        h.click(h.find(QStringLiteral("colorRow__accent_color")));
        QQuickItem *hex = h.findInWindow(QStringLiteral("hexField"));
        QTRY_VERIFY(hex && ViewHarness::isShown(hex));
        QCOMPARE(hex->property("text").toString(), QStringLiteral("FF4C9AFF"));
        QTRY_VERIFY(h.waitForFrame());
        h.saveScreenshot(QStringLiteral("color_picker_") + (dark ? "dark" : "light"));
        hex->setProperty("text", QString());
        h.typeInto(hex, QStringLiteral("#e53935"));
        QCOMPARE(hex->property("text").toString(), QStringLiteral("#e53935"));
        h.click(h.findInWindow(QStringLiteral("pickerDone")));
        QTRY_COMPARE(shownText(h, QStringLiteral("colorHex__accent_color")), QStringLiteral("#E53935"));

        // Changed by the user, the colours stay when the mode changes back.
        h.click(h.find(QStringLiteral("modeLight")));
        QTRY_COMPARE(shownText(h, QStringLiteral("previewModeText")), T("Светлая"));
        QCOMPARE(shownText(h, QStringLiteral("colorHex__accent_color")), QStringLiteral("#E53935"));

        scrollIntoView(h, QStringLiteral("editorForm"), QStringLiteral("colorRow__color_exam"));
        h.click(h.find(QStringLiteral("colorRow__color_exam")));
        QTRY_VERIFY(ViewHarness::isShown(h.findInWindow(QStringLiteral("pickerCancel"))));
        h.click(h.findInWindow(QStringLiteral("preset_0")));
        h.click(h.findInWindow(QStringLiteral("pickerCancel")));
        QTRY_VERIFY(!ViewHarness::isShown(h.findInWindow(QStringLiteral("pickerCancel"))));
        QCOMPARE(shownText(h, QStringLiteral("colorHex__color_exam")), QStringLiteral("#E53935"));
    }

    // Saving stores one theme however often the button is pressed meanwhile; a blank name is
    // marked and nothing is stored.
    void editorSaves() {
        UserThemes u;
        auto cubit = u.cubit();
        auto editor = editorFor(u, std::nullopt, cubit);
        ViewHarness h;
        QVERIFY(h.load(QStringLiteral("ThemeEditorPage"),
                       {{"customThemesCubit", QVariant::fromValue(cubit.get())},
                        {"editor", QVariant::fromValue(editor.get())},
                        {"isEdit", false},
                        {"themeId", -1}},
                       QSize(520, 1000)));
        editor->setName(QStringLiteral("  "));
        h.click(h.find(QStringLiteral("saveTop")));
        QTRY_COMPARE(editor->nameError(), T("Введите название"));
        QCOMPARE(u.rows().size(), 0);
        editor->setName(T("Океан"));
        QSignalSpy saved(editor.get(), &ThemeEditorModel::saved);
        h.click(h.find(QStringLiteral("saveTop")));
        h.click(h.find(QStringLiteral("saveTop")));
        QTRY_COMPARE(saved.size(), 1);
        u.settle();
        QCOMPARE(u.rows().size(), 1);
    }

    void catalog_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    // The stand-in's catalog: skeletons first, then the cards; scrolling near the end asks for
    // the next page once; install says "Тема установлена" only when a theme was stored.
    void catalog() {
        QFETCH(bool, dark);
        UserThemes u;
        themes_test::Client c(certs, server->baseUrl(), QStringLiteral("127.0.0.1"));
        auto cubit = std::make_shared<ThemesCatalogCubit>(c.repository, u.cubit());
        ViewHarness h;
        useLook(h, dark);
        server->script("GET", QStringLiteral("/api/themes/all"), ScriptedAnswer::neverAnswer());
        cubit->retry();
        QVERIFY(h.load(QStringLiteral("ThemesCatalogPage"), {{"themesCatalogCubit", QVariant::fromValue(cubit.get())}},
                       QSize(520, 1000)));
        QVERIFY(ViewHarness::isShown(h.find(QStringLiteral("catalogSkeletons"))));
        cubit->retry();
        QTRY_COMPARE(cubit->themeCount(), 20);
        QTRY_VERIFY(ViewHarness::isShown(h.find(QStringLiteral("catalogList"))));
        QTRY_VERIFY(h.find(QStringLiteral("catalogCard_1")) && h.find(QStringLiteral("catalogCard_1"))->opacity() == 1.0);
        QTRY_VERIFY(h.waitForFrame());
        h.saveScreenshot(QStringLiteral("catalog_") + (dark ? "dark" : "light"));
        QCOMPARE(u.analytics->events.front().name, QStringLiteral("themes_catalog_opened"));

        // Likes follow the service.
        const int likesBefore = int(cubit->state().themes[0].likesCount);
        h.click(h.find(QStringLiteral("like_1")));
        QTRY_COMPARE(int(cubit->state().themes[0].likesCount), likesBefore + 1);

        // Install: stored, and said so.
        h.click(h.find(QStringLiteral("install_1")));
        QTRY_COMPARE(page_test::snackBars(h.engine())->currentText(), T("Тема установлена"));
        QCOMPARE(u.rows().size(), 1);

        // Scrolling to the end asks for page 2 once.
        QQuickItem *list = h.find(QStringLiteral("catalogList"));
        const int asked = server->count("GET", QStringLiteral("/api/themes/all"));
        QMetaObject::invokeMethod(list, "positionViewAtEnd");
        QTRY_COMPARE(cubit->themeCount(), 40);
        QCOMPARE(server->count("GET", QStringLiteral("/api/themes/all")), asked + 1);
    }

    // A new like count cross-fades over the old one in 200 ms.
    void likeCountCrossFades() {
        ViewHarness h;
        QQuickItem *like = h.load(QStringLiteral("LikeButton"), {{"count", 5}, {"liked", false}});
        QVERIFY(like);
        QQuickItem *shown = h.find(QStringLiteral("likeCount"));
        QQuickItem *previous = h.find(QStringLiteral("likeCountPrevious"));
        QVERIFY(shown && previous);
        QCOMPARE(previous->opacity(), 0.0);
        like->setProperty("count", 6);
        QCOMPARE(shown->property("text").toString(), T("6"));
        QCOMPARE(previous->property("text").toString(), T("5"));
        QVERIFY(previous->opacity() > 0.5);
        QVERIFY(shown->opacity() < 0.5);
        QTRY_COMPARE(shown->opacity(), 1.0);
        QCOMPARE(previous->opacity(), 0.0);
    }

    // A first page that fails: the error view appears with its box growing from 80 % and its
    // symbol fading in.
    void catalogErrorGrowsIn() {
        UserThemes u;
        themes_test::Client c(certs, server->baseUrl(), QStringLiteral("127.0.0.1"));
        auto cubit = std::make_shared<ThemesCatalogCubit>(c.repository, u.cubit());
        // Late enough that the page is up and watched before the answer comes.
        server->script("GET", QStringLiteral("/api/themes/all"),
                       ScriptedAnswer::json(500, {{"error", "Каталог недоступен"}}).after(std::chrono::milliseconds(400)));
        ViewHarness h;
        h.expectWarning(QRegularExpression(QStringLiteral("GET /api/themes/all")));
        h.expectWarning(QRegularExpression(QStringLiteral("Ошибка получения списка тем")));
        cubit->retry();
        QVERIFY(h.load(QStringLiteral("ThemesCatalogPage"), {{"themesCatalogCubit", QVariant::fromValue(cubit.get())}}));
        QQuickItem *error = h.find(QStringLiteral("catalogError"));
        QVERIFY(error);
        QQuickItem *box = error->findChild<QQuickItem *>(QStringLiteral("messageBox"));
        QQuickItem *symbol = error->findChild<QQuickItem *>(QStringLiteral("messageSymbol"));
        QVERIFY(box && symbol);
        QVERIFY(!ViewHarness::isShown(error));
        qreal smallest = box->scale();
        qreal faintest = symbol->opacity();
        connect(box, &QQuickItem::scaleChanged, box, [&] { smallest = std::min(smallest, box->scale()); });
        connect(symbol, &QQuickItem::opacityChanged, symbol, [&] { faintest = std::min(faintest, symbol->opacity()); });
        QTRY_VERIFY(ViewHarness::isShown(error));
        QTRY_COMPARE(box->scale(), 1.0);
        QTRY_COMPARE(symbol->opacity(), 1.0);
        QVERIFY2(qAbs(smallest - 0.8) < 0.01, qPrintable(QString::number(smallest)));
        QCOMPARE(faintest, 0.0);
    }

    // A theme whose data does not read: the swatch row from its accent, and an install that is
    // refused in words, with nothing stored and nothing counted by the service.
    void catalogThemeWithoutAManifest() {
        Json broken = themes_test::catalogTheme(7, T("Без манифеста"), T("Яркие"), Json{{"primaryColor", 4278212294LL}});
        service->setCatalog(Json::array({broken}));
        UserThemes u;
        themes_test::Client c(certs, server->baseUrl(), QStringLiteral("127.0.0.1"));
        auto cubit = std::make_shared<ThemesCatalogCubit>(c.repository, u.cubit());
        await(cubit->loadInitial());
        ViewHarness h;
        QVERIFY(h.load(QStringLiteral("ThemesCatalogPage"), {{"themesCatalogCubit", QVariant::fromValue(cubit.get())}}));
        QTRY_VERIFY(ViewHarness::isShown(h.find(QStringLiteral("catalogFallbackSwatches"))));
        QVERIFY(!ViewHarness::isShown(h.find(QStringLiteral("catalogPreview"))));
        h.click(h.find(QStringLiteral("install_7")));
        QTRY_COMPARE(page_test::snackBars(h.engine())->currentText(), ThemesCatalogCubit::kUnreadableTheme);
        QCOMPARE(u.rows().size(), 0);
        QCOMPARE(server->count("GET", QStringLiteral("/api/themes/install")), 0);
    }

    // Nothing found after a search: the filtered empty view; resetting shows the whole catalog.
    void catalogSearchAndReset() {
        UserThemes u;
        themes_test::Client c(certs, server->baseUrl(), QStringLiteral("127.0.0.1"));
        auto cubit = std::make_shared<ThemesCatalogCubit>(c.repository, u.cubit());
        await(cubit->loadInitial());
        ViewHarness h;
        QVERIFY(h.load(QStringLiteral("ThemesCatalogPage"), {{"themesCatalogCubit", QVariant::fromValue(cubit.get())}}));
        QQuickItem *search = h.find(QStringLiteral("catalogSearch"));
        // The empty view's box grows in from 85 % when the view appears, not when it was made.
        QQuickItem *box =
            h.find(QStringLiteral("catalogEmptyFiltered"))->findChild<QQuickItem *>(QStringLiteral("messageBox"));
        QVERIFY(box);
        qreal smallest = box->scale();
        connect(box, &QQuickItem::scaleChanged, box, [&] { smallest = std::min(smallest, box->scale()); });
        h.typeInto(search, T("  нет такой темы "));
        h.pressKey(Qt::Key_Return);
        QTRY_VERIFY(ViewHarness::isShown(h.find(QStringLiteral("catalogEmptyFiltered"))));
        QTRY_COMPARE(box->scale(), 1.0);
        QVERIFY2(qAbs(smallest - 0.85) < 0.01, qPrintable(QString::number(smallest)));
        QCOMPARE(cubit->search(), T("нет такой темы"));
        h.click(h.find(QStringLiteral("catalogEmptyFiltered"))->findChild<QQuickItem *>(QStringLiteral("messageButton")));
        QTRY_COMPARE(cubit->themeCount(), 20);
        QCOMPARE(cubit->search(), QString());
    }
};

PYLO_VIEW_TEST_MAIN(TstThemesViews)
#include "tst_themes_views.moc"
