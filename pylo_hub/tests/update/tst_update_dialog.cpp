// The update layer of the root view in a real window: the listener opens one dialog however
// often a release is offered, the dialog shows the cleaned change log as plain text, its
// download view, its closing and its failure snack bar; pictures light and dark.
#include <QtTest>

#include "core/utils/html_utils.h"
#include "frame_test_support.h"
#include "page_test_support.h"
#include "presentation/settings/view/about_view_model.h"
#include "presentation/update/view/update_dialog_controller.h"
#include "presentation/update/view/update_listener.h"
#include "theme/app_theme.h"
#include "update_test_support.h"
#include "view_harness.h"

using namespace pylo::hub;
using namespace update_test;
using pylo::core::AppTheme;
using pylo::core::Brightness;
using pylo::core::Left;
using pylo::test::ViewHarness;

namespace {

// How many items of that name the window shows, popups included.
int shownCount(QQuickItem *item, const QString &name) {
    // A hidden match counts 0, but its children are still searched. The item must not be null.
    int n = item->objectName() == name && ViewHarness::isShown(item) ? 1 : 0;
    for (QQuickItem *child : item->childItems())
        n += shownCount(child, name);
    return n;
}

// The update layer in a window together with the holder behind it. Members are destroyed in
// reverse order, so the window and its view go before the rig whose holder they use.
struct Layer {
    Rig rig;
    ViewHarness h;
    // Points into the loaded scene and is not owned here; null until open() has succeeded.
    UpdateListener *listener = nullptr;

    // Must succeed before the other helpers are of use. It returns false both when the scene fails
    // to load and when the listener is not in it, so callers verify the result.
    bool open(Brightness brightness = Brightness::light) {
        h.theme().setTheme(AppTheme::buildThemeData(brightness, pylo::core::ThemePreset::classicBlue, false));
        QQuickItem *view = h.load(QStringLiteral("UpdateLayer"),
                                  {{QStringLiteral("updateBloc"), QVariant::fromValue(rig.bloc.get())}}, QSize(800, 600));
        listener = view ? qobject_cast<UpdateListener *>(h.find(QStringLiteral("updateListener"))) : nullptr;
        // Nothing is recorded here: the window's showing is not what these cases look at.
        if (listener)
            listener->setRecorder([](const char *) {});
        return listener != nullptr;
    }
    // Searches the whole window and not just the loaded view, because the dialog is a popup
    // outside the view's own items. Gives null while the item does not exist.
    QQuickItem *item(const char *name) const { return h.findInWindow(QString::fromLatin1(name)); }
    // False for a missing item as well as for a hidden one, so a closed dialog can be tested
    // either way.
    bool shown(const char *name) const {
        QQuickItem *i = item(name);
        return i && ViewHarness::isShown(i);
    }
    // A missing item gives an empty string, so a comparison fails with a readable message instead
    // of a null access.
    QString text(const char *name) const {
        QQuickItem *i = item(name);
        return i ? i->property("text").toString() : QString();
    }
    // Sets the repository's answer before asking, and asks as an automatic check unless told
    // otherwise. Such a check does nothing while an offer is open; replacing the shown release
    // takes a manual one.
    void offer(AppRelease r = release(), bool manual = false) {
        rig.repository->latest = Right(std::optional<AppRelease>(std::move(r)));
        rig.send(CheckForUpdatesRequested{manual});
    }
};

} // namespace

// The cases put an answer into the repository, act on the dialog by click or key, and check both
// the window and the holder. Opening, closing and state changes take effect over later events,
// which is why most expectations wait with the QTRY macros.
class TstUpdateDialog : public QObject {
    Q_OBJECT

private slots:
    void oneDialogOpensHoweverOftenAReleaseIsOffered();
    void theAboutPagesChecksOpenTheRootViewsOneDialog();
    void theChangelogIsShownAsPlainText_data();
    void theChangelogIsShownAsPlainText();
    void laterClosesAndTheHourlyCheckStaysQuiet();
    void theDownloadShowsItsProgressAndTheDialogClosesWhenHandedOver();
    void aFailureShowsASnackBarAndTheButtonsReturn();
    void theKeyboardAnswersTheOffer_data();
    void theKeyboardAnswersTheOffer();
    void formatting_data();
    void formatting();
    void pictures_data();
    void pictures();
};

