// The feed's masonry in a real window: where cards go, which cards the frame a list arrives in
// carries (those reaching into the viewport) and how the rest follow frame by frame, and how
// the placement follows heights, widths, columns and new lists. The cards are plain boxes of
// the heights the test gives them.
#include <QPointer>
#include <QtTest>

#include <QQuickItem>
#include <QQuickWindow>

#include "presentation/news/view/news_masonry.h"
#include "test_await.h"
#include "view_harness.h"

using namespace pylo::hub;
using pylo::test::ViewHarness;

namespace {

const QByteArray kComposition = "import QtQuick\n"
                                "import Pylo.Hub\n"
                                "Item {\n"
                                "    NewsMasonry {\n"
                                "        objectName: \"masonry\"\n"
                                "        width: 400\n"
                                "        spacing: 10\n"
                                "        Rectangle {\n"
                                "            required property var card\n"
                                "            objectName: \"box_\" + card.id\n"
                                "            implicitHeight: card.h\n"
                                "            color: \"steelblue\"\n"
                                "        }\n"
                                "    }\n"
                                "}\n";

QVariantList boxes(const QList<qreal> &heights) {
    QVariantList out;
    for (qsizetype i = 0; i < heights.size(); ++i)
        out << QVariantMap{{QStringLiteral("id"), QString::number(i)}, {QStringLiteral("h"), heights.at(i)}};
    return out;
}

QList<qreal> repeated(int count, qreal height) { return QList<qreal>(count, height); }

// How many cards each frame carried, counted as the frame is synchronised.
class FrameLog {
public:
    FrameLog(QQuickWindow *window, NewsMasonry *masonry) {
        m_connection = QObject::connect(
            window, &QQuickWindow::afterSynchronizing, window, [this, masonry] { counts << masonry->count(); },
            Qt::DirectConnection);
    }
    ~FrameLog() { QObject::disconnect(m_connection); }
    QList<int> counts;

private:
    QMetaObject::Connection m_connection;
};

QList<qreal> heightsOf(NewsMasonry *masonry) {
    QList<qreal> out;
    for (int i = 0; i < masonry->count(); ++i)
        out << masonry->itemAt(i)->height();
    return out;
}

} // namespace

class TstNewsMasonry : public QObject {
    Q_OBJECT

    NewsMasonry *load(ViewHarness &h) {
        if (!h.loadQml(kComposition, {}, QSize(420, 600)))
            return nullptr;
        return qobject_cast<NewsMasonry *>(h.find(QStringLiteral("masonry")));
    }

private slots:
    // In the list's order each card goes to the first of the shortest columns.
    void placements_data() {
        QTest::addColumn<QList<qreal>>("heights");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QList<QPointF>>("expected");
        QTest::addColumn<QList<qreal>>("nextTops");
        QTest::newRow("one column stacks")
            << QList<qreal>{100, 50, 80} << 1 << QList<QPointF>{{0, 0}, {0, 110}, {0, 170}} << QList<qreal>{260};
        QTest::newRow("two columns, shortest first")
            << QList<qreal>{100, 50, 80, 120} << 2 << QList<QPointF>{{0, 0}, {205, 0}, {205, 60}, {0, 110}}
            << QList<qreal>{240, 150};
        QTest::newRow("equal columns fill from the left")
            << QList<qreal>{50, 50, 50} << 2 << QList<QPointF>{{0, 0}, {205, 0}, {0, 60}} << QList<qreal>{120, 60};
        QTest::newRow("more columns than cards")
            << QList<qreal>{70} << 3 << QList<QPointF>{{0, 0}} << QList<qreal>{80, 0, 0};
        QTest::newRow("no cards") << QList<qreal>{} << 2 << QList<QPointF>{} << QList<qreal>{0, 0};
    }
    void placements() {
        QFETCH(QList<qreal>, heights);
        QFETCH(int, columns);
        QFETCH(QList<QPointF>, expected);
        QFETCH(QList<qreal>, nextTops);
        QList<qreal> next;
        QCOMPARE(NewsMasonry::placements(heights, columns, 195, 10, &next), expected);
        QCOMPARE(next, nextTops);
    }

