#include "data/repositories/settings_repository_impl.h"

#include <map>

#include <QLoggingCategory>
#include <QScopeGuard>

#include "data/models/session_model.h"
#include "data/models/storage_get_response_model.h"
#include "data/repositories/repository_support.h"
#include "error/failure_mapper.h"
#include "platform/log_channels.h"
#include "utils/async_lock.h"
#include "utils/detach.h"

namespace pylo::hub {

using core::Json;
using core::Left;
using core::Result;
using core::Right;

namespace {
const QString kSettingsFailure = QStringLiteral("Ошибка работы с настройками");
const char *const kSet = "set";
const char *const kDelete = "delete";

const QLoggingCategory &settingsRepositoryLog() { return core::logChannel(SettingsRepositoryImpl::kLogger); }

QString errorText(const std::exception_ptr &e) { return core::textFormOf(e); }
} // namespace

struct SettingsRepositoryImpl::State {
    std::shared_ptr<SettingsApiService> api;
    std::shared_ptr<AuthApiService> authApi;
    std::shared_ptr<LocalStorageContract> storage;
    std::shared_ptr<core::NetworkInfo> networkInfo;
    // Serialises every change of the pending marks. Held only around local reads and writes,
    // never across a request to the server: a slow server must not hold up anyone.
    core::AsyncLock lock;
    // One flush at a time; a flush asked for while one runs makes that one go over the marks
    // again once it is through, instead of waiting behind it.
    bool flushing = false;
    bool flushAgain = false;
    // How many local changes each key has had in this run. A read from the server that began
    // before a change of its key must not write its older answer over that change.
    std::map<QString, quint64> changes;
    quint64 changesOf(const QString &key) const {
        const auto it = changes.find(key);
        return it == changes.end() ? 0 : it->second;
    }
    // The local changes of each key that are on their way to its pending mark: a read from the
    // server that looks at the marks meanwhile sees none for the key, yet its answer is older.
    std::map<QString, int> changing;
    bool isChanging(const QString &key) const {
        const auto it = changing.find(key);
        return it != changing.end() && it->second > 0;
    }
    // Whether the server's answer for `key` may replace the local value: no local change of it is
    // marked or on its way, and none came since `changesBefore` was taken.
    bool serverMayWrite(const QString &key, const Json &marks, quint64 changesBefore) const {
        return !marks.contains(key.toStdString()) && !isChanging(key) && changesOf(key) == changesBefore;
    }

    QCoro::Task<bool> online() {
        try {
            co_return co_await networkInfo->isOnline();
        } catch (...) {
            qCWarning(settingsRepositoryLog()).noquote()
                << "SettingsRepository: connectivity check failed" << errorText(std::current_exception());
        }
        co_return false;
    }

    // The marks in the order they were made; a damaged text counts as none.
    QCoro::Task<Json> readMarks() {
        Json marks = Json::object();
        try {
            const std::optional<QString> text = co_await storage->getSetting(kPendingKey);
            if (text) {
                std::optional<Json> parsed = core::json::parseWithin(text->toStdString());
                if (parsed && parsed->is_object())
                    marks = std::move(*parsed);
            }
        } catch (...) {
            qCWarning(settingsRepositoryLog()).noquote()
                << "SettingsRepository: pending marks unreadable" << errorText(std::current_exception());
        }
        co_return marks;
    }

    QCoro::Task<void> writeMarks(Json marks) {
        if (marks.empty())
            co_await storage->deleteSetting(kPendingKey);
        else
            co_await storage->setSetting(kPendingKey, repo::encodeCompact(marks));
    }

    QCoro::Task<void> mark(QString key, const char *op) {
        auto guard = co_await lock.lock();
        Json marks = co_await readMarks();
        marks[key.toStdString()] = op;
        co_await writeMarks(std::move(marks));
    }

    // Keys whose local change has not reached the server, with their operation.
    QCoro::Task<Json> pendingMarks() {
        auto guard = co_await lock.lock();
        co_return co_await readMarks();
    }

    // Sends every pending change, or returns at once when a flush is already on its way (that
    // one then takes the newer marks as well).
    QCoro::Task<void> flush() {
        if (flushing) {
            flushAgain = true;
            co_return;
        }
        flushing = true;
        std::exception_ptr escaped;
        try {
            bool allSent = true;
            do {
                flushAgain = false;
                allSent = co_await flushOnce();
            } while (allSent && flushAgain);
        } catch (...) {
            escaped = std::current_exception();
        }
        flushing = false;
        if (escaped)
            std::rethrow_exception(escaped);
    }

