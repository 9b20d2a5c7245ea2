/*
 * Turns sign-in, sign-out and session-check requests into authentication states that QML reads.
 * The public calls only post an event with add(); the matching handler emits AuthLoading, awaits
 * its use case and emits the outcome. Two repository streams feed in from the side, posting
 * SessionExpired and UserUpdated. The readers derive their values from the current state, so no
 * copy beside it can go stale. Handlers can overlap while one of them awaits, so the three request
 * handlers check their emitter again before they emit an outcome.
 */
#include "presentation/auth/bloc/auth_bloc.h"

#include <exception>

namespace pylo::hub {

using core::Emitter;

AuthBloc::AuthBloc(LoginUseCase login, LogoutUseCase logout, CheckSessionUseCase checkSession,
                   std::shared_ptr<AuthRepository> repository)
    : Bloc(AuthInitial{}), m_login(std::move(login)), m_logout(std::move(logout)), m_checkSession(std::move(checkSession)),
      m_repository(std::move(repository)) {
    // Handlers are registered before the subscriptions below, so an event posted by either stream
    // finds its handler in place.
    on<LoginRequested>(&AuthBloc::_onLoginRequested);
    on<LogoutRequested>(&AuthBloc::_onLogoutRequested);
    on<CheckSessionRequested>(&AuthBloc::_onCheckSessionRequested);
    on<SessionExpired>(&AuthBloc::_onSessionExpired);
    on<UserUpdated>(&AuthBloc::_onUserUpdated);

    // Deliveries come from the event loop, by which time a shared_ptr owns this holder; both
    // subscriptions end with close().
    keepSubscription(m_repository->onSessionExpired().listen([this](const core::Unit &) { add(SessionExpired{}); }));
    // An empty value posts nothing, so a missing cached profile does not by itself change the
    // state.
    keepSubscription(m_repository->watchUser().listen([this](const std::optional<User> &user) {
        if (user)
            add(UserUpdated{*user});
    }));
}

bool AuthBloc::loading() const { return std::holds_alternative<AuthLoading>(state()); }

bool AuthBloc::hasError() const { return std::holds_alternative<AuthError>(state()); }

QString AuthBloc::errorMessage() const {
    const auto *error = std::get_if<AuthError>(&state());
    return error ? error->message : QString();
}

bool AuthBloc::authenticated() const { return std::holds_alternative<Authenticated>(state()); }

// Returns a copy, and nullopt in every state but Authenticated. A session check passes through
// AuthLoading, so the user, userName() and userDisplayName() are empty until it ends.
std::optional<User> AuthBloc::user() const {
    const auto *signedIn = std::get_if<Authenticated>(&state());
    return signedIn ? std::optional<User>(signedIn->user) : std::nullopt;
}

QString AuthBloc::userName() const {
    const auto *signedIn = std::get_if<Authenticated>(&state());
    return signedIn ? signedIn->user.username : QString();
}

QString AuthBloc::userDisplayName() const {
    const auto *signedIn = std::get_if<Authenticated>(&state());
    return signedIn ? displayNameOf(signedIn->user) : QString();
}

// Both names must be non-empty after trimming: "Ada " and "Lee" give "Ada Lee". With only one of
// them the result is user.name, or the username when that is empty.
QString AuthBloc::displayNameOf(const User &user) {
    const QString first = user.firstname.value_or(QString()).trimmed();
    const QString last = user.lastname.value_or(QString()).trimmed();
    if (!first.isEmpty() && !last.isEmpty())
        return first + QLatin1Char(' ') + last;
    return user.name.isEmpty() ? user.username : user.name;
}

void AuthBloc::login(const QString &userName, const QString &password) {
    if (loading())
        return;
    add(LoginRequested{userName, password});
}

// Unlike login(), this posts its event even while loading() is true.
void AuthBloc::logout() { add(LogoutRequested{}); }

void AuthBloc::checkSession() { add(CheckSessionRequested{}); }

// A use case that throws (a programming error) is reported to the observer; the handler still
// leaves the loading state, or the sign-in page would stay disabled for good.

QCoro::Task<> AuthBloc::_onLoginRequested(LoginRequested event, Emitter<AuthState> emitter) {
    emitter(AuthLoading{});
    std::optional<core::Result<AuthResult>> result;
    // result stays empty when the call throws, so error has to be tested before result is
    // dereferenced.
    std::exception_ptr error;
    try {
        LoginParams params{std::move(event.userName), std::move(event.password)};
        QCoro::Task<core::Result<AuthResult>> task = m_login.call(std::move(params));
        result.emplace(co_await std::move(task));
    } catch (...) {
        error = std::current_exception();
    }
    // The emitter may have become inactive during the await; the outcome is then dropped.
    if (!emitter.isActive())
        co_return;
    if (error) {
        addError(error);
        emitter(AuthError{kUnexpectedFailure});
    } else if (result->isLeft()) {
        emitter(AuthError{result->leftValue().message()});
    } else {
        emitter(Authenticated{result->rightValue().user, true});
    }
}

QCoro::Task<> AuthBloc::_onLogoutRequested(LogoutRequested, Emitter<AuthState> emitter) {
    emitter(AuthLoading{});
    std::exception_ptr error;
    try {
        QCoro::Task<core::Result<core::Unit>> task = m_logout.call();
        // Success or failure: the repository has cleared the tokens and closed the database.
        co_await std::move(task);
    } catch (...) {
        error = std::current_exception();
    }
    if (!emitter.isActive())
        co_return;
    // Only an exception reaches the observer. A failure returned by the use case is discarded, and
    // both still end in Unauthenticated.
    if (error)
        addError(error);
    emitter(Unauthenticated{});
}

QCoro::Task<> AuthBloc::_onCheckSessionRequested(CheckSessionRequested, Emitter<AuthState> emitter) {
    emitter(AuthLoading{});
    std::optional<core::Result<User>> result;
    std::exception_ptr error;
    try {
        QCoro::Task<core::Result<User>> task = m_checkSession.call();
        result.emplace(co_await std::move(task));
    } catch (...) {
        error = std::current_exception();
    }
    if (!emitter.isActive())
        co_return;
    // A check that throws or fails ends in Unauthenticated, not AuthError, so hasError() stays
    // false and no message appears.
    if (error) {
        addError(error);
        emitter(Unauthenticated{});
    } else if (result->isLeft()) {
        emitter(Unauthenticated{});
    } else {
        emitter(Authenticated{result->rightValue(), false});
    }
}

QCoro::Task<> AuthBloc::_onSessionExpired(SessionExpired, Emitter<AuthState> emitter) {
    emitter(Unauthenticated{});
    co_return;
}

QCoro::Task<> AuthBloc::_onUserUpdated(UserUpdated event, Emitter<AuthState> emitter) {
    // A profile that arrives in another state is dropped, so it cannot sign anyone in. isNewLogin
    // is carried over, because a profile refresh is not a new sign-in.
    if (const auto *signedIn = std::get_if<Authenticated>(&emitter.state()))
        emitter(Authenticated{std::move(event.user), signedIn->isNewLogin});
    co_return;
}

} // namespace pylo::hub
