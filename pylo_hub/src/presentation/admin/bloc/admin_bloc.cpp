/*
 * Turns admin events into repository calls and publishes their progress as copies of the admin
 * state. List loads go through load(), which raises and drops a flag of its own; most changes go
 * through act(), which on success queues the event that reloads the affected list. Broadcasting
 * and saving news have their own handlers because they carry extra state. The analytics handlers
 * use a second repository and leave the shared status alone.
 */
#include "presentation/admin/bloc/admin_bloc.h"

namespace pylo::hub {

using core::Emitter;
using core::Result;
using core::Unit;
using Changes = AdminState::Changes;
using namespace admin;

namespace {

// Asks for both messages to be cleared, so the outcome of an earlier operation is not shown beside
// a new one.
Changes starting() { return Changes{.status = AdminStatus::loading, .clearError = true, .clearSuccess = true}; }

// Names just the status and the message, so lists loaded earlier stay in the state after a
// failure.
Changes failed(const core::Failure &failure) {
    return Changes{.status = AdminStatus::failure, .errorMessage = failure.message()};
}

// Starts from the state at the moment of emitting, not from one saved before an await, so what
// other handlers changed in between is kept.
void emitCopy(const Emitter<AdminState> &emitter, Changes changes) { emitter(emitter.state().copyWith(std::move(changes))); }

// A load of one field, with the flag that says this load runs: loading, then the value in that
// field, or the failure with the old value kept.
template <typename T, typename Put>
QCoro::Task<> load(Emitter<AdminState> emitter, std::optional<bool> Changes::*running, QCoro::Task<Result<T>> call,
                   Put put) {
    // The repository call was made while the arguments were evaluated, so by now the request is
    // under way. `running` points to the flag in Changes that belongs to this load.
    Changes start = starting();
    start.*running = true;
    emitCopy(emitter, std::move(start));
    const Result<T> result = co_await std::move(call);
    result.fold(
        [&](const core::Failure &f) {
            Changes c = failed(f);
            // The flag must drop in both branches, or the list would go on showing as loading
            // after its answer came.
            c.*running = false;
            emitCopy(emitter, std::move(c));
        },
        [&](const T &value) {
            Changes c{.status = AdminStatus::success};
            c.*running = false;
            // `put` writes the value into the one field this load fills; the other fields stay
            // unset and keep their state.
            put(c, value);
            emitCopy(emitter, std::move(c));
        });
}

// An action: loading, then the failure alone, or the success message and the reload of its list.
// It runs as its handler's body, so the handler's hold on the bloc keeps `bloc` valid throughout.
template <typename Reload>
QCoro::Task<> act(AdminBloc *bloc, Emitter<AdminState> emitter, QCoro::Task<Result<Unit>> call, QString success) {
    // Sets the shared status without a list's own flag; that flag rises when the reload starts.
    emitCopy(emitter, starting());
    const Result<Unit> result = co_await std::move(call);
    // A failed action queues no reload, so the list shown stays as it was.
    if (result.isLeft()) {
        emitCopy(emitter, failed(result.leftValue()));
        co_return;
    }
    // With the emitter no longer active, neither the message nor the reload goes out, although the
    // repository call has already completed.
    if (!emitter.isActive())
        co_return;
    emitCopy(emitter, Changes{.status = AdminStatus::success, .successMessage = std::move(success)});
    // The reload starts with starting(), which asks for the success message to be cleared, so a
    // listener has to take the message from the state emitted just above.
    bloc->add(Reload{});
}

} // namespace

// Binds each event type to its handler. An event needs its line here to reach one, including the
// reload events the handlers queue themselves.
AdminBloc::AdminBloc(std::shared_ptr<AdminRepository> repository, std::shared_ptr<AdminAnalyticsRepository> analytics)
    : Bloc(AdminState{}), m_repository(std::move(repository)), m_analytics(std::move(analytics)) {
    on<LoadStats>(&AdminBloc::_onLoadStats);
    on<LoadUsers>(&AdminBloc::_onLoadUsers);
    on<BanUser>(&AdminBloc::_onBanUser);
    on<UnbanUser>(&AdminBloc::_onUnbanUser);
    on<GrantDeveloper>(&AdminBloc::_onGrantDeveloper);
    on<RevokeDeveloper>(&AdminBloc::_onRevokeDeveloper);
    on<LoadAddons>(&AdminBloc::_onLoadAddons);
    on<ReviewAddonEvent>(&AdminBloc::_onReviewAddon);
    on<DeleteAddonEvent>(&AdminBloc::_onDeleteAddon);
    on<LoadTeachers>(&AdminBloc::_onLoadTeachers);
    on<SetTeacherEvent>(&AdminBloc::_onSetTeacher);
    on<DeleteTeacherEvent>(&AdminBloc::_onDeleteTeacher);
    on<BroadcastEvent>(&AdminBloc::_onBroadcast);
    on<LoadAdminNews>(&AdminBloc::_onLoadAdminNews);
    on<SaveNewsEvent>(&AdminBloc::_onSaveNews);
    on<DeleteNewsEvent>(&AdminBloc::_onDeleteNews);
    on<LoadAdminAnalytics>(&AdminBloc::_onLoadAdminAnalytics);
    on<ClearAdminAnalytics>(&AdminBloc::_onClearAdminAnalytics);
}

QCoro::Task<> AdminBloc::_onLoadStats(LoadStats, Emitter<AdminState> emitter) {
    // The handler is no coroutine itself: it returns the task of load(), which holds the emitter
    // and the running call.
    return load<AdminStats>(emitter, &Changes::statsLoading, m_repository->getStats(),
                            [](Changes &c, const AdminStats &v) { c.stats = v; });
}

QCoro::Task<> AdminBloc::_onLoadUsers(LoadUsers, Emitter<AdminState> emitter) {
    return load<QList<User>>(emitter, &Changes::usersLoading, m_repository->getUsers(),
                             [](Changes &c, const QList<User> &v) { c.users = v; });
}

QCoro::Task<> AdminBloc::_onBanUser(BanUser e, Emitter<AdminState> emitter) {
    // The template argument names the reload that follows success. The four user actions share
    // LoadUsers, since each changes something about a user.
    return act<LoadUsers>(this, emitter, m_repository->banUser(e.userId), kBanned);
}
QCoro::Task<> AdminBloc::_onUnbanUser(UnbanUser e, Emitter<AdminState> emitter) {
    return act<LoadUsers>(this, emitter, m_repository->unbanUser(e.userId), kUnbanned);
}
QCoro::Task<> AdminBloc::_onGrantDeveloper(GrantDeveloper e, Emitter<AdminState> emitter) {
    return act<LoadUsers>(this, emitter, m_repository->grantDeveloper(e.userId), kDeveloperGranted);
}
QCoro::Task<> AdminBloc::_onRevokeDeveloper(RevokeDeveloper e, Emitter<AdminState> emitter) {
    return act<LoadUsers>(this, emitter, m_repository->revokeDeveloper(e.userId), kDeveloperRevoked);
}

QCoro::Task<> AdminBloc::_onLoadAddons(LoadAddons, Emitter<AdminState> emitter) {
    return load<QList<Addon>>(emitter, &Changes::addonsLoading, m_repository->getAddons(),
                              [](Changes &c, const QList<Addon> &v) { c.addons = v; });
}
QCoro::Task<> AdminBloc::_onReviewAddon(ReviewAddonEvent e, Emitter<AdminState> emitter) {
    // Affects just the wording: "approve" gives «одобрено», and any other action gives
    // «отклонено». The action itself reaches the repository unchanged.
    const QString outcome = e.action == QLatin1String("approve") ? QStringLiteral("одобрено") : QStringLiteral("отклонено");
    return act<LoadAddons>(this, emitter, m_repository->reviewAddon(e.addonId, e.action, e.reason),
                           kAddonReviewed + outcome);
}
QCoro::Task<> AdminBloc::_onDeleteAddon(DeleteAddonEvent e, Emitter<AdminState> emitter) {
    return act<LoadAddons>(this, emitter, m_repository->deleteAddon(e.addonId), kAddonDeleted);
}

QCoro::Task<> AdminBloc::_onLoadTeachers(LoadTeachers, Emitter<AdminState> emitter) {
    return load<QList<TeacherInfo>>(emitter, &Changes::teachersLoading, m_repository->getTeachers(),
                                    [](Changes &c, const QList<TeacherInfo> &v) { c.teachers = v; });
}
QCoro::Task<> AdminBloc::_onSetTeacher(SetTeacherEvent e, Emitter<AdminState> emitter) {
    return act<LoadTeachers>(this, emitter, m_repository->setTeacher(e.teacher), kTeacherSaved);
}
QCoro::Task<> AdminBloc::_onDeleteTeacher(DeleteTeacherEvent e, Emitter<AdminState> emitter) {
    return act<LoadTeachers>(this, emitter, m_repository->deleteTeacher(e.name), kTeacherDeleted);
}

// Has no list to reload and keeps a flag of its own, so it follows the pattern of act() without
// using it.
QCoro::Task<> AdminBloc::_onBroadcast(BroadcastEvent e, Emitter<AdminState> emitter) {
    // A local copy in the coroutine frame keeps the repository alive until the answer comes.
    auto repository = m_repository;
    Changes start = starting();
    start.isBroadcasting = true;
    emitCopy(emitter, std::move(start));
    const Result<Unit> result = co_await repository->broadcast(e.title, e.body);
    if (result.isLeft()) {
        Changes c = failed(result.leftValue());
        // Lowered on failure as well as on success, so that the broadcast does not keep showing as
        // running.
        c.isBroadcasting = false;
        emitCopy(emitter, std::move(c));
        co_return;
    }
    emitCopy(emitter, Changes{.status = AdminStatus::success, .successMessage = kBroadcastSent, .isBroadcasting = false});
}

QCoro::Task<> AdminBloc::_onLoadAdminNews(LoadAdminNews, Emitter<AdminState> emitter) {
    return load<QList<NewsItem>>(emitter, &Changes::newsLoading, m_repository->getAdminNews(),
                                 [](Changes &c, const QList<NewsItem> &v) { c.news = v; });
}

// Differs from act() in two ways: it raises `newsSaving` while it runs, and it publishes the id
// the repository returns.
QCoro::Task<> AdminBloc::_onSaveNews(SaveNewsEvent e, Emitter<AdminState> emitter) {
    auto repository = m_repository;
    Changes start = starting();
    start.newsSaving = true;
    // Names the id as none while the save runs, so that an id from an earlier save is not taken
    // for this one's.
    start.savedNewsId = std::optional<QString>();
    emitCopy(emitter, std::move(start));
    const Result<std::optional<QString>> result = co_await repository->saveNews(e.id, e.title, e.content, e.coverUrl);
    if (result.isLeft()) {
        Changes c = failed(result.leftValue());
        c.newsSaving = false;
        emitCopy(emitter, std::move(c));
        co_return;
    }
    if (!emitter.isActive())
        co_return;
    // Message, flag and id go out in one state, so a listener that sees the save end also has its
    // id.
    emitCopy(emitter, Changes{.status = AdminStatus::success,
                              .successMessage = kNewsSaved,
                              .newsSaving = false,
                              .savedNewsId = result.rightValue()});
    add(LoadAdminNews{});
}

QCoro::Task<> AdminBloc::_onDeleteNews(DeleteNewsEvent e, Emitter<AdminState> emitter) {
    return act<LoadAdminNews>(this, emitter, m_repository->deleteNews(e.id), kNewsDeleted);
}

// Leaves clearSuccess unset, unlike starting(), so the message that _onClearAdminAnalytics sets
// before queuing this event survives the reload.
QCoro::Task<> AdminBloc::_onLoadAdminAnalytics(LoadAdminAnalytics e, Emitter<AdminState> emitter) {
    auto analytics = m_analytics;
    // The dashboard's own flag only: the server operations' status stays as it is.
    emitCopy(emitter, Changes{.analyticsLoading = true, .clearError = true});
    const Result<AdminAnalyticsData> result = co_await analytics->getAnalyticsData(e.days);
    // Neither outcome touches `status`. A failure shows in the error message alone, and the
    // analytics data loaded before stays.
    result.fold(
        [&](const core::Failure &f) { emitCopy(emitter, Changes{.errorMessage = f.message(), .analyticsLoading = false}); },
        [&](const AdminAnalyticsData &data) {
            emitCopy(emitter, Changes{.analyticsData = data, .analyticsLoading = false});
        });
}

QCoro::Task<> AdminBloc::_onClearAdminAnalytics(ClearAdminAnalytics, Emitter<AdminState> emitter) {
    auto analytics = m_analytics;
    emitCopy(emitter, Changes{.analyticsLoading = true, .clearError = true, .clearSuccess = true});
    const Result<Unit> result = co_await analytics->clearAnalyticsData();
    if (result.isLeft()) {
        // No reload follows a failure, so the loading flag has to be lowered here.
        emitCopy(emitter, Changes{.errorMessage = result.leftValue().message(), .analyticsLoading = false});
        co_return;
    }
    if (!emitter.isActive())
        co_return;
    // The loading flag stays up until the reload below answers.
    emitCopy(emitter, Changes{.successMessage = kAnalyticsCleared});
    // Reloads with a `days` value of 30, whatever period was loaded before the clearing.
    add(LoadAdminAnalytics{30});
}

} // namespace pylo::hub