    // One pass over the marks; false when the server refused one (the rest waits then).
    QCoro::Task<bool> flushOnce() {
        Json marks;
        {
            auto guard = co_await lock.lock();
            marks = co_await readMarks();
        }
        for (auto it = marks.begin(); it != marks.end(); ++it) {
            const std::string &k = it.key();
            const Json op = it.value();
            const bool isSet = op.is_string() && op.get<std::string>() == kSet;
            const QString key = QString::fromStdString(k);
            std::optional<QString> local;
            std::exception_ptr failure;
            try {
                local = co_await storage->getSetting(key);
                if (isSet && local) {
                    co_await api->storageSet(key, *local);
                } else {
                    co_await api->storageDelete(key);
                }
            } catch (...) {
                failure = std::current_exception();
            }
            if (failure) {
                if (isSet)
                    qCWarning(settingsRepositoryLog()).noquote()
                        << QStringLiteral("SettingsRepository: Failed to save setting remote for key: ") + key +
                               QLatin1Char('.')
                        << errorText(failure);
                else
                    qCWarning(settingsRepositoryLog()).noquote()
                        << QStringLiteral("SettingsRepository: Failed to delete remote setting for key: ") + key +
                               QLatin1Char('.')
                        << errorText(failure);
                // The server is most likely out of reach: the rest waits for the next chance.
                co_return false;
            }
            try {
                auto guard = co_await lock.lock();
                Json now = co_await readMarks();
                // A change made while this one travelled keeps its mark and goes next time.
                const std::optional<QString> current = co_await storage->getSetting(key);
                if (now.contains(k) && now[k] == op && current == local) {
                    now.erase(k);
                    co_await writeMarks(std::move(now));
                }
            } catch (...) {
                qCWarning(settingsRepositoryLog()).noquote()
                    << "SettingsRepository: pending marks not saved" << errorText(std::current_exception());
            }
        }
        co_return true;
    }
};

namespace {
QCoro::Task<void> flushWhenReconnected(std::shared_ptr<SettingsRepositoryImpl::State> state) {
    try {
        co_await state->flush();
    } catch (...) {
        qCWarning(settingsRepositoryLog()).noquote()
            << "SettingsRepository: pending settings not sent" << errorText(std::current_exception());
    }
}
} // namespace

SettingsRepositoryImpl::SettingsRepositoryImpl(std::shared_ptr<SettingsApiService> settingsApi,
                                               std::shared_ptr<AuthApiService> authApi,
                                               std::shared_ptr<LocalStorageContract> storage,
                                               std::shared_ptr<core::NetworkInfo> networkInfo)
    : m_state(std::make_shared<State>()) {
    m_state->api = std::move(settingsApi);
    m_state->authApi = std::move(authApi);
    m_state->storage = std::move(storage);
    m_state->networkInfo = std::move(networkInfo);
    std::weak_ptr<State> weak = m_state;
    m_reconnect = m_state->networkInfo->onStatusChanged().listen([weak](const bool &online) {
        if (auto state = weak.lock(); state && online)
            core::detach(flushWhenReconnected(state), settingsRepositoryLog());
    });
}

SettingsRepositoryImpl::~SettingsRepositoryImpl() = default;

QCoro::Task<void> SettingsRepositoryImpl::flushPending() {
    auto state = m_state;
    const bool online = co_await state->online();
    if (online)
        co_await flushWhenReconnected(state);
}

namespace {
// The value stored on this computer; a failing read is logged and reads as none.
template <typename State> QCoro::Task<std::optional<QString>> storedValue(std::shared_ptr<State> state, QString key) {
    std::optional<QString> local;
    try {
        local = co_await state->storage->getSetting(key);
    } catch (...) {
        qCWarning(settingsRepositoryLog()).noquote()
            << QStringLiteral("SettingsRepository: local read failed for key: ") + key
            << errorText(std::current_exception());
    }
    co_return local;
}
} // namespace

QCoro::Task<Result<std::optional<QString>>> SettingsRepositoryImpl::getSetting(QString key) {
    auto state = m_state;
    std::exception_ptr failure;
    try {
        const bool online = co_await state->online();
        if (online) {
            std::exception_ptr remoteFailure;
            try {
                // Taken first: a change that begins after this, even before its mark is written,
                // is newer than any answer this read gets.
                const quint64 changesBefore = state->changesOf(key);
                co_await state->flush();
                const Json marks = co_await state->pendingMarks();
                if (state->serverMayWrite(key, marks, changesBefore)) {
                    const Json answer = co_await state->api->storageGet(key);
                    const StorageGetResponseModel model = StorageGetResponseModel::fromJson(answer);
                    // Changed here while the answer was on its way: the local value is the newer.
                    if (state->serverMayWrite(key, marks, changesBefore)) {
                        co_await state->storage->setSetting(key, model.value);
                        co_return Right(std::optional<QString>(model.value));
                    }
                }
            } catch (...) {
                remoteFailure = std::current_exception();
            }
            if (remoteFailure)
                qCWarning(settingsRepositoryLog()).noquote()
                    << QStringLiteral("SettingsRepository: Remote fetch failed for key: ") + key +
                           QStringLiteral(". Falling back to local cache.")
                    << errorText(remoteFailure);
        }
        co_return Right(co_await storedValue(state, std::move(key)));
    } catch (...) {
        failure = std::current_exception();
    }
    co_return Left(core::mapExceptionToFailure(failure, kSettingsFailure, kLogger));
}

QCoro::Task<Result<std::optional<QString>>> SettingsRepositoryImpl::getStoredSetting(QString key) {
    co_return Right(co_await storedValue(m_state, std::move(key)));
}

QCoro::Task<Result<SettingsMap>> SettingsRepositoryImpl::getSettings(QStringList keys) {
    auto state = m_state;
    std::exception_ptr failure;
    try {
        const bool online = co_await state->online();
        if (online) {
            std::exception_ptr remoteFailure;
            try {
                std::map<QString, quint64> changesBefore;
                for (const QString &key : std::as_const(keys))
                    changesBefore[key] = state->changesOf(key);
                co_await state->flush();
                const Json marks = co_await state->pendingMarks();
                const Json answer = co_await state->api->storageGet(keys);
                if (!answer.is_object())
                    throw core::JsonTypeError("the storage answer is not an object");
                SettingsMap result;
                for (const QString &key : std::as_const(keys)) {
                    const std::string k = key.toStdString();
                    if (!state->serverMayWrite(key, marks, changesBefore[key])) {
                        // Still on its way to the server, or changed while the answer was: the
                        // local change stands.
                        const std::optional<QString> local = co_await state->storage->getSetting(key);
                        if (local)
                            result.append({key, *local});
                        continue;
                    }
                    auto it = answer.find(k);
                    if (it == answer.end())
                        continue;
                    const QString value = it->is_null() ? QString() : core::json::textForm(*it);
                    result.append({key, value});
                    co_await state->storage->setSetting(key, value);
                }
                co_return Right(std::move(result));
            } catch (...) {
                remoteFailure = std::current_exception();
            }
            qCWarning(settingsRepositoryLog()).noquote()
                << "SettingsRepository: Remote batch fetch failed. Falling back to local cache." << errorText(remoteFailure);
        }
        SettingsMap result;
        for (const QString &key : std::as_const(keys)) {
            const std::optional<QString> local = co_await storedValue(state, key);
            if (local)
                result.append({key, *local});
        }
        co_return Right(std::move(result));
    } catch (...) {
        failure = std::current_exception();
    }
    co_return Left(core::mapExceptionToFailure(failure, kSettingsFailure, kLogger));
}

namespace {
// A local change (a value to set, or none to delete) and its way to the server: stored with a
// pending mark and flushed, or, without an open database to wait in, told to the server directly.
QCoro::Task<Result<core::Unit>> changeSetting(std::shared_ptr<SettingsRepositoryImpl::State> state, QString key,
                                              std::optional<QString> value) {
    const bool isSet = value.has_value();
    ++state->changes[key];
    std::exception_ptr failure;
    try {
        bool storedLocally = true;
        {
            // On its way to its pending mark until this block ends.
            ++state->changing[key];
            const auto marked = qScopeGuard([state, key] { --state->changing[key]; });
            // A change this computer could not keep is a failed change, online as offline: told
            // to the server alone, it would come back from there at the next read, or be gone
            // for good while offline.
            std::exception_ptr localFailure;
            try {
                if (isSet)
                    co_await state->storage->setSetting(key, *value);
                else
                    co_await state->storage->deleteSetting(key);
            } catch (...) {
                localFailure = std::current_exception();
            }
            if (localFailure) {
                qCWarning(settingsRepositoryLog()).noquote()
                    << (isSet ? QStringLiteral("SettingsRepository: local write failed for key: ")
                              : QStringLiteral("SettingsRepository: local delete failed for key: ")) +
                           key
                    << errorText(localFailure);
                co_return Left(core::mapExceptionToFailure(localFailure, kSettingsFailure, SettingsRepositoryImpl::kLogger));
            }
            try {
                co_await state->mark(key, isSet ? kSet : kDelete);
                // Without an open database nothing can wait for later: the server is told directly.
                const Json marks = co_await state->pendingMarks();
                storedLocally = marks.contains(key.toStdString());
            } catch (...) {
                // The value is kept here; only its way to the server could not be noted down.
                storedLocally = false;
                qCWarning(settingsRepositoryLog()).noquote()
                    << QStringLiteral("SettingsRepository: pending mark not saved for key: ") + key
                    << errorText(std::current_exception());
            }
        }
        const bool online = co_await state->online();
        if (online) {
            if (storedLocally) {
                co_await state->flush();
            } else {
                std::exception_ptr remoteFailure;
                try {
                    if (isSet)
                        co_await state->api->storageSet(key, *value);
                    else
                        co_await state->api->storageDelete(key);
                } catch (...) {
                    remoteFailure = std::current_exception();
                }
                if (remoteFailure)
                    qCWarning(settingsRepositoryLog()).noquote()
                        << (isSet ? QStringLiteral("SettingsRepository: Failed to save setting remote for key: ")
                                  : QStringLiteral("SettingsRepository: Failed to delete remote setting for key: ")) +
                               key + QLatin1Char('.')
                        << errorText(remoteFailure);
            }
        }
        co_return Right(core::unit);
    } catch (...) {
        failure = std::current_exception();
    }
    co_return Left(core::mapExceptionToFailure(failure, kSettingsFailure, SettingsRepositoryImpl::kLogger));
}
} // namespace

QCoro::Task<Result<core::Unit>> SettingsRepositoryImpl::setSetting(QString key, QString value) {
    return changeSetting(m_state, std::move(key), std::move(value));
}

QCoro::Task<Result<core::Unit>> SettingsRepositoryImpl::deleteSetting(QString key) {
    return changeSetting(m_state, std::move(key), std::nullopt);
}

QCoro::Task<Result<QList<UserSession>>> SettingsRepositoryImpl::getSessions() {
    auto state = m_state;
    std::exception_ptr failure;
    try {
        const bool online = co_await state->online();
        if (!online)
            co_return Left(core::NetworkFailure(QStringLiteral("Нет подключения к интернету для загрузки сессий")));
        const Json answer = co_await state->authApi->getSessions();
        QList<UserSession> sessions;
        if (const Json *items = core::json::arrayOrNull(answer, "sessions")) {
            for (const Json &item : *items)
                sessions.append(SessionModelMapper::toDomain(SessionModel::fromJson(item)));
        }
        co_return Right(std::move(sessions));
    } catch (...) {
        failure = std::current_exception();
    }
    co_return Left(core::mapExceptionToFailure(failure, kSettingsFailure, kLogger));
}

QCoro::Task<Result<core::Unit>> SettingsRepositoryImpl::revokeSession(qint64 sessionId) {
    auto state = m_state;
    std::exception_ptr failure;
    try {
        const bool online = co_await state->online();
        if (!online)
            co_return Left(core::NetworkFailure(QStringLiteral("Нет подключения к интернету для отзыва сессии")));
        co_await state->authApi->revokeSession(sessionId);
        co_return Right(core::unit);
    } catch (...) {
        failure = std::current_exception();
    }
    co_return Left(core::mapExceptionToFailure(failure, kSettingsFailure, kLogger));
}

QCoro::Task<Result<core::Unit>> SettingsRepositoryImpl::revokeAllOtherSessions() {
    auto state = m_state;
    std::exception_ptr failure;
    try {
        const bool online = co_await state->online();
        if (!online)
            co_return Left(core::NetworkFailure(QStringLiteral("Нет подключения к интернету для отзыва всех сессий")));
        co_await state->authApi->revokeAllSessions();
        co_return Right(core::unit);
    } catch (...) {
        failure = std::current_exception();
    }
    co_return Left(core::mapExceptionToFailure(failure, kSettingsFailure, kLogger));
}

} // namespace pylo::hub
