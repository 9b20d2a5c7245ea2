// The article views over their own real NewsBloc: the page asks for its article on open and on
// "Повторить", shows what the cache holds, records its opening and reading time; the feed opens
// a tapped card's article in its bottom sheet, which ends the sheet's holder when it closes.
#include <QSignalSpy>
#include <QtTest>

#include <QQuickItem>

#include "di/service_locator.h"
#include "news_test_support.h"
#include "presentation/analytics/utils/ttuc_tracker.h"
#include "presentation/news/bloc/news_bloc.h"
#include "presentation/news/view/news_article_controller.h"
#include "test_await.h"
#include "view_harness.h"

using namespace pylo::hub;
using namespace pylo::core;
using news_test::ScriptedNewsRepository;
using pylo::test::ViewHarness;

namespace {

// Decodes the literal's bytes as UTF-8, so that Cyrillic texts compare equal to what the views
// hold.
QString T(const char *s) { return QString::fromUtf8(s); }

// Pictures from here do not load; only addresses are compared.
const QString kAssetHost = QStringLiteral("http://127.0.0.1:9");

// Fills only the id, title and content. The bold word in the content is what pageRoads later looks
// for, to see that inline markup reaches the shown block.
NewsDetail detailOf(const QString &id, const QString &title) {
    NewsDetail d;
    d.id = id;
    d.title = title;
    d.content = T("<p>Текст <b>статьи</b>.</p>");
    return d;
}

// Every item gets its own slug, "news-3" for 3, because the feed keeps one card per non-empty slug
// and equal ones would collapse into a single card.
NewsItem itemOf(int n) {
    NewsItem item;
    item.id = QString::number(n);
    item.slug = QStringLiteral("news-%1").arg(n);
    item.title = T("Новость %1").arg(n);
    item.previewText = T("Кратко.");
    return item;
}

// An absent item gives "<missing>" instead of a null access, so a failed comparison says that the
// item was not there at all rather than that its text was empty.
QString textOf(const ViewHarness &h, const char *name) {
    QQuickItem *item = h.findInWindow(QString::fromLatin1(name));
    return item ? item->property("text").toString() : QStringLiteral("<missing>");
}

// False both for an item that does not exist and for one that exists but is hidden, so a negative
// check does not tell these two apart.
bool shown(const ViewHarness &h, const char *name) {
    QQuickItem *item = h.findInWindow(QString::fromLatin1(name));
    return item && ViewHarness::isShown(item);
}

} // namespace

// Each test runs on a fresh repository and a fresh recorder from init(). Nothing answers by itself
// at the right moment: a test plays the cache by adding to the repository's streams and the
// network by answering its recorded syncs.
class TstNewsArticleWiring : public QObject {
    Q_OBJECT

    std::shared_ptr<ScriptedNewsRepository> m_repo;
    // The same object is registered in the service locator and handed to the page's controller, so
    // whatever either road records ends up in one list.
    std::shared_ptr<auth_test::RecordingAnalytics> m_analytics;
    // Every holder the views were given, to check that each ends with its view.
    std::vector<std::weak_ptr<NewsBloc>> m_made;

