// The consent question: the dialog's answers, and when the main-tab frame asks and what it
// stores, over the real repository and its real files.
#include <QtTest>

#include "analytics_test_support.h"
#include "core/analytics/analytics_consent_dialog.h"
#include "core/analytics/analytics_consent_gate.h"

using namespace pylo::hub;
using analytics_test::Bench;
using pylo::test::await;

// Cases that need storage build their own Bench, so an answer stored in one cannot decide another.
// The prompt takes two predicates, first whether the frame is shown and then whether the user is
// signed in, and its check() yields the consent it stored, or nullopt when it stored nothing.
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
};

// An empty optional means the question went unanswered, which must stay distinct from false, a
// refusal. The choice column holds the name of the dialog method to call.
void TstAnalyticsConsent::theDialogAnswersWhatWasChosen_data() {
    QTest::addColumn<QString>("choice");
    QTest::addColumn<std::optional<bool>>("answer");
    QTest::newRow("Разрешить") << QStringLiteral("allow") << std::optional<bool>(true);
    QTest::newRow("Отклонить") << QStringLiteral("decline") << std::optional<bool>(false);
    QTest::newRow("closed otherwise") << QStringLiteral("dismiss") << std::optional<bool>();
}

void TstAnalyticsConsent::theDialogAnswersWhatWasChosen() {
    QFETCH(QString, choice);
    QFETCH(std::optional<bool>, answer);
    AnalyticsConsentDialog dialog;
    QSignalSpy opened(&dialog, &AnalyticsConsentDialog::openChanged);
    // Both tasks are held and awaited only after the choice, so one answer has to resolve two
    // callers.
    auto first = dialog.show();
    auto second = dialog.show(); // asked again while open: the same question
    QVERIFY(dialog.isOpen());
    QCOMPARE(opened.size(), 1);
    // Called by name through the meta-object, so allow, decline and dismiss must stay slots or
    // invokable methods. A name that is not found leaves the dialog open, and the next check
    // fails.
    QMetaObject::invokeMethod(&dialog, choice.toLatin1().constData());
    QVERIFY(!dialog.isOpen());
    QCOMPARE(await(std::move(first)), answer);
    QCOMPARE(await(std::move(second)), answer);
    dialog.allow(); // closed: a late click answers nothing
    // One change for opening and one for closing; a third would mean that the late allow() had
    // touched the dialog's state.
    QCOMPARE(opened.size(), 2);
}

void TstAnalyticsConsent::decliningStoresDeniedAndOnlyCrashesAreRecorded() {
    Bench bench;
    auto repo = bench.repository();
    AnalyticsConsentDialog dialog;
    AnalyticsConsentPrompt prompt(repo, &dialog, [] { return true; }, [] { return true; });
    auto check = prompt.check();
    // check() stops at the open question, so the test has to let it get that far before answering;
    // only then can the task be awaited.
    QVERIFY(pylo::test::spinUntil([&] { return dialog.isOpen(); }));
    dialog.decline();
    QCOMPARE(await(std::move(check)), std::optional<AnalyticsConsent>(AnalyticsConsent::denied));
    QCOMPARE(bench.prefs->getString(AnalyticsRepositoryImpl::kConsentKey), std::optional<QString>(QStringLiteral("denied")));
    // With consent denied, screen_view is dropped and crash is kept, so two tracked events leave
    // one row.
    await(repo->track(QStringLiteral("screen_view")));
    await(repo->track(QStringLiteral("crash")));
    QCOMPARE(bench.rows().size(), 1);
    QCOMPARE(bench.rows().front().name, QStringLiteral("crash"));
    // Decided: the next check does not ask.
    QCOMPARE(await(prompt.check()), std::nullopt);
    QVERIFY(!dialog.isOpen());
}

// Each row breaks one condition for asking: no answer stored, frame shown, user signed in, no
// question open. With all four met, as in the declining test, the dialog opens.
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
    // Rows without a stored name leave the key unset instead of writing an empty value.
    if (!stored.isEmpty())
        bench.prefs->setString(AnalyticsRepositoryImpl::kConsentKey, stored);
    auto repo = bench.repository();
    AnalyticsConsentDialog dialog;
    // Keeps the earlier question's task until the end of the test; nobody answers it, so the
    // dialog stays open throughout.
    std::optional<QCoro::Task<std::optional<bool>>> pending;
    if (alreadyOpen)
        pending.emplace(dialog.show());
    // Attached after the earlier show(), so that opening is not counted and a size of 0 means the
    // prompt left the dialog alone.
    QSignalSpy opened(&dialog, &AnalyticsConsentDialog::openChanged);
    AnalyticsConsentPrompt prompt(repo, &dialog, [shown] { return shown; }, [authenticated] { return authenticated; });
    QCOMPARE(await(prompt.check()), std::nullopt);
    QCOMPARE(opened.size(), 0);
    // Storage is unchanged too. For rows with no stored name this compares how the repository
    // reads a missing key with how an empty name is parsed.
    QCOMPARE(await(repo->getConsent()), analyticsConsentFromName(stored));
}

void TstAnalyticsConsent::noAnswerStoresNothingAndTheNextCheckAsksAgain() {
    Bench bench;
    auto repo = bench.repository();
    AnalyticsConsentDialog dialog;
    AnalyticsConsentPrompt prompt(repo, &dialog, [] { return true; }, [] { return true; });
    auto check = prompt.check();
    QVERIFY(pylo::test::spinUntil([&] { return dialog.isOpen(); }));
    dialog.dismiss();
    QCOMPARE(await(std::move(check)), std::nullopt);
    // Looks for the key itself, since a stored name that reads back as unknown would slip past
    // getConsent().
    QVERIFY(!bench.prefs->contains(AnalyticsRepositoryImpl::kConsentKey));
    auto again = prompt.check();
    QVERIFY(pylo::test::spinUntil([&] { return dialog.isOpen(); }));
    dialog.allow();
    QCOMPARE(await(std::move(again)), std::optional<AnalyticsConsent>(AnalyticsConsent::granted));
    QCOMPARE(bench.prefs->getString(AnalyticsRepositoryImpl::kConsentKey), std::optional<QString>(QStringLiteral("granted")));
}

// The shown predicate counts again once the answer arrives: it is true when the question opens and
// false when allow() comes, so the answer is dropped.
void TstAnalyticsConsent::anAnswerAfterTheFrameWentIsNotStored() {
    Bench bench;
    auto repo = bench.repository();
    AnalyticsConsentDialog dialog;
    // Captured by reference, so the change below reaches the prompt that is already waiting.
    bool shown = true;
    AnalyticsConsentPrompt prompt(repo, &dialog, [&shown] { return shown; }, [] { return true; });
    auto check = prompt.check();
    QVERIFY(pylo::test::spinUntil([&] { return dialog.isOpen(); }));
    shown = false;
    dialog.allow();
    QCOMPARE(await(std::move(check)), std::nullopt);
    QCOMPARE(await(repo->getConsent()), AnalyticsConsent::unknown);
}

// The dialog is driven as a plain object with no window, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TstAnalyticsConsent)
#include "tst_analytics_consent.moc"
