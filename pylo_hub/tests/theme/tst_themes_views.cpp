// The themes screens in a real window over their real holders: the user's themes over a real
// database, the editor with its colour picker, and the catalog over the stand-in's themes
// service; what each shows, what taps do, and pictures of each in the light and dark look.
#include <algorithm>
#include <cmath>

#include <QPointer>
#include <QQmlProperty>
#include <QSignalSpy>
#include <QtTest>

#include <QQuickItem>
#include <QQuickWindow>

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

// What the window shows at a point of an item, in the item's own coordinates.
QColor shownAt(ViewHarness &h, QQuickItem *item, QPointF at) {
    const QImage shot = h.window()->grabWindow();
    const QPointF p = item->mapToScene(at) * h.window()->devicePixelRatio();
    return shot.pixelColor(int(std::floor(p.x())), int(std::floor(p.y())));
}

int distance(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// Drags the item's middle by `by` with the mouse, in small steps, as a user scrolls it.
void dragBy(ViewHarness &h, QQuickItem *item, QPointF by) {
    QQuickWindow *window = h.window();
    const QPoint from = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, from);
    for (int step = 1; step <= 10; ++step) {
        QTest::mouseMove(window, from + (by * step / 10).toPoint(), 16);
    }
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, from + by.toPoint(), 16);
    h.waitForFrame();
}

QString shownText(ViewHarness &h, const QString &objectName) {
    QQuickItem *item = h.findInWindow(objectName);
    return item ? item->property("text").toString() : QStringLiteral("<none>");
}

// How items came in: every opacity an item took, with where it stood then (its rise is a
// transform, which the scene position includes). Items are watched from the moment they are placed
// under `parent` (a list's delegates), or from now on.
class EntryWatch : public QObject {
public:
    struct Sample {
        qreal opacity;
        qreal sceneY;
    };
    explicit EntryWatch(QQuickItem *parent = nullptr) {
        if (!parent)
            return;
        // A list places its delegates under its content item without telling it as a child event.
        connect(parent, &QQuickItem::childrenChanged, this, [this, parent] {
            for (QQuickItem *child : parent->childItems())
                if (!m_samples.contains(child))
                    watch(child);
        });
    }
    void watch(QQuickItem *item) {
        m_samples[item];
        connect(item, &QQuickItem::opacityChanged, this, [this, item] {
            m_samples[item].push_back({item->opacity(), item->mapToScene(QPointF()).y()});
        });
    }
    const QList<Sample> &samples(QQuickItem *item) { return m_samples[item]; }
    // Came in: faded from (nearly) nothing to whole, standing lower while it was faint than once
    // it was whole.
    bool roseIn(QQuickItem *item, QString *why) {
        const QList<Sample> &s = m_samples[item];
        if (s.isEmpty() || s.back().opacity != 1.0) {
            *why = QStringLiteral("%1 opacity changes, not ending whole").arg(s.size());
            return false;
        }
        const qreal end = s.back().sceneY;
        const auto fading = [](const Sample &x) { return x.opacity > 0.0 && x.opacity < 0.6; };
        const qsizetype during = std::count_if(s.begin(), s.end(), fading);
        if (during == 0) {
            *why = QStringLiteral("no step of the fade seen (%1 changes)").arg(s.size());
            return false;
        }
        for (const Sample &x : s) {
            if (fading(x) && !(x.sceneY > end + 0.5)) {
                *why = QStringLiteral("at %1 while at opacity %2, %3 at the end").arg(x.sceneY).arg(x.opacity).arg(end);
                return false;
            }
        }
        return true;
    }

private:
    QHash<QQuickItem *, QList<Sample>> m_samples;
};

