// Whether a release is newer than the running program: the version decides, the build code
// only between equal versions, and codes outside the pattern compare as text.
#include <QtTest>

#include "core/utils/build_version.h"
#include "core/utils/build_version_comparator.h"

using namespace pylo::hub;

// Checks the sign BuildVersionComparator gives for a release against the running program. The
// running side is never passed in: the rows are worked out against the constants
// theRunningIdentity pins, so changing those constants means working the expected signs out again.
class TstBuildVersionComparator : public QObject {
    Q_OBJECT

private slots:
    void theRunningIdentity();
    void compare_data();
    void compare();
};

// Pins the pair the table below assumes. If this fails, failures in compare() follow from the
// moved constants and not from the comparison.
void TstBuildVersionComparator::theRunningIdentity() {
    QCOMPARE(BuildVersion::kVersion, QStringLiteral("3.1.0"));
    QCOMPARE(BuildVersion::kBuildCode, QStringLiteral("26w30g"));
}

void TstBuildVersionComparator::compare_data() {
    QTest::addColumn<QString>("build");
    QTest::addColumn<QString>("version");
    // The sign of compare(): how the running program stands to the release.
    QTest::addColumn<int>("expected");

    QTest::newRow("the running pair") << "26w30g"
                                      << "3.1.0" << 0;
    // The week decides before the letter: 31 beats 30 although a comes before g.
    QTest::newRow("a later day of the next week") << "26w31a"
                                                  << "3.1.0" << -1;
    QTest::newRow("a later year") << "27w01a"
                                  << "3.1.0" << -1;
    QTest::newRow("an earlier day") << "26w30f"
                                    << "3.1.0" << 1;
    QTest::newRow("an earlier year") << "25w52g"
                                     << "3.1.0" << 1;
    // A code without a counter counts as 0, so 1 is newer.
    QTest::newRow("trailing digits beat none") << "26w30g1"
                                               << "3.1.0" << -1;
    QTest::newRow("the letter in either case") << "26w30G"
                                               << "3.1.0" << 0;
    QTest::newRow("a zero counter equals none") << "26w30g0"
                                                << "3.1.0" << 0;
    // As text "026" would sort before "26" and give 1; 0 shows that the parts compare as numbers.
    QTest::newRow("leading zeros are the same number") << "026w030g"
                                                       << "3.1.0" << 0;

    QTest::newRow("a newer version beats an old build") << "20w01a"
                                                        << "3.1.1" << -1;
    QTest::newRow("an older version loses to a new build") << "99w99g"
                                                           << "3.0.9" << 1;
    QTest::newRow("a newer major version") << "01w01a"
                                           << "4.0" << -1;

    // The newer build in this and the next rows shows through only if the versions come out equal.
    // A prefix that spoiled the first piece would make the release older and give 1.
    QTest::newRow("v prefix") << "26w31a"
                              << "v3.1.0" << -1;
    QTest::newRow("V prefix") << "26w31a"
                              << "V3.1.0" << -1;
    QTest::newRow("two pieces") << "26w31a"
                                << "3.1" << -1;
    QTest::newRow("four pieces") << "26w31a"
                                 << "3.1.0.0" << -1;
    QTest::newRow("pre-release ignored") << "26w31a"
                                         << "3.1.0-beta" << -1;
    QTest::newRow("metadata ignored") << "26w31a"
                                      << "3.1.0+5" << -1;
    QTest::newRow("equal versions, equal builds") << "26w30g"
                                                  << "v3.1" << 0;
    // 3.x.0 reads as 3.0.0, older than 3.1.0, so even build 99w99g cannot make it newer.
    QTest::newRow("a piece that is no number counts 0") << "99w99g"
                                                        << "3.x.0" << 1;
    QTest::newRow("a piece beyond 64 bits counts 0") << "99w99g"
                                                     << "3.99999999999999999999" << 1;
    // Cutting at the plus leaves "3.", that is 3.0.0. Reading "+1" as a signed 1 would give 3.1.0,
    // and the build would then decide for -1.
    QTest::newRow("what follows a plus is metadata") << "99w99g"
                                                     << "3.+1.0" << 1;

    QTest::newRow("no pattern: compared as text, after") << "build-5"
                                                         << "3.1.0" << -1;
    // In text order W comes before w, so the codes part at the third character; only the last
    // letter may be in either case.
    QTest::newRow("no pattern: upper-case separator sorts before") << "26W30g"
                                                                   << "3.1.0" << 1;
    QTest::newRow("no pattern: empty sorts before") << ""
                                                    << "3.1.0" << 1;
    QTest::newRow("no pattern: a letter past g") << "26w30h"
                                                 << "3.1.0" << -1;
    QTest::newRow("no pattern: a prefix of the running code") << "26w30"
                                                              << "3.1.0" << 1;

    // Unlike a version piece, an oversized week must not fall to 0: that would put it before week
    // 30 and give 1.
    QTest::newRow("numbers beyond 64 bits compare exactly, newer") << "26w99999999999999999999999a"
                                                                   << "3.1.0" << -1;
    // The zeros carry no value: the week is 30, equal to the running one, and f before g decides.
    QTest::newRow("numbers beyond 64 bits compare exactly, older") << "26w00000000000000000000000030f"
                                                                   << "3.1.0" << 1;
    QTest::newRow("a huge counter is newer") << "26w30g99999999999999999999"
                                             << "3.1.0" << -1;
}

void TstBuildVersionComparator::compare() {
    QFETCH(QString, build);
    QFETCH(QString, version);
    QFETCH(int, expected);
    const int got = BuildVersionComparator::compare(build, version);
    // Only the sign of compare() counts, so any positive or negative result is folded to 1 or -1.
    QCOMPARE((got > 0) - (got < 0), expected);
    // An equal pair is not newer: isNewer must be true for negative signs alone, which ties both
    // methods to one table.
    QCOMPARE(BuildVersionComparator::isNewer(build, version), expected < 0);
}

QTEST_GUILESS_MAIN(TstBuildVersionComparator)
#include "tst_build_version_comparator.moc"
