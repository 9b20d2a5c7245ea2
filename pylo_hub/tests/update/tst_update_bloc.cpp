// The update holder over the real use cases, whose repository and installer the test answers,
// and the real preferences file: the check's outcomes, postponing, the progress throttle, and
// that nothing running is undone by a check or a second download.
#include <QtTest>

#include "update_test_support.h"

using namespace pylo::hub;
using namespace update_test;
using pylo::core::Left;
using pylo::core::Right;

namespace {

// The states are compared through their text form. The release shows as version and build code
// joined by an underscore, the same form that ends the ignored_update_ preference key.
const QString kAvailableAuto = QStringLiteral("UpdateAvailable(release: 3.2.0_26w35b, isManual: false)");
const QString kAvailableManual = QStringLiteral("UpdateAvailable(release: 3.2.0_26w35b, isManual: true)");
const QString kNoneAuto = QStringLiteral("UpdateNotAvailable(isManual: false)");
const QString kNoneManual = QStringLiteral("UpdateNotAvailable(isManual: true)");

} // namespace

// Each case builds its own Rig, sends events to the holder and compares the texts of the states
// that follow. The repository's answer must be set before the event that asks for it.
class TstUpdateBloc : public QObject {
    Q_OBJECT

private slots:
    void aCheckEndsInItsOutcome_data();
    void aCheckEndsInItsOutcome();
    void theChannelComesFromThePreferences();
    void postponingHoldsOnlyAnOfferedRelease();
    void progressIsForwardedAtMostEvery100ms_data();
    void progressIsForwardedAtMostEvery100ms();
    void aDownloadEndsReadyOrInAManualError_data();
    void aDownloadEndsReadyOrInAManualError();
    void nothingRunningIsUndoneByACheckOrASecondDownload();
};

// Crosses what the repository finds with what the user did earlier and with who asked. Postponing
// and ignoring silence automatic checks alone; a manual check still offers the release.
void TstUpdateBloc::aCheckEndsInItsOutcome_data() {
    QTest::addColumn<QString>("found");  // "failure", "none" or "release"
    QTest::addColumn<QString>("before"); // "", "postponed" or "ignored"
    QTest::addColumn<bool>("manual");
    QTest::addColumn<QString>("expected");
    // The %1 is filled in per row, since a failed check keeps the flag of the request that started
    // it.
    const QString error =
        QStringLiteral("UpdateError(message: Ошибка проверки обновлений: ошибка сервера (500), isManual: %1)");
    QTest::newRow("failure, automatic") << "failure"
                                        << "" << false << error.arg(QStringLiteral("false"));
    QTest::newRow("failure, manual") << "failure"
                                     << "" << true << error.arg(QStringLiteral("true"));
    QTest::newRow("none, automatic") << "none"
                                     << "" << false << kNoneAuto;
    QTest::newRow("none, manual") << "none"
                                  << "" << true << kNoneManual;
    QTest::newRow("available, automatic") << "release"
                                          << "" << false << kAvailableAuto;
    QTest::newRow("available, manual") << "release"
                                       << "" << true << kAvailableManual;
    // The quiet outcome is the same state as finding no release, so the view needs no separate
    // case for a postponed one.
    QTest::newRow("postponed, automatic: quiet") << "release"
                                                 << "postponed" << false << kNoneAuto;
    QTest::newRow("postponed, manual: offered") << "release"
                                                << "postponed" << true << kAvailableManual;
    QTest::newRow("ignored, automatic: quiet") << "release"
                                               << "ignored" << false << kNoneAuto;
    QTest::newRow("ignored, manual: offered") << "release"
                                              << "ignored" << true << kAvailableManual;
}

