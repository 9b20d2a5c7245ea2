/*
 * Turns the devices page's requests into repository calls and publishes each outcome as a
 * SettingsState. Handlers are coroutines: they emit loading, await the repository and end in
 * _fetch, so a successful revoke goes from loading to the fresh list with no state between. The
 * getters compute their values from the current state on each read and keep no copy, so what the
 * page shows cannot drift from it.
 */
#include "presentation/settings/bloc/settings_bloc.h"

#include "core/analytics/analytics_events.h"
#include "core/analytics/usage_recording.h"
#include "presentation/settings/utils/session_row_text.h"

namespace pylo::hub {

namespace ev = analytics::event;
namespace pr = analytics::prop;

SettingsBloc::SettingsBloc(std::shared_ptr<SettingsRepository> repository)
    : Bloc(SettingsInitial{}), m_repository(std::move(repository)) {
    on<LoadSessions>(&SettingsBloc::_onLoadSessions);
    on<RevokeSessionEvent>(&SettingsBloc::_onRevokeSession);
    on<RevokeAllSessionsEvent>(&SettingsBloc::_onRevokeAllSessions);
}

// The initial state counts as loading too, so the page looks busy before its first load event is
// handled.
bool SettingsBloc::loading() const {
    return std::holds_alternative<SettingsInitial>(state()) || std::holds_alternative<SettingsLoading>(state());
}

QString SettingsBloc::errorMessage() const {
    const auto *error = std::get_if<SettingsError>(&state());
    return error ? error->message : QString();
}

// Relies on position alone: the first session is taken as this device's, with no check of its id.
QVariantMap SettingsBloc::currentSession() const {
    const auto *loadedState = std::get_if<SettingsLoaded>(&state());
    if (!loadedState || loadedState->sessions.isEmpty())
        return {};
    return sessionRowValues(loadedState->sessions.constFirst());
}

QVariantList SettingsBloc::otherSessions() const {
    QVariantList rows;
    const auto *loadedState = std::get_if<SettingsLoaded>(&state());
    if (!loadedState)
        return rows;
    // Starts at 1 because index 0 is currentSession's row: three sessions give rows 1 and 2, a
    // single one gives an empty list.
    for (qsizetype i = 1; i < loadedState->sessions.size(); ++i)
        rows << sessionRowValues(loadedState->sessions.at(i));
    return rows;
}

void SettingsBloc::pageOpened() {
    recordUsageNow(ev::devicesPageOpened);
    load();
}

QCoro::Task<> SettingsBloc::_onLoadSessions(LoadSessions, core::Emitter<SettingsState> emitter) {
    emitter(SettingsLoading{});
    co_await _fetch(emitter);
}

QCoro::Task<> SettingsBloc::_onRevokeSession(RevokeSessionEvent event, core::Emitter<SettingsState> emitter) {
    emitter(SettingsLoading{});
    const core::Result<core::Unit> answer = co_await m_repository->revokeSession(event.sessionId);
    // The emitter can become inactive during the wait; the handler then ends before emitting,
    // recording or fetching.
    if (!emitter.isActive())
        co_return;
    if (answer.isLeft()) {
        emitter(SettingsError{answer.leftValue().message()});
        co_return;
    }
    recordUsageNow(ev::sessionRevoked, core::Json{{pr::sessionId, event.sessionId}, {pr::allOther, false}});
    co_await _fetch(emitter);
}

QCoro::Task<> SettingsBloc::_onRevokeAllSessions(RevokeAllSessionsEvent, core::Emitter<SettingsState> emitter) {
    emitter(SettingsLoading{});
    const core::Result<core::Unit> answer = co_await m_repository->revokeAllOtherSessions();
    if (!emitter.isActive())
        co_return;
    if (answer.isLeft()) {
        emitter(SettingsError{answer.leftValue().message()});
        co_return;
    }
    // No session id goes into this record, since the call names no single session.
    recordUsageNow(ev::sessionRevoked, core::Json{{pr::allOther, true}});
    co_await _fetch(emitter);
}

// The emitter is taken by reference, which holds only because the handlers co_await this task and
// so keep their own emitter alive until it ends.
QCoro::Task<> SettingsBloc::_fetch(core::Emitter<SettingsState> &emitter) {
    const core::Result<QList<UserSession>> answer = co_await m_repository->getSessions();
    if (!emitter.isActive())
        co_return;
    emitter(answer.fold([](const core::Failure &failure) -> SettingsState { return SettingsError{failure.message()}; },
                        [](const QList<UserSession> &sessions) -> SettingsState { return SettingsLoaded{sessions}; }));
}

} // namespace pylo::hub