// The values a property of an item takes, read at every frame from now on.
class FrameSamples : public QObject {
public:
    FrameSamples(QQuickItem *item, const char *property) : m_item(item), m_property(property) {
        take();
        connect(item->window(), &QQuickWindow::afterAnimating, this, &FrameSamples::take);
    }
    qreal low() const { return *std::min_element(m_seen.begin(), m_seen.end()); }
    qreal high() const { return *std::max_element(m_seen.begin(), m_seen.end()); }
    qreal last() const { return m_seen.back(); }
    // Whether a value strictly between the two was seen: the change was animated, not a jump.
    bool passedBetween(qreal a, qreal b) const {
        return std::any_of(m_seen.begin(), m_seen.end(), [&](qreal v) { return v > a + 0.02 && v < b - 0.02; });
    }

private:
    void take() {
        if (m_item)
            m_seen << m_item->property(m_property).toReal();
    }
    QPointer<QQuickItem> m_item;
    const char *m_property;
    QList<qreal> m_seen;
};
} // namespace

class TstThemesViews : public QObject {
    Q_OBJECT

    pylo::test::TestCerts m_certs = pylo::test::TestCerts::fromEnvironment();
    std::unique_ptr<StandinServer> m_server;
    std::shared_ptr<ThemesService> m_service;

    std::unique_ptr<ThemeEditorModel> editorFor(UserThemes &u, std::optional<qint64> id,
                                                std::shared_ptr<CustomThemesCubit> cubit) {
        return themes_test::openEditor(u, id, std::move(cubit), nullptr, QUrl(QStringLiteral("https://127.0.0.1:9")));
    }

private slots:
    void initTestCase() { QVERIFY(m_certs.isValid()); }
    void init() {
        m_server = pylo::test::startStandin(m_certs);
        m_service = ThemesService::install(*m_server, ThemesService::defaultCatalogFile());
    }
    void cleanup() {
        pylo::test::drainEvents(10);
        m_service.reset();
        m_server.reset();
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
        // It fades in after the view's symbol, title and text.
        QTRY_VERIFY(ViewHarness::isShown(h.find(QStringLiteral("createFirstTheme"))));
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
        themes_test::UserThemes::settle();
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
        themes_test::UserThemes::settle();
        QCOMPARE(u.activeName(), QString());
        // The damaged theme cannot be applied and says why.
        const qint64 damaged = cubit->state().themes[1].id;
        h.click(h.find(QStringLiteral("themeCard_%1").arg(damaged)));
        QTRY_COMPARE(page_test::snackBars(h.engine())->currentText(), CustomThemesCubit::kUnreadable);
        QVERIFY(!u.rows()[1].isActive);
    }

    // A card is pressed as the kit's cards are: Tab reaches it and then its two actions, Return
    // applies it, a press held 1.2 s takes it back; a press on its delete action, held as long,
    // is the action's alone and leaves the theme as it was.
    void aCustomThemeCardByKeysAndLongPresses() {
        UserThemes u;
        const qint64 ocean = u.insert(themes_test::manifestText(T("Океан"), false, 0xFF0077B6));
        auto cubit = u.cubit();
        await(cubit->loadThemes());
        ViewHarness h;
        QVERIFY(h.load(QStringLiteral("CustomThemesPage"), {{"customThemesCubit", QVariant::fromValue(cubit.get())}},
                       QSize(480, 900)));
        QQuickItem *card = h.find(QStringLiteral("themeCard_%1").arg(ocean));
        QVERIFY(card);
        QTRY_COMPARE(card->opacity(), 1.0);
        card->forceActiveFocus(Qt::TabFocusReason);
        h.pressKey(Qt::Key_Return);
        QTRY_VERIFY(cubit->state().themes[0].isActive);
        h.pressKey(Qt::Key_Tab);
        QVERIFY(h.find(QStringLiteral("editTheme_%1").arg(ocean))->hasActiveFocus());
        h.pressKey(Qt::Key_Tab);
        QQuickItem *remove = h.find(QStringLiteral("deleteTheme_%1").arg(ocean));
        QVERIFY(remove->hasActiveFocus());

        auto holdOn = [&](QQuickItem *item) {
            const QPoint centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
            QTest::mousePress(h.window(), Qt::LeftButton, Qt::NoModifier, centre);
            QTest::mouseRelease(h.window(), Qt::LeftButton, Qt::NoModifier, centre, 1200);
            h.waitForFrame();
        };
        holdOn(remove);
        QTRY_VERIFY(onScreen(h, QStringLiteral("confirmDelete")));
        QVERIFY(cubit->state().themes[0].isActive);
        QVERIFY(!card->property("isPressed").toBool());
        h.pressKey(Qt::Key_Escape);
        // Gone, not only on its way down: until then it is modal and takes the next press.
        QTRY_VERIFY(!ViewHarness::isShown(h.findInWindow(QStringLiteral("confirmDelete"))));
        QCOMPARE(cubit->themeCount(), 1);

        holdOn(h.find(QStringLiteral("themeName")));
        QTRY_VERIFY(!cubit->state().themes[0].isActive);
    }