    // Both use cases share m_repo, so what a test scripts there reaches every bloc made here. Only
    // a weak pointer is kept: a shared one would hold the bloc alive, and expired() could never
    // become true.
    std::shared_ptr<NewsBloc> newBloc() {
        auto bloc = std::make_shared<NewsBloc>(std::make_shared<GetNewsListUseCase>(m_repo),
                                               std::make_shared<GetNewsDetailUseCase>(m_repo));
        m_made.push_back(bloc);
        return bloc;
    }
    // The caller owns the returned controller. Analytics are passed here only; the sheet's
    // controllers come from NewsArticleOpener, which is given none. The fixed zone keeps the
    // result independent of the machine's own time zone.
    NewsArticleController *pageController(const QString &id) {
        NewsArticleController::Options options;
        options.assetHost = kAssetHost;
        options.zone = QTimeZone("Europe/Moscow");
        options.analytics = m_analytics;
        return new NewsArticleController(id, newBloc(), std::move(options));
    }
    // Leaves out events of other names, such as those of the feed. A measured duration differs
    // from run to run, so it is reduced to the suffix " timed", which keeps the texts comparable.
    QStringList recorded() const {
        QStringList out;
        for (const auto &e : m_analytics->events)
            if (e.name.startsWith(QLatin1String("news_article")))
                out << e.text() + (e.durationUs ? QStringLiteral(" timed") : QString());
        return out;
    }

private slots:
    // The services must be registered before a test makes its first bloc or controller. The
    // tracker writes to the same recorder as the views.
    void init() {
        m_repo = std::make_shared<ScriptedNewsRepository>();
        m_analytics = std::make_shared<auth_test::RecordingAnalytics>();
        getIt().registerSingleton<AnalyticsRepository>(m_analytics);
        getIt().registerSingleton<TtucTracker>(std::make_shared<TtucTracker>(m_analytics));
        m_made.clear();
    }
    // Pending calls are answered and their deliveries run while the repository and the services
    // still exist. Resetting either one first would let late handlers meet missing objects.
    void cleanup() {
        if (m_repo)
            m_repo->answerUnanswered();
        pylo::test::drainEvents(10);
        m_repo.reset();
        getIt().reset();
    }

    // The road names carry meaning: the test takes every name that starts with "cached" as having
    // an article in the cache. In the plain "cached" row the sync stays unanswered through the
    // whole test, which stands for being offline.
    void pageRoads_data() {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("shownItem");
        QTest::newRow("cached: at once, offline too") << "cached"
                                                      << "articleBody";
        QTest::newRow("not cached: loading until stored") << "stored"
                                                          << "articleBody";
        QTest::newRow("not cached, fetch fails: message and retry") << "failed"
                                                                    << "articleError";
        QTest::newRow("cached, refresh fails: the article stays") << "cachedFailed"
                                                                  << "articleBody";
    }
    // The page asks for its own article at once and shows what the cache gives; a failure is
    // shown only while nothing is, and "Повторить" asks again for the same article.
    void pageRoads() {
        QFETCH(QString, road);
        QFETCH(QString, shownItem);
        // True for "cached" and "cachedFailed", false for "stored" and "failed".
        const bool cached = road.startsWith(QLatin1String("cached"));
        if (cached)
            m_repo->detail(QStringLiteral("n1")).add(Right(detailOf(QStringLiteral("n1"), T("Из кэша"))));
        // Declared outside the block that holds the harness: the page gets only a raw pointer, so
        // the view has to be gone before the controller is.
        std::unique_ptr<NewsArticleController> controller(pageController(QStringLiteral("n1")));
        {
            ViewHarness h;
            QVERIFY(h.load(QStringLiteral("NewsDetailPage"),
                           {{QStringLiteral("newsId"), QStringLiteral("n1")},
                            {QStringLiteral("controller"), QVariant::fromValue(controller.get())}}));
            // Compares the whole list, so a second request made on opening would fail here as
            // well.
            QTRY_COMPARE(m_repo->detailSyncIds(), QStringList{QStringLiteral("n1")});
            // The sync is still unanswered and the cache has delivered nothing, so the page has to
            // stay in its loading view.
            if (!cached)
                QVERIFY(shown(h, "articleLoading"));
            if (road == QLatin1String("stored")) {
                // A successful sync answers with Unit and carries no article. The article itself
                // comes through the cache's stream, as it does when the sync has stored it.
                m_repo->detailSyncs.back().second->answerWith(Right(Unit{}));
                m_repo->detail(QStringLiteral("n1")).add(Right(detailOf(QStringLiteral("n1"), T("Свежая"))));
            }
            if (road == QLatin1String("failed") || road == QLatin1String("cachedFailed"))
                m_repo->detailSyncs.back().second->answerWith(Left(NetworkFailure(T("Нет подключения к интернету"))));
            QTRY_VERIFY(shown(h, shownItem.toLatin1().constData()));
            // Lets late changes arrive first, so that the next check sees the final view and not a
            // passing one. For the error road it then demands that no article is shown beside the
            // message.
            pylo::test::drainEvents();
            QVERIFY(shownItem == QLatin1String("articleBody") || !shown(h, "articleBody"));
            if (shownItem == QLatin1String("articleBody")) {
                // In "cachedFailed" the title from the cache must still stand after the failure.
                QCOMPARE(textOf(h, "articleTitle"), cached ? T("Из кэша") : T("Свежая"));
                QTRY_VERIFY(textOf(h, "articleBlockText").contains(T("<b>статьи</b>")));
            } else {
                QCOMPARE(textOf(h, "articleErrorMessage"), T("Нет подключения к интернету"));
                h.click(h.findInWindow(QStringLiteral("articleRetry")));
                QTRY_COMPARE(m_repo->detailSyncIds(), (QStringList{QStringLiteral("n1"), QStringLiteral("n1")}));
                // The retry stores the article: it replaces the message.
                m_repo->detail(QStringLiteral("n1")).add(Right(detailOf(QStringLiteral("n1"), T("Свежая"))));
                QTRY_VERIFY(shown(h, "articleBody"));
                QVERIFY(!shown(h, "articleError"));
            }
        }
        // Something may still hold a reference for a while after the controller is gone, so a bloc
        // that lives on but is closed counts as ended too.
        controller.reset();
        QVERIFY(m_made.front().expired() || m_made.front().lock()->isClosed());
    }

