// The consent question: the dialog's answers, and when the main-tab frame asks and what it
// stores, over the real repository and its real files.
#include <QAccessible>
#include <QtTest>

#include <QQuickItem>
#include <QQuickWindow>

#include "analytics_test_support.h"
#include "core/analytics/analytics_consent_gate.h"
#include "presentation/analytics/view/analytics_consent_dialog.h"
#include "view_harness.h"

using namespace pylo::hub;
using analytics_test::Bench;
using pylo::test::await;

// The tests start a question as a task, spin the event loop until the dialog is open, answer it
// through the dialog and only then await the task. Awaiting earlier would hang, because the answer
// comes from the same thread. The prompt asks two callbacks whether the frame is shown and the
// user signed in, and the tests then check both its result and what the repository stored. One
// test uses the dialog object alone, and the last one puts the real view in front of it and
// presses its buttons.
class TstAnalyticsConsent : public QObject {
    Q_OBJECT

private slots:
    void theDialogAnswersWhatWasChosen_data();
    void theDialogAnswersWhatWasChosen();
    void decliningStoresDeniedAndOnlyCrashesAreRecorded();
    void nothingIsAsked_data();
    void nothingIsAsked();
    void noAnswerStoresNothingAndTheNextCheckAsksAgain();
    void anAnswerAfterTheFrameWentIsNotStored();
    void aDialogThatGoesWhileOpenAnswersNothing();
    void theViewAsksInItsOwnWordsAndOnlyItsButtonsClose_data();
    void theViewAsksInItsOwnWordsAndOnlyItsButtonsClose();
};

namespace {

// Keeps the position in scene coordinates, so that texts with different parents can be sorted
// together.
struct PlacedText {
    QPointF at;
    QString text;
};

// Walks the item tree and skips a hidden item with everything below it, since its children are not
// shown either.
void collectTexts(QQuickItem *item, QList<PlacedText> &out) {
    if (!item || !item->isVisible())
        return;
    const QVariant text = item->property("text");
    // Other items, such as a button, have a text property too. Taking just the items that draw
    // text keeps a button's label from being listed twice.
    if (text.isValid() && !text.toString().isEmpty() && item->inherits("QQuickText"))
        out.append({item->mapToScene(QPointF(0, 0)), text.toString()});
    for (QQuickItem *child : item->childItems())
        collectTexts(child, out);
}

// Every text shown in the window, as a reader meets them: top to bottom, then left to right.
QStringList textsInReadingOrder(QQuickItem *root) {
    QList<PlacedText> placed;
    collectTexts(root, placed);
    std::sort(placed.begin(), placed.end(), [](const PlacedText &a, const PlacedText &b) {
        // Texts whose tops differ by 2 pixels or less count as one line, and x decides between
        // them. Tops of 600 and 601 are read from left to right, while 600 and 620 are read
        // downwards.
        if (qAbs(a.at.y() - b.at.y()) > 2)
            return a.at.y() < b.at.y();
        return a.at.x() < b.at.x();
    });
    QStringList out;
    for (const auto &p : placed)
        out << p.text;
    return out;
}

} // namespace

// An answer has three forms: yes, no, and an empty optional for a dialog closed without a choice.
// The last must stay distinct from a refusal.
void TstAnalyticsConsent::theDialogAnswersWhatWasChosen_data() {
    QTest::addColumn<QString>("choice");
    QTest::addColumn<std::optional<bool>>("answer");
    QTest::newRow("Разрешить") << QStringLiteral("allow") << std::optional<bool>(true);
    QTest::newRow("Отклонить") << QStringLiteral("decline") << std::optional<bool>(false);
    QTest::newRow("closed otherwise") << QStringLiteral("dismiss") << std::optional<bool>();
}

