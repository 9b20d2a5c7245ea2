/*
 * Signs a user in and out against the server and keeps the stored tokens, the stored user id and
 * the per-user database in step with the result. Login, session check and logout run as static
 * coroutines over a shared State, so work already started can finish after the repository object
 * is gone. Each of the three raises State's generation counter before its first suspension; the
 * early database opening and the background profile refresh compare that counter after waiting and
 * stop if it moved. A core::Exception from the services becomes a Left with a mapped failure,
 * while usage events record the outcome along the way.
 */
#include "data/repositories/auth_repository_impl.h"

#include <chrono>

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QTimer>

#include "core/analytics/analytics_events.h"
#include "core/analytics/usage_recording.h"
#include "core/analytics/username_hash.h"
#include "data/models/auth_response_model.h"
#include "data/models/user_profile_model.h"
#include "error/app_exception.h"
#include "network/http_client.h"
#include "platform/log_channels.h"
#include "utils/detach.h"
#include "utils/json_read.h"

namespace pylo::hub {

using core::Json;
using core::Left;
using core::Result;
using core::Right;
namespace ev = analytics::event;
namespace pr = analytics::prop;

namespace {

const QLoggingCategory &authLog() { return core::logChannel(AuthRepositoryImpl::kLogger); }

// The division drops the remainder: 1,500,999 ns becomes 1,500 microseconds.
std::chrono::microseconds elapsedOf(const QElapsedTimer &watch) {
    return std::chrono::microseconds(watch.nsecsElapsed() / 1000);
}

// Only the server's integer ids name a database file; anything else found in the secure store
// (edited by hand, written by another program) must not become a path.
bool isUserId(const QString &id) {
    // The empty string needs its own test, since the loop below would accept it. A string of 19
    // digits passes, one of 20 does not, and "-5" or "../7" fails on its first character.
    if (id.isEmpty() || id.size() > 19)
        return false;
    for (const QChar c : id)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// Rethrowing is the way to get at the object behind an exception_ptr. The pointer must not be
// null: login reaches this call only after its handler has filled it. Anything outside the
// core::Exception family is reported as "unknown".
QString exceptionTypeName(const std::exception_ptr &error) {
    try {
        std::rethrow_exception(error);
    } catch (const core::Exception &e) {
        return e.typeName();
    } catch (...) {
    }
    return QStringLiteral("unknown");
}

bool isTokenExpired(const std::exception_ptr &error) {
    try {
        std::rethrow_exception(error);
    } catch (const core::TokenExpiredException &) {
        return true;
    } catch (...) {
    }
    return false;
}

// Reads one setting and throws the value away; only the access itself matters, so a failure is
// swallowed. The storage is taken by value because the task is detached and its frame must keep
// the object alive after open() has returned.
QCoro::Task<> warmUp(std::shared_ptr<LocalStorageContract> storage) {
    try {
        QCoro::Task<std::optional<QString>> read = storage->getSetting(AuthRepositoryImpl::kWarmupKey);
        co_await std::move(read);
    } catch (...) {
    }
}

} // namespace

// The coroutines below take the shared_ptr by value, so their frames keep this alive across every
// suspension. The counter is a plain integer without a lock, which means the operations have to
// run on one thread.
struct AuthRepositoryImpl::State {
    std::shared_ptr<AuthApiService> api;
    std::shared_ptr<core::PyloApiClient> client;
    std::shared_ptr<core::SecureTokenStorage> tokens;
    std::shared_ptr<core::PlatformInfo> platform;
    std::shared_ptr<LocalStorageContract> storage;
    std::shared_ptr<AnalyticsRepository> analytics;
    ServerAddresses addresses;
    // Counts the operations that decide which database is open. Work that started before one
    // of them (the early opening, a background profile refresh) must not undo its decision.
    quint64 generation = 0;

    // Callers pass either an id that isUserId accepted or the decimal form of a User's id. The
    // warm-up is detached, so nobody waits for it or sees it fail.
    void open(const QString &userId) {
        storage->initDatabase(userId);
        core::detach(warmUp(storage), authLog());
    }
    User userOf(const Json &meAnswer) const {
        return UserProfileModelMapper::toDomain(UserProfileModel::fromJson(core::json::member(meAnswer, "user"), addresses));
    }

