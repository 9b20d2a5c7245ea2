// The news state holder over a scripted news repository (news_test_support.h): the test decides
// the order in which the cache and the syncs answer.
#include <QtTest>

#include <map>

#include "auth_test_support.h"
#include "di/service_locator.h"
#include "error/exceptions.h"
#include "news_test_support.h"
#include "presentation/analytics/utils/ttuc_tracker.h"
#include "presentation/news/bloc/news_bloc.h"

using namespace pylo::hub;
using namespace pylo::core;
using auth_test::PendingCall;
using pylo::test::spinUntil;

namespace {

using news_test::ListResult;
using news_test::ScriptedNewsRepository;

// Given to NetworkFailure as its message; the tests expect errorMessage() to return this very
// text.
const QString kOffline = QStringLiteral("Нет подключения к интернету");
// Says only that the cache lacks the article. articleRoads checks that this alone is not shown as
// an error while the sync is still on its way.
const QString kNotCached = QStringLiteral("Новость не найдена в кэше");

// A null slug, the default, becomes "slug-" plus the id and is thus unique per id. An empty but
// non-null slug is kept as it is, which is how repeatedSlugs makes news without a slug.
NewsItem item(const QString &id, const QString &slug = QString()) {
    NewsItem n;
    n.id = id;
    n.title = QStringLiteral("Новость ") + id;
    n.slug = slug.isNull() ? QStringLiteral("slug-") + id : slug;
    n.previewText = QStringLiteral("Текст.Далее");
    n.publishedAt = 1709634600;
    return n;
}

// Ids run from "1" to the count, so the expected prefetch ids can be written out directly; a count
// of 0 gives an empty list.
QList<NewsItem> items(int count) {
    QList<NewsItem> out;
    for (int i = 1; i <= count; ++i)
        out << item(QString::number(i));
    return out;
}

NewsDetail article(const QString &id) {
    NewsDetail d;
    d.id = id;
    d.title = QStringLiteral("Статья ") + id;
    d.content = QStringLiteral("<p>Текст</p>");
    return d;
}

QStringList idsOf(const QList<NewsItem> &news) {
    QStringList out;
    for (const NewsItem &n : news)
        out << n.id;
    return out;
}

// Visits whichever state the variant holds and reads its type name, such as "NewsListLoaded".
// Pointer and length are passed together, so the name need not end in a null character.
QString kindOf(const NewsState &s) {
    return std::visit([](const auto &v) { return QString::fromLatin1(v.typeName.data(), v.typeName.size()); }, s);
}

} // namespace

// A test adds an event to the bloc, then plays the cache through the repository's streams and the
// network through its recorded syncs, and reads the outcome from the bloc's state, m_kinds and the
// recorded events.
class TstNewsBloc : public QObject {
    Q_OBJECT

    std::shared_ptr<ScriptedNewsRepository> m_repo;
    std::shared_ptr<auth_test::RecordingAnalytics> m_analytics;
    std::shared_ptr<NewsBloc> m_bloc;
    // One entry for each stateChanged, in order. Comparing the whole list shows not only the final
    // state but also that no other state came in between.
    QStringList m_kinds;

    // The connection is made after the bloc exists, so its initial state is not in m_kinds: an
    // empty list means that nothing has changed since.
    void start() {
        m_bloc = std::make_shared<NewsBloc>(std::make_shared<GetNewsListUseCase>(m_repo),
                                            std::make_shared<GetNewsDetailUseCase>(m_repo));
        connect(m_bloc.get(), &StateHolderBase::stateChanged, this, [this] { m_kinds << kindOf(m_bloc->state()); });
    }
    // Null while the state is of another kind. The pointer leads into the bloc's current state, so
    // fetch it anew after events have run instead of keeping it.
    const NewsListLoaded *loaded() const { return std::get_if<NewsListLoaded>(&m_bloc->state()); }
    QList<NewsItem> shownNews() const { return loaded() ? loaded()->news : QList<NewsItem>{}; }
    // Gives the properties as compact JSON, without spaces after the colons; the substrings that
    // the tests search for rely on that.
    QStringList recorded(const char *name) const {
        QStringList out;
        for (const auto &e : m_analytics->events)
            if (e.name == QLatin1String(name))
                out << QString::fromStdString(e.props.dump());
        return out;
    }
    // Lets every queued delivery and handler run.
    static void settle() { pylo::test::drainEvents(20); }