// The choice is the name of a method of the dialog, called by name. Two tasks wait on the same
// question, and both must get the one answer.
void TstAnalyticsConsent::theDialogAnswersWhatWasChosen() {
    QFETCH(QString, choice);
    QFETCH(std::optional<bool>, answer);
    AnalyticsConsentDialog dialog;
    QSignalSpy opened(&dialog, &AnalyticsConsentDialog::openChanged);
    auto first = dialog.show();
    auto second = dialog.show(); // asked again while open: the same question
    QVERIFY(dialog.isOpen());
    // The second show() must not signal again, because the dialog was already open.
    QCOMPARE(opened.size(), 1);
    QMetaObject::invokeMethod(&dialog, choice.toLatin1().constData());
    QVERIFY(!dialog.isOpen());
    QCOMPARE(await(std::move(first)), answer);
    QCOMPARE(await(std::move(second)), answer);
    dialog.allow(); // closed: a late click answers nothing
    // One signal for opening and one for closing. A third would mean that the late click had
    // changed something.
    QCOMPARE(opened.size(), 2);
}

// Goes from the question to its effect: the refusal is returned, stored under its name, obeyed
// when events are tracked, and remembered by the next check.
void TstAnalyticsConsent::decliningStoresDeniedAndOnlyCrashesAreRecorded() {
    Bench bench;
    auto repo = bench.repository();
    AnalyticsConsentDialog dialog;
    AnalyticsConsentPrompt prompt(
        repo, &dialog, [] { return true; }, [] { return true; });
    auto check = prompt.check();
    // The dialog is waited for because check() need not have opened it by the time it returns its
    // task.
    QVERIFY(pylo::test::spinUntil([&] { return dialog.isOpen(); }));
    dialog.decline();
    QCOMPARE(await(std::move(check)), std::optional<AnalyticsConsent>(AnalyticsConsent::denied));
    QCOMPARE(bench.prefs->getString(AnalyticsRepositoryImpl::kConsentKey), std::optional<QString>(QStringLiteral("denied")));
    await(repo->track(QStringLiteral("screen_view")));
    await(repo->track(QStringLiteral("crash")));
    // Two events were tracked and one row is left: after a refusal the screen view is dropped
    // while the crash is still recorded.
    QCOMPARE(bench.rows().size(), 1);
    QCOMPARE(bench.rows().front().name, QStringLiteral("crash"));
    // Decided: the next check does not ask.
    QCOMPARE(await(prompt.check()), std::nullopt);
    QVERIFY(!dialog.isOpen());
}

// In each row one thing alone stands in the way of the question: an answer already stored, no
// sign-in, a hidden frame, or a question that is already open. An empty "stored" means that
// nothing is written to the preferences.
void TstAnalyticsConsent::nothingIsAsked_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("authenticated");
    QTest::addColumn<bool>("alreadyOpen");
    QTest::newRow("granted") << QStringLiteral("granted") << true << true << false;
    QTest::newRow("denied") << QStringLiteral("denied") << true << true << false;
    QTest::newRow("signed out") << QString() << true << false << false;
    QTest::newRow("frame not shown") << QString() << false << true << false;
    QTest::newRow("question already open") << QString() << true << true << true;
}

void TstAnalyticsConsent::nothingIsAsked() {
    QFETCH(QString, stored);
    QFETCH(bool, shown);
    QFETCH(bool, authenticated);
    QFETCH(bool, alreadyOpen);
    Bench bench;
    if (!stored.isEmpty())
        bench.prefs->setString(AnalyticsRepositoryImpl::kConsentKey, stored);
    auto repo = bench.repository();
    AnalyticsConsentDialog dialog;
    std::optional<QCoro::Task<std::optional<bool>>> pending;
    // Opened before the spy is created, so the spy counts only what the prompt does. The task is
    // kept in the optional so that this question stays pending throughout the test.
    if (alreadyOpen)
        pending.emplace(dialog.show());
    QSignalSpy opened(&dialog, &AnalyticsConsentDialog::openChanged);
    AnalyticsConsentPrompt prompt(
        repo, &dialog, [shown] { return shown; }, [authenticated] { return authenticated; });
    // With a question already open the check must return at once with no result. If it joined that
    // question, this await would never end, since nobody answers it.
    QCOMPARE(await(prompt.check()), std::nullopt);
    QCOMPARE(opened.size(), 0);
    // The check must leave the stored consent as it was, whether there was an answer or none.
    QCOMPARE(await(repo->getConsent()), analyticsConsentFromName(stored));
}