    // The page records its opening, and its reading time when it goes; usage failures change
    // nothing it does.
    void pageUsage_data() {
        QTest::addColumn<bool>("failing");
        QTest::newRow("recorded") << false;
        QTest::newRow("usage store broken") << true;
    }
    void pageUsage() {
        QFETCH(bool, failing);
        // Set before the controller is made, because the opening is recorded as soon as it starts
        // its work.
        m_analytics->failing = failing;
        std::unique_ptr<NewsArticleController> controller(pageController(QStringLiteral("n7")));
        // Checked in both rows: the page must ask for its article even when recording fails.
        QTRY_COMPARE(m_repo->detailSyncIds(), QStringList{QStringLiteral("n7")});
        if (!failing)
            QCOMPARE(recorded(), QStringList{QStringLiteral("news_article_opened {\"news_id\":\"n7\"}")});
        std::weak_ptr<NewsBloc> bloc = m_made.front();
        // Destroying the controller is what triggers the reading time. The drain after it lets the
        // recording arrive before the events are compared.
        controller.reset();
        pylo::test::drainEvents();
        QVERIFY(bloc.expired() || bloc.lock()->isClosed());
        if (failing) {
            QVERIFY(recorded().isEmpty());
        } else {
            // The order counts, and only the reading time carries a duration.
            QCOMPARE(recorded(), (QStringList{QStringLiteral("news_article_opened {\"news_id\":\"n7\"}"),
                                              QStringLiteral("news_article_read_time {\"news_id\":\"n7\"} timed")}));
        }
    }