    // A tap keeps every card: the list's rows outlive the holder's states, so no card vanishes
    // and fades back. The tapped card's frame changes over 300 ms (its accent glow coming in, its
    // shadow going) and its "Активна" pops in from 60 %; the card that gave it up keeps its chip
    // at rest.
    void customThemeCardsStayAcrossATap_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void customThemeCardsStayAcrossATap() {
        QFETCH(bool, dark);
        UserThemes u;
        const qint64 ocean = u.insert(themes_test::manifestText(T("Океан"), false, 0xFF0077B6), true);
        const qint64 night = u.insert(themes_test::manifestText(T("Ночь"), true, 0xFF7C4DFF));
        auto cubit = u.cubit();
        await(cubit->loadThemes());
        ViewHarness h;
        useLook(h, dark);
        QVERIFY(h.load(QStringLiteral("CustomThemesPage"), {{"customThemesCubit", QVariant::fromValue(cubit.get())}},
                       QSize(480, 700)));
        const QPointer<QQuickItem> oceanCard = h.find(QStringLiteral("themeCard_%1").arg(ocean));
        const QPointer<QQuickItem> nightCard = h.find(QStringLiteral("themeCard_%1").arg(night));
        QVERIFY(oceanCard && nightCard);
        QTRY_COMPARE(nightCard->opacity(), 1.0);
        QQuickItem *glow = nightCard->findChild<QQuickItem *>(QStringLiteral("themeCardGlow"));
        QQuickItem *shadow = nightCard->findChild<QQuickItem *>(QStringLiteral("themeCardShadow"));
        QQuickItem *badge = nightCard->findChild<QQuickItem *>(QStringLiteral("modeChip"));
        QVERIFY(glow && shadow && badge);
        QCOMPARE(glow->opacity(), 0.0);
        QCOMPARE(badge->scale(), 1.0);
        FrameSamples oceanShown(oceanCard, "opacity");
        FrameSamples nightShown(nightCard, "opacity");
        FrameSamples glowIn(glow, "opacity");
        FrameSamples pop(badge, "scale");

        h.click(nightCard);
        // A frame from the middle of the change, to look at.
        QTest::qWait(150);
        h.saveScreenshot(QStringLiteral("custom_themes_activating_") + (dark ? "dark" : "light"));
        QTRY_VERIFY(cubit->state().themes[1].isActive && !cubit->state().isLoading);
        QTRY_COMPARE(glow->opacity(), 1.0);
        QTRY_COMPARE(shadow->opacity(), 0.0);
        QTRY_COMPARE(badge->scale(), 1.0);
        QCOMPARE(badge->objectName(), QStringLiteral("activeBadge"));
        QVERIFY(oceanCard && nightCard);
        QCOMPARE(h.find(QStringLiteral("themeCard_%1").arg(night)), nightCard.data());
        QCOMPARE(h.find(QStringLiteral("themeCard_%1").arg(ocean)), oceanCard.data());
        QCOMPARE(oceanShown.low(), 1.0);
        QCOMPARE(nightShown.low(), 1.0);
        QVERIFY(glowIn.passedBetween(0, 1));
        QVERIFY2(pop.low() >= 0.59 && pop.low() < 0.8, qPrintable(QString::number(pop.low())));
        QQuickItem *oceanChip = oceanCard->findChild<QQuickItem *>(QStringLiteral("modeChip"));
        QVERIFY(oceanChip);
        QCOMPARE(oceanChip->scale(), 1.0);
        QTRY_VERIFY(h.waitForFrame());
        h.saveScreenshot(QStringLiteral("custom_themes_activated_") + (dark ? "dark" : "light"));
    }

