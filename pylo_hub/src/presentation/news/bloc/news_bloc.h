#pragma once

#include <memory>

#include <QElapsedTimer>
#include <QVariantList>
#include <QtQmlIntegration>

#include "domain/usecases/news_use_cases.h"
#include "presentation/news/bloc/news_event.h"
#include "presentation/news/bloc/news_state.h"
#include "state/bloc.h"

namespace pylo::hub {

// "PYLO_HUB_NEWS": the news holders.
const QLoggingCategory &newsLog();

// The news views' state. It shows only what the per-user cache delivers: a load starts the sync
// in the background and watches the cache, whose next delivery carries what the sync stored. The
// feed's first non-empty list also fetches its first five articles into the cache, so that they
// open at once later, offline too. A failure is shown only while nothing else is; a feed that is
// empty because its sync failed says so and offers a retry rather than claiming there is no news.
//
// The main-tab frame owns one for the feed as long as it exists; the article sheet and the
// article page each make their own for one article.
class NewsBloc : public PYLO_STATE_HOLDER(core::Bloc<NewsEvent, NewsState>) {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the main-tab frame or an article page")
    // What the views switch on. Error also stands for an empty feed whose last sync failed.
    Q_PROPERTY(ViewKind viewKind READ viewKind NOTIFY stateChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY stateChanged)
    // The feed's cards: id, title, authorName, preview (cleaned), date (dd.MM.yyyy or empty),
    // coverUrl (empty when none).
    Q_PROPERTY(QVariantList cards READ cards NOTIFY stateChanged)

public:
    static constexpr int kPrefetchCount = 5;

    enum class ViewKind { Initial, List, Empty, Detail, Error };
    Q_ENUM(ViewKind)

    // Without use cases (the shell's suites) every event is taken and no data is asked for.
    NewsBloc(std::shared_ptr<GetNewsListUseCase> getList, std::shared_ptr<GetNewsDetailUseCase> getDetail);
    ~NewsBloc() override;

    ViewKind viewKind() const;
    QString errorMessage() const;
    QVariantList cards() const;

    Q_INVOKABLE void loadList() { add(LoadNewsList{}); }
    Q_INVOKABLE void loadDetail(const QString &id) { add(LoadNewsDetail{id}); }

    // Keeps the first item of each non-empty slug; items without a slug are all kept, since
    // nothing says two of them are the same news.
    static QList<NewsItem> dropRepeatedSlugs(const QList<NewsItem> &news);
    // The cards the views show for a list, in its order.
    static QVariantList cardsOf(const QList<NewsItem> &news);

protected:
    void onClosing() override;

private:
    QCoro::Task<> _onLoadNewsList(LoadNewsList event, core::Emitter<NewsState> emitter);
    QCoro::Task<> _onLoadNewsDetail(LoadNewsDetail event, core::Emitter<NewsState> emitter);
    QCoro::Task<> _onPrefetchNewsDetail(PrefetchNewsDetail event, core::Emitter<NewsState> emitter);
    QCoro::Task<> _onNewsListUpdated(NewsListUpdated event, core::Emitter<NewsState> emitter);
    QCoro::Task<> _onNewsDetailUpdated(NewsDetailUpdated event, core::Emitter<NewsState> emitter);
    QCoro::Task<> _onNewsSyncFailed(NewsSyncFailed event, core::Emitter<NewsState> emitter);

    QCoro::Task<> _syncList();
    QCoro::Task<> _syncDetail(QString id);
    void _onListSyncAnswered(const core::Result<core::Unit> &result);
    void _onStreamError(std::exception_ptr error);
    void _trackListLoaded(qsizetype itemCount, const char *source);

    std::shared_ptr<GetNewsListUseCase> m_getList;
    std::shared_ptr<GetNewsDetailUseCase> m_getDetail;
    core::Subscription m_listSubscription;
    core::Subscription m_detailSubscription;
    QElapsedTimer m_stopwatch;
    bool m_stopwatchRunning = false;
    qint64 m_stoppedAfterMs = 0;
    // The message of the feed's last sync when it failed; empty after a sync that succeeded.
    QString m_listSyncError;
    // The cards of the shown list, built once per list rather than on every read.
    QVariantList m_cards;
};

} // namespace pylo::hub