void TstUpdateBloc::aCheckEndsInItsOutcome() {
    QFETCH(QString, found);
    QFETCH(QString, before);
    QFETCH(bool, manual);
    QFETCH(QString, expected);
    Rig rig;
    // The "none" rows set nothing: the Rig's repository then answers that there is no release.
    if (found == QLatin1String("failure"))
        rig.repository->latest =
            Left(pylo::core::ServerFailure(QStringLiteral("Ошибка проверки обновлений: ошибка сервера (500)")));
    else if (found == QLatin1String("release"))
        rig.repository->latest = Right(std::optional<AppRelease>(release()));
    // Postponing takes effect only on an offered release, so that setup has to run a check first.
    // Ignoring is just a preference and can be written directly.
    if (before == QLatin1String("postponed")) {
        rig.send(CheckForUpdatesRequested{false});
        QCOMPARE(rig.last(), kAvailableAuto);
        rig.send(PostponeUpdateRequested{});
        QCOMPARE(rig.last(), QStringLiteral("UpdatePostponed()"));
    } else if (before == QLatin1String("ignored")) {
        rig.preferences->setBool(QStringLiteral("ignored_update_3.2.0_26w35b"), true);
    }
    // Drops the states of the setup, so that the list below holds this check alone: first
    // CheckingUpdates, then exactly one outcome.
    rig.states.clear();
    rig.send(CheckForUpdatesRequested{manual});
    QCOMPARE(rig.states, (QStringList{QStringLiteral("CheckingUpdates()"), expected}));
    QCOMPARE(rig.bloc->isManual(), manual && expected.contains(QLatin1String("isManual: true")));

    // A manual check clears the postponement: the next automatic one offers the release again.
    if (before == QLatin1String("postponed") && manual) {
        rig.send(PostponeUpdateRequested{});
        rig.send(CheckForUpdatesRequested{true});
        // The last postponement comes after the last manual check, so it holds, and the automatic
        // check below reports no update.
        rig.send(PostponeUpdateRequested{});
        rig.states.clear();
        rig.send(CheckForUpdatesRequested{false});
        QCOMPARE(rig.last(), kNoneAuto);
    }
}

// With no channel stored the check asks for "stable". The preference is read again at each check,
// so a change takes effect in the same holder without a restart.
void TstUpdateBloc::theChannelComesFromThePreferences() {
    Rig rig;
    rig.send(CheckForUpdatesRequested{true});
    rig.preferences->setString(QStringLiteral("update_channel"), QStringLiteral("beta"));
    rig.send(CheckForUpdatesRequested{true});
    QCOMPARE(rig.repository->channels, (QStringList{QStringLiteral("stable"), QStringLiteral("beta")}));
}

// The failed download replaces the offer as the current state, so there is no release left for the
// postponement to hold. The event still leads to UpdatePostponed, and the next automatic check
// offers the release again.
void TstUpdateBloc::postponingHoldsOnlyAnOfferedRelease() {
    Rig rig;
    rig.repository->latest = Right(std::optional<AppRelease>(release()));
    rig.repository->downloaded = Left(pylo::core::ServerFailure(QStringLiteral("Ошибка скачивания обновления: нет сети")));
    rig.send(CheckForUpdatesRequested{false});
    rig.send(StartDownloadRequested{release()});
    // The check was automatic, yet the error is marked manual, because the user started the
    // download.
    QCOMPARE(rig.last(), QStringLiteral("UpdateError(message: Ошибка скачивания обновления: нет сети, isManual: true)"));
    // "Позже" after a failed download closes the dialog without postponing anything.
    rig.send(PostponeUpdateRequested{});
    QCOMPARE(rig.last(), QStringLiteral("UpdatePostponed()"));
    rig.send(CheckForUpdatesRequested{false});
    QCOMPARE(rig.last(), kAvailableAuto);
}

// A chunk is its time in milliseconds, the bytes received and the total. The times are given in
// the table, so the throttle is tested without real waiting.
void TstUpdateBloc::progressIsForwardedAtMostEvery100ms_data() {
    QTest::addColumn<QList<Chunk>>("chunks");
    QTest::addColumn<QStringList>("forwarded"); // received/total of each progress state after the first
    // 1000 passes as the first. 1050 and 1099 come 50 and 99 ms after it and are dropped; 1100 is
    // exactly 100 ms after it and passes. 1150 is only 50 ms later, but 100 of 100 bytes is the
    // end and must be shown.
    QTest::newRow("many chunks within 100 ms give one state, the last always one")
        << QList<Chunk>{{1000, 10, 100}, {1050, 20, 100}, {1099, 30, 100}, {1100, 40, 100}, {1150, 100, 100}}
        << QStringList{"10/100", "40/100", "100/100"};
    // The second chunk comes 10 ms after the first and passes only because it completes the
    // download.
    QTest::newRow("the first chunk passes")
        << QList<Chunk>{{1700000000000, 5, 10}, {1700000000010, 10, 10}} << QStringList{"5/10", "10/10"};
    // With a total of 0 there is no fraction to show, so both chunks are dropped although they lie
    // 1000 ms apart.
    QTest::newRow("no length: no progress at all") << QList<Chunk>{{1000, 10, 0}, {2000, 20, 0}} << QStringList{};
}

