/*
 * Passes theme catalogue calls to the server and turns the outcome into a Result, with no cache
 * and no connection check of its own. Each method awaits one request inside a try block, reads the
 * JSON answer there and keeps an exception to be mapped after the block. Two kinds of failure stay
 * apart: an answer that does not report success gets a fixed message, while an exception goes
 * through the failure mapper with a default text for that action.
 */
#include "data/repositories/themes_repository_impl.h"

#include <QLoggingCategory>

#include "data/models/remote_theme_model.h"
#include "error/failure_mapper.h"
#include "platform/log_channels.h"

namespace pylo::hub {

using core::Json;
using core::Left;
using core::Result;
using core::Right;

namespace {

// Only the JSON value true counts: "true" as text or the number 1 do not.
bool succeeded(const Json &answer) {
    // The tests go in this order because the iterator must not be read at the end, and the value
    // is taken as a bool only once its type is known. A missing field therefore counts as no
    // success.
    const auto it = answer.find("success");
    return it != answer.end() && it->is_boolean() && it->get<bool>();
}

const QLoggingCategory &repositoryLog() { return core::logChannel(QStringLiteral("PYLO_HUB_THEMES_REPOSITORY")); }

core::Failure mapped(std::exception_ptr error, const char *defaultMessage) {
    return core::mapExceptionToFailure(std::move(error), QString::fromUtf8(defaultMessage));
}

} // namespace

// The repository outlives every call (it lives for the run), and each call holds the service
// through its own copy of the pointer.
QCoro::Task<Result<CatalogThemePage>> ThemesRepositoryImpl::getAllThemes(std::optional<QString> category, int limit,
                                                                         int page, std::optional<QString> search) {
    Q_UNUSED(limit) // the service always asks for its fixed page size
    const std::shared_ptr<ThemesApiService> api = m_api;
    std::exception_ptr error;
    // Marks the one error with its own message. When it is set, error stays empty, so it must be
    // tested before mapped is called.
    bool unreadable = false;
    try {
        const Json answer = co_await api->getAllThemes(page, std::move(search), std::move(category));
        // The page is read as a whole: one theme that throws a type error fails the page, and no
        // shortened list is returned.
        co_return Right(RemoteThemeModelMapper::toDomain(RemoteThemeListResponse::fromJson(answer)));
    } catch (const core::JsonTypeError &e) {
        // A page with a broken theme: the user gets words, the log the reason.
        qCWarning(repositoryLog()).noquote() << "A catalog page does not read:" << e.what();
        unreadable = true;
    } catch (...) {
        error = std::current_exception();
    }
    if (unreadable)
        co_return Left(
            core::ServerFailure(QStringLiteral("Ошибка получения списка тем: каталог прислал тему в неверном виде")));
    co_return Left(mapped(error, "Ошибка получения списка тем"));
}

QCoro::Task<Result<core::Unit>> ThemesRepositoryImpl::installTheme(qint64 id) {
    const std::shared_ptr<ThemesApiService> api = m_api;
    std::exception_ptr error;
    try {
        const Json answer = co_await api->installTheme(id);
        // A refusal by the server returns from inside the try block, so it never passes through
        // the mapper.
        if (succeeded(answer))
            co_return Right(core::unit);
        co_return Left(core::ServerFailure(QStringLiteral("Не удалось установить тему")));
    } catch (...) {
        error = std::current_exception();
    }
    co_return Left(mapped(error, "Ошибка установки темы"));
}

QCoro::Task<Result<bool>> ThemesRepositoryImpl::likeTheme(qint64 id) {
    const std::shared_ptr<ThemesApiService> api = m_api;
    std::exception_ptr error;
    try {
        const Json answer = co_await api->likeTheme(id);
        if (succeeded(answer)) {
            const auto liked = answer.find("liked");
            // The bool is the like's new state, not whether the call worked. Success with "liked"
            // false gives Right(false), as does success without that field, while "success" false
            // gives a failure.
            co_return Right(liked != answer.end() && liked->is_boolean() && liked->get<bool>());
        }
        co_return Left(core::ServerFailure(QStringLiteral("Не удалось поставить лайк")));
    } catch (...) {
        error = std::current_exception();
    }
    co_return Left(mapped(error, "Ошибка оценки темы"));
}

QCoro::Task<Result<QString>> ThemesRepositoryImpl::uploadImage(QString fileName, QByteArray bytes) {
    const std::shared_ptr<ThemesApiService> api = m_api;
    std::exception_ptr error;
    try {
        const Json answer = co_await api->uploadImage(std::move(fileName), std::move(bytes));
        const auto url = answer.find("url");
        // Success alone is not enough: with "success" true and "url" null or absent, the upload is
        // reported as failed, so a caller never receives a missing address as a result.
        if (succeeded(answer) && url != answer.end() && !url->is_null())
            co_return Right(core::json::textForm(*url));
        co_return Left(core::ServerFailure(QStringLiteral("Не удалось получить URL изображения")));
    } catch (...) {
        error = std::current_exception();
    }
    co_return Left(mapped(error, "Ошибка загрузки изображения"));
}

} // namespace pylo::hub
