#pragma once

#include <memory>

#include <QVariantList>
#include <QVariantMap>
#include <QtQmlIntegration>

#include "domain/repositories/store_repository.h"
#include "presentation/store/bloc/store_event.h"
#include "presentation/store/bloc/store_state.h"
#include "state/bloc.h"

namespace pylo::hub {

// The add-on store's state: the catalogue (searchable) and the user's installed add-ons, with
// install, uninstall and an optimistic switch.
//
// Events are not queued, so answers can come back out of order. Only the newest load counts:
// the answers of a load that a later one replaced are dropped, so a quick typist sees the lists
// of the text in the field, not of whichever search answered last. An action's late answer
// changes only its own add-on, in the state current when it arrives.
class StoreBloc : public PYLO_STATE_HOLDER(core::Bloc<StoreEvent, StoreState>) {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Each store page gets its own from the composition root")
    // Loading (nothing shown yet), Reloading (a load runs after lists were shown: the page
    // keeps its section switch and search field), Loaded or Error.
    Q_PROPERTY(ViewKind viewKind READ viewKind NOTIFY stateChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY stateChanged)
    // The cards of each section (see cardOf); empty unless lists are shown.
    Q_PROPERTY(QVariantList storeCards READ storeCards NOTIFY stateChanged)
    Q_PROPERTY(QVariantList installedCards READ installedCards NOTIFY stateChanged)

public:
    enum class ViewKind { Loading, Reloading, Loaded, Error };
    Q_ENUM(ViewKind)

    explicit StoreBloc(std::shared_ptr<StoreRepository> repository);

    ViewKind viewKind() const;
    QString errorMessage() const;
    QVariantList storeCards() const;
    QVariantList installedCards() const;

    // An empty text loads without a query.
    Q_INVOKABLE void load(const QString &query);
    Q_INVOKABLE void install(const QString &id) { add(InstallAddonEvent{id}); }
    Q_INVOKABLE void uninstall(const QString &id) { add(UninstallAddonEvent{id}); }
    Q_INVOKABLE void toggle(const QString &id, bool enabled) { add(ToggleAddonEvent{id, enabled}); }

    // One card: id, name, versionText ("v" and the version), description ("" when none),
    // iconUrl ("" when none), downloadsText ("<n> загрузок"), installed, isActive, inProgress.
    static QVariantMap cardOf(const Addon &addon, const StoreLoaded &state);
    // The add-on with only its active flag changed.
    static Addon _copyWithAddonActive(const Addon &addon, bool isActive);

signals:
    // A state that carries an action's failure arrived: its message, once.
    void actionFailed(const QString &message);

private:
    QCoro::Task<> _onLoadStore(LoadStore event, core::Emitter<StoreState> emitter);
    QCoro::Task<> _onInstallAddon(InstallAddonEvent event, core::Emitter<StoreState> emitter);
    QCoro::Task<> _onUninstallAddon(UninstallAddonEvent event, core::Emitter<StoreState> emitter);
    QCoro::Task<> _onToggleAddon(ToggleAddonEvent event, core::Emitter<StoreState> emitter);
    QCoro::Task<> _installOrUninstall(QString addonId, bool install, core::Emitter<StoreState> emitter);
    QCoro::Task<> _fetch(std::optional<QString> query, quint64 generation, core::Emitter<StoreState> emitter);
    void _stateArrived();

    std::shared_ptr<StoreRepository> m_repository;
    // Counts the loads; a load's answers count only while it is the newest.
    quint64 m_generation = 0;
    bool m_shownLists = false;
};

} // namespace pylo::hub