// Closing without a choice leaves no key at all, so the next check finds nothing decided and opens
// the same dialog again. The second round ends with an answer, which is stored.
void TstAnalyticsConsent::noAnswerStoresNothingAndTheNextCheckAsksAgain() {
    Bench bench;
    auto repo = bench.repository();
    AnalyticsConsentDialog dialog;
    AnalyticsConsentPrompt prompt(
        repo, &dialog, [] { return true; }, [] { return true; });
    auto check = prompt.check();
    QVERIFY(pylo::test::spinUntil([&] { return dialog.isOpen(); }));
    dialog.dismiss();
    QCOMPARE(await(std::move(check)), std::nullopt);
    QVERIFY(!bench.prefs->contains(AnalyticsRepositoryImpl::kConsentKey));
    auto again = prompt.check();
    QVERIFY(pylo::test::spinUntil([&] { return dialog.isOpen(); }));
    dialog.allow();
    QCOMPARE(await(std::move(again)), std::optional<AnalyticsConsent>(AnalyticsConsent::granted));
    QCOMPARE(bench.prefs->getString(AnalyticsRepositoryImpl::kConsentKey),
             std::optional<QString>(QStringLiteral("granted")));
}

// The frame goes away between the question and the answer. The callback reads the variable by
// reference, so the prompt sees the change only if it asks again after the answer. Then even an
// "allow" is neither returned nor stored.
void TstAnalyticsConsent::anAnswerAfterTheFrameWentIsNotStored() {
    Bench bench;
    auto repo = bench.repository();
    AnalyticsConsentDialog dialog;
    bool shown = true;
    AnalyticsConsentPrompt prompt(
        repo, &dialog, [&shown] { return shown; }, [] { return true; });
    auto check = prompt.check();
    QVERIFY(pylo::test::spinUntil([&] { return dialog.isOpen(); }));
    shown = false;
    dialog.allow();
    QCOMPARE(await(std::move(check)), std::nullopt);
    QCOMPARE(await(repo->getConsent()), AnalyticsConsent::unknown);
}

// Held by a unique_ptr so that the test can destroy the dialog while a question is open. The
// prompt gets a plain pointer and does not own it.
void TstAnalyticsConsent::aDialogThatGoesWhileOpenAnswersNothing() {
    Bench bench;
    auto repo = bench.repository();
    auto dialog = std::make_unique<AnalyticsConsentDialog>();
    AnalyticsConsentPrompt prompt(
        repo, dialog.get(), [] { return true; }, [] { return true; });
    auto check = prompt.check();
    QVERIFY(pylo::test::spinUntil([&] { return dialog->isOpen(); }));
    auto direct = dialog->show(); // a second asker of the same question
    // At this moment two tasks are waiting, the prompt's and the direct one. Destroying the dialog
    // must finish both.
    dialog.reset();
    // Both askers go on, with no answer, instead of waiting for ever.
    QCOMPARE(await(std::move(direct)), std::nullopt);
    QCOMPARE(await(std::move(check)), std::nullopt);
    QVERIFY(!bench.prefs->contains(AnalyticsRepositoryImpl::kConsentKey));
}

// Runs each of the two buttons with the mouse and through the accessibility interface. The cancel
// button must give a real "no", not the empty answer of a closed dialog.
void TstAnalyticsConsent::theViewAsksInItsOwnWordsAndOnlyItsButtonsClose_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("answer");
    // A screen reader presses through the accessibility interface, not with the mouse.
    QTest::addColumn<bool>("assistive");
    QTest::newRow("Разрешить") << QStringLiteral("analyticsConsentDialogConfirm") << true << false;
    QTest::newRow("Отклонить") << QStringLiteral("analyticsConsentDialogCancel") << false << false;
    QTest::newRow("Разрешить, screen reader") << QStringLiteral("analyticsConsentDialogConfirm") << true << true;
    QTest::newRow("Отклонить, screen reader") << QStringLiteral("analyticsConsentDialogCancel") << false << true;
}