    // The feed shows `news` from the cache (its first delivery after LoadNewsList).
    bool showList(const QList<NewsItem> &news) {
        m_repo->list.add(Right(news));
        // The bloc drops repeated slugs before it shows a list, so the expected ids go through the
        // same function. False means that the list did not appear in time.
        return spinUntil([&] { return loaded() && idsOf(loaded()->news) == idsOf(NewsBloc::dropRepeatedSlugs(news)); });
    }

private slots:
    // The services go into the locator before start() makes the bloc, and m_kinds is emptied so
    // that no test sees the changes of the one before.
    void init() {
        m_repo = std::make_shared<ScriptedNewsRepository>();
        m_analytics = std::make_shared<auth_test::RecordingAnalytics>();
        getIt().registerSingleton<AnalyticsRepository>(m_analytics);
        getIt().registerSingleton<TtucTracker>(std::make_shared<TtucTracker>(m_analytics));
        m_kinds.clear();
        start();
    }
    // Calls still pending are answered and the bloc is closed, then queued handlers run while the
    // repository and the services are still there. Only after that are they released.
    void cleanup() {
        m_repo->answerUnanswered();
        m_bloc->close();
        settle();
        m_bloc.reset();
        getIt().reset();
        m_repo.reset();
    }

    // The feed's first delivery is the cache as it is; the sync's stored answer comes as the
    // next delivery. The first articles are fetched once, with the first list that has any.
    void emptyCacheThenFilledCache() {
        m_bloc->add(LoadNewsList{});
        QVERIFY(showList({}));
        QCOMPARE(m_bloc->viewKind(), NewsBloc::ViewKind::Empty);
        QVERIFY(showList(items(3)));
        // The empty list before this one must not use up the single prefetch: it waits for the
        // first list that has articles.
        QTRY_COMPARE(m_repo->detailSyncIds(), (QStringList{"1", "2", "3"}));
        QCOMPARE(m_bloc->viewKind(), NewsBloc::ViewKind::List);
        QVERIFY(showList(items(4)));
        settle();
        QCOMPARE(m_repo->detailSyncIds().size(), 3); // a later list fetches nothing more
        // One event for each delivered list: the empty one, the one of three and the one of four.
        QCOMPARE(recorded("news_list_loaded").size(), 3);
        QVERIFY(recorded("news_list_loaded").at(0).contains(QLatin1String("\"source\":\"cache\"")));
        // The second delivery counts as "network", although every list comes through the same
        // cache stream: the position after the load decides, not the origin.
        QVERIFY(recorded("news_list_loaded").at(1).contains(QLatin1String("\"source\":\"network\"")));
        QVERIFY(getIt().get<TtucTracker>()->newsMarked());
    }

    // The prefetch takes the first five at most: 3 listed give 3 requests, 12 listed give the ids
    // 1 to 5.
    void prefetchCount_data() {
        QTest::addColumn<int>("listed");
        QTest::addColumn<QStringList>("prefetched");
        QTest::newRow("one") << 1 << QStringList{"1"};
        QTest::newRow("three") << 3 << QStringList{"1", "2", "3"};
        QTest::newRow("five") << 5 << QStringList{"1", "2", "3", "4", "5"};
        QTest::newRow("twelve: the first five") << 12 << QStringList{"1", "2", "3", "4", "5"};
    }
    void prefetchCount() {
        QFETCH(int, listed);
        QFETCH(QStringList, prefetched);
        // Set before the load, so that each prefetch meets the failure.
        m_repo->detailAnswer = Left(NetworkFailure(kOffline)); // prefetch failures are silent
        m_bloc->add(LoadNewsList{});
        QVERIFY(showList(items(listed)));
        QTRY_COMPARE(m_repo->detailSyncIds(), prefetched);
        settle();
        QCOMPARE(m_bloc->viewKind(), NewsBloc::ViewKind::List);
        // A single change of state: none of the failed prefetches may put an error in place of the
        // list.
        QCOMPARE(m_kinds, QStringList{"NewsListLoaded"});
    }