    // The frame a list arrives in carries the cards whose tops are above the viewport's bottom
    // and no more; the others follow, a few per frame, until the list is whole and in place.
    void viewFirstThenTheRest_data() {
        QTest::addColumn<int>("columns");
        QTest::addColumn<QList<qreal>>("heights");
        QTest::addColumn<qreal>("viewportBottom");
        QTest::addColumn<int>("inFirstFrame");
        QTest::newRow("one column") << 1 << repeated(10, 100) << 300.0 << 3;
        QTest::newRow("one column, a card ending at the edge") << 1 << repeated(10, 100) << 320.0 << 3;
        QTest::newRow("one column, a card starting above the edge") << 1 << repeated(10, 100) << 331.0 << 4;
        // Tops 0 | 0, 60 | 110 in view; the next would start at 150, the viewport's bottom.
        QTest::newRow("two columns") << 2 << QList<qreal>{100, 50, 80, 120, 40, 40, 40, 40} << 150.0 << 4;
        QTest::newRow("everything in view") << 2 << repeated(5, 40) << 1000.0 << 5;
        QTest::newRow("a viewport above the cards makes none before the frame") << 1 << repeated(6, 100) << -20.0 << 0;
    }
    void viewFirstThenTheRest() {
        QFETCH(int, columns);
        QFETCH(QList<qreal>, heights);
        QFETCH(qreal, viewportBottom);
        QFETCH(int, inFirstFrame);
        ViewHarness h;
        NewsMasonry *masonry = load(h);
        QVERIFY(masonry);
        masonry->setColumns(columns);
        masonry->setViewportBottom(viewportBottom);
        QVERIFY(h.waitForFrame());
        FrameLog log(h.window(), masonry);
        masonry->setCards(boxes(heights));
        QTRY_COMPARE(masonry->count(), int(heights.size()));
        QVERIFY(h.waitForFrame());
        QVERIFY(!log.counts.isEmpty());
        QCOMPARE(log.counts.first(), inFirstFrame);
        for (qsizetype i = 1; i < log.counts.size(); ++i)
            QVERIFY2(log.counts.at(i) - log.counts.at(i - 1) <= NewsMasonry::kCardsPerFrame,
                     qPrintable(QStringLiteral("frame %1 made %2").arg(i).arg(log.counts.at(i) - log.counts.at(i - 1))));

        QList<qreal> next;
        const QList<QPointF> expected = NewsMasonry::placements(heights, columns, masonry->columnWidth(), 10, &next);
        for (int i = 0; i < masonry->count(); ++i) {
            QCOMPARE(masonry->itemAt(i)->position(), expected.at(i));
            QCOMPARE(masonry->itemAt(i)->width(), masonry->columnWidth());
            QCOMPARE(masonry->itemAt(i)->property("card").toMap().value(QStringLiteral("id")).toString(),
                     QString::number(i));
        }
        QCOMPARE(masonry->height(), *std::max_element(next.cbegin(), next.cend()) - 10);
    }

    // Scrolling down makes at once every card the viewport now reaches, ahead of the few per
    // frame that follow anyway.
    void reachingFurtherMakesWhatItReaches() {
        ViewHarness h;
        NewsMasonry *masonry = load(h);
        QVERIFY(masonry);
        masonry->setViewportBottom(300);
        QVERIFY(h.waitForFrame());
        masonry->setCards(boxes(repeated(60, 100)));
        QVERIFY(h.waitForFrame());
        QVERIFY(masonry->count() < 20);
        FrameLog log(h.window(), masonry);
        masonry->setViewportBottom(2000);
        QTRY_VERIFY(!log.counts.isEmpty());
        // Tops at 110 px steps: the 19th starts at 1980.
        QVERIFY2(log.counts.first() >= 19, qPrintable(QString::number(log.counts.first())));
        QTRY_COMPARE(masonry->count(), 60);
    }

    // A card's new height, a new width and a new number of columns move the cards that are
    // there; a list equal to the shown one keeps them, a different one replaces them all.
    void placementFollowsChanges() {
        ViewHarness h;
        NewsMasonry *masonry = load(h);
        QVERIFY(masonry);
        masonry->setColumns(2);
        masonry->setCards(boxes({100, 50, 80, 120, 60}));
        QTRY_COMPARE(masonry->count(), 5);
        QVERIFY(h.waitForFrame());
        const QPointer<QQuickItem> first = masonry->itemAt(0);

        auto placedAsComputed = [masonry] {
            const QList<QPointF> expected =
                NewsMasonry::placements(heightsOf(masonry), masonry->columns(), masonry->columnWidth(), 10);
            for (int i = 0; i < masonry->count(); ++i)
                if (masonry->itemAt(i)->position() != expected.at(i) ||
                    masonry->itemAt(i)->width() != masonry->columnWidth())
                    return false;
            return true;
        };

        masonry->itemAt(1)->setHeight(300);
        QVERIFY(h.waitForFrame());
        QVERIFY(placedAsComputed());
        // The second card grew past the first: the third goes under the first now.
        QCOMPARE(masonry->itemAt(2)->x(), 0.0);

        masonry->setWidth(300);
        QVERIFY(h.waitForFrame());
        QCOMPARE(masonry->columnWidth(), 145.0);
        QVERIFY(placedAsComputed());

        masonry->setColumns(1);
        QVERIFY(h.waitForFrame());
        QVERIFY(placedAsComputed());
        QCOMPARE(masonry->itemAt(4)->x(), 0.0);
        QCOMPARE(masonry->itemAt(0), first.data());

        masonry->setCards(boxes({100, 50, 80, 120, 60}));
        QVERIFY(h.waitForFrame());
        QCOMPARE(masonry->itemAt(0), first.data());

        masonry->setCards(boxes({30, 30}));
        QTRY_COMPARE(masonry->count(), 2);
        QVERIFY(masonry->itemAt(0) != first.data());
        QTRY_VERIFY(first.isNull());
        QVERIFY(h.waitForFrame());
        QCOMPARE(masonry->height(), 70.0);

        masonry->setCards({});
        QVERIFY(h.waitForFrame());
        QCOMPARE(masonry->count(), 0);
        QCOMPARE(masonry->height(), 0.0);
    }

    // Until it has a width nothing is made: texts laid out at no width run a letter per line.
    void nothingMadeWithoutAWidth() {
        ViewHarness h;
        NewsMasonry *masonry = load(h);
        QVERIFY(masonry);
        masonry->setWidth(0);
        masonry->setCards(boxes(repeated(3, 40)));
        QVERIFY(h.waitForFrame());
        QVERIFY(h.waitForFrame());
        QCOMPARE(masonry->count(), 0);
        masonry->setWidth(200);
        QTRY_COMPARE(masonry->count(), 3);
        QCOMPARE(masonry->itemAt(2)->width(), 200.0);
    }
};

PYLO_VIEW_TEST_MAIN(TstNewsMasonry)
#include "tst_news_masonry.moc"