    // The cards the list first shows come in one after another, each fading in while it rises;
    // the empty view's symbol, title, text and button fade in one after another whenever it shows.
    void customThemesComeIn() {
        UserThemes u;
        auto cubit = u.cubit();
        await(cubit->loadThemes());
        ViewHarness h;
        QVERIFY(h.load(QStringLiteral("CustomThemesPage"), {{"customThemesCubit", QVariant::fromValue(cubit.get())}},
                       QSize(480, 800)));
        QTRY_VERIFY(ViewHarness::isShown(h.find(QStringLiteral("customThemesEmpty"))));
        QQuickItem *list = h.find(QStringLiteral("customThemesList"));
        EntryWatch cards(list->property("contentItem").value<QQuickItem *>());
        const qint64 first = u.insert(themes_test::manifestText(T("Океан")));
        const qint64 second = u.insert(themes_test::manifestText(T("Ночь"), true));
        await(cubit->loadThemes());
        for (qint64 id : {first, second}) {
            QQuickItem *card = nullptr;
            QTRY_VERIFY((card = h.find(QStringLiteral("themeCard_%1").arg(id))));
            QTRY_COMPARE(card->opacity(), 1.0);
            QString why;
            QVERIFY2(cards.roseIn(card, &why), qPrintable(why));
        }

        // The order in which the empty view's pieces begin to show, by frame.
        const QStringList pieces{QStringLiteral("emptySymbol"), QStringLiteral("emptyTitle"), QStringLiteral("emptyText"),
                                 QStringLiteral("createFirstTheme")};
        QHash<QString, int> began;
        int frame = 0;
        QMetaObject::Connection counting = connect(h.window(), &QQuickWindow::afterAnimating, this, [&] {
            ++frame;
            for (const QString &name : pieces) {
                QQuickItem *piece = h.find(name);
                if (!began.contains(name) && piece && ViewHarness::isShown(h.find(QStringLiteral("customThemesEmpty"))) &&
                    piece->opacity() > 0.05)
                    began.insert(name, frame);
            }
        });
        await(cubit->deleteTheme(first));
        await(cubit->deleteTheme(second));
        QTRY_VERIFY(ViewHarness::isShown(h.find(QStringLiteral("customThemesEmpty"))));
        QTRY_COMPARE(h.find(QStringLiteral("createFirstTheme"))->opacity(), 1.0);
        disconnect(counting);
        QCOMPARE(began.size(), 4);
        for (int i = 1; i < pieces.size(); ++i)
            QVERIFY2(began[pieces[i - 1]] <= began[pieces[i]], qPrintable(pieces[i]));
        QVERIFY(began[pieces.front()] < began[pieces.back()]);
    }

    // The form's pieces come in only once the form is shown, not while the theme loads: the live
    // preview, then the four sections one after another, each fading in while it rises.
    void editorComesInOnceShown() {
        UserThemes u;
        auto cubit = u.cubit();
        const qint64 id = u.insert(themes_test::manifestText(T("Океан"), false, 0xFF0077B6));
        ThemeEditorModel::Dependencies d;
        d.customThemes = cubit;
        d.storage = u.storage;
        d.themesBase = QUrl(QStringLiteral("https://127.0.0.1:9"));
        ThemeEditorModel editor(std::move(d), id); // not loaded yet
        ViewHarness h;
        QVERIFY(h.load(QStringLiteral("ThemeEditorPage"),
                       {{"customThemesCubit", QVariant::fromValue(cubit.get())},
                        {"editor", QVariant::fromValue(&editor)},
                        {"isEdit", true},
                        {"themeId", int(id)}},
                       QSize(520, 1400)));
        QVERIFY(ViewHarness::isShown(h.find(QStringLiteral("editorLoading"))));
        QList<QQuickItem *> pieces{h.find(QStringLiteral("livePreview"))};
        for (int i = 0; i < 4; ++i)
            pieces << h.find(QStringLiteral("editorSection_%1").arg(i));
        EntryWatch watch;
        for (QQuickItem *piece : pieces) {
            QVERIFY(piece);
            watch.watch(piece);
        }
        // Longer than any entry takes: nothing plays while the form is hidden.
        QTest::qWait(800);
        for (QQuickItem *piece : pieces)
            QCOMPARE(piece->opacity(), 0.0);
        await(editor.load());
        for (QQuickItem *piece : pieces) {
            QTRY_COMPARE(piece->opacity(), 1.0);
            QString why;
            QVERIFY2(watch.roseIn(piece, &why), qPrintable(piece->objectName() + QStringLiteral(": ") + why));
        }
    }

