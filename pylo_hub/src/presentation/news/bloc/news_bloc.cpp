/*
 * Feeds the news pages from a local cache that a sync refreshes. Loading the list or an article
 * starts a detached sync and subscribes to the cache; both report by adding events, and the
 * handlers of those events emit the states. A sync's success is therefore seen mostly through what
 * the cache then delivers, while its failure comes as NewsSyncFailed. m_listSyncError carries a
 * failed list sync over to an empty list that arrives later, and m_cards holds the display form of
 * the last list.
 */
#include "presentation/news/bloc/news_bloc.h"

#include <QSet>

#include "core/analytics/analytics_events.h"
#include "core/analytics/analytics_repository.h"
#include "core/analytics/usage_recording.h"
#include "di/service_locator.h"
#include "error/exceptions.h"
#include "platform/log_channels.h"
#include "presentation/analytics/utils/ttuc_tracker.h"
#include "presentation/news/utils/news_card_text.h"
#include "utils/detach.h"
#include "utils/keep_alive.h"

namespace pylo::hub {

namespace ev = analytics::event;
namespace pr = analytics::prop;

namespace {

const QString kNewsCacheFailure = QStringLiteral("Ошибка загрузки локального кэша");

// A stream of a database that was closed under it ends with a state error saying so; that is
// the end of a signed-in session, not a broken cache.
bool isClosedDatabase(const std::exception_ptr &error) {
    // The type behind an exception_ptr can be seen only by throwing it again; the pointer must not
    // be null.
    try {
        std::rethrow_exception(error);
    } catch (const core::StateError &e) {
        // A state error with any other text still counts as a cache failure.
        return QString::fromUtf8(e.what()).contains(QLatin1String("closed"));
    } catch (...) {
        return false;
    }
}

} // namespace

const QLoggingCategory &newsLog() { return core::logChannel(QStringLiteral("PYLO_HUB_NEWS")); }

NewsBloc::NewsBloc(std::shared_ptr<GetNewsListUseCase> getList, std::shared_ptr<GetNewsDetailUseCase> getDetail)
    : Bloc(NewsInitial{}), m_getList(std::move(getList)), m_getDetail(std::move(getDetail)) {
    on<LoadNewsList>(&NewsBloc::_onLoadNewsList);
    on<LoadNewsDetail>(&NewsBloc::_onLoadNewsDetail);
    on<PrefetchNewsDetail>(&NewsBloc::_onPrefetchNewsDetail);
    on<NewsListUpdated>(&NewsBloc::_onNewsListUpdated);
    on<NewsDetailUpdated>(&NewsBloc::_onNewsDetailUpdated);
    on<NewsSyncFailed>(&NewsBloc::_onNewsSyncFailed);
}

NewsBloc::~NewsBloc() = default;

void NewsBloc::onClosing() {
    m_listSubscription.cancel();
    m_detailSubscription.cancel();
}

NewsBloc::ViewKind NewsBloc::viewKind() const {
    return std::visit(
        [](const auto &s) -> ViewKind {
            using S = std::decay_t<decltype(s)>;
            // A loaded list with articles is shown whatever its syncError says; an empty one is
            // Empty without an error text and Error with one.
            if constexpr (std::is_same_v<S, NewsInitial>)
                return ViewKind::Initial;
            else if constexpr (std::is_same_v<S, NewsListLoaded>)
                return !s.news.isEmpty() ? ViewKind::List : s.syncError.isEmpty() ? ViewKind::Empty : ViewKind::Error;
            else if constexpr (std::is_same_v<S, NewsDetailLoaded>)
                return ViewKind::Detail;
            else
                return ViewKind::Error;
        },
        state());
}

// Covers the two ways viewKind reaches Error: a NewsError state, and an empty list that carries a
// syncError.
QString NewsBloc::errorMessage() const {
    if (const auto *error = std::get_if<NewsError>(&state()))
        return error->message;
    if (const auto *loaded = std::get_if<NewsListLoaded>(&state()); loaded && loaded->news.isEmpty())
        return loaded->syncError;
    return QString();
}

// m_cards outlives the list state, so it is withheld while an article or an error is shown.
QVariantList NewsBloc::cards() const { return std::holds_alternative<NewsListLoaded>(state()) ? m_cards : QVariantList(); }

QList<NewsItem> NewsBloc::dropRepeatedSlugs(const QList<NewsItem> &news) {
    QList<NewsItem> kept;
    kept.reserve(news.size());
    QSet<QString> seen;
    for (const NewsItem &item : news) {
        // Items without a slug cannot be compared and are all kept. Slugs a, b, a and two empty
        // ones leave a, b and both empty ones, in that order.
        if (!item.slug.isEmpty()) {
            if (seen.contains(item.slug))
                continue;
            seen.insert(item.slug);
        }
        kept.append(item);
    }
    return kept;
}

QVariantList NewsBloc::cardsOf(const QList<NewsItem> &news) {
    QVariantList cards;
    cards.reserve(news.size());
    for (const NewsItem &item : news)
        cards.append(QVariantMap{{QStringLiteral("id"), item.id},
                                 {QStringLiteral("title"), item.title},
                                 {QStringLiteral("authorName"), item.authorName},
                                 {QStringLiteral("preview"), cleanNewsPreview(item.previewText)},
                                 {QStringLiteral("date"), formatNewsCardDate(item.publishedAt, item.createdAt)},
                                 {QStringLiteral("coverUrl"), item.coverUrl.value_or(QString())}});
    return cards;
}

QCoro::Task<> NewsBloc::_onLoadNewsList(LoadNewsList, core::Emitter<NewsState>) {
    if (!m_getList)
        co_return;
    // Each load restarts the clock that _trackListLoaded reads for the first list after it.
    m_stopwatch.start();
    m_stopwatchRunning = true;
    // Detached, so the cached list can be shown while the sync is still waiting.
    core::detach(_syncList(), newsLog());

    // A repeated load replaces the subscription; with two of them each delivery would be handled
    // twice.
    m_listSubscription.cancel();
    // Cancelled before the holder goes away (onClosing), so the listeners may hold `this`.
    m_listSubscription = m_getList->watch().listen(
        [this](const core::Result<QList<NewsItem>> &delivered) {
            if (isClosed())
                return;
            if (delivered.isRight())
                add(NewsListUpdated{delivered.rightValue()});
            else
                add(NewsSyncFailed{delivered.leftValue().message()});
        },
        [this](std::exception_ptr error) { _onStreamError(std::move(error)); });
    co_return;
}

QCoro::Task<> NewsBloc::_syncList() {
    // Nobody awaits this detached task, so `alive` stays in its frame across the co_await, after
    // which `this` is used again.
    const auto alive = core::keepAlive(this);
    const auto useCase = m_getList;
    const core::Result<core::Unit> result = co_await useCase->sync();
    if (!isClosed())
        _onListSyncAnswered(result);
}

void NewsBloc::_onListSyncAnswered(const core::Result<core::Unit> &result) {
    if (result.isLeft()) {
        // Kept for an empty list the cache may deliver after this failure; _onNewsListUpdated then
        // shows it as failed.
        m_listSyncError = result.leftValue().message();
        add(NewsSyncFailed{m_listSyncError});
        return;
    }
    // The exchange clears the error and tells whether there was one. It must come before the add
    // below, whose handler reads m_listSyncError again and would otherwise show the same failure.
    const bool wasFailed = !std::exchange(m_listSyncError, QString()).isEmpty();
    // An empty feed shown as failed turns into the empty message once a sync succeeds, even
    // when the cache has nothing new to deliver.
    if (const auto *shown = std::get_if<NewsListLoaded>(&state()); wasFailed && shown && !shown->syncError.isEmpty())
        add(NewsListUpdated{shown->news});
}

void NewsBloc::_onStreamError(std::exception_ptr error) {
    qCWarning(newsLog()).noquote() << "cache watch error:" << core::textFormOf(error);
    // A closed bloc or database ends the stream with nothing to show, so the error is only logged.
    if (isClosed() || isClosedDatabase(error))
        return;
    add(NewsSyncFailed{kNewsCacheFailure});
}

QCoro::Task<> NewsBloc::_onLoadNewsDetail(LoadNewsDetail event, core::Emitter<NewsState>) {
    if (!m_getDetail)
        co_return;
    core::detach(_syncDetail(event.id), newsLog());

    // Drops the previous article's subscription, or a later change to it would replace the article
    // now open.
    m_detailSubscription.cancel();
    m_detailSubscription = m_getDetail->watch(event.id).listen(
        [this](const core::Result<NewsDetail> &delivered) {
            // Not cached yet: what is shown stays until the sync stores the article.
            if (isClosed() || delivered.isLeft())
                return;
            add(NewsDetailUpdated{delivered.rightValue()});
        },
        [this](std::exception_ptr error) { _onStreamError(std::move(error)); });
    co_return;
}

QCoro::Task<> NewsBloc::_syncDetail(QString id) {
    const auto alive = core::keepAlive(this);
    const auto useCase = m_getDetail;
    const core::Result<core::Unit> result = co_await useCase->sync(std::move(id));
    // Success adds nothing, since the stored article arrives through the watch.
    if (!isClosed() && result.isLeft())
        add(NewsSyncFailed{result.leftValue().message()});
}

QCoro::Task<> NewsBloc::_onPrefetchNewsDetail(PrefetchNewsDetail event, core::Emitter<NewsState>) {
    // The article lands in the cache; a failure here is no news for the feed.
    const auto useCase = m_getDetail;
    // The local copy of the pointer keeps the use case alive during the wait below.
    if (!useCase)
        co_return;
    const core::Result<core::Unit> result = co_await useCase->sync(event.id);
    if (result.isLeft())
        qCDebug(newsLog()).noquote() << "prefetch of" << event.id << "failed:" << result.leftValue().message();
}

QCoro::Task<> NewsBloc::_onNewsListUpdated(NewsListUpdated event, core::Emitter<NewsState> emitter) {
    // Repeats go first, so they neither use up prefetch places nor become cards.
    QList<NewsItem> news = dropRepeatedSlugs(event.news);
    const auto *shown = std::get_if<NewsListLoaded>(&emitter.state());
    // `shown` points into the state that the emitter replaces below, so what is needed after that
    // is copied out here.
    const bool wasLoaded = shown != nullptr;
    // The first articles are fetched with the first list that has any, not merely the first
    // list: on a first run the cache delivers an empty list before the sync fills it.
    const bool hadItems = shown && !shown->news.isEmpty();
    if (!hadItems)
        for (qsizetype i = 0; i < news.size() && i < kPrefetchCount; ++i)
            add(PrefetchNewsDetail{news.at(i).id});

    // Counted now because `news` is moved into the next state.
    const qsizetype itemCount = news.size();
    // Cards are rebuilt only if the list differs from the one shown, or if another state, such as
    // an article, was shown.
    if (!shown || shown->news != news)
        m_cards = cardsOf(news);
    // A list with articles keeps this empty syncError, which clears any earlier failure.
    NewsListLoaded next{std::move(news), QString()};
    if (next.news.isEmpty()) {
        // Still failing: an error shown before the cache answered stays an error.
        if (const auto *error = std::get_if<NewsError>(&emitter.state()))
            next.syncError = error->message;
        else
            next.syncError = m_listSyncError;
    }
    emitter(std::move(next));
    _trackListLoaded(itemCount, wasLoaded ? "network" : "cache");
    co_return;
}

QCoro::Task<> NewsBloc::_onNewsDetailUpdated(NewsDetailUpdated event, core::Emitter<NewsState> emitter) {
    emitter(NewsDetailLoaded{std::move(event.detail)});
    co_return;
}

QCoro::Task<> NewsBloc::_onNewsSyncFailed(NewsSyncFailed event, core::Emitter<NewsState> emitter) {
    const NewsState &current = emitter.state();
    // Only the initial state and an empty list react to a failure. Articles already on screen
    // stay, and an error already shown keeps its first message.
    if (std::holds_alternative<NewsInitial>(current)) {
        emitter(NewsError{event.message});
    } else if (const auto *shown = std::get_if<NewsListLoaded>(&current); shown && shown->news.isEmpty()) {
        // Nothing to lose: an empty feed after a failure offers the retry.
        emitter(NewsListLoaded{{}, event.message});
    }
    co_return;
}

void NewsBloc::_trackListLoaded(qsizetype itemCount, const char *source) {
    // A tracker that cannot be had or that throws must not stop the analytics event below.
    try {
        core::getIt().get<TtucTracker>()->markNewsReady(int(itemCount), QString::fromLatin1(source));
    } catch (...) {
        qCDebug(newsLog()).noquote() << "news-ready mark not taken:" << core::textFormOf(std::current_exception());
    }
    core::Json props{{pr::itemCount, itemCount}, {pr::source, source}};
    // Before any list load the timer is invalid and no duration is sent. The first list freezes
    // the time: with lists at 120 ms and 900 ms both events carry 120, until a new load restarts
    // the clock.
    if (m_stopwatch.isValid()) {
        if (m_stopwatchRunning) {
            m_stoppedAfterMs = m_stopwatch.elapsed();
            m_stopwatchRunning = false;
        }
        props[pr::durationMs] = m_stoppedAfterMs;
    }
    recordUsageNow(ev::newsListLoaded, std::move(props));
}

} // namespace pylo::hub
