/*
 * Runs the catalog screen's requests as coroutines over one immutable-style state: each copies the
 * state, changes the copy and emits it, then after a wait starts again from the state as it stands
 * by then. First-page loads advance a generation counter, which further pages only read, and a
 * changed filter clears the list before starting a first page. Likes and installs stand outside
 * that counter because they concern one theme, not the list. The plain methods for views start
 * these coroutines detached, so results come back through the state or a signal.
 */
#include "presentation/theme/bloc/themes_catalog_cubit.h"

#include <algorithm>

#include <QLoggingCategory>

#include "core/analytics/analytics_events.h"
#include "core/analytics/usage_recording.h"
#include "platform/log_channels.h"
#include "presentation/theme/utils/theme_preview.h"
#include "utils/detach.h"
#include "utils/keep_alive.h"

namespace pylo::hub {

namespace {

const QLoggingCategory &catalogLog() { return core::logChannel(QStringLiteral("PYLO_HUB_THEMES_CATALOG")); }

constexpr double kLoadMoreDistance = 240.0;

} // namespace

QString ThemesCatalogState::textForm() const {
    const auto flag = [](bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); };
    // Error text, search and category are filled in together by the last arg call, so a percent
    // marker in one of them is not replaced by another value. Likes are left out of the text.
    return QStringLiteral("ThemesCatalogState(isLoading: %1, isLoadingMore: %2, themes: %3, page: %4, hasMore: %5, "
                          "errorMessage: %6, search: %7, category: %8)")
        .arg(flag(isLoading), flag(isLoadingMore))
        .arg(themes.size())
        .arg(page)
        .arg(flag(hasMore), errorMessage.value_or(QStringLiteral("null")), search, category);
}

ThemesCatalogCubit::ThemesCatalogCubit(std::shared_ptr<ThemesRepository> repository,
                                       std::shared_ptr<CustomThemesCubit> customThemes)
    : Cubit(ThemesCatalogState{}), m_repository(std::move(repository)), m_customThemes(std::move(customThemes)),
      m_model(std::make_unique<CatalogThemesModel>()) {
    // Connected first, so the model already holds the new themes when viewKindChanged makes a view
    // look again. The model is also the context object, which ends the connection when it is
    // destroyed.
    connect(this, &core::StateHolderBase::stateChanged, m_model.get(), [this] { m_model->follow(state()); });
    connect(this, &core::StateHolderBase::stateChanged, this, &ThemesCatalogCubit::viewKindChanged);
    // Typing alone can turn Empty into EmptyFiltered with no change of state.
    connect(this, &ThemesCatalogCubit::fieldTextChanged, this, &ThemesCatalogCubit::viewKindChanged);
}

QCoro::Task<> ThemesCatalogCubit::loadInitial() {
    const auto alive = core::keepAlive(this);
    // Advancing the counter makes earlier loads stale, further pages included: a loadMore started
    // at 3 finds 4 when its answer comes and drops it.
    const quint64 generation = ++m_generation;
    ThemesCatalogState loading = state();
    loading.isLoading = true;
    // A further page still on its way belongs to the list this load replaces.
    loading.isLoadingMore = false;
    loading.errorMessage.reset();
    emitState(std::move(loading));
    const ThemesCatalogState asked = state();
    const core::Result<CatalogThemePage> answer =
        co_await m_repository->getAllThemes(orAbsent(asked.category), kPageSize, 1, orAbsent(asked.search));
    // A stale load leaves the flags alone, since isLoading now belongs to the newer load.
    if (isClosed() || generation != m_generation)
        co_return;
    // Taken afresh, because a like may have been answered during the wait and the older copy would
    // undo it.
    ThemesCatalogState next = state();
    next.isLoading = false;
    if (answer.isRight()) {
        next.themes = answer.rightValue().themes;
        next.page = 1;
        // A full page suggests another: 20 themes give true, 7 give false. A catalog of exactly 40
        // costs one more request, whose empty answer ends the paging.
        next.hasMore = answer.rightValue().themes.size() == kPageSize;
    } else {
        // Themes, page and hasMore stay as they were, so a failed reload keeps a list already
        // shown.
        next.errorMessage = answer.leftValue().message();
    }
    emitState(std::move(next));
}

