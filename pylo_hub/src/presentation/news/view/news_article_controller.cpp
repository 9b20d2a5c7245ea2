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
    : QObject(parent), _newsId(std::move(newsId)), _bloc(std::move(bloc)), _options(std::move(options)) {
    if (_options.analytics) {
        _reading.start();
        recordUsage(_options.analytics, ev::newsArticleOpened, core::Json{{pr::newsId, _newsId.toStdString()}});
    }
    if (!_bloc)
        return;
    connect(_bloc.get(), &NewsBloc::stateChanged, this, &NewsArticleController::_follow);
    _follow();
    _bloc->loadDetail(_newsId);
}

NewsArticleController::~NewsArticleController() {
    if (_bloc) {
        disconnect(_bloc.get(), nullptr, this, nullptr);
        _bloc->close();
    }
    if (_options.analytics && _reading.isValid())
        recordUsageTiming(_options.analytics, ev::newsArticleReadTime, std::chrono::milliseconds(_reading.elapsed()),
                          core::Json{{pr::newsId, _newsId.toStdString()}});
}

QUrl NewsArticleController::baseUrl() const {
    if (!_options.sheet || _options.assetHost.isEmpty())
        return {};
    QString host = _options.assetHost;
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    return QUrl(host + QStringLiteral("/api/"));
}

void NewsArticleController::retry() {
    if (_bloc && !_bloc->isClosed())
        _bloc->loadDetail(_newsId);
}

void NewsArticleController::_follow() {
    const NewsState &state = _bloc->state();
    const auto *loaded = std::get_if<NewsDetailLoaded>(&state);
    // The same article delivered again keeps its model (or the one being made), so the view
    // keeps its place.
    if (loaded && _shown == loaded->detail)
        return;
    const quint64 generation = ++_generation;
    if (loaded) {
        _shown = loaded->detail;
        core::detach(_prepare(this, loaded->detail, generation), newsLog());
        return;
    }
    if (_article)
        _article->deleteLater();
    _article = nullptr;
    _shown.reset();
    _errorMessage.clear();
    if (const auto *failed = std::get_if<NewsError>(&state))
        _errorMessage = failed->message;
    emit changed();
}

QCoro::Task<> NewsArticleController::_prepare(QPointer<NewsArticleController> self, NewsDetail detail, quint64 generation) {
    const QString assetHost = self->_options.assetHost;
    const QUrl base = self->baseUrl();
    // The task is named before it is awaited: GCC destroys the captures of a temporary inside
    // a co_await expression twice.
    auto preparing = inBackground(
        [content = detail.content, assetHost, base] { return NewsArticleModel::prepare(content, assetHost, base); });
    article_blocks::Article body = co_await std::move(preparing);
    if (!self || self->_generation != generation)
        co_return;
    if (self->_article)
        self->_article->deleteLater();
    self->_errorMessage.clear();
    self->_article = new NewsArticleModel(detail, assetHost, self->_options.zone, std::move(body), self.data());
    emit self->changed();
}

NewsArticleOpener::NewsArticleOpener(Factory makeBloc, QString assetHost, QObject *parent)
    : QObject(parent), _makeBloc(std::move(makeBloc)), _assetHost(std::move(assetHost)) {}

NewsArticleController *NewsArticleOpener::open(const QString &newsId) {
    NewsArticleController::Options options;
    options.assetHost = _assetHost;
    options.sheet = true;
    return new NewsArticleController(newsId, _makeBloc ? _makeBloc() : nullptr, std::move(options), this);
}

void NewsArticleOpener::release(NewsArticleController *controller) {
    if (controller && controller->parent() == this)
        controller->deleteLater();
}

} // namespace pylo::hub