    // One card per non-empty slug, the first one kept; news without a slug never collapse.
    void repeatedSlugs_data() {
        QTest::addColumn<QStringList>("slugs");
        QTest::addColumn<QStringList>("shownIds");
        QTest::newRow("distinct") << QStringList{"a", "b", "c"} << QStringList{"1", "2", "3"};
        QTest::newRow("repeat keeps the first") << QStringList{"a", "b", "a"} << QStringList{"1", "2"};
        // The slugs a, b, b, a, c belong to the ids 1 to 5. Ids 3 and 4 repeat b and a and are
        // dropped, which leaves 1, 2 and 5.
        QTest::newRow("repeat apart") << QStringList{"a", "b", "b", "a", "c"} << QStringList{"1", "2", "5"};
        QTest::newRow("no slugs are all kept") << QStringList{"", "", ""} << QStringList{"1", "2", "3"};
        QTest::newRow("mixed") << QStringList{"", "a", "", "a"} << QStringList{"1", "2", "3"};
    }
    void repeatedSlugs() {
        QFETCH(QStringList, slugs);
        QFETCH(QStringList, shownIds);
        QList<NewsItem> news;
        for (int i = 0; i < slugs.size(); ++i)
            news << item(QString::number(i + 1), slugs.at(i));
        m_bloc->add(LoadNewsList{});
        // Added directly instead of through showList(), which takes its expectation from
        // dropRepeatedSlugs() and so could not show that this function itself is right.
        m_repo->list.add(Right(news));
        QTRY_VERIFY(loaded());
        QCOMPARE(idsOf(loaded()->news), shownIds);
        QCOMPARE(m_bloc->cards().size(), shownIds.size());
        QTRY_COMPARE(recorded("news_list_loaded").size(), 1);
        // The recorded count is that of the cards left after dropping, not of the items delivered:
        // 3 for the five items of "repeat apart".
        QVERIFY(recorded("news_list_loaded").at(0).contains(QStringLiteral("\"item_count\":%1").arg(shownIds.size())));
    }

    // A failed sync never replaces news on screen; with nothing on screen it is shown, and the
    // cache's next list replaces it and fetches the first articles.
    void syncFailureRoads_data() {
        QTest::addColumn<bool>("listFirst");
        QTest::newRow("failure after the list") << true;
        QTest::newRow("failure before anything") << false;
    }
    void syncFailureRoads() {
        QFETCH(bool, listFirst);
        m_bloc->add(LoadNewsList{});
        // The sync must have been asked for before the test can answer it; back() on an empty list
        // would be undefined.
        QTRY_COMPARE(m_repo->listSyncs.size(), size_t(1));
        if (listFirst) {
            QVERIFY(showList(items(2)));
            m_repo->listSyncs.back()->answerWith(Left(NetworkFailure(kOffline)));
            settle();
            // The list is still the only change, so the failure did not pass through the state
            // even for a moment.
            QCOMPARE(m_kinds, QStringList{"NewsListLoaded"});
            QCOMPARE(m_bloc->errorMessage(), QString());
            return;
        }
        m_repo->listSyncs.back()->answerWith(Left(NetworkFailure(kOffline)));
        QTRY_COMPARE(m_bloc->viewKind(), NewsBloc::ViewKind::Error);
        QCOMPARE(m_bloc->errorMessage(), kOffline);
        QVERIFY(showList(items(2)));
        QCOMPARE(m_kinds, (QStringList{"NewsError", "NewsListLoaded"}));
        // An earlier error does not cost the prefetch: the first list with articles still starts
        // it.
        QTRY_COMPARE(m_repo->detailSyncIds(), (QStringList{"1", "2"}));
    }