void TstAnalyticsConsent::theViewAsksInItsOwnWordsAndOnlyItsButtonsClose() {
    QFETCH(QString, button);
    QFETCH(bool, answer);
    QFETCH(bool, assistive);
    // Used without a prompt or a repository, so what is awaited at the end is the bare answer the
    // view passed on.
    AnalyticsConsentDialog controller;
    pylo::test::ViewHarness h;
    QQuickItem *view =
        h.loadQml("import QtQuick\nimport Pylo.Hub\n"
                  "Item {\n"
                  "    id: frame\n"
                  "    required property AnalyticsConsentQuestion consent\n"
                  "    AnalyticsConsentDialog { controller: frame.consent }\n"
                  "}\n",
                  {{QStringLiteral("consent"), QVariant::fromValue<QObject *>(&controller)}}, QSize(800, 700));
    QVERIFY(view);
    QObject *dialog = view->findChild<QObject *>(QStringLiteral("analyticsConsentDialog"));
    QVERIFY(dialog);
    // The dialog exists as soon as the view is loaded but must stay hidden until the controller
    // asks.
    QCOMPARE(dialog->property("visible").toBool(), false);

    auto question = controller.show();
    // Waits for "opened" and not just "visible", so that the texts are read and the buttons
    // pressed once the dialog has finished opening.
    QVERIFY(QTest::qWaitFor([&] { return dialog->property("opened").toBool(); }));
    // Starts at the window's root item because a dialog is placed in the window's overlay, outside
    // the loaded item. The two button labels share a line, so the left one, the refusal, comes
    // first.
    QCOMPARE(textsInReadingOrder(h.window()->contentItem()),
             (QStringList{"Анонимная аналитика",
                          // One paragraph of the dialog, joined on purpose: it is split to fit the line.
                          // NOLINTNEXTLINE(bugprone-suspicious-missing-comma)
                          "Мы собираем анонимную статистику использования приложения, чтобы улучшать его работу и "
                          "находить ошибки.",
                          "Что мы собираем:", "• Время загрузки экранов", "• Использование функций",
                          "• Информация об ошибках", "• Тип устройства и версия ОС",
                          "Мы НЕ собираем:", "• Пароли и личные данные", "• Содержимое расписания", "• Тексты новостей",
                          "Вы можете изменить это решение в любое время в настройках.", "Отклонить", "Разрешить"}));
    h.saveScreenshot(QStringLiteral("consent_dialog"));

    // Neither a press outside it nor Escape closes it.
    QTest::mouseClick(h.window(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    h.pressKey(Qt::Key_Escape);
    // Gives the view a frame to react. Without it the checks below could pass before a wrong
    // closing had begun.
    h.waitForFrame();
    QVERIFY(dialog->property("visible").toBool());
    QVERIFY(dialog->property("opened").toBool());
    // Staying on screen is not enough: the question itself must also still be unanswered.
    QVERIFY(!question.isReady());

    QQuickItem *target = h.findInWindow(button);
    QVERIFY(target);
    if (assistive) {
        // Presses the way a screen reader does, which needs the button to offer an action
        // interface and to report itself as a button. A control that reacts to the mouse alone
        // would fail here.
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(target);
        QVERIFY(accessible && accessible->actionInterface());
        QCOMPARE(accessible->role(), QAccessible::Button);
        accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    } else {
        h.click(target);
    }
    QCOMPARE(await(std::move(question)), std::optional<bool>(answer));
    // The dialog may take some frames to disappear after the answer is given, so its hiding is
    // waited for and not checked at once.
    QVERIFY(QTest::qWaitFor([&] { return !dialog->property("visible").toBool(); }));
    QVERIFY(!controller.isOpen());
}

PYLO_VIEW_TEST_MAIN(TstAnalyticsConsent)
#include "tst_analytics_consent.moc"