    // The click on the sheet's close button ends there: the card that lies beneath the button
    // does not open its article as the sheet goes.
    void closingTheSheetOpensNothingBeneath() {
        auto feedBloc = newBloc();
        feedBloc->add(LoadNewsList{});
        // Opened articles take their bloc from newBloc() too, so each sheet's bloc is appended to
        // m_made. The opener is declared before the harness and therefore outlives the view that
        // uses it.
        NewsArticleOpener opener([this] { return newBloc(); }, kAssetHost);
        ViewHarness h;
        QVERIFY(h.load(QStringLiteral("NewsListPage"),
                       {{QStringLiteral("newsBloc"), QVariant::fromValue(feedBloc.get())},
                        {QStringLiteral("articleOpener"), QVariant::fromValue(&opener)}},
                       QSize(480, 800)));
        // Eight cards make the list long enough to have cards behind the sheet, which covers the
        // lower part of the window.
        QList<NewsItem> items;
        for (int i = 1; i <= 8; ++i)
            items.append(itemOf(i));
        m_repo->list.add(Right(items));
        QTRY_VERIFY(h.find(QStringLiteral("newsCard_8")));
        QVERIFY(h.waitForFrame());
        h.click(h.find(QStringLiteral("newsCard_1")));
        QTRY_VERIFY(shown(h, "newsModal"));
        QQuickItem *close = h.findInWindow(QStringLiteral("sheetClose"));
        // 800 * 9 / 16 is 450, and 90 % of that is 405. Clicks are aimed by position, so the sheet
        // must have reached its full opening height before the next one.
        QTRY_COMPARE(qRound(h.findInWindow(QStringLiteral("newsModal"))->height()), qRound(800.0 * 9 / 16 * 0.9));
        QVERIFY(h.waitForFrame());
        // Taken with the sheet already open, so it includes the feed's own fetches and the request
        // for card 1. Another article opened by a stray click would raise it.
        const qsizetype before = m_repo->detailSyncs.size();
        // A tap on the sheet's own body is the sheet's too.
        QQuickItem *sheetBody = h.findInWindow(QStringLiteral("newsModal"));
        QTest::mouseClick(h.window(), Qt::LeftButton, {},
                          sheetBody->mapToScene(QPointF(sheetBody->width() / 2, sheetBody->height() / 2)).toPoint());
        QVERIFY(h.waitForFrame());
        pylo::test::drainEvents();
        QCOMPARE(m_repo->detailSyncs.size(), before);
        // The opener is the parent of its controllers, so the number of such children is the
        // number of open articles.
        QCOMPARE(opener.findChildren<NewsArticleController *>().size(), 1);
        h.click(close);
        QTRY_VERIFY(!shown(h, "newsModal"));
        // Frames and queued events get time to pass after the sheet has gone, since a click that
        // fell through to a card might open its article only then.
        QVERIFY(h.waitForFrame());
        pylo::test::drainEvents();
        QVERIFY(h.waitForFrame());
        QVERIFY(!shown(h, "newsModal"));
        QCOMPARE(m_repo->detailSyncs.size(), before);
        QTRY_VERIFY(opener.findChildren<NewsArticleController *>().isEmpty());

        // Escape closes it as well.
        h.click(h.find(QStringLiteral("newsCard_1")));
        QTRY_VERIFY(shown(h, "newsModal"));
        QTest::keyClick(h.window(), Qt::Key_Escape);
        QTRY_VERIFY(!shown(h, "newsModal"));
        QTRY_VERIFY(opener.findChildren<NewsArticleController *>().isEmpty());
        feedBloc->close();
    }

