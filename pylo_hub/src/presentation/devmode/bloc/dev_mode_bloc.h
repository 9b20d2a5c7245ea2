#pragma once

#include <memory>

#include <QVariantList>
#include <QVariantMap>
#include <QtQmlIntegration>

#include "domain/repositories/dev_repository.h"
#include "presentation/devmode/bloc/dev_mode_event.h"
#include "presentation/devmode/bloc/dev_mode_state.h"
#include "state/bloc.h"

namespace pylo::hub {

// The developer cabinet's state: the developer's add-on manifests, their saving and submission,
// and the files of one add-on. Every request first shows the loading state; events are not
// queued, so overlapping requests show their states in the order their answers come.
//
// Besides the state it keeps the last list it loaded: the cabinet goes on showing it under the
// message of a later success or failure instead of an empty page.
class DevModeBloc : public PYLO_STATE_HOLDER(core::Bloc<DevModeEvent, DevModeState>) {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Each developer cabinet gets its own from the composition root")
    // Which alternative of DevModeState the holder is in.
    Q_PROPERTY(StateKind stateKind READ stateKind NOTIFY stateChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY stateChanged)
    // Whether a list has been loaded since the cabinet opened.
    Q_PROPERTY(bool hasList READ hasList NOTIFY stateChanged)
    // The tiles of the last loaded list, in the server's order (see tileOf).
    Q_PROPERTY(QVariantList tiles READ tiles NOTIFY stateChanged)
    // The add-on whose files are loaded ("" unless the state is Files).
    Q_PROPERTY(QString filesAddonId READ filesAddonId NOTIFY stateChanged)
    Q_PROPERTY(int fileCount READ fileCount NOTIFY stateChanged)

public:
    // In the order of DevModeState's alternatives.
    enum class StateKind { Initial, Loading, Addons, Files, Success, Error };
    Q_ENUM(StateKind)

    static inline const QString kSaved = QStringLiteral("Манифест плагина сохранен");
    static inline const QString kSubmitted = QStringLiteral("Расширение отправлено на модерацию");
    static inline const QString kFileSaved = QStringLiteral("Файл успешно сохранен");
    static inline const QString kFileUploaded = QStringLiteral("Файл успешно загружен");

    explicit DevModeBloc(std::shared_ptr<DevRepository> repository);

    StateKind stateKind() const;
    QString errorMessage() const;
    bool hasList() const;
    QVariantList tiles() const;
    QString filesAddonId() const;
    int fileCount() const;

    Q_INVOKABLE void loadAddons() { add(LoadDevAddons{}); }
    // `id` empty for a new add-on.
    Q_INVOKABLE void saveAddon(const QString &id, const QString &name, const QString &slug, const QString &version,
                               const QString &description, const QString &iconUrl);
    Q_INVOKABLE void submitAddon(const QString &id) { add(SubmitAddon{id}); }
    Q_INVOKABLE void loadFiles(const QString &id) { add(LoadFiles{id}); }
    Q_INVOKABLE void saveFile(const QString &id, const QString &path, const QString &content) {
        add(SaveFileEvent{id, path, content});
    }
    Q_INVOKABLE void uploadFile(const QString &id, const QString &path, const QString &base64) {
        add(UploadFileEvent{id, path, base64});
    }

    // One tile of the list: id, name, description ("" when none), slug ("" when none), version,
    // iconUrl, slugLine ("Slug: <slug> • v<version>"), statusText, statusColor ("#AARRGGBB") and
    // canSubmit (neither approved nor pending).
    static QVariantMap tileOf(const Addon &addon);
    static QString statusText(const std::optional<QString> &status);
    static QString statusColor(const std::optional<QString> &status);
    static bool canSubmit(const std::optional<QString> &status);

signals:
    // Each success or failure message, once, as it arrives.
    void notice(const QString &message, bool isError);
    // A save failed: the manifest it could not save (id, name, slug, version, description,
    // iconUrl), for the editor to offer again.
    void manifestNotSaved(const QVariantMap &manifest);

private:
    QCoro::Task<> _onLoadDevAddons(LoadDevAddons event, core::Emitter<DevModeState> emitter);
    QCoro::Task<> _onSaveAddon(SaveAddon event, core::Emitter<DevModeState> emitter);
    QCoro::Task<> _onSubmitAddon(SubmitAddon event, core::Emitter<DevModeState> emitter);
    QCoro::Task<> _onLoadFiles(LoadFiles event, core::Emitter<DevModeState> emitter);
    QCoro::Task<> _onReadFileContent(ReadFileContent event, core::Emitter<DevModeState> emitter);
    QCoro::Task<> _onSaveFileEvent(SaveFileEvent event, core::Emitter<DevModeState> emitter);
    QCoro::Task<> _onDeleteFileEvent(DeleteFileEvent event, core::Emitter<DevModeState> emitter);
    QCoro::Task<> _onUploadFileEvent(UploadFileEvent event, core::Emitter<DevModeState> emitter);
    QCoro::Task<> _saveFile(QString addonId, QString path, QString content, QString successMessage,
                            core::Emitter<DevModeState> emitter);
    void _stateArrived();
    // Takes a newly loaded list into the kept one. The views read the kept list as the state
    // changes, before any slot of this holder runs, so the readers call it too.
    void _keepLoadedList() const;

    std::shared_ptr<DevRepository> m_repository;
    mutable std::optional<QList<Addon>> m_lastList;
    mutable QVariantList m_tiles;
};

} // namespace pylo::hub