void TstUpdateDialog::oneDialogOpensHoweverOftenAReleaseIsOffered() {
    Layer l;
    QVERIFY(l.open());
    // Before the first offer the dialog's content does not even exist in the window.
    QVERIFY(!l.item("updateDialogContent"));
    l.offer();
    QTRY_VERIFY(l.shown("updateDialogContent"));
    QCOMPARE(l.text("updateDialogTitle"), QStringLiteral("Доступно обновление"));
    QCOMPARE(l.text("updateDialogVersion"), QStringLiteral("Версия 3.2.0 (26w35b)"));
    QCOMPARE(l.text("updateDialogWhatsNew"), QStringLiteral("Что нового:"));

    // Automatic and manual offers alike, and a newer one, show in the same dialog.
    l.offer(release(), false);
    l.offer(release(), true);
    l.offer(release(QStringLiteral("3.3.0"), QStringLiteral("26w40a")), true);
    // Lets a frame pass before counting, so that a second dialog would have had its chance to
    // appear.
    QVERIFY(l.h.waitForFrame());
    QCOMPARE(l.listener->dialogsOpened(), 1);
    QCOMPARE(l.text("updateDialogVersion"), QStringLiteral("Версия 3.3.0 (26w40a)"));
    // The listener's counter tells how many dialogs it opened, this count how many are on screen;
    // both must say one.
    QCOMPARE(shownCount(l.h.window()->contentItem(), QStringLiteral("updateDialogContent")), 1);
}

// The About page over the root view's update layer, one holder for both as in the program:
// each manual check from the page that finds a release shows in the one dialog of the layer.
void TstUpdateDialog::theAboutPagesChecksOpenTheRootViewsOneDialog() {
    // The layer stands after the page and so lies above it. Both properties are required, so the
    // scene loads only with the holder and the view model passed in below.
    static const QByteArray scene = R"(
import QtQuick
import Pylo.Hub
Item {
    id: root
    required property UpdateBloc updateBloc
    required property AboutViewModel aboutModel
    AboutPage { anchors.fill: parent; viewModel: root.aboutModel }
    UpdateLayer { anchors.fill: parent; updateBloc: root.updateBloc }
}
)";
    // The order of these locals matters: the harness is declared last and destroyed first, so the
    // scene is gone before the view model and the holder it refers to.
    Rig rig;
    rig.repository->latest = Right(std::optional<AppRelease>(release()));
    auto analytics = std::make_shared<frame_test::ConsentAnalytics>();
    AboutViewModel about(rig.bloc, analytics, QUrl(QStringLiteral("https://web.test")));
    ViewHarness h;
    QVERIFY(h.loadQml(scene,
                      {{QStringLiteral("updateBloc"), QVariant::fromValue(rig.bloc.get())},
                       {QStringLiteral("aboutModel"), QVariant::fromValue<QObject *>(&about)}},
                      QSize(600, 900)));
    auto *listener = qobject_cast<UpdateListener *>(h.find(QStringLiteral("updateListener")));
    QVERIFY(listener);
    listener->setRecorder([](const char *) {});
    h.click(h.find(QStringLiteral("updateRow")));
    QTRY_VERIFY(h.findInWindow(QStringLiteral("updateDialogContent")) &&
                ViewHarness::isShown(h.findInWindow(QStringLiteral("updateDialogContent"))));
    // More manual checks while it is open (the page's row, as assistive tools press it), one of
    // them finding a newer release.
    for (int i = 0; i < 3; ++i) {
        // The first two rounds find the release already shown; only the last one, i = 2, finds
        // 3.3.0 and must change the text of the open dialog.
        if (i == 2)
            rig.repository->latest =
                Right(std::optional<AppRelease>(release(QStringLiteral("3.3.0"), QStringLiteral("26w40a"))));
        // Waits until the previous check is over, so that each round is a check of its own.
        QTRY_VERIFY(!about.checkingUpdates());
        about.checkForUpdates();
        pylo::test::drainEvents();
    }
    QTRY_VERIFY(!about.checkingUpdates());
    QVERIFY(h.waitForFrame());
    // The click and the three calls make four manual checks, and still one dialog.
    QCOMPARE(listener->dialogsOpened(), 1);
    QCOMPARE(shownCount(h.window()->contentItem(), QStringLiteral("updateDialogContent")), 1);
    QTRY_COMPARE(h.findInWindow(QStringLiteral("updateDialogVersion"))->property("text").toString(),
                 QStringLiteral("Версия 3.3.0 (26w40a)"));
    // A release found by the page's check is the dialog's to show: the page shows no snack bar.
    QVERIFY(page_test::snackBars(h.engine())->messages().isEmpty());
}

