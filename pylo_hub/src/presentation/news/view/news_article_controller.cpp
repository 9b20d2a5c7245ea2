/*
 * Carries one article from the news holder to the view, and hands out such carriers to the feed.
 * Each holder state passes through _follow, which either starts _prepare for a loaded article or
 * clears what is shown. _prepare has the body parsed in the background, then installs the model
 * and emits changed(). The two share m_generation, so that only the latest state may install its
 * result.
 */
#include "presentation/news/view/news_article_controller.h"

#include <chrono>

#include "core/analytics/analytics_events.h"
#include "core/analytics/usage_recording.h"
#include "data/repositories/background.h"
#include "presentation/news/bloc/news_bloc.h"
#include "utils/detach.h"

namespace pylo::hub {

namespace ev = analytics::event;
namespace pr = analytics::prop;

NewsArticleController::NewsArticleController(QString newsId, std::shared_ptr<NewsBloc> bloc, Options options,
                                             QObject *parent)
    : QObject(parent), m_newsId(std::move(newsId)), m_bloc(std::move(bloc)), m_options(std::move(options)) {
    if (m_options.analytics) {
        m_reading.start();
        recordUsage(m_options.analytics, ev::newsArticleOpened, core::Json{{pr::newsId, m_newsId.toStdString()}});
    }
    if (!m_bloc)
        return;
    connect(m_bloc.get(), &NewsBloc::stateChanged, this, &NewsArticleController::_follow);
    // The connection comes before this call and the load, so a state emitted during loadDetail is
    // not missed; this call takes up the state the holder already has.
    _follow();
    m_bloc->loadDetail(m_newsId);
}

NewsArticleController::~NewsArticleController() {
    if (m_bloc) {
        // Cut before close(), so that a state emitted while closing cannot reach _follow in an
        // object being destroyed.
        disconnect(m_bloc.get(), nullptr, this, nullptr);
        m_bloc->close();
    }
    if (m_options.analytics && m_reading.isValid())
        recordUsageTiming(m_options.analytics, ev::newsArticleReadTime, std::chrono::milliseconds(m_reading.elapsed()),
                          core::Json{{pr::newsId, m_newsId.toStdString()}});
}

QUrl NewsArticleController::baseUrl() const {
    if (!m_options.sheet || m_options.assetHost.isEmpty())
        return {};
    QString host = m_options.assetHost;
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    return QUrl(host + QStringLiteral("/api/"));
}

void NewsArticleController::retry() {
    if (m_bloc && !m_bloc->isClosed())
        m_bloc->loadDetail(m_newsId);
}

void NewsArticleController::_follow() {
    const NewsState &state = m_bloc->state();
    const auto *loaded = std::get_if<NewsDetailLoaded>(&state);
    // The same article delivered again keeps its model (or the one being made), so the view
    // keeps its place.
    if (loaded && m_shown == loaded->detail)
        return;
    // Raised for a non-loaded state too, so a body still being made for an earlier article is
    // dropped when it arrives.
    const quint64 generation = ++m_generation;
    if (loaded) {
        m_shown = loaded->detail;
        core::detach(_prepare(this, loaded->detail, generation), newsLog());
        return;
    }
    if (m_article)
        m_article->deleteLater();
    m_article = nullptr;
    // Forgetting the article lets the same one be prepared again after a failure or a reload;
    // otherwise the equality check above would skip it.
    m_shown.reset();
    m_errorMessage.clear();
    if (const auto *failed = std::get_if<NewsError>(&state))
        m_errorMessage = failed->message;
    emit changed();
}

QCoro::Task<> NewsArticleController::_prepare(QPointer<NewsArticleController> self, NewsDetail detail, quint64 generation) {
    // A QCoro task runs at once up to its first suspension, so `self` is still alive here. After
    // the co_await it may be gone and has to be checked again.
    const QString assetHost = self->m_options.assetHost;
    const QUrl base = self->baseUrl();
    // The task is named before it is awaited: GCC destroys the captures of a temporary inside
    // a co_await expression twice.
    auto preparing = inBackground(
        [content = detail.content, assetHost, base] { return NewsArticleModel::prepare(content, assetHost, base); });
    article_blocks::Article body = co_await std::move(preparing);
    if (!self || self->m_generation != generation)
        co_return;
    if (self->m_article)
        self->m_article->deleteLater();
    self->m_errorMessage.clear();
    self->m_article = new NewsArticleModel(detail, assetHost, self->m_options.zone, std::move(body), self.data());
    emit self->changed();
}

NewsArticleOpener::NewsArticleOpener(Factory makeBloc, QString assetHost, QObject *parent)
    : QObject(parent), m_makeBloc(std::move(makeBloc)), m_assetHost(std::move(assetHost)) {}

NewsArticleController *NewsArticleOpener::open(const QString &newsId) {
    NewsArticleController::Options options;
    options.assetHost = m_assetHost;
    options.sheet = true;
    // The opener is the parent, which keeps the QML engine from claiming the returned object.
    // Without a factory the controller gets no holder and stays empty.
    return new NewsArticleController(newsId, m_makeBloc ? m_makeBloc() : nullptr, std::move(options), this);
}

void NewsArticleOpener::release(NewsArticleController *controller) {
    // Only controllers made by this opener are ended here; null and others' are ignored.
    if (controller && controller->parent() == this)
        controller->deleteLater();
}

} // namespace pylo::hub
