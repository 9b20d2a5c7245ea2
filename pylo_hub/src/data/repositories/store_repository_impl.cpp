/*
 * Serves the add-on store from the server alone: nothing is cached, so offline no list can be
 * shown. Its methods are plain functions that build a request lambda and give it to
 * repo::onlineCall together with the action's own offline text and the shared default failure
 * text. The two list reads turn the JSON answer into domain add-ons through readList, and the
 * three changes drop the answer's body through discard. A change first parses the text id to a
 * number, and an id that does not parse ends in refuse before onlineCall is reached.
 */
#include "data/repositories/store_repository_impl.h"

#include <QLoggingCategory>

#include "data/models/dev_models.h"
#include "data/repositories/addon_id.h"
#include "data/repositories/online_call.h"
#include "platform/log_channels.h"

namespace pylo::hub {

using core::Json;
using core::Result;
using core::Unit;

namespace {

const QString kOfflineCatalogue = QStringLiteral("Нет подключения к интернету для загрузки магазина");
const QString kOfflineInstalled = QStringLiteral("Нет подключения к интернету для загрузки установленных расширений");
const QString kOfflineInstall = QStringLiteral("Нет подключения к интернету для установки расширения");
const QString kOfflineUninstall = QStringLiteral("Нет подключения к интернету для удаления расширения");
const QString kOfflineToggle = QStringLiteral("Нет подключения к интернету для активации/деактивации расширения");

// The store's lists come in the developer list's shape: "addons", an empty list when missing.
QList<Addon> addonsOf(const Json &answer) {
    // Two steps: the JSON becomes models, then each model is mapped to an Addon in the order the
    // server sent them.
    const DevMyAddonsResponse response = DevMyAddonsResponse::fromJson(answer);
    QList<Addon> out;
    out.reserve(response.addons().size());
    for (const AddonModel &model : response.addons())
        out.append(AddonModelMapper::toDomain(model));
    return out;
}

// The task is taken by value, so the coroutine's frame owns it until the answer is there. An
// exception from the request or from the parse leaves through this task to whoever awaits it.
QCoro::Task<QList<Addon>> readList(QCoro::Task<Json> request) {
    const Json answer = co_await std::move(request);
    co_return addonsOf(answer);
}

// Success here means only that the request ended without throwing; what the answer says is not
// looked at.
QCoro::Task<Unit> discard(QCoro::Task<Json> request) {
    co_await std::move(request);
    co_return core::unit;
}

const QLoggingCategory &storeRepositoryLog() { return core::logChannel(StoreRepositoryImpl::kLogger); }

// A coroutine, so that the non-coroutine methods below can return a ready failure as a task. The
// id comes by value because a reference could outlive the caller's string.
template <typename T> QCoro::Task<Result<T>> refuse(QString addonId) {
    qCWarning(storeRepositoryLog()).noquote() << "StoreRepository: refused add-on id" << addonId;
    co_return core::Left(addon_id::refused());
}

} // namespace

QCoro::Task<Result<QList<Addon>>> StoreRepositoryImpl::getStoreAddons(std::optional<QString> search) {
    // The lambda holds its own copies of the service pointer and the search text, so it does not
    // read the repository's members when it runs later.
    return repo::onlineCall<QList<Addon>>(m_networkInfo, kOfflineCatalogue, kDefaultFailure, kLogger,
                                          [api = m_api, search] { return readList(api->storeList(search)); });
}

QCoro::Task<Result<QList<Addon>>> StoreRepositoryImpl::getInstalledAddons() {
    return repo::onlineCall<QList<Addon>>(m_networkInfo, kOfflineInstalled, kDefaultFailure, kLogger,
                                          [api = m_api] { return readList(api->storeMyAddons()); });
}

QCoro::Task<Result<Unit>> StoreRepositoryImpl::installAddon(QString addonId) {
    // The check comes before the connection is asked about, so a bad id gives the same refusal
    // online and offline.
    const std::optional<qint64> id = addon_id::parse(addonId);
    if (!id)
        return refuse<Unit>(addonId);
    return repo::onlineCall<Unit>(m_networkInfo, kOfflineInstall, kDefaultFailure, kLogger,
                                  [api = m_api, id = *id] { return discard(api->storeInstall(id)); });
}

QCoro::Task<Result<Unit>> StoreRepositoryImpl::uninstallAddon(QString addonId) {
    const std::optional<qint64> id = addon_id::parse(addonId);
    if (!id)
        return refuse<Unit>(addonId);
    return repo::onlineCall<Unit>(m_networkInfo, kOfflineUninstall, kDefaultFailure, kLogger,
                                  [api = m_api, id = *id] { return discard(api->storeUninstall(id)); });
}

QCoro::Task<Result<Unit>> StoreRepositoryImpl::toggleAddon(QString addonId, bool active) {
    const std::optional<qint64> id = addon_id::parse(addonId);
    if (!id)
        return refuse<Unit>(addonId);
    // Activation and deactivation share this path and both texts; only the flag sent to the server
    // differs.
    return repo::onlineCall<Unit>(m_networkInfo, kOfflineToggle, kDefaultFailure, kLogger,
                                  [api = m_api, id = *id, active] { return discard(api->storeToggle(id, active)); });
}

} // namespace pylo::hub