QCoro::Task<> ThemesCatalogCubit::loadMore() {
    // Scrolling can ask many times near the end; only one further page is fetched at once, and
    // none during a first-page load.
    if (state().isLoadingMore || !state().hasMore || state().isLoading)
        co_return;
    const auto alive = core::keepAlive(this);
    const quint64 generation = m_generation;
    ThemesCatalogState more = state();
    more.isLoadingMore = true;
    emitState(std::move(more));
    const ThemesCatalogState asked = state();
    // The page in the state moves on only after success, so if page 3 fails, the next request asks
    // for page 3 again.
    const int page = asked.page + 1;
    const core::Result<CatalogThemePage> answer =
        co_await m_repository->getAllThemes(orAbsent(asked.category), kPageSize, page, orAbsent(asked.search));
    if (isClosed() || generation != m_generation)
        co_return;
    ThemesCatalogState next = state();
    next.isLoadingMore = false;
    if (answer.isRight()) {
        next.themes.append(answer.rightValue().themes);
        next.page = page;
        next.hasMore = answer.rightValue().themes.size() == kPageSize;
    } else {
        next.errorMessage = answer.leftValue().message();
    }
    emitState(std::move(next));
}

QCoro::Task<> ThemesCatalogCubit::setSearch(QString query) {
    if (query == state().search)
        co_return;
    const auto alive = core::keepAlive(this);
    ThemesCatalogState next = state();
    next.search = std::move(query);
    // Themes of the old filter must not stand under the new one. With hasMore false as well, a
    // view reacting to this emit cannot start a further page before loadInitial marks the state as
    // loading.
    next.themes.clear();
    next.hasMore = false;
    emitState(std::move(next));
    co_await loadInitial();
}

QCoro::Task<> ThemesCatalogCubit::setCategory(QString category) {
    if (category == state().category)
        co_return;
    const auto alive = core::keepAlive(this);
    ThemesCatalogState next = state();
    next.category = std::move(category);
    next.themes.clear();
    next.hasMore = false;
    emitState(std::move(next));
    co_await loadInitial();
}

QCoro::Task<> ThemesCatalogCubit::resetFilters() {
    const auto alive = core::keepAlive(this);
    // Waited for so that the category's load does not make this one stale halfway. A filter that
    // is already empty returns at once without a request.
    co_await setSearch(QString());
    if (isClosed())
        co_return;
    co_await setCategory(QString());
}

QCoro::Task<> ThemesCatalogCubit::likeTheme(qint64 id) {
    const auto alive = core::keepAlive(this);
    ThemesCatalogState sending = state();
    sending.likesInFlight.insert(id);
    emitState(std::move(sending));
    const core::Result<bool> answer = co_await m_repository->likeTheme(id);
    if (isClosed())
        co_return;
    // No generation check here: the answer holds for the theme whatever list is shown now. If the
    // theme has left the list, only the liked entry is recorded.
    ThemesCatalogState next = state();
    next.likesInFlight.remove(id);
    if (answer.isRight()) {
        // The service says which way the like went: with 12 likes, true gives 13 and false gives
        // 11.
        const bool liked = answer.rightValue();
        core::Json props = core::Json::object();
        props[analytics::prop::themeId] = id;
        props[analytics::prop::action] = liked ? "like" : "unlike";
        recordUsageNow(analytics::event::themeLiked, std::move(props));
        next.liked.insert(id, liked);
        for (CatalogTheme &theme : next.themes)
            if (theme.id == id)
                theme.likesCount += liked ? 1 : -1;
    }
    // A failed like only takes back the heart it showed.
    emitState(std::move(next));
}

// The theme is taken by value, so it stays valid in the coroutine when the catalog list is
// replaced during a wait.
QCoro::Task<bool> ThemesCatalogCubit::installTheme(CatalogTheme theme) {
    const auto alive = core::keepAlive(this);
    const auto failWith = [this](QString message) {
        ThemesCatalogState next = state();
        next.errorMessage = std::move(message);
        emitState(std::move(next));
    };
    // The data is read first: the service counts an install only of a theme that can be stored.
    if (!theme.hasThemeData()) {
        failWith(kNoThemeData);
        co_return false;
    }
    std::optional<core::CustomThemeManifest> manifest;
    try {
        core::Json object = theme.themeData;
        // The data may come as an object or as a string holding the JSON text of one; the string
        // is parsed here so that both go on as an object.
        if (object.is_string()) {
            std::optional<core::Json> parsed = core::json::parseWithin(object.get<std::string>());
            if (!parsed)
                throw core::JsonTypeError("данные темы — не JSON");
            object = std::move(*parsed);
        }
        if (!object.is_object())
            throw core::JsonTypeError("данные темы — не JSON-объект");
        manifest = core::CustomThemeManifest::fromJson(object);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        // Bad data of a shared theme is the service's, not a fault here: the user is told.
        qCInfo(catalogLog()).noquote() << "Theme" << theme.id << "does not read:" << core::textFormOf(error);
        failWith(kUnreadableTheme);
        co_return false;
    }
    // A failure here ends the install before anything is stored locally.
    const core::Result<core::Unit> counted = co_await m_repository->installTheme(theme.id);
    if (isClosed())
        co_return false;
    if (counted.isLeft()) {
        failWith(counted.leftValue().message());
        co_return false;
    }
    const bool stored = co_await m_customThemes->saveTheme(std::move(*manifest));
    // Once closed, no state is emitted, but the caller still learns whether the theme was stored.
    if (isClosed())
        co_return stored;
    if (!stored)
        failWith(m_customThemes->state().errorMessage.value_or(kNotStored));
    co_return stored;
}

