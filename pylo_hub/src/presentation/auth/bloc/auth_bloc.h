#pragma once

#include <memory>

#include <QtQmlIntegration>
#include <optional>

#include "domain/repositories/auth_repository.h"
#include "domain/usecases/check_session_use_case.h"
#include "domain/usecases/login_use_case.h"
#include "domain/usecases/logout_use_case.h"
#include "presentation/auth/bloc/auth_event.h"
#include "presentation/auth/bloc/auth_state.h"
#include "state/bloc.h"

namespace pylo::hub {

// The process-wide authentication state: signs in and out through the use cases, restores the
// session at start, falls back to Unauthenticated when the API client gives up on a token
// refresh, and keeps the signed-in user's profile current from the cached-profile stream.
// Events are handled concurrently; the last answer decides the final state.
class AuthBloc final : public PYLO_STATE_HOLDER(core::Bloc<AuthEvent, AuthState>) {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The one authentication holder comes from the composition root")
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    // The last sign-in failed: errorMessage says why.
    Q_PROPERTY(bool hasError READ hasError NOTIFY stateChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY stateChanged)
    Q_PROPERTY(bool authenticated READ authenticated NOTIFY stateChanged)
    Q_PROPERTY(QString userName READ userName NOTIFY stateChanged)
    Q_PROPERTY(QString userDisplayName READ userDisplayName NOTIFY stateChanged)

public:
    // Shown when a use case broke instead of answering a failure.
    static inline const QString kUnexpectedFailure = QStringLiteral("Произошла ошибка при выполнении операции");

    AuthBloc(LoginUseCase login, LogoutUseCase logout, CheckSessionUseCase checkSession,
             std::shared_ptr<AuthRepository> repository);

    bool loading() const;
    bool hasError() const;
    QString errorMessage() const;
    bool authenticated() const;
    std::optional<User> user() const;
    QString userName() const;
    // "firstname lastname" when both are known, else the name the server gave.
    QString userDisplayName() const;

    // Ignored while a sign-in, sign-out or session check runs: a second concurrent sign-in
    // would open a second server session and interleave the database set-up.
    Q_INVOKABLE void login(const QString &userName, const QString &password);
    Q_INVOKABLE void logout();
    Q_INVOKABLE void checkSession();

    static QString displayNameOf(const User &user);

private:
    QCoro::Task<> _onLoginRequested(LoginRequested event, core::Emitter<AuthState> emitter);
    QCoro::Task<> _onLogoutRequested(LogoutRequested event, core::Emitter<AuthState> emitter);
    QCoro::Task<> _onCheckSessionRequested(CheckSessionRequested event, core::Emitter<AuthState> emitter);
    QCoro::Task<> _onSessionExpired(SessionExpired event, core::Emitter<AuthState> emitter);
    QCoro::Task<> _onUserUpdated(UserUpdated event, core::Emitter<AuthState> emitter);

    LoginUseCase m_login;
    LogoutUseCase m_logout;
    CheckSessionUseCase m_checkSession;
    std::shared_ptr<AuthRepository> m_repository;
};

} // namespace pylo::hub