    // A tapped card opens its article in the sheet: nine sixteenths of the window at most,
    // opening at 90 % of that, dragged between 50 % and 90 %; closing it ends its holder. The
    // sheet records no usage.
    void feedOpensSheet() {
        auto feedBloc = newBloc();
        feedBloc->add(LoadNewsList{});
        NewsArticleOpener opener([this] { return newBloc(); }, kAssetHost);
        ViewHarness h;
        QVERIFY(h.load(QStringLiteral("NewsListPage"),
                       {{QStringLiteral("newsBloc"), QVariant::fromValue(feedBloc.get())},
                        {QStringLiteral("articleOpener"), QVariant::fromValue(&opener)}},
                       QSize(480, 800)));
        m_repo->list.add(Right(QList<NewsItem>{itemOf(1), itemOf(2)}));
        QTRY_VERIFY(h.find(QStringLiteral("newsCard_2")) && ViewHarness::isShown(h.find(QStringLiteral("newsCard_2"))));
        QVERIFY(h.waitForFrame());
        // The feed fetches its first articles ahead, so the requests are counted from here instead
        // of from zero.
        const qsizetype before = m_repo->detailSyncs.size();

        h.click(h.find(QStringLiteral("newsCard_2")));
        QTRY_VERIFY(shown(h, "newsModal"));
        QTRY_COMPARE(qsizetype(m_repo->detailSyncs.size()), before + 1);
        QCOMPARE(m_repo->detailSyncs.back().first, QStringLiteral("2"));
        // The feed has already asked for article 2, but its cache stream has delivered nothing
        // yet, so the sheet starts with loading.
        QVERIFY(shown(h, "articleLoading"));
        m_repo->detail(QStringLiteral("2")).add(Right(detailOf(QStringLiteral("2"), T("Вторая"))));
        QTRY_VERIFY(shown(h, "articleBody"));
        QCOMPARE(textOf(h, "articleTitle"), T("Вторая"));
        QCOMPARE(opener.findChildren<NewsArticleController *>().size(), 1);
        QCOMPARE(opener.findChildren<NewsArticleController *>().front()->baseUrl(),
                 QUrl(kAssetHost + QStringLiteral("/api/")));

        QQuickItem *modal = h.findInWindow(QStringLiteral("newsModal"));
        const qreal full = 800.0 * 9 / 16;
        QTRY_COMPARE(qRound(modal->height()), qRound(full * 0.9));
        // Mapped to the scene, the sheet's lower edge has to lie on the window's bottom edge, at
        // 800.
        QCOMPARE(qRound(modal->mapToScene(QPointF(0, modal->height())).y()), 800);

        // Dragged far down it stops at half; dragged far up, at 90 %: by its header, and by its
        // body (at its top) as well.
        for (const char *by : {"sheetDragArea", "articleBody"}) {
            QQuickItem *handle = h.findInWindow(QString::fromLatin1(by));
            QVERIFY2(handle, by);
            // From 405, a drag of 300 down would leave 105 and has to stop at 225, half of 450.
            // From there 300 up would give 525 and has to stop at 405. The order matters: each
            // drag starts from the height the last one left.
            for (const auto &[dy, expected] : {std::pair{300, 0.5}, std::pair{-300, 0.9}}) {
                // Grips the middle of a low handle, but at most 60 below the top of a tall one:
                // the article's body may reach far below the part that is visible.
                const qreal gripY = std::min(handle->height() / 2, 60.0);
                const QPoint grip = handle->mapToScene(QPointF(handle->width() / 2, gripY)).toPoint();
                QTest::mousePress(h.window(), Qt::LeftButton, {}, grip);
                // Ten moves of 30 each, as a real drag comes in steps; one jump from press to
                // release might not be taken as a drag.
                for (int step = 1; step <= 10; ++step)
                    QTest::mouseMove(h.window(), grip + QPoint(0, dy * step / 10));
                QTest::mouseRelease(h.window(), Qt::LeftButton, {}, grip + QPoint(0, dy));
                QTRY_COMPARE_WITH_TIMEOUT(qRound(modal->height()), qRound(full * expected), 2000);
            }
        }

        h.click(h.findInWindow(QStringLiteral("sheetClose")));
        QTRY_VERIFY(opener.findChildren<NewsArticleController *>().isEmpty());
        QTRY_VERIFY(!shown(h, "newsModal"));
        // The last bloc made is the sheet's and the first one is the feed's. Closing the sheet
        // must end its own bloc and leave the feed's running.
        QVERIFY(m_made.back().expired() || m_made.back().lock()->isClosed());
        QVERIFY(!feedBloc->isClosed());
        QVERIFY(recorded().isEmpty());
        feedBloc->close();
    }
};

PYLO_VIEW_TEST_MAIN(TstNewsArticleWiring)
#include "tst_news_article_wiring.moc"