void TstUpdateDialog::theChangelogIsShownAsPlainText_data() {
    QTest::addColumn<QString>("changelog");
    QTest::addColumn<QString>("shown");
    // Each list item becomes a line with a bullet, and no line break is left at the end.
    QTest::newRow("HTML list") << "<ul><li>Быстрее</li><li>Надёжнее</li></ul>"
                               << "• Быстрее\n• Надёжнее";
    // Real tags are removed while the escaped ones end up as visible characters. If the entities
    // were decoded first, the img text would turn into a tag and vanish with the others.
    QTest::newRow("markup as text stays text") << "&lt;img src=x onerror=alert(1)&gt; <b>важно</b>"
                                               << "<img src=x onerror=alert(1)> важно";
    QTest::newRow("empty") << ""
                           << "Информация об изменениях не указана";
    QTest::newRow("only white space") << "  \n\t "
                                      << "Информация об изменениях не указана";
    // What counts is the cleaned text: markup without content leaves nothing to read and gets the
    // same notice as an empty change log.
    QTest::newRow("only tags") << "<p></p><br>"
                               << "Информация об изменениях не указана";
}

void TstUpdateDialog::theChangelogIsShownAsPlainText() {
    QFETCH(QString, changelog);
    QFETCH(QString, shown);
    Layer l;
    QVERIFY(l.open());
    AppRelease r = release();
    r.changelog = changelog;
    l.offer(r);
    QTRY_VERIFY(l.shown("updateDialogChangelog"));
    QCOMPARE(l.text("updateDialogChangelog"), shown);
    // The cleaned text may itself contain something like <img src=x>. A Text item left to detect
    // the format could treat that as markup, so the format has to be fixed to plain.
    QCOMPARE(l.item("updateDialogChangelog")->property("textFormat").toInt(), int(Qt::PlainText));
}

// Follows a postponement from the button to the timer: the click must reach the holder, and the
// automatic checks that come later must not reopen the dialog.
void TstUpdateDialog::laterClosesAndTheHourlyCheckStaysQuiet() {
    Layer l;
    QVERIFY(l.open());
    l.offer();
    QTRY_VERIFY(l.shown("updateDialogLater"));
    l.h.click(l.item("updateDialogLater"));
    QTRY_VERIFY(!l.shown("updateDialogContent"));
    QVERIFY(l.rig.bloc->postponed());
    // The listener's own timer, shortened: its checks reach the repository and offer nothing.
    const qsizetype asked = l.rig.repository->channels.size();
    l.listener->setCheckIntervalMs(20);
    // Two further requests show that the timer repeats, and that a postponed release silences the
    // offer but not the question to the repository.
    QTRY_VERIFY(l.rig.repository->channels.size() >= asked + 2);
    // Back to the long interval, so that no further check starts while the state is compared
    // below.
    l.listener->setCheckIntervalMs(UpdateListener::kCheckIntervalMs);
    QVERIFY(l.rig.bloc->upToDate());
    QVERIFY(!l.shown("updateDialogContent"));
    QCOMPARE(l.listener->dialogsOpened(), 1);
}

