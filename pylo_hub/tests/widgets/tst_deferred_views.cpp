// The views made when first needed (DeferredView): each is drawn in the kit's look wherever it is
// held (the frame holds the consent question in a holder of no size at its corner), and the list
// the start compiles ahead is exactly the views that are deferred.
#include <QDirIterator>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

#include "look_checks.h"
#include "presentation/analytics/view/analytics_consent_dialog.h"
#include "presentation/qml/deferred_views.h"
#include "test_await.h"
#include "view_harness.h"

using namespace pylo::hub;
using pylo::test::ViewHarness;

// Two of the tests load a small piece of QML into a ViewHarness, open a dialog or popup by a
// signal or a click, wait for a drawn frame, and then fail on whatever lookFaults() reports for
// the window. The third draws nothing: it reads the module's QML sources as text and compares the
// view paths found there with kDeferredViews. A change to how views are declared in QML can
// therefore break it without altering what is on screen.
class TstDeferredViews : public QObject {
    Q_OBJECT

private slots:
    void theConsentQuestionIsTheKitsDialogWhateverHoldsIt_data();
    void theConsentQuestionIsTheKitsDialogWhateverHoldsIt();
    void theModePopupIsDrawnByTheKit();
    void theStartCompilesExactlyTheDeferredViews();
};

void TstDeferredViews::theConsentQuestionIsTheKitsDialogWhateverHoldsIt_data() {
    QTest::addColumn<int>("width");
    QTest::newRow("the narrowest window") << 400;
    QTest::newRow("a wide window") << 1280;
}

void TstDeferredViews::theConsentQuestionIsTheKitsDialogWhateverHoldsIt() {
    QFETCH(int, width);
    // Declared before the harness, so it is destroyed after it: the loaded QML holds a plain
    // pointer to this object.
    AnalyticsConsentDialog question;
    ViewHarness h;
    QQuickItem *view =
        h.loadQml(R"(
import QtQuick
import Pylo.Hub
Rectangle {
    id: frame
    required property AnalyticsConsentQuestion question
    color: Theme.pageBackground
    DeferredView {
        id: holder
        objectName: "consentDialogHolder"
        view: "qml/analytics/AnalyticsConsentDialog.qml"
        properties: ({ controller: frame.question })
    }
    Connections {
        target: frame.question
        function onOpenChanged() { if (frame.question.open) holder.make() }
    }
}
)",
                  {{QStringLiteral("question"), QVariant::fromValue<QObject *>(&question)}}, QSize(width, 700));
    QVERIFY(view);
    // Must come after the QML is loaded: the holder makes its view only in onOpenChanged, so a
    // question opened earlier would change before anything listened. The result is kept and
    // awaited at the end, because it is the click on the confirm button that settles it.
    auto answer = question.show();
    QQuickItem *holder = h.find(QStringLiteral("consentDialogHolder"));
    // The holder's item is null until make() has run, so the null checks come before the read of
    // "opened", and the whole condition is retried.
    QTRY_VERIFY(holder && holder->property("item").value<QObject *>() &&
                holder->property("item").value<QObject *>()->property("opened").toBool());
    QObject *dialog = holder->property("item").value<QObject *>();
    QCOMPARE(dialog->objectName(), QStringLiteral("analyticsConsentDialog"));
    QVERIFY(h.waitForFrame());
    h.saveScreenshot(QStringLiteral("consent_%1").arg(width));
    const QStringList faults = pylo::test::lookFaults(h.window());
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    QVERIFY(ViewHarness::isShown(h.findInWindow(QStringLiteral("analyticsConsentDialogTitle"))));
    h.click(h.findInWindow(QStringLiteral("analyticsConsentDialogConfirm")));
    // The optional must hold true: neither an empty one nor one holding false would compare equal.
    QCOMPARE(pylo::test::await(std::move(answer)), std::optional<bool>(true));
}

void TstDeferredViews::theModePopupIsDrawnByTheKit() {
    ViewHarness h;
    QQuickItem *view = h.loadQml(R"(
import QtQuick
import Pylo.Hub
Rectangle {
    color: Theme.pageBackground
    ScheduleModeMenu { anchors.right: parent.right; y: 4; mode: SchedulePageModel.Week }
}
)",
                                 {}, QSize(480, 600));
    QVERIFY(view);
    h.click(h.find(QStringLiteral("scheduleModeButton")));
    // The button is looked up in the loaded view, but the entry in the whole window, since a
    // popup's content is not a child of the item that opens it.
    QTRY_VERIFY(ViewHarness::isShown(h.findInWindow(QStringLiteral("modeWeek"))));
    QVERIFY(h.waitForFrame());
    h.saveScreenshot(QStringLiteral("mode_popup"));
    const QStringList faults = pylo::test::lookFaults(h.window());
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
}

// Every use of DeferredView in the module names a file the start compiles ahead, and the start
// compiles nothing else: a view made deferred, or made plain again, changes both.
void TstDeferredViews::theStartCompilesExactlyTheDeferredViews() {
    QSet<QString> named;
    // Captures the quoted path, such as qml/analytics/AnalyticsConsentDialog.qml. The match cannot
    // cross a closing brace, so "view" has to be a string literal written before any property
    // whose value contains one, such as "properties: ({ ... })". The word boundary keeps a name
    // like "preview:" from matching.
    const QRegularExpression use(QStringLiteral(R"re(DeferredView\s*\{[^}]*?\bview:\s*"([^"]+)")re"));
    QDirIterator files(QStringLiteral(":/Pylo/Hub/qml"), {QStringLiteral("*.qml")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        for (auto it = use.globalMatch(text); it.hasNext();)
            named.insert(it.next().captured(1));
    }
    // Both sides are sets, so order does not matter and a view used in several places counts once.
    QSet<QString> compiled;
    for (const char *file : kDeferredViews) {
        compiled.insert(QString::fromLatin1(file));
        // Entries are relative to the module's root, in the same form as the "view" strings. The
        // existence check catches a path misspelled alike in the list and in the QML, which the
        // comparison below would accept.
        QVERIFY2(QFile::exists(QStringLiteral(":/Pylo/Hub/") + QString::fromLatin1(file)), file);
    }
    QCOMPARE(named, compiled);
}

PYLO_VIEW_TEST_MAIN(TstDeferredViews)
#include "tst_deferred_views.moc"
