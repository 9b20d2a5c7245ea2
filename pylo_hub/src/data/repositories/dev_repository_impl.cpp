/*
 * Carries the developer cabinet's list, save and submit actions to the server through
 * repo::onlineCall, each with its own offline and failure text, and adapts the answers to domain
 * types. Each request sits in a lambda, so it is created only when onlineCall invokes it. An
 * add-on id arrives as text and is parsed first: submitting refuses text that names no add-on,
 * while saving goes on without an id. The lambdas copy the API pointer instead of capturing this,
 * so a running call does not need the repository to stay alive.
 */
#include "data/repositories/dev_repository_impl.h"

#include <QLoggingCategory>

#include "data/repositories/addon_id.h"
#include "data/repositories/online_call.h"
#include "platform/log_channels.h"

namespace pylo::hub {

using core::Result;
using core::Unit;

namespace {

const QString kOfflineList = QStringLiteral("Нет подключения к интернету для загрузки ваших расширений");
const QString kOfflineSave = QStringLiteral("Нет подключения к интернету для сохранения манифеста");
const QString kOfflineSubmit = QStringLiteral("Нет подключения к интернету для отправки на модерацию");
const QString kListFailure = QStringLiteral("Ошибка получения списка ваших расширений");
const QString kSaveFailure = QStringLiteral("Ошибка сохранения расширения");
const QString kSubmitFailure = QStringLiteral("Ошибка отправки на модерацию");

// Takes the request by value so that this coroutine owns it while suspended. An exception from the
// request passes through the await to the caller.
QCoro::Task<QList<Addon>> readList(QCoro::Task<DevMyAddonsResponse> request) {
    const DevMyAddonsResponse answer = co_await std::move(request);
    QList<Addon> out;
    out.reserve(answer.addons().size());
    for (const AddonModel &model : answer.addons())
        out.append(AddonModelMapper::toDomain(model));
    co_return out;
}

// The answer carries nothing the domain needs, but the await must stay: it makes the result wait
// for the server and lets a failed request throw here.
QCoro::Task<Unit> discard(QCoro::Task<DevEmptyResponse> request) {
    co_await std::move(request);
    co_return core::unit;
}

// Being a coroutine, this wraps an immediate failure in a task, so methods that are not coroutines
// can return it directly.
template <typename T> QCoro::Task<Result<T>> fail(core::Failure failure) { co_return core::Left(std::move(failure)); }

const QLoggingCategory &devRepositoryLog() { return core::logChannel(DevRepositoryImpl::kLogger); }

QCoro::Task<Result<Unit>> refuseAddonId(QString addonId) {
    qCWarning(devRepositoryLog()).noquote() << "DevRepository: refused add-on id" << addonId;
    return fail<Unit>(addon_id::refused());
}

} // namespace

QCoro::Task<Result<QList<Addon>>> DevRepositoryImpl::getMyAddons() {
    return repo::onlineCall<QList<Addon>>(m_networkInfo, kOfflineList, kListFailure, kLogger,
                                          [api = m_api] { return readList(api->devMyAddons()); });
}

QCoro::Task<Result<Unit>> DevRepositoryImpl::saveAddon(std::optional<QString> id, QString name, QString slug,
                                                       QString version, QString description, QString iconUrl) {
    DevAddonRequest request;
    // Only an id that names an add-on edits it; any other text (none, blank, letters, 0) saves
    // the manifest as a new add-on, which is how the cabinet's editor offers it.
    if (id)
        request.id = addon_id::parse(*id);
    request.name = std::move(name);
    request.slug = std::move(slug);
    request.version = std::move(version);
    request.description = std::move(description);
    request.externalUrl = std::move(iconUrl);
    // The request is captured by copy because this method is no coroutine: its locals are gone
    // once the task is returned.
    return repo::onlineCall<Unit>(m_networkInfo, kOfflineSave, kSaveFailure, kLogger,
                                  [api = m_api, request] { return discard(api->devAddonSave(request)); });
}

QCoro::Task<Result<Unit>> DevRepositoryImpl::submitAddon(QString addonId) {
    // Parsing comes before the online check, so text such as "0" is logged and refused without
    // asking the network.
    const std::optional<qint64> id = addon_id::parse(addonId);
    if (!id)
        return refuseAddonId(addonId);
    return repo::onlineCall<Unit>(m_networkInfo, kOfflineSubmit, kSubmitFailure, kLogger,
                                  [api = m_api, id = *id] { return discard(api->devAddonSubmit(id)); });
}

QCoro::Task<Result<QList<DevFile>>> DevRepositoryImpl::getFiles(QString) {
    return fail<QList<DevFile>>(core::ServerFailure(kFilesWithdrawn));
}

QCoro::Task<Result<Unit>> DevRepositoryImpl::saveFile(QString, QString, QString) {
    return fail<Unit>(core::ServerFailure(kFilesWithdrawn));
}

} // namespace pylo::hub
