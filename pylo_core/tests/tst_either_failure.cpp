/*
 * Checks the two-sided result type: a value is built from Left or Right, and fold() hands the side
 * that is present to the matching function and returns its answer. The rows run the same checks
 * once per side, with call counters to prove that the other function stays untouched. Equality
 * looks at the side and at the content, and direct access to the absent side throws.
 */
#include <QtTest>

#include <memory>

#include "error/failure.h"
#include "utils/either.h"

using namespace pylo::core;

class TstEitherFailure : public QObject {
    Q_OBJECT

private slots:
    void foldCallsOneSide_data();
    void foldCallsOneSide();
    void unitAndEquality();
    void readingTheWrongSideThrows();
};

void TstEitherFailure::foldCallsOneSide_data() {
    QTest::addColumn<bool>("left");
    QTest::newRow("left") << true;
    QTest::newRow("right") << false;
}

void TstEitherFailure::foldCallsOneSide() {
    QFETCH(bool, left);
    const Result<int> r = left ? Result<int>(Left(AuthFailure(QStringLiteral("Нет доступа")))) : Result<int>(Right(7));
    QCOMPARE(r.isLeft(), left);
    QCOMPARE(r.isRight(), !left);

    int leftCalls = 0;
    int rightCalls = 0;
    // Both functions have to return the same type, here QString, because fold() has a single
    // result whichever side is present.
    const QString out = r.fold(
        [&](const Failure &f) {
            ++leftCalls;
            return f.message();
        },
        [&](int v) {
            ++rightCalls;
            return QString::number(v);
        });
    QCOMPARE(leftCalls, left ? 1 : 0);
    QCOMPARE(rightCalls, left ? 0 : 1);
    QCOMPARE(out, left ? QStringLiteral("Нет доступа") : QStringLiteral("7"));

    // A temporary hands its value over, so move-only results can be taken apart.
    Either<Failure, std::unique_ptr<int>> owned =
        left ? Either<Failure, std::unique_ptr<int>>(Left(AuthFailure(QStringLiteral("x"))))
             : Either<Failure, std::unique_ptr<int>>(Right(std::make_unique<int>(9)));
    // std::move is required here: the right-hand function takes the unique_ptr by value, which is
    // possible only if fold() gives its content away. The left row answers -1, a value the right
    // row cannot give.
    const int taken = std::move(owned).fold([](Failure) { return -1; }, [](std::unique_ptr<int> p) { return *p; });
    QCOMPARE(taken, left ? -1 : 9);
}

void TstEitherFailure::unitAndEquality() {
    QVERIFY(Unit{} == unit);
    QCOMPARE(Result<Unit>(Right(unit)), Result<Unit>(Right(Unit{})));
    QVERIFY(Result<Unit>(Right(unit)) != Result<Unit>(Left(ServerFailure(QStringLiteral("x")))));
    QCOMPARE(Result<int>(Left(ServerFailure(QStringLiteral("x"), 500))),
             Result<int>(Left(ServerFailure(QStringLiteral("x"), 500))));
    // Side and message agree here, so the status code alone must make the two results differ.
    QVERIFY(Result<int>(Left(ServerFailure(QStringLiteral("x"), 500))) !=
            Result<int>(Left(ServerFailure(QStringLiteral("x"), 404))));
    QVERIFY(Result<int>(Right(1)) != Result<int>(Right(2)));
}

void TstEitherFailure::readingTheWrongSideThrows() {
    const Result<int> right = Right(3);
    const Result<int> left = Left(TimeoutFailure(QStringLiteral("x")));
    QVERIFY_THROWS_EXCEPTION(EitherAccessError, right.leftValue());
    QVERIFY_THROWS_EXCEPTION(EitherAccessError, left.rightValue());
    // Reading the present side still works after the refused access, so a failed read leaves the
    // value as it was.
    QCOMPARE(right.rightValue(), 3);
    QCOMPARE(left.leftValue(), TimeoutFailure(QStringLiteral("x")));
}

QTEST_GUILESS_MAIN(TstEitherFailure)
#include "tst_either_failure.moc"