void TstUpdateDialog::theDownloadShowsItsProgressAndTheDialogClosesWhenHandedOver() {
    Layer l;
    QVERIFY(l.open());
    // 419431 of 1048576 bytes is just over 0.4, so the cut percentage is 40; one byte fewer would
    // give 39%.
    l.rig.repository->chunks = {{1700000000000, 419431, 1048576}};
    // Keeps the download unfinished, so that the dialog stays in its download view while it is
    // examined.
    l.rig.repository->waitForGate = true;
    l.offer();
    QTRY_VERIFY(l.shown("updateDialogUpdate"));
    l.h.click(l.item("updateDialogUpdate"));
    QTRY_VERIFY(l.shown("updateDialogDownload"));
    QVERIFY(!l.shown("updateDialogOffer"));
    QVERIFY(!l.item("updateDialogUpdate") || !l.shown("updateDialogUpdate"));
    QVERIFY(!l.shown("updateDialogLater"));
    QCOMPARE(l.text("updateDialogPercent"), QStringLiteral("40%"));
    // A megabyte is 1048576 bytes here, and the size has one decimal: 419431 bytes make 0.4.
    QCOMPARE(l.text("updateDialogSize"), QStringLiteral("0.4 МБ из 1.0 МБ"));
    QCOMPARE(l.text("updateDialogKeepOpen"), QStringLiteral("Пожалуйста, не закрывайте приложение"));
    // The bar gets the exact fraction and not the whole percent shown beside it.
    QCOMPARE(l.item("updateDialogProgress")->property("value").toDouble(), 419431.0 / 1048576.0);
    l.h.saveScreenshot(QStringLiteral("downloading"));
    l.rig.repository->gate.open();
    // Nobody clicks here: the dialog closes by itself once the holder reaches ReadyToInstall.
    QTRY_VERIFY(!l.shown("updateDialogContent"));
    QVERIFY(l.rig.bloc->readyToInstall());
}

// A failed download is reported beside the dialog and not instead of it: the dialog stays open and
// goes from the download view back to its two buttons.
void TstUpdateDialog::aFailureShowsASnackBarAndTheButtonsReturn() {
    Layer l;
    QVERIFY(l.open());
    l.rig.repository->downloaded =
        Left(pylo::core::ServerFailure(QStringLiteral("Ошибка скачивания обновления: Exception: Сервер вернул статус 404")));
    l.offer();
    QTRY_VERIFY(l.shown("updateDialogUpdate"));
    l.h.click(l.item("updateDialogUpdate"));
    // The window's one snack bar host shows it, on the error colour.
    QTRY_VERIFY(!page_test::snackTexts(l.h.engine()).isEmpty());
    QCOMPARE(page_test::snackBars(l.h.engine())->messages().constLast(),
             (SnackBarHost::Message{QStringLiteral("Ошибка скачивания обновления: Exception: Сервер вернул статус 404"),
                                    4000,
                                    SnackBarHost::Error,
                                    {}}));
    QVERIFY(l.shown("updateDialogContent"));
    QTRY_VERIFY(l.shown("updateDialogUpdate"));
    QVERIFY(l.shown("updateDialogLater"));
    l.h.saveScreenshot(QStringLiteral("failed"));
    // "Позже" now closes it without postponing the release.
    l.h.click(l.item("updateDialogLater"));
    QTRY_VERIFY(!l.shown("updateDialogContent"));
    // An automatic check on purpose: it would stay quiet about a postponed release, so the second
    // dialog proves that nothing was postponed.
    l.offer();
    QTRY_VERIFY(l.shown("updateDialogContent"));
    QCOMPARE(l.listener->dialogsOpened(), 2);
}

// The dialog opens with the keyboard on "Обновить"; Tab goes to "Позже"; Escape is "Позже".
void TstUpdateDialog::theKeyboardAnswersTheOffer_data() {
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<bool>("downloads");
    QTest::newRow("Return on Обновить") << QList<int>{Qt::Key_Return} << true;
    QTest::newRow("Space on Обновить") << QList<int>{Qt::Key_Space} << true;
    QTest::newRow("Tab, Enter on Позже") << QList<int>{Qt::Key_Tab, Qt::Key_Enter} << false;
    // The two buttons form a ring, so the second Tab comes back to the first one.
    QTest::newRow("Tab, Tab, Return: round to Обновить") << QList<int>{Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Return} << true;
    QTest::newRow("Escape") << QList<int>{Qt::Key_Escape} << false;
}

