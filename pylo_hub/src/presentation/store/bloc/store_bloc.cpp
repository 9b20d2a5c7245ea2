/*
 * Turns the store's events into repository calls and their answers into states. A load runs
 * through _fetch, which asks for the catalogue, then the installed list, and emits both together.
 * Install and uninstall share one path that marks the add-on, makes the call and, on success, runs
 * _fetch again with the same query. Loads and these reloads share m_generation, so a newer one
 * makes an older one give up. Handlers look the state up again after a wait, because other events
 * may have changed it.
 */
#include "presentation/store/bloc/store_bloc.h"

#include <QLoggingCategory>

#include "core/analytics/analytics_events.h"
#include "core/analytics/analytics_repository.h"
#include "core/analytics/usage_recording.h"
#include "di/service_locator.h"
#include "error/exceptions.h"
#include "platform/log_channels.h"
#include "presentation/store/bloc/guarded_result.h"

namespace pylo::hub {

using core::Emitter;
using core::Failure;
using core::Result;
using core::Right;
using core::Unit;
namespace ev = analytics::event;
namespace pr = analytics::prop;

namespace {

const QString kStoreFailure = QStringLiteral("Ошибка работы с магазином дополнений");

const QLoggingCategory &storeLog() { return core::logChannel(QStringLiteral("PYLO_HUB_STORE")); }

// Turns a std::exception from the call into a failed Result, so the handlers need only test
// isLeft(). guardedResult holds the channel by reference while it waits, so the category from
// storeLog() must outlive the call.
template <typename T> QCoro::Task<Result<T>> answerOf(QCoro::Task<Result<T>> call) {
    return guardedResult(std::move(call), kStoreFailure, storeLog());
}

// Works on its own copy, so the list inside the current state stays as it was. An id that isn't in
// the list changes nothing.
QList<Addon> withActive(QList<Addon> addons, const QString &id, bool isActive) {
    for (Addon &addon : addons)
        if (addon.id == id)
            addon = StoreBloc::_copyWithAddonActive(addon, isActive);
    return addons;
}

} // namespace

StoreBloc::StoreBloc(std::shared_ptr<StoreRepository> repository)
    : Bloc(StoreInitial{}), m_repository(std::move(repository)) {
    on<LoadStore>(&StoreBloc::_onLoadStore);
    on<InstallAddonEvent>(&StoreBloc::_onInstallAddon);
    on<ToggleAddonEvent>(&StoreBloc::_onToggleAddon);
    on<UninstallAddonEvent>(&StoreBloc::_onUninstallAddon);
    connect(this, &StateHolderBase::stateChanged, this, &StoreBloc::_stateArrived);
}

void StoreBloc::load(const QString &query) {
    add(LoadStore{query.isEmpty() ? std::nullopt : std::optional<QString>(query)});
}

StoreBloc::ViewKind StoreBloc::viewKind() const {
    if (std::holds_alternative<StoreLoaded>(state()))
        return ViewKind::Loaded;
    if (std::holds_alternative<StoreError>(state()))
        return ViewKind::Error;
    // m_shownLists stays set once lists have arrived, so a load that follows an error is also
    // Reloading if lists were ever shown before it.
    if (std::holds_alternative<StoreLoading>(state()) && m_shownLists)
        return ViewKind::Reloading;
    return ViewKind::Loading;
}

QString StoreBloc::errorMessage() const {
    const auto *error = std::get_if<StoreError>(&state());
    return error ? error->message : QString();
}

// Built on each read: the views read them as the state changes, before any slot of this holder
// could have run.
QVariantList StoreBloc::storeCards() const {
    QVariantList cards;
    if (const auto *loaded = std::get_if<StoreLoaded>(&state()))
        for (const Addon &addon : loaded->storeAddons)
            cards.append(cardOf(addon, *loaded));
    return cards;
}

QVariantList StoreBloc::installedCards() const {
    QVariantList cards;
    if (const auto *loaded = std::get_if<StoreLoaded>(&state()))
        for (const Addon &addon : loaded->installedAddons)
            cards.append(cardOf(addon, *loaded));
    return cards;
}

Addon StoreBloc::_copyWithAddonActive(const Addon &addon, bool isActive) {
    Addon copy = addon;
    copy.isActive = isActive;
    return copy;
}

// Whether the add-on is installed comes from the state's installed list, not from the add-on. An
// empty actionProgressAddonId equals no id, so inProgress is then false.
QVariantMap StoreBloc::cardOf(const Addon &addon, const StoreLoaded &state) {
    return {{QStringLiteral("id"), addon.id},
            {QStringLiteral("name"), addon.name},
            {QStringLiteral("versionText"), QString(QLatin1Char('v') + addon.version)},
            {QStringLiteral("description"), addon.description.value_or(QString())},
            {QStringLiteral("iconUrl"), addon.iconUrl.value_or(QString())},
            {QStringLiteral("downloadsText"), QString(QString::number(addon.downloads) + QStringLiteral(" загрузок"))},
            {QStringLiteral("installed"), state.isInstalled(addon.id)},
            {QStringLiteral("isActive"), addon.isActive},
            {QStringLiteral("inProgress"), state.actionProgressAddonId == addon.id}};
}

void StoreBloc::_stateArrived() {
    const auto *loaded = std::get_if<StoreLoaded>(&state());
    if (!loaded)
        return;
    m_shownLists = true;
    if (loaded->errorMessage)
        emit actionFailed(*loaded->errorMessage);
}

// Not a coroutine itself: the load takes its number and emits StoreLoading first, then hands the
// emitter to _fetch, which keeps it across the waits.
QCoro::Task<> StoreBloc::_onLoadStore(LoadStore event, Emitter<StoreState> emitter) {
    const quint64 generation = ++m_generation;
    emitter(StoreLoading{});
    return _fetch(event.query, generation, std::move(emitter));
}

QCoro::Task<> StoreBloc::_fetch(std::optional<QString> query, quint64 generation, Emitter<StoreState> emitter) {
    auto repository = m_repository;
    const Result<QList<Addon>> catalogue = co_await answerOf(repository->getStoreAddons(query));
    // isActive() is asked first, so m_generation isn't read once the emitter has ended. If load 1
    // waits while load 2 starts, m_generation is 2, and 1 != 2 drops load 1 here, before it asks
    // for the installed list.
    if (!emitter.isActive() || generation != m_generation)
        co_return;
    const Result<QList<Addon>> installed = co_await answerOf(repository->getInstalledAddons());
    if (!emitter.isActive() || generation != m_generation)
        co_return;
    // Failures are told only after both answers are in; if both failed, the catalogue's message
    // wins.
    if (catalogue.isLeft()) {
        emitter(StoreError{catalogue.leftValue().message()});
        co_return;
    }
    if (installed.isLeft()) {
        emitter(StoreError{installed.leftValue().message()});
        co_return;
    }
    recordUsageNow(ev::storeOpened, core::Json{{pr::addonCountAvailable, catalogue.rightValue().size()}});
    // The query is kept so that the reload after an install can repeat the same search. The two
    // empty fields leave no message and end the progress mark.
    emitter(StoreLoaded{catalogue.rightValue(), installed.rightValue(), query, std::nullopt, std::nullopt});
}

QCoro::Task<> StoreBloc::_onInstallAddon(InstallAddonEvent event, Emitter<StoreState> emitter) {
    return _installOrUninstall(event.addonId, true, std::move(emitter));
}

QCoro::Task<> StoreBloc::_onUninstallAddon(UninstallAddonEvent event, Emitter<StoreState> emitter) {
    return _installOrUninstall(event.addonId, false, std::move(emitter));
}

QCoro::Task<> StoreBloc::_installOrUninstall(QString addonId, bool install, Emitter<StoreState> emitter) {
    const auto *shown = std::get_if<StoreLoaded>(&emitter.state());
    if (!shown)
        co_return;
    // shown points into the state being replaced, so it must not be used after this emit. The mark
    // holds one id: installing A and then B leaves B, and if A fails, B's mark stays because the
    // ids differ.
    emitter(shown->copyWith(std::nullopt, std::nullopt, addonId, true));
    auto repository = m_repository;
    Result<Unit> answer = Right(core::unit);
    if (install)
        answer = co_await answerOf(repository->installAddon(addonId));
    else
        answer = co_await answerOf(repository->uninstallAddon(addonId));
    if (!emitter.isActive())
        co_return;
    const auto *current = std::get_if<StoreLoaded>(&emitter.state());
    if (answer.isLeft()) {
        // A load that began meanwhile brings the server's lists anyway; otherwise only this
        // add-on's progress ends, under the message.
        if (current)
            emitter(current->copyWith(std::nullopt, answer.leftValue().message(), std::nullopt, false,
                                      current->actionProgressAddonId == addonId));
        co_return;
    }
    recordUsageNow(install ? ev::addonInstall : ev::addonUninstall, core::Json{{pr::addonId, addonId.toStdString()}});
    // A load that began meanwhile is newer than this one would be and brings the new lists.
    if (!current)
        co_return;
    // StoreLoading isn't emitted here, so the cards stay on screen until the new lists arrive. The
    // new number makes an older reload that still waits drop its answers.
    const quint64 generation = ++m_generation;
    co_await _fetch(current->query, generation, emitter);
}

QCoro::Task<> StoreBloc::_onToggleAddon(ToggleAddonEvent event, Emitter<StoreState> emitter) {
    const auto *shown = std::get_if<StoreLoaded>(&emitter.state());
    if (!shown)
        co_return;
    // The switch moves before the repository answers, and a running install keeps its progress
    // mark.
    emitter(
        shown->copyWith(withActive(shown->installedAddons, event.addonId, event.enabled), std::nullopt, std::nullopt, true));
    auto repository = m_repository;
    const Result<Unit> answer = co_await answerOf(repository->toggleAddon(event.addonId, event.enabled));
    if (!emitter.isActive())
        co_return;
    if (answer.isLeft()) {
        // Puts back only this switch, in the lists current now: a failed request for true sets
        // false again. Success emits nothing, since the switch already stands.
        if (const auto *current = std::get_if<StoreLoaded>(&emitter.state()))
            emitter(current->copyWith(withActive(current->installedAddons, event.addonId, !event.enabled),
                                      answer.leftValue().message()));
        co_return;
    }
    recordUsageNow(ev::addonToggle, core::Json{{pr::addonId, event.addonId.toStdString()}, {pr::enabled, event.enabled}});
}

} // namespace pylo::hub