    static QCoro::Task<> initializeLocalDatabase(std::shared_ptr<State> s);
    static QCoro::Task<> refreshProfile(std::shared_ptr<State> s, std::optional<QString> storedId);
    static QCoro::Task<Result<AuthResult>> login(std::shared_ptr<State> s, QString userName, QString password);
    static QCoro::Task<Result<User>> checkSession(std::shared_ptr<State> s);
    static QCoro::Task<Result<core::Unit>> logout(std::shared_ptr<State> s);
};

AuthRepositoryImpl::AuthRepositoryImpl(std::shared_ptr<AuthApiService> authApi,
                                       std::shared_ptr<core::PyloApiClient> apiClient,
                                       std::shared_ptr<core::SecureTokenStorage> tokenStorage,
                                       std::shared_ptr<core::PlatformInfo> platformInfo,
                                       std::shared_ptr<LocalStorageContract> storage,
                                       std::shared_ptr<AnalyticsRepository> analytics, ServerAddresses addresses)
    : m_state(std::make_shared<State>(State{std::move(authApi), std::move(apiClient), std::move(tokenStorage),
                                            std::move(platformInfo), std::move(storage), std::move(analytics),
                                            std::move(addresses)})) {
    // The zero timer puts the early opening off until the event loop runs, so construction itself
    // reads no tokens. The weak pointer lets a repository destroyed before that moment cancel the
    // work: lock() then gives null and nothing starts.
    std::weak_ptr<State> weak = m_state;
    QTimer::singleShot(0, [weak] {
        if (auto s = weak.lock())
            core::detach(State::initializeLocalDatabase(std::move(s)), authLog());
    });
}

AuthRepositoryImpl::~AuthRepositoryImpl() = default;

QCoro::Task<> AuthRepositoryImpl::State::initializeLocalDatabase(std::shared_ptr<State> s) {
    // Taken before the first wait and not raised here, because this opening gives way to the
    // others. If the value is 0 and checkSession starts while the id is being read, the counter
    // becomes 1 and the comparison below ends this run.
    const quint64 generation = s->generation;
    try {
        const std::optional<QString> userId = co_await s->tokens->getUserId();
        if (!userId || generation != s->generation)
            co_return;
        if (!isUserId(*userId)) {
            qCWarning(authLog()).noquote() << "AuthRepository: the stored user id is not a number; not opening a database";
            co_return;
        }
        qCDebug(authLog()).noquote() << QStringLiteral("AuthRepository: Pre-initializing database for user ") + *userId;
        // Nothing suspends between the generation check and this call, so no login or logout can
        // slip in between them.
        s->open(*userId);
    } catch (...) {
        qCWarning(authLog()).noquote() << "AuthRepository: Failed to pre-initialize database"
                                       << core::textFormOf(std::current_exception());
    }
}

// Not a coroutine itself: the frame receives a copy of m_state instead of this, so the login does
// not depend on the repository's lifetime.
QCoro::Task<Result<AuthResult>> AuthRepositoryImpl::login(QString userName, QString password) {
    return State::login(m_state, std::move(userName), std::move(password));
}

QCoro::Task<Result<AuthResult>> AuthRepositoryImpl::State::login(std::shared_ptr<State> s, QString userName,
                                                                 QString password) {
    QElapsedTimer watch;
    watch.start();
    // Raised before any wait, so an early opening or profile refresh that is suspended now finds a
    // different number when it resumes and leaves the database alone.
    ++s->generation;
    recordUsage(s->analytics, ev::loginAttempt,
                Json{{pr::method, "password"}, {pr::usernameHash, hashUsername(userName).toStdString()}});

    std::exception_ptr failure;
    try {
        const QString deviceName = co_await s->platform->getDeviceName();
        const Json answer = co_await s->api->login(userName, password, deviceName, kDeviceType);
        const AuthResponseModel response = AuthResponseModel::fromJson(answer, s->addresses);
        // An empty token is as unusable as a missing one.
        if (response.accessToken && !response.accessToken->isEmpty() && response.user) {
            // The database has to be opened for this user before the profile is inserted, or the
            // row would have no database of its own to go to. The timing is recorded last, so a
            // successful duration includes the local writes as well as the request.
            co_await s->client->setTokens(*response.accessToken, response.refreshToken);
            const User user = UserProfileModelMapper::toDomain(*response.user);
            const QString userId = QString::number(user.id);
            co_await s->tokens->saveUserId(userId);
            s->storage->initDatabase(userId);
            co_await s->storage->insertUserProfile(user);
            recordUsageTiming(s->analytics, ev::loginDuration, elapsedOf(watch),
                              Json{{pr::method, "password"}, {pr::result, "success"}});
            recordUsage(s->analytics, ev::loginResult, Json{{pr::result, "success"}});
            co_return Right(AuthResult{*response.accessToken, response.refreshToken, user});
        }
        // The server answered without an error but gave no usable session. No exception exists to
        // map here, so the failure is built directly and the reason is a fixed word.
        recordUsageTiming(s->analytics, ev::loginDuration, elapsedOf(watch),
                          Json{{pr::method, "password"}, {pr::result, "error"}});
        recordUsage(s->analytics, ev::loginResult, Json{{pr::result, "error"}, {pr::reason, "empty_token_or_user"}});
        co_return Left(core::ServerFailure(kEmptyAnswer));
    } catch (const core::Exception &) {
        failure = std::current_exception();
    }
    recordUsageTiming(s->analytics, ev::loginDuration, elapsedOf(watch),
                      Json{{pr::method, "password"}, {pr::result, "error"}});
    recordUsage(s->analytics, ev::loginResult,
                Json{{pr::result, "error"}, {pr::reason, exceptionTypeName(failure).toStdString()}});
    co_return Left(core::mapExceptionToFailure(failure, kDefaultFailure, kLogger));
}

QCoro::Task<Result<User>> AuthRepositoryImpl::checkSession() { return State::checkSession(m_state); }

// Answers from the cached profile when there is one and asks the server only when there is none.
// Without an access token it ends at once with an AuthFailure and makes no request.
QCoro::Task<Result<User>> AuthRepositoryImpl::State::checkSession(std::shared_ptr<State> s) {
    QElapsedTimer watch;
    watch.start();
    ++s->generation;

    std::exception_ptr failure;
    try {
        const std::optional<QString> token = co_await s->tokens->getAccessToken();
        if (!token) {
            recordUsageTiming(s->analytics, ev::checkSessionDuration, elapsedOf(watch), Json{{pr::result, "no_token"}});
            co_return Left(core::AuthFailure(kNoSession));
        }
        std::optional<QString> storedId = co_await s->tokens->getUserId();
        // A malformed id is treated like a missing one, so it opens nothing, and the comparison
        // further down then sees a difference and opens the right database.
        if (storedId && !isUserId(*storedId))
            storedId.reset();
        if (storedId)
            s->open(*storedId);

        const std::optional<User> cached = co_await s->storage->getCachedUserProfile();
        if (!cached) {
            // The start waits for this answer: whatever requests it holds back may go now.
            core::releaseRequests();
            const Json answer = co_await s->api->me();
            const User user = s->userOf(answer);
            const QString userId = QString::number(user.id);
            co_await s->tokens->saveUserId(userId);
            // An empty optional differs from any string, so a missing id also leads to opening.
            // With "7" stored and 7 answered the open database is kept; with 9 answered, the one
            // for "9" is opened before the profile is written.
            if (storedId != userId)
                s->open(userId);
            co_await s->storage->insertUserProfile(user);
            recordUsageTiming(s->analytics, ev::checkSessionDuration, elapsedOf(watch), Json{{pr::result, "success"}});
            co_return Right(user);
        }
        // The refresh reads the counter after this method has raised it, so this check does not
        // stop its own refresh. The success timing below covers only the local reads, and the
        // refresh's outcome cannot change the answer given here.
        core::detach(refreshProfile(s, storedId), authLog());
        recordUsageTiming(s->analytics, ev::checkSessionDuration, elapsedOf(watch), Json{{pr::result, "success"}});
        co_return Right(*cached);
    } catch (const core::Exception &) {
        // C++ forbids co_await inside a catch handler, so the exception is kept and the clean-up
        // that has to wait runs after the handler has ended.
        failure = std::current_exception();
    }
    if (isTokenExpired(failure)) {
        recordUsageTiming(s->analytics, ev::checkSessionDuration, elapsedOf(watch), Json{{pr::result, "token_expired"}});
        // A failure of the clean-up is only logged: the caller still receives the failure mapped
        // from the expired token, not this later one.
        try {
            co_await s->client->clearTokens();
            co_await s->storage->closeDatabase();
        } catch (const core::Exception &) {
            qCWarning(authLog()).noquote()
                << "AuthRepository: ending the expired session failed" << core::textFormOf(std::current_exception());
        }
    } else {
        recordUsageTiming(s->analytics, ev::checkSessionDuration, elapsedOf(watch), Json{{pr::result, "error"}});
    }
    co_return Left(core::mapExceptionToFailure(failure, kDefaultFailure, kLogger));
}

// The cached profile was answered at once; the server's newer one replaces it when it comes.
QCoro::Task<> AuthRepositoryImpl::State::refreshProfile(std::shared_ptr<State> s, std::optional<QString> storedId) {
    const quint64 generation = s->generation;
    try {
        const Json answer = co_await s->api->me();
        // The answer may arrive after a logout or a new login; writing it then would touch a
        // database that operation has closed or replaced.
        if (generation != s->generation)
            co_return;
        const User user = s->userOf(answer);
        const QString userId = QString::number(user.id);
        // A profile of another account must not land in this account's database, where a
        // second row would break every later read of the cached profile.
        if (storedId != userId) {
            co_await s->tokens->saveUserId(userId);
            // Saving the id suspended again, so the earlier check no longer holds and has to be
            // repeated before a database is opened.
            if (generation != s->generation)
                co_return;
            s->open(userId);
        }
        co_await s->storage->insertUserProfile(user);
    } catch (...) {
        qCDebug(authLog()).noquote() << "AuthRepository: background profile refresh failed:"
                                     << core::textFormOf(std::current_exception());
    }
}

QCoro::Task<Result<core::Unit>> AuthRepositoryImpl::logout() { return State::logout(m_state); }

// The server call, the clearing of tokens and the closing of the database each have their own try
// block, so a failure in one does not skip the next. The refresh token is read first because the
// tokens are cleared afterwards; when there is none, the server is not contacted.
QCoro::Task<Result<core::Unit>> AuthRepositoryImpl::State::logout(std::shared_ptr<State> s) {
    ++s->generation;
    recordUsage(s->analytics, ev::logout, Json{{pr::reason, "user_initiated"}});

    std::exception_ptr failure;
    try {
        const std::optional<QString> refreshToken = co_await s->tokens->getRefreshToken();
        if (refreshToken)
            co_await s->api->logout(*refreshToken);
    } catch (const core::Exception &) {
        failure = std::current_exception();
    }
    // Whatever the server said, nothing of the session stays usable here.
    try {
        co_await s->client->clearTokens();
    } catch (const core::Exception &) {
        // The first failure wins: if the server call and the clearing both fail, the caller hears
        // about the server call.
        if (!failure)
            failure = std::current_exception();
    }
    try {
        co_await s->storage->closeDatabase();
    } catch (const core::Exception &) {
        if (!failure)
            failure = std::current_exception();
    }
    // A Left does not mean the user is still signed in: both local steps have been attempted by
    // now, even when the server could not be reached.
    if (failure)
        co_return Left(core::mapExceptionToFailure(failure, kDefaultFailure, kLogger));
    co_return Right(core::unit);
}

// Handed through from the storage as it is; the generation counter plays no part in what the
// stream delivers.
core::Stream<std::optional<User>> AuthRepositoryImpl::watchUser() const { return m_state->storage->watchUserProfile(); }

core::Stream<core::Unit> AuthRepositoryImpl::onSessionExpired() const { return m_state->api->onSessionExpired(); }

} // namespace pylo::hub