// Return and Space must do what a click on the focused button does, and Escape must postpone just
// as a click on "Позже" does.
void TstUpdateDialog::theKeyboardAnswersTheOffer() {
    QFETCH(QList<int>, keys);
    QFETCH(bool, downloads);
    Layer l;
    QVERIFY(l.open());
    l.rig.repository->chunks = {{1700000000000, 419431, 1048576}};
    // Without the closed gate the download would finish at once, and Escape could not be tried
    // during it.
    l.rig.repository->waitForGate = true;
    l.offer();
    QTRY_VERIFY(l.shown("updateDialogUpdate"));
    // The keys go to whatever has the focus, so they may be sent only after the button has
    // received it.
    QTRY_COMPARE(l.h.window()->activeFocusItem(), l.item("updateDialogUpdate"));
    for (int key : keys)
        l.h.pressKey(Qt::Key(key));
    if (downloads) {
        QTRY_VERIFY(l.shown("updateDialogDownload"));
        // While it downloads there is nothing to put off.
        l.h.pressKey(Qt::Key_Escape);
        QVERIFY(l.shown("updateDialogContent"));
        l.rig.repository->gate.open();
        QTRY_VERIFY(l.rig.bloc->readyToInstall());
    } else {
        QTRY_VERIFY(!l.shown("updateDialogContent"));
        // Closing is not enough: the holder must know of the postponement, or the next automatic
        // check would offer the release again.
        QVERIFY(l.rig.bloc->postponed());
    }
}

void TstUpdateDialog::formatting_data() {
    QTest::addColumn<double>("progress");
    QTest::addColumn<qint64>("received");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<QString>("percent");
    QTest::addColumn<QString>("size");
    // The zeros are what the dialog has before the first chunk; a total of 0 must give readable
    // text as well.
    QTest::newRow("nothing yet") << 0.0 << qint64(0) << qint64(0) << "0%"
                                 << "0.0 МБ из 0.0 МБ";
    // 0.999 is cut to 99%, so 100% does not show before the end. The size is rounded instead:
    // 1047527 bytes are about 0.999 MB and read as 1.0.
    QTest::newRow("cut, not rounded") << 0.999 << qint64(1047527) << qint64(1048576) << "99%"
                                      << "1.0 МБ из 1.0 МБ";
    QTest::newRow("done") << 1.0 << qint64(52428800) << qint64(52428800) << "100%"
                          << "50.0 МБ из 50.0 МБ";
    // 1572864 / 1048576 = 1.5 and 3145728 / 1048576 = 3.0; the decimal stays even when it is zero.
    QTest::newRow("one decimal") << 0.5 << qint64(1572864) << qint64(3145728) << "50%"
                                 << "1.5 МБ из 3.0 МБ";
}

void TstUpdateDialog::formatting() {
    QFETCH(double, progress);
    QFETCH(qint64, received);
    QFETCH(qint64, total);
    // Both functions are static, so the texts are tested without a window. QTEST compares each
    // with the column of the given name.
    QTEST(UpdateDialogController::percentText(progress), "percent");
    QTEST(UpdateDialogController::sizeText(received, total), "size");
}

void TstUpdateDialog::pictures_data() {
    QTest::addColumn<Brightness>("brightness");
    // The row names become the names of the pictures, so renaming a row renames its picture.
    QTest::newRow("offer_light") << Brightness::light;
    QTest::newRow("offer_dark") << Brightness::dark;
}

void TstUpdateDialog::pictures() {
    QFETCH(Brightness, brightness);
    Layer l;
    QVERIFY(l.open(brightness));
    AppRelease r = release();
    // Mixes a heading, a list, entities and paragraphs, so that the picture shows how a change log
    // of several parts is laid out after cleaning.
    r.changelog =
        QStringLiteral("<h3>Что изменилось</h3><ul><li>Расписание открывается быстрее</li><li>Новая тема "
                       "&laquo;Сакура&raquo;</li><li>Уведомления о парах приходят вовремя</li></ul>\n<p>Исправлены "
                       "<b>ошибки</b> входа и синхронизации.</p><p>Спасибо, что пользуетесь Pylo Hub!</p>");
    l.offer(r);
    QTRY_VERIFY(l.shown("updateDialogContent"));
    // The content is shown before the dialog has finished fading in. Waiting for the full opacity
    // of the item around it keeps half-transparent pictures out.
    QTRY_COMPARE(l.item("updateDialogContent")->parentItem()->opacity(), 1.0);
    l.h.saveScreenshot(QString::fromLatin1(QTest::currentDataTag()));
}

// These cases need a real window and QML, so they use the view tests' own main and not the one
// without a GUI.
PYLO_VIEW_TEST_MAIN(TstUpdateDialog)
#include "tst_update_dialog.moc"