    // The miniature's band fades from the accent over its whole height, and its upper corners are
    // the frame's own: the window shows the card behind the frame's rounded corner, not the band.
    void miniPreviewBand_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void miniPreviewBand() {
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
        QQuickItem *mini = h.find(QStringLiteral("editorMiniPreview"));
        QVERIFY(mini);
        QTRY_COMPARE(h.find(QStringLiteral("livePreview"))->opacity(), 1.0);
        QTRY_VERIFY(h.waitForFrame());
        const qreal band = 0.26 * mini->height();
        const QColor accent(0xFF0056C6);
        // Lower down, the band is lighter: the gradient goes on below the corners' height.
        const QColor upper = shownAt(h, mini, {mini->width() / 2, band * 0.6});
        const QColor lower = shownAt(h, mini, {mini->width() / 2, band * 0.9});
        QVERIFY2(lower.red() - upper.red() > 6, qPrintable(upper.name() + QStringLiteral(" ") + lower.name()));
        // Outside the rounded corner, beside where the band's lower part starts: not the band.
        const QColor corner = shownAt(h, mini, {0, 14});
        const QColor card = h.theme().cardColor();
        QVERIFY2(distance(corner, card) < distance(corner, accent), qPrintable(corner.name()));
        h.saveScreenshot(QStringLiteral("editor_preview_") + (dark ? "dark" : "light"));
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
        themes_test::UserThemes::settle();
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
        themes_test::Client c(m_certs, m_server->baseUrl(), QStringLiteral("127.0.0.1"));
        auto cubit = std::make_shared<ThemesCatalogCubit>(c.repository, u.cubit());
        ViewHarness h;
        useLook(h, dark);
        m_server->script("GET", QStringLiteral("/api/themes/all"), ScriptedAnswer::neverAnswer());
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
        const int asked = m_server->count("GET", QStringLiteral("/api/themes/all"));
        QMetaObject::invokeMethod(list, "positionViewAtEnd");
        QTRY_COMPARE(cubit->themeCount(), 40);
        QCOMPARE(m_server->count("GET", QStringLiteral("/api/themes/all")), asked + 1);
    }