    // An empty cache whose sync failed is not "no news": the feed offers the retry in either
    // order of the two answers, and a retry whose sync succeeds turns it into the empty message.
    void emptyCacheWithFailedSync_data() {
        QTest::addColumn<bool>("cacheFirst");
        QTest::newRow("cache answers first") << true;
        QTest::newRow("sync fails first") << false;
    }
    void emptyCacheWithFailedSync() {
        QFETCH(bool, cacheFirst);
        // Put into the stream before the load, so that the empty list is there as soon as the bloc
        // starts listening.
        if (cacheFirst)
            m_repo->list.add(Right(QList<NewsItem>{}));
        m_bloc->add(LoadNewsList{});
        if (cacheFirst)
            QTRY_COMPARE(m_bloc->viewKind(), NewsBloc::ViewKind::Empty);
        QTRY_COMPARE(m_repo->listSyncs.size(), size_t(1));
        m_repo->listSyncs.back()->answerWith(Left(NetworkFailure(kOffline)));
        if (!cacheFirst) {
            QTRY_COMPARE(m_bloc->viewKind(), NewsBloc::ViewKind::Error);
            m_repo->list.add(Right(QList<NewsItem>{}));
            // The state is a loaded list now, yet the check below expects viewKind() to stay
            // Error: the view depends on the failed sync as well as on the state.
            QTRY_VERIFY(loaded());
        }
        QTRY_COMPARE(m_bloc->viewKind(), NewsBloc::ViewKind::Error);
        QCOMPARE(m_bloc->errorMessage(), kOffline);

        // Loading again is the retry. It starts a second sync, and until that one answers the
        // earlier failure stays in force.
        m_bloc->add(LoadNewsList{});
        QTRY_COMPARE(m_repo->listSyncs.size(), size_t(2));
        settle();
        QCOMPARE(m_bloc->viewKind(), NewsBloc::ViewKind::Error); // the replayed empty list changes nothing
        // Success alone turns the view to Empty; no new list has to be delivered for it.
        m_repo->listSyncs.back()->answerWith(Right(Unit{}));
        QTRY_COMPARE(m_bloc->viewKind(), NewsBloc::ViewKind::Empty);
        QCOMPARE(m_bloc->errorMessage(), QString());
    }

    // The cache stream: a broken one is shown while nothing is; the end of a closed database is
    // not a failure.
    void streamErrors_data() {
        QTest::addColumn<bool>("closedDatabase");
        QTest::addColumn<QString>("shown");
        QTest::newRow("broken cache") << false << QStringLiteral("Ошибка загрузки локального кэша");
        QTest::newRow("closed database") << true << QString();
    }
    void streamErrors() {
        QFETCH(bool, closedDatabase);
        QFETCH(QString, shown);
        m_bloc->add(LoadNewsList{});
        QTRY_COMPARE(m_repo->listSyncs.size(), size_t(1));
        settle();
        // Both errors are of the same type and differ only in their text, so the text must be what
        // tells a closed database from a broken cache.
        m_repo->list.addError(
            std::make_exception_ptr(closedDatabase ? StateError("database is closed") : StateError("disk I/O error")));
        settle();
        // The raw "disk I/O error" does not reach the user; the bloc puts its own message in its
        // place.
        QCOMPARE(m_bloc->errorMessage(), shown);
        QCOMPARE(kindOf(m_bloc->state()), closedDatabase ? QStringLiteral("NewsInitial") : QStringLiteral("NewsError"));
    }

    // "duration_ms" is the time to the first list after the load; later lists repeat it.
    void durationIsFrozenAfterFirstList() {
        m_bloc->add(LoadNewsList{});
        QVERIFY(showList(items(1)));
        QVERIFY(showList(items(2)));
        QTRY_COMPARE(recorded("news_list_loaded").size(), 2);
        const auto &events = m_analytics->events;
        std::vector<Json> props;
        for (const auto &e : events)
            if (e.name == QLatin1String("news_list_loaded"))
                props.push_back(e.props);
        QVERIFY(props.at(0).contains("duration_ms"));
        // The lists arrive at different moments, so equal values mean that the time was kept from
        // the first one and not measured again.
        QCOMPARE(props.at(0)["duration_ms"], props.at(1)["duration_ms"]);
    }

    // Broken recording never changes what the feed shows.
    void analyticsFailureChangesNothing() {
        // The recorder fails from before the load, so every attempt to record on the way to the
        // list meets the failure.
        m_analytics->failing = true;
        m_bloc->add(LoadNewsList{});
        QVERIFY(showList(items(2)));
        QCOMPARE(m_bloc->viewKind(), NewsBloc::ViewKind::List);
    }