void TstUpdateBloc::progressIsForwardedAtMostEvery100ms() {
    QFETCH(QList<Chunk>, chunks);
    QFETCH(QStringList, forwarded);
    Rig rig;
    rig.repository->chunks = chunks;
    // Holds the download open after its last chunk; otherwise ReadyToInstall would replace the
    // progress before it could be read.
    rig.repository->waitForGate = true;
    QStringList seen;
    // Connected before the download starts, since the chunks arrive while the event is being
    // handled. The condition on the total leaves out the opening state, which reports zeros.
    QObject::connect(rig.bloc.get(), &pylo::core::StateHolderBase::stateChanged, rig.bloc.get(), [&] {
        if (rig.bloc->downloading() && rig.bloc->totalBytes() > 0)
            seen << QStringLiteral("%1/%2").arg(rig.bloc->receivedBytes()).arg(rig.bloc->totalBytes());
    });
    rig.send(StartDownloadRequested{release()});
    QCOMPARE(rig.states.first(), QStringLiteral("DownloadingUpdate(progress: 0, received: 0, total: 0)"));
    QCOMPARE(seen, forwarded);
    // The progress is the plain quotient, so 100 of 100 gives 1.0. Without a length it stays 0.0
    // and nothing is divided by zero.
    if (!forwarded.isEmpty()) {
        const Chunk &lastChunk = chunks.last();
        QCOMPARE(rig.bloc->progress(), double(lastChunk.received) / double(lastChunk.total));
    } else {
        QCOMPARE(rig.bloc->progress(), 0.0);
    }
    // The rest of the download runs through the event loop, so the events must be drained before
    // the final state can be read.
    rig.repository->gate.open();
    pylo::test::drainEvents();
    QCOMPARE(rig.last(), QStringLiteral("ReadyToInstall()"));
}

// A finished download is not yet a success: the file must also reach the installer, and a failure
// there ends in the same kind of error as a failed download.
void TstUpdateBloc::aDownloadEndsReadyOrInAManualError_data() {
    QTest::addColumn<bool>("installerFails");
    QTest::addColumn<QString>("expected");
    QTest::newRow("handed over") << false << QStringLiteral("ReadyToInstall()");
    QTest::newRow("the hand-over fails")
        << true
        << QStringLiteral("UpdateError(message: Exception: Не удалось запустить установщик Windows: нет, isManual: true)");
}

void TstUpdateBloc::aDownloadEndsReadyOrInAManualError() {
    QFETCH(bool, installerFails);
    QFETCH(QString, expected);
    Rig rig;
    rig.installer->fails = installerFails;
    rig.send(StartDownloadRequested{release()});
    QCOMPARE(rig.last(), expected);
    // One attempt in both rows: a failing installer is not tried again by itself.
    QCOMPARE(rig.installer->installs, 1);
}

// Goes through an open offer, a running download and a finished one in a single holder, since each
// stage needs the state the one before it left.
void TstUpdateBloc::nothingRunningIsUndoneByACheckOrASecondDownload() {
    Rig rig;
    rig.repository->latest = Right(std::optional<AppRelease>(release()));
    rig.send(CheckForUpdatesRequested{false});
    QCOMPARE(rig.last(), kAvailableAuto);
    // The hourly check while the offer is open: nothing happens, so no second dialog.
    rig.states.clear();
    rig.send(CheckForUpdatesRequested{false});
    // Not even CheckingUpdates may appear, because that state would take the place of the offer.
    QVERIFY(rig.states.isEmpty());

    // Half the bytes and a closed gate keep the download in progress while the next events arrive.
    rig.repository->chunks = {{1000, 50, 100}};
    rig.repository->waitForGate = true;
    rig.send(StartDownloadRequested{release()});
    QVERIFY(rig.bloc->downloading());
    QCOMPARE(rig.bloc->receivedBytes(), qint64(50));
    rig.states.clear();
    // Neither check replaces the running download, and a second "Обновить" starts nothing.
    rig.send(CheckForUpdatesRequested{false});
    rig.send(CheckForUpdatesRequested{true});
    rig.send(StartDownloadRequested{release()});
    QVERIFY(rig.states.isEmpty());
    QCOMPARE(rig.repository->downloads, 1);
    // Only the very first check asked the repository; the three later ones were turned away before
    // reaching it.
    QCOMPARE(rig.repository->channels.size(), 1);

    rig.repository->gate.open();
    pylo::test::drainEvents();
    // The list was cleared during the download, so this single entry also shows that the refused
    // events were not queued to run afterwards.
    QCOMPARE(rig.states, QStringList{QStringLiteral("ReadyToInstall()")});
    QCOMPARE(rig.installer->installs, 1);
    // Progress that comes when no download is shown is dropped.
    rig.bloc->reportProgress(100, 100);
    // 100 of 100 would pass the throttle as a last chunk, so it is the state that keeps it out.
    // Draining gives a late state the chance to show up.
    pylo::test::drainEvents();
    QCOMPARE(rig.last(), QStringLiteral("ReadyToInstall()"));
}

// The holder needs an event loop but no window, so the case runs without a GUI application.
QTEST_GUILESS_MAIN(TstUpdateBloc)
#include "tst_update_bloc.moc"