    // A card taken again from the list's pool shows its new theme as it is: no cross-fade from the
    // number of the theme it showed before, no heart left enlarged by a tap on that theme.
    void reusedCatalogCardsCarryNothingOver() {
        UserThemes u;
        themes_test::Client c(m_certs, m_server->baseUrl(), QStringLiteral("127.0.0.1"));
        auto cubit = std::make_shared<ThemesCatalogCubit>(c.repository, u.cubit());
        await(cubit->loadInitial());
        await(cubit->loadMore());
        QCOMPARE(cubit->themeCount(), 40);
        ViewHarness h;
        QVERIFY(h.load(QStringLiteral("ThemesCatalogPage"), {{"themesCatalogCubit", QVariant::fromValue(cubit.get())}},
                       QSize(520, 900)));
        QQuickItem *list = h.find(QStringLiteral("catalogList"));
        QQuickItem *content = list->property("contentItem").value<QQuickItem *>();
        const auto cardsShown = [&] {
            QList<QQuickItem *> cards;
            for (QQuickItem *child : content->childItems())
                if (child->objectName().startsWith(QLatin1String("catalogCard_")) && ViewHarness::isShown(child) &&
                    child->mapRectToItem(list, child->boundingRect()).intersects(list->boundingRect()))
                    cards << child;
            return cards;
        };
        QTRY_VERIFY(!cardsShown().isEmpty());
        // Every card in view is liked: its heart pops to 1.4 and its count cross-fades to the new one.
        const QList<QQuickItem *> before = cardsShown();
        const auto likesOf = [&](qint64 id) {
            for (const auto &t : cubit->state().themes)
                if (t.id == id)
                    return t.likesCount;
            return qint64(-1000);
        };
        for (QQuickItem *card : before) {
            const qint64 id = card->property("themeId").toLongLong();
            const qint64 likes = likesOf(id);
            h.click(h.find(QStringLiteral("like_%1").arg(id)));
            QTRY_COMPARE(likesOf(id), likes + 1);
        }
        for (QQuickItem *card : before) {
            QTRY_COMPARE(card->findChild<QQuickItem *>(QStringLiteral("likeHeart"))->scale(), 1.4);
            QTRY_COMPARE(card->findChild<QQuickItem *>(QStringLiteral("likeCountPrevious"))->opacity(), 0.0);
        }
        std::vector<std::unique_ptr<FrameSamples>> previousShown;
        for (QQuickItem *card : before)
            previousShown.push_back(std::make_unique<FrameSamples>(
                card->findChild<QQuickItem *>(QStringLiteral("likeCountPrevious")), "opacity"));

        // Scrolled down as a user scrolls, a screenful at a time, so that the cards that leave
        // the view go to the list's pool and come back for the themes further down.
        while (!list->property("atYEnd").toBool()) {
            list->setProperty("contentY", list->property("contentY").toReal() + 300);
            QVERIFY(h.waitForFrame());
        }
        QVERIFY(h.waitForFrame());
        int reused = 0;
        for (QQuickItem *card : cardsShown()) {
            const qsizetype was = before.indexOf(card);
            if (was < 0)
                continue;
            ++reused;
            const qint64 id = card->property("themeId").toLongLong();
            const auto &themes = cubit->state().themes;
            const auto theme = std::find_if(themes.begin(), themes.end(), [&](const auto &t) { return t.id == id; });
            QVERIFY(theme != themes.end());
            QCOMPARE(card->findChild<QQuickItem *>(QStringLiteral("likeHeart"))->scale(), 1.0);
            QCOMPARE(previousShown[size_t(was)]->high(), 0.0);
            QCOMPARE(card->findChild<QQuickItem *>(QStringLiteral("likeCount"))->property("text").toString(),
                     QString::number(theme->likesCount));
            QCOMPARE(card->opacity(), 1.0);
        }
        if (reused == 0)
            QSKIP("the list made new cards instead of taking the first screenful's from its pool");
    }