    // An article: a cached one shows at once and stays when its refresh fails; one that is not
    // cached waits for its sync, which stores it or fails visibly.
    void articleRoads_data() {
        QTest::addColumn<bool>("cached");
        QTest::addColumn<bool>("syncSucceeds");
        QTest::addColumn<QString>("finalKind");
        QTest::newRow("cached, offline") << true << false << QStringLiteral("NewsDetailLoaded");
        QTest::newRow("cached, refreshed") << true << true << QStringLiteral("NewsDetailLoaded");
        QTest::newRow("not cached, stored by the sync") << false << true << QStringLiteral("NewsDetailLoaded");
        // Only this row ends in an error: nothing was cached and nothing came from the sync.
        QTest::newRow("not cached, offline") << false << false << QStringLiteral("NewsError");
    }
    void articleRoads() {
        QFETCH(bool, cached);
        QFETCH(bool, syncSucceeds);
        QFETCH(QString, finalKind);
        const QString id = QStringLiteral("42");
        if (cached)
            m_repo->detail(id).add(Right(article(id)));
        else
            m_repo->detail(id).add(Left(CacheFailure(kNotCached)));
        m_bloc->add(LoadNewsDetail{id});
        QTRY_COMPARE(m_repo->detailSyncs.size(), size_t(1));
        if (cached)
            QTRY_COMPARE(kindOf(m_bloc->state()), QStringLiteral("NewsDetailLoaded"));
        settle();
        // The sync is still open here. A cached article is already shown, while a missing one
        // leaves the state at NewsInitial instead of an error.
        QCOMPARE(kindOf(m_bloc->state()), cached ? QStringLiteral("NewsDetailLoaded") : QStringLiteral("NewsInitial"));
        if (syncSucceeds) {
            NewsDetail fresh = article(id);
            // The changed title tells the refreshed article from the cached one, as both have the
            // same id and the same kind of state.
            fresh.title = QStringLiteral("Обновлённая статья");
            m_repo->detailSyncs.back().second->answerWith(Right(Unit{}));
            m_repo->detail(id).add(Right(fresh));
            // The macro evaluates this again and again while the state may still be of another
            // kind, where std::get would throw; get_if guards it and gives an empty title until
            // then.
            QTRY_COMPARE(std::get_if<NewsDetailLoaded>(&m_bloc->state())
                             ? std::get<NewsDetailLoaded>(m_bloc->state()).detail.title
                             : QString(),
                         fresh.title);
        } else {
            m_repo->detailSyncs.back().second->answerWith(Left(NetworkFailure(kOffline)));
            // Gives a wrong change time to show itself, since in the cached row the expected
            // result is that nothing happens.
            settle();
        }
        QCOMPARE(kindOf(m_bloc->state()), finalKind);
        if (finalKind == QLatin1String("NewsError"))
            QCOMPARE(m_bloc->errorMessage(), kOffline);
    }

    // A holder closed while its sync and its cache are still on the way takes nothing more.
    void closedHolderTakesNothing() {
        m_bloc->add(LoadNewsList{});
        m_bloc->add(LoadNewsDetail{QStringLiteral("7")});
        QTRY_COMPARE(m_repo->listSyncs.size(), size_t(1));
        QTRY_COMPARE(m_repo->detailSyncs.size(), size_t(1));
        // Closed with both syncs unanswered; every answer after this comes too late. cleanup()
        // closes the same bloc once more, so close() has to bear a second call.
        m_bloc->close();
        m_repo->listSyncs.back()->answerWith(Left(NetworkFailure(kOffline)));
        m_repo->detailSyncs.back().second->answerWith(Left(NetworkFailure(kOffline)));
        m_repo->list.add(Right(items(3)));
        m_repo->detail(QStringLiteral("7")).add(Right(article(QStringLiteral("7"))));
        settle();
        // Neither the two failures nor the list and the article delivered after closing may have
        // changed the state.
        QVERIFY(m_kinds.isEmpty());
        // The one request is that of LoadNewsDetail; the late list of three would otherwise have
        // added its prefetches.
        QCOMPARE(m_repo->detailSyncs.size(), size_t(1)); // no prefetch either
        // Closing has to end the subscription to the cache as well, not merely ignore what it
        // delivers.
        QVERIFY(!m_repo->list.hasListeners());
    }
};

// The bloc needs an event loop but no windows, so a main without a GUI application is enough.
QTEST_GUILESS_MAIN(TstNewsBloc)
#include "tst_news_bloc.moc"
