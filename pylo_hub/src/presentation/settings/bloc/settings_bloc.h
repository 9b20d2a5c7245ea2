#pragma once

#include <memory>

#include <QVariantList>
#include <QVariantMap>
#include <QtQmlIntegration>

#include "domain/repositories/settings_repository.h"
#include "presentation/settings/bloc/settings_event.h"
#include "presentation/settings/bloc/settings_state.h"
#include "state/bloc.h"

namespace pylo::hub {

// The devices page's state: the signed-in account's active sessions, this device's first.
// Every operation shows the loading state; a failure replaces the list with its message; a
// revoke that succeeded is recorded and the list is fetched again.
class SettingsBloc : public PYLO_STATE_HOLDER(core::Bloc<SettingsEvent, SettingsState>) {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Each devices page gets its own from the composition root")
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY stateChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY stateChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY stateChanged)
    // The rows of the page: one map per session with "id", "deviceName", "osLabel" and
    // "icon" and "revokeQuestion" (session_row_text.h). `currentSession` is empty when there is none.
    Q_PROPERTY(QVariantMap currentSession READ currentSession NOTIFY stateChanged)
    Q_PROPERTY(QVariantList otherSessions READ otherSessions NOTIFY stateChanged)

public:
    explicit SettingsBloc(std::shared_ptr<SettingsRepository> repository);

    bool loading() const;
    bool loaded() const { return std::holds_alternative<SettingsLoaded>(state()); }
    bool hasError() const { return std::holds_alternative<SettingsError>(state()); }
    QString errorMessage() const;
    QVariantMap currentSession() const;
    QVariantList otherSessions() const;

    // The devices page has opened: recorded, and its first load starts.
    Q_INVOKABLE void pageOpened();
    Q_INVOKABLE void load() { add(LoadSessions{}); }
    Q_INVOKABLE void revokeSession(qint64 sessionId) { add(RevokeSessionEvent{sessionId}); }
    Q_INVOKABLE void revokeAllOtherSessions() { add(RevokeAllSessionsEvent{}); }

private:
    QCoro::Task<> _onLoadSessions(LoadSessions event, core::Emitter<SettingsState> emitter);
    QCoro::Task<> _onRevokeSession(RevokeSessionEvent event, core::Emitter<SettingsState> emitter);
    QCoro::Task<> _onRevokeAllSessions(RevokeAllSessionsEvent event, core::Emitter<SettingsState> emitter);
    QCoro::Task<> _fetch(core::Emitter<SettingsState> &emitter);

    std::shared_ptr<SettingsRepository> m_repository;
};

} // namespace pylo::hub