void ThemesCatalogCubit::retry() { core::detach(loadInitial(), catalogLog()); }
void ThemesCatalogCubit::requestMore() { core::detach(loadMore(), catalogLog()); }
// Trimming makes a search of blanks equal to the empty search, which is no filter.
void ThemesCatalogCubit::submitSearch(const QString &text) { core::detach(setSearch(text.trimmed()), catalogLog()); }
void ThemesCatalogCubit::selectCategory(const QString &category) { core::detach(setCategory(category), catalogLog()); }
void ThemesCatalogCubit::toggleLike(qint64 id) { core::detach(likeTheme(id), catalogLog()); }
void ThemesCatalogCubit::clearFilters() { core::detach(resetFilters(), catalogLog()); }
void ThemesCatalogCubit::recordOpened() const { recordUsageNow(analytics::event::themesCatalogOpened); }

void ThemesCatalogCubit::install(qint64 id) {
    const auto found =
        std::find_if(state().themes.cbegin(), state().themes.cend(), [id](const CatalogTheme &t) { return t.id == id; });
    // An id that is not among the loaded themes ends here, without a signal.
    if (found == state().themes.cend())
        return;
    // The lambda captures nothing on purpose: captures live in the lambda object, which is gone
    // when install returns, while parameters are copied into the coroutine and last through its
    // waits.
    const auto run = [](ThemesCatalogCubit *self, CatalogTheme theme) -> QCoro::Task<> {
        const auto alive = core::keepAlive(self);
        const bool stored = co_await self->installTheme(std::move(theme));
        if (self->isClosed())
            co_return;
        // Unless the cubit was closed, a false result follows a failWith, so errorText holds the
        // reason.
        emit self->installFinished(stored, stored ? kInstalled : self->errorText());
    };
    core::detach(run(this, *found), catalogLog());
}

void ThemesCatalogCubit::setFieldText(const QString &text) {
    // Stops a field bound both ways from signalling itself in a loop.
    if (text == m_fieldText)
        return;
    m_fieldText = text;
    emit fieldTextChanged();
}

ThemesCatalogCubit::ViewKind ThemesCatalogCubit::contentKind(const QString &fieldText) const {
    const ThemesCatalogState &s = state();
    // The order decides: loading comes before an error, and both count only while no themes are
    // held. A reload or a failed further page therefore leaves the list on screen.
    if (s.isLoading && s.themes.isEmpty())
        return ViewKind::Skeleton;
    if (s.errorMessage && s.themes.isEmpty())
        return ViewKind::Error;
    if (s.themes.isEmpty())
        return !s.category.isEmpty() || !fieldText.isEmpty() || !s.search.isEmpty() ? ViewKind::EmptyFiltered
                                                                                    : ViewKind::Empty;
    return ViewKind::List;
}

bool ThemesCatalogCubit::nearEnd(double contentY, double viewHeight, double contentHeight) {
    // With content 2000 and view 800 the extent is 1200, so positions from 960 count as near.
    // Content shorter than the view gives 0, and a list that cannot scroll is near its end at
    // once.
    const double maxExtent = std::max(0.0, contentHeight - viewHeight);
    return contentY >= maxExtent - kLoadMoreDistance;
}

ManifestPreview ThemesCatalogCubit::fallbackPreview(const QColor &accent, const QColor &onSurface,
                                                    const QColor &onSurfaceVariant, const QColor &low, const QColor &highest,
                                                    const QColor &error, const QColor &outline) const {
    const auto argb = [](const QColor &c) { return core::Argb{c.rgba()}; };
    return ManifestPreview(theme_preview::manifestFromAccent(
        argb(accent), {argb(onSurface), argb(onSurfaceVariant), argb(low), argb(highest), argb(error), argb(outline)}));
}

QStringList ThemesCatalogCubit::categoriesOf(const QList<CatalogTheme> &themes) {
    QStringList out;
    for (const CatalogTheme &t : themes)
        if (!t.category.isEmpty() && !out.contains(t.category))
            out.append(t.category);
    // Code-unit order, whatever the locale.
    std::sort(out.begin(), out.end(), [](const QString &a, const QString &b) { return a < b; });
    return out;
}

// Drawn from the loaded themes only, so it grows as pages arrive and is empty while a new filter
// loads.
QStringList ThemesCatalogCubit::categories() const { return categoriesOf(state().themes); }

} // namespace pylo::hub
