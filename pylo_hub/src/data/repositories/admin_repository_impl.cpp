/*
 * Carries out the administrator's operations against the API services and turns every outcome into
 * a Result. Each networked method builds a request and two messages, then hands them to guarded,
 * directly or through action when the answer's content does not matter. guarded checks the
 * network, sends, reads the answer into domain values and maps exceptions to failures. Add-on ids
 * are parsed before this path begins, and the two teacher edits never enter it.
 */
#include "data/repositories/admin_repository_impl.h"

#include <functional>

#include <QLoggingCategory>

#include "data/models/addon_model.h"
#include "data/models/admin_stats_model.h"
#include "data/models/news_models.h"
#include "data/models/user_profile_model.h"
#include "data/repositories/addon_id.h"
#include "data/repositories/repository_support.h"
#include "data/repositories/teacher_repository_impl.h"
#include "error/failure_mapper.h"
#include "platform/log_channels.h"

namespace pylo::hub {

using core::Json;
using core::Left;
using core::Result;
using core::Right;
using core::Unit;

namespace {

using Request = std::function<QCoro::Task<Json>()>;
// Turns the JSON answer into the result type. It may throw, since guarded calls it inside its try
// block.
template <typename T> using Reader = std::function<T(const Json &)>;

// The two user-visible messages of an operation: offline when the network check says no, failure
// as the text given to the exception mapper.
struct Texts {
    QString offline;
    QString failure;
};

// One online-only operation: ask for the network, send, read. Nothing of the repository is
// touched after the first suspension; the request and the reader own what they use.
template <typename T>
QCoro::Task<Result<T>> guarded(std::shared_ptr<core::NetworkInfo> networkInfo, Texts texts, Request request,
                               Reader<T> read) {
    // Keeps the exception beyond the catch block, so that the mapping runs after the handler has
    // ended.
    std::exception_ptr failure;
    try {
        // Being offline ends here with its own message, before the request function is called, so
        // nothing is sent.
        if (!co_await networkInfo->isOnline())
            co_return Left(core::NetworkFailure(texts.offline));
        // The service call is made inside the try block, so an exception thrown while building the
        // request is mapped like one from the network.
        const Json answer = co_await request();
        co_return Right(read(answer));
    } catch (...) {
        // Everything, a reader's type violation included: the panel shows a message, never a crash.
        failure = std::current_exception();
    }
    co_return Left(core::mapExceptionToFailure(failure, texts.failure, AdminRepositoryImpl::kLogger));
}

// Runs a request whose answer carries nothing of interest. The body is ignored, so success means
// only that the request ended without an exception.
QCoro::Task<Result<Unit>> action(std::shared_ptr<core::NetworkInfo> networkInfo, Texts texts, Request request) {
    return guarded<Unit>(std::move(networkInfo), std::move(texts), std::move(request),
                         [](const Json &) { return core::unit; });
}

// Lists answer an empty list when their key is missing; an element of the wrong shape fails the
// whole list.
template <typename T, typename F> QList<T> listOf(const Json &answer, std::string_view key, F readOne) {
    QList<T> out;
    const Json *items = core::json::arrayOrNull(answer, key);
    if (!items)
        return out;
    out.reserve(static_cast<qsizetype>(items->size()));
    for (const Json &item : *items)
        out.append(readOne(item));
    return out;
}

// An add-on id that names no add-on (anything but a positive decimal number) is refused as the
// store and the cabinet refuse it, before anything is sent: sent as 0, it would act on add-on 0.
const QLoggingCategory &adminRepositoryLog() { return core::logChannel(AdminRepositoryImpl::kLogger); }

// Takes the id by value so that the coroutine owns it. The refusal is logged and delivered as a
// Task, so callers handle it like any other failed operation.
QCoro::Task<Result<Unit>> refuse(QString addonId) {
    qCWarning(adminRepositoryLog()).noquote() << "AdminRepository: refused add-on id" << addonId;
    co_return Left(addon_id::refused());
}

} // namespace

QCoro::Task<Result<AdminStats>> AdminRepositoryImpl::getStats() {
    // A copy of the shared pointer goes into the request, so the call does not depend on this
    // repository still existing after the network check. The other methods do the same.
    auto api = m_adminApi;
    return guarded<AdminStats>(
        m_networkInfo,
        {QStringLiteral("Нет подключения к интернету для загрузки статистики"),
         QStringLiteral("Ошибка загрузки статистики")},
        [api] { return api->stats(); },
        [](const Json &answer) {
            // Accepts the statistics either under "stats" or directly at the top level of the
            // answer.
            const Json *stats = core::json::objectOrNull(answer, "stats");
            return AdminStatsModelMapper::toDomain(AdminStatsModel::fromJson(stats ? *stats : answer));
        });
}

QCoro::Task<Result<QList<User>>> AdminRepositoryImpl::getUsers() {
    auto api = m_adminApi;
    // Copied by value for the reader, which runs after the suspensions and must not reach back
    // into the repository's members.
    const ServerAddresses addresses = m_addresses;
    return guarded<QList<User>>(
        m_networkInfo,
        {QStringLiteral("Нет подключения к интернету для загрузки списка пользователей"),
         QStringLiteral("Ошибка загрузки пользователей")},
        [api] { return api->adminUsers(); },
        [addresses](const Json &answer) {
            // Capturing by reference is fine in the inner function, because listOf uses it up
            // before the reader returns.
            return listOf<User>(answer, "users", [&](const Json &item) {
                return UserProfileModelMapper::toDomain(UserProfileModel::fromJson(item, addresses));
            });
        });
}

QCoro::Task<Result<Unit>> AdminRepositoryImpl::banUser(qint64 userId) {
    auto api = m_adminApi;
    return action(m_networkInfo,
                  {QStringLiteral("Нет подключения к интернету для блокировки пользователя"),
                   QStringLiteral("Ошибка блокировки пользователя")},
                  [api, userId] { return api->adminBan(userId); });
}

QCoro::Task<Result<Unit>> AdminRepositoryImpl::unbanUser(qint64 userId) {
    auto api = m_adminApi;
    return action(m_networkInfo,
                  {QStringLiteral("Нет подключения к интернету для разблокировки пользователя"),
                   QStringLiteral("Ошибка разблокировки пользователя")},
                  [api, userId] { return api->adminUnban(userId); });
}

QCoro::Task<Result<Unit>> AdminRepositoryImpl::grantDeveloper(qint64 userId) {
    auto api = m_adminApi;
    return action(m_networkInfo,
                  {QStringLiteral("Нет подключения к интернету для выдачи роли разработчика"),
                   QStringLiteral("Ошибка назначения роли разработчика")},
                  [api, userId] { return api->adminGrantDeveloper(userId); });
}

QCoro::Task<Result<Unit>> AdminRepositoryImpl::revokeDeveloper(qint64 userId) {
    auto api = m_adminApi;
    return action(m_networkInfo,
                  {QStringLiteral("Нет подключения к интернету для отзыва роли разработчика"),
                   QStringLiteral("Ошибка снятия роли разработчика")},
                  [api, userId] { return api->adminRevokeDeveloper(userId); });
}

QCoro::Task<Result<QList<Addon>>> AdminRepositoryImpl::getAddons() {
    auto api = m_adminApi;
    return guarded<QList<Addon>>(
        m_networkInfo,
        {QStringLiteral("Нет подключения к интернету для загрузки списка расширений"),
         QStringLiteral("Ошибка загрузки списка расширений")},
        [api] { return api->adminAddonsAll(); },
        [](const Json &answer) {
            // The key must hold an array for anything to be read; an answer without "addons" shows
            // as an empty list, not as an error.
            return listOf<Addon>(answer, "addons",
                                 [](const Json &item) { return AddonModelMapper::toDomain(AddonModel::fromJson(item)); });
        });
}

// The underscore in action_ keeps the parameter from hiding the helper function action, which is
// called below.
QCoro::Task<Result<Unit>> AdminRepositoryImpl::reviewAddon(QString addonId, QString action_, QString reason) {
    const std::optional<qint64> number = addon_id::parse(addonId);
    // Comes before the network check, so a bad id gives the refusal message even when offline.
    if (!number)
        return refuse(addonId);
    auto api = m_adminApi;
    return action(m_networkInfo,
                  {QStringLiteral("Нет подключения к интернету для модерации расширения"),
                   QStringLiteral("Ошибка модерации расширения")},
                  [api, id = *number, action_, reason] { return api->adminAddonReview(action_, id, reason); });
}

QCoro::Task<Result<Unit>> AdminRepositoryImpl::deleteAddon(QString addonId) {
    // The parsed number is what goes to the service, never the original text, so an id such as
    // "007" is sent as 7.
    const std::optional<qint64> number = addon_id::parse(addonId);
    if (!number)
        return refuse(addonId);
    auto api = m_adminApi;
    return action(m_networkInfo,
                  {QStringLiteral("Нет подключения к интернету для удаления расширения"),
                   QStringLiteral("Ошибка удаления расширения")},
                  [api, id = *number] { return api->adminAddonDelete(id); });
}

QCoro::Task<Result<Unit>> AdminRepositoryImpl::broadcast(QString title, QString body) {
    auto api = m_adminApi;
    // The service takes the body before the title, the reverse of this method's parameters. Both
    // are QString, so a swap would compile unnoticed.
    return action(m_networkInfo,
                  {QStringLiteral("Нет подключения к интернету для отправки уведомлений"),
                   QStringLiteral("Ошибка отправки push-рассылки")},
                  [api, title, body] { return api->adminBroadcast(body, title); });
}

QCoro::Task<Result<QList<NewsItem>>> AdminRepositoryImpl::getAdminNews() {
    auto api = m_adminApi;
    const ServerAddresses addresses = m_addresses;
    return guarded<QList<NewsItem>>(
        m_networkInfo,
        {QStringLiteral("Нет подключения к интернету для загрузки списка новостей"),
         QStringLiteral("Ошибка загрузки списка новостей")},
        [api] { return api->adminNewsList(); },
        [addresses](const Json &answer) {
            const auto readOne = [&](const Json &record) {
                return NewsModelMapper::toDomain(NewsModel::fromJson(record, addresses));
            };
            // An "items" array decides the result even when it is empty; "news" is read only when
            // there is no such array.
            if (core::json::arrayOrNull(answer, "items"))
                return listOf<NewsItem>(answer, "items", readOne);
            return listOf<NewsItem>(answer, "news", readOne);
        });
}

// Looks for an id at the top level first, then inside "news", then inside "record". An object
// without a usable id does not stop the search, so {"news": {}, "record": {"id": 5}} gives "5".
std::optional<QString> AdminRepositoryImpl::savedIdOf(const Json &answer) {
    const auto idIn = [](const Json &object) -> std::optional<QString> {
        if (!object.is_object())
            return std::nullopt;
        const Json &id = core::json::member(object, "id");
        // An empty text does not count as an id, so the search goes on to the next place.
        if (id.is_string() && !id.get<std::string>().empty())
            return QString::fromStdString(id.get<std::string>());
        // Whole numbers become decimal text, so 42 gives "42". Fractions, booleans and null give
        // no id.
        if (id.is_number_integer())
            return QString::number(id.get<qint64>());
        return std::nullopt;
    };
    if (auto id = idIn(answer))
        return id;
    for (const char *wrapper : {"news", "record"}) {
        const auto it = answer.is_object() ? answer.find(wrapper) : answer.end();
        // The object test comes first because the answer may be an array or a plain value, and the
        // iterator must be valid before it is read.
        if (answer.is_object() && it != answer.end())
            if (auto id = idIn(*it))
                return id;
    }
    return std::nullopt;
}

// Serves both new and existing items: an empty id is passed to the service as it is. The result is
// the id under which the item is now known.
QCoro::Task<Result<std::optional<QString>>> AdminRepositoryImpl::saveNews(std::optional<QString> id, QString title,
                                                                          QString content, std::optional<QString> coverUrl) {
    auto api = m_adminApi;
    return guarded<std::optional<QString>>(
        m_networkInfo,
        {QStringLiteral("Нет подключения к интернету для сохранения новости"), QStringLiteral("Ошибка сохранения новости")},
        [api, id, title, content, coverUrl] { return api->saveNews(content, coverUrl, id, title); },
        [id](const Json &answer) -> std::optional<QString> {
            // The server's id takes precedence over the caller's. If the answer names none, an
            // edited item keeps its own id, and a new one succeeds with an empty result.
            if (auto named = savedIdOf(answer))
                return named;
            return id;
        });
}

// News ids stay text and do not go through addon_id::parse, unlike add-on ids.
QCoro::Task<Result<Unit>> AdminRepositoryImpl::deleteNews(QString id) {
    auto api = m_adminApi;
    return action(
        m_networkInfo,
        {QStringLiteral("Нет подключения к интернету для удаления новости"), QStringLiteral("Ошибка удаления новости")},
        [api, id] { return api->deleteNews(id); });
}

QCoro::Task<Result<QList<TeacherInfo>>> AdminRepositoryImpl::getTeachers() {
    auto api = m_teacherApi;
    const ServerAddresses addresses = m_addresses;
    return guarded<QList<TeacherInfo>>(
        m_networkInfo,
        {QStringLiteral("Нет подключения к интернету для загрузки списка преподавателей"),
         QStringLiteral("Ошибка загрузки списка преподавателей")},
        [api] { return api->getTeachers(); },
        [addresses](const Json &answer) {
            // The teacher parser takes JSON text, so the parsed answer is encoded again. This
            // keeps a single set of reading rules for both repositories at the cost of a second
            // parse.
            return TeacherRepositoryImpl::parseTeachers(repo::encodeCompact(answer).toStdString(), addresses);
        });
}

// Fails at once with a fixed message, without a network check or a request. The argument is
// unnamed because it is not used.
QCoro::Task<Result<Unit>> AdminRepositoryImpl::setTeacher(TeacherInfo) {
    co_return Left(core::ServerFailure(kTeacherEditGone));
}

QCoro::Task<Result<Unit>> AdminRepositoryImpl::deleteTeacher(QString) {
    co_return Left(core::ServerFailure(kTeacherDeleteGone));
}

} // namespace pylo::hub