    // The catalog's cards fade in while they rise; the tile of each runs its gradient from corner
    // to corner; the chosen chip glows.
    void catalogCardsLook_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void catalogCardsLook() {
        QFETCH(bool, dark);
        UserThemes u;
        themes_test::Client c(m_certs, m_server->baseUrl(), QStringLiteral("127.0.0.1"));
        auto cubit = std::make_shared<ThemesCatalogCubit>(c.repository, u.cubit());
        ViewHarness h;
        useLook(h, dark);
        m_server->script("GET", QStringLiteral("/api/themes/all"), ScriptedAnswer::neverAnswer());
        cubit->retry();
        QVERIFY(h.load(QStringLiteral("ThemesCatalogPage"), {{"themesCatalogCubit", QVariant::fromValue(cubit.get())}},
                       QSize(520, 1000)));
        QQuickItem *list = h.find(QStringLiteral("catalogList"));
        EntryWatch cards(list->property("contentItem").value<QQuickItem *>());
        cubit->retry();
        QTRY_COMPARE(cubit->themeCount(), 20);
        for (int id : {1, 2}) {
            QQuickItem *card = nullptr;
            QTRY_VERIFY((card = h.find(QStringLiteral("catalogCard_%1").arg(id))));
            QTRY_COMPARE(card->opacity(), 1.0);
            QString why;
            QVERIFY2(cards.roseIn(card, &why), qPrintable(why));
        }
        QTRY_VERIFY(h.waitForFrame());
        // Across the diagonal from the top left to the bottom right the colour is the same;
        // along it, it changes.
        QQuickItem *tile = h.find(QStringLiteral("catalogCard_1"))->findChild<QQuickItem *>(QStringLiteral("catalogTile"));
        QVERIFY(tile);
        const QColor above = shownAt(h, tile, {30, 10});
        const QColor below = shownAt(h, tile, {10, 30});
        const QColor start = shownAt(h, tile, {8, 8});
        const QColor end = shownAt(h, tile, {32, 32});
        QVERIFY2(distance(above, below) <= 6, qPrintable(above.name() + QStringLiteral(" ") + below.name()));
        QVERIFY2(distance(start, end) > 20, qPrintable(start.name() + QStringLiteral(" ") + end.name()));

        // The chips are made again as the categories change: each is looked up when asked about.
        const auto glowOf = [&](const QString &label) {
            QQuickItem *chip = h.find(QStringLiteral("categoryChip_") + label);
            QQuickItem *glow = chip ? chip->findChild<QQuickItem *>(QStringLiteral("chipGlow")) : nullptr;
            return glow ? glow->opacity() : -1.0;
        };
        const QString all = T("Все");
        QCOMPARE(glowOf(all), 1.0);
        h.saveScreenshot(QStringLiteral("catalog_cards_") + (dark ? "dark" : "light"));
        const QString category = cubit->categories().value(0);
        QCOMPARE(glowOf(category), 0.0);
        h.click(h.find(QStringLiteral("categoryChip_") + category));
        QTRY_COMPARE(glowOf(category), 1.0);
        QTRY_COMPARE(glowOf(all), 0.0);
    }

    // The title collapses over the skeletons, the failure and the empty views as over the list.
    void catalogTitleCollapsesOverEveryView_data() {
        QTest::addColumn<QString>("view");
        QTest::newRow("skeletons") << "catalogSkeletons";
        QTest::newRow("failure") << "catalogError";
        QTest::newRow("empty") << "catalogEmpty";
    }
    void catalogTitleCollapsesOverEveryView() {
        QFETCH(QString, view);
        UserThemes u;
        themes_test::Client c(m_certs, m_server->baseUrl(), QStringLiteral("127.0.0.1"));
        auto cubit = std::make_shared<ThemesCatalogCubit>(c.repository, u.cubit());
        ViewHarness h;
        if (view == QLatin1String("catalogSkeletons")) {
            m_server->script("GET", QStringLiteral("/api/themes/all"), ScriptedAnswer::neverAnswer());
        } else if (view == QLatin1String("catalogError")) {
            m_server->script("GET", QStringLiteral("/api/themes/all"), ScriptedAnswer::json(500, {{"error", "нет"}}));
            h.expectWarning(QRegularExpression(QStringLiteral("GET /api/themes/all")));
            h.expectWarning(QRegularExpression(QStringLiteral("Ошибка получения списка тем")));
        } else {
            m_service->setCatalog(Json::array());
        }
        cubit->retry();
        QVERIFY(h.load(QStringLiteral("ThemesCatalogPage"), {{"themesCatalogCubit", QVariant::fromValue(cubit.get())}},
                       QSize(520, 900)));
        QTRY_VERIFY(ViewHarness::isShown(h.find(view)));
        QQuickItem *header = h.find(QStringLiteral("catalogHeader"));
        QQuickItem *small = h.find(QStringLiteral("smallTitle"));
        QCOMPARE(header->height(), 128.0);
        QCOMPARE(small->opacity(), 0.0);
        QQuickItem *states = h.find(QStringLiteral("catalogStates"));
        QVERIFY(states);
        // Dragged up by the whole difference, as a user would scroll.
        dragBy(h, states, QPointF(0, -200));
        QTRY_COMPARE(header->height(), 56.0);
        QCOMPARE(small->opacity(), 1.0);
        QVERIFY(ViewHarness::isShown(h.find(view)));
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
        themes_test::Client c(m_certs, m_server->baseUrl(), QStringLiteral("127.0.0.1"));
        auto cubit = std::make_shared<ThemesCatalogCubit>(c.repository, u.cubit());
        // Late enough that the page is up and watched before the answer comes.
        m_server->script("GET", QStringLiteral("/api/themes/all"),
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
    // The catalog is one stop of Tab: only the current card's heart and "Установить" take it, Down
    // and Up carry the keyboard to the same control of the next or previous card, and each heart
    // is named after its theme.
    void theCatalogIsOneStopOfTab() {
        m_service->setCatalog(themes_test::catalogOf(3));
        UserThemes u;
        themes_test::Client c(m_certs, m_server->baseUrl(), QStringLiteral("127.0.0.1"));
        auto cubit = std::make_shared<ThemesCatalogCubit>(c.repository, u.cubit());
        await(cubit->loadInitial());
        ViewHarness h;
        QVERIFY(h.load(QStringLiteral("ThemesCatalogPage"), {{"themesCatalogCubit", QVariant::fromValue(cubit.get())}}));
        QTRY_VERIFY(h.find(QStringLiteral("like_2")));
        QQuickItem *firstLike = h.find(QStringLiteral("like_1"));
        QQuickItem *secondLike = h.find(QStringLiteral("like_2"));
        QVERIFY(firstLike->activeFocusOnTab());
        QVERIFY(!secondLike->activeFocusOnTab());
        QVERIFY(!h.find(QStringLiteral("install_2"))->activeFocusOnTab());
        QCOMPARE(QQmlProperty(secondLike, QStringLiteral("Accessible.name"), qmlContext(secondLike)).read().toString(),
                 T("Нравится «Тема 2», 5"));

        firstLike->forceActiveFocus(Qt::TabFocusReason);
        h.pressKey(Qt::Key_Down);
        QVERIFY(secondLike->hasActiveFocus());
        QVERIFY(secondLike->activeFocusOnTab());
        QVERIFY(!firstLike->activeFocusOnTab());
        h.pressKey(Qt::Key_Tab);
        QQuickItem *secondInstall = h.find(QStringLiteral("install_2"));
        QVERIFY(secondInstall->hasActiveFocus());
        h.pressKey(Qt::Key_Up);
        QVERIFY(h.find(QStringLiteral("install_1"))->hasActiveFocus());
    }

    void catalogThemeWithoutAManifest() {
        Json broken = themes_test::catalogTheme(7, T("Без манифеста"), T("Яркие"), Json{{"primaryColor", 4278212294LL}});
        m_service->setCatalog(Json::array({broken}));
        UserThemes u;
        themes_test::Client c(m_certs, m_server->baseUrl(), QStringLiteral("127.0.0.1"));
        auto cubit = std::make_shared<ThemesCatalogCubit>(c.repository, u.cubit());
        await(cubit->loadInitial());
        ViewHarness h;
        QVERIFY(h.load(QStringLiteral("ThemesCatalogPage"), {{"themesCatalogCubit", QVariant::fromValue(cubit.get())}}));
        QTRY_VERIFY(ViewHarness::isShown(h.find(QStringLiteral("catalogFallbackSwatches"))));
        QVERIFY(!ViewHarness::isShown(h.find(QStringLiteral("catalogPreview"))));
        // Pressed once the card has come in: while it rises it is still on its way to its place.
        QTRY_COMPARE(h.find(QStringLiteral("catalogCard_7"))->opacity(), 1.0);
        h.click(h.find(QStringLiteral("install_7")));
        QTRY_COMPARE(page_test::snackBars(h.engine())->currentText(), ThemesCatalogCubit::kUnreadableTheme);
        QCOMPARE(u.rows().size(), 0);
        QCOMPARE(m_server->count("GET", QStringLiteral("/api/themes/install")), 0);
    }

    // Nothing found after a search: the filtered empty view; resetting shows the whole catalog.
    void catalogSearchAndReset() {
        UserThemes u;
        themes_test::Client c(m_certs, m_server->baseUrl(), QStringLiteral("127.0.0.1"));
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
