/*
 * Runs the developer cabinet's requests against DevRepository and turns the answers into states,
 * messages and ready-made tiles for QML. A handler emits the loading state, awaits the repository
 * and emits a result or an error; a successful save, submission or file write then posts the event
 * that reloads the matching list. Each state change also reaches _stateArrived, which keeps the
 * latest add-on list and sends the one-time signals. That kept list is the only data that outlives
 * the state it came from.
 */
#include "presentation/devmode/bloc/dev_mode_bloc.h"

#include <type_traits>
#include <variant>

#include <QLoggingCategory>

#include "error/exceptions.h"
#include "platform/log_channels.h"
#include "presentation/store/bloc/guarded_result.h"

namespace pylo::hub {

using core::Emitter;
using core::Failure;
using core::Result;
using core::Unit;

namespace {

const QLoggingCategory &devModeLog() { return core::logChannel(QStringLiteral("PYLO_HUB_DEV_MODE")); }

const QString kCabinetListFailure = QStringLiteral("Ошибка получения списка ваших расширений");
const QString kCabinetSaveFailure = QStringLiteral("Ошибка сохранения расширения");
const QString kCabinetSubmitFailure = QStringLiteral("Ошибка отправки на модерацию");

// An absent id becomes "", which saveAddon() turns back into an absent one, so a new add-on whose
// save failed is still new when it is offered again.
QVariantMap manifestOf(const SaveAddon &event) {
    return {{QStringLiteral("id"), event.id.value_or(QString())},
            {QStringLiteral("name"), event.name},
            {QStringLiteral("slug"), event.slug},
            {QStringLiteral("version"), event.version},
            {QStringLiteral("description"), event.description},
            {QStringLiteral("iconUrl"), event.iconUrl}};
}

} // namespace

DevModeBloc::DevModeBloc(std::shared_ptr<DevRepository> repository)
    : Bloc(DevModeInitial{}), m_repository(std::move(repository)) {
    on<LoadDevAddons>(&DevModeBloc::_onLoadDevAddons);
    on<SaveAddon>(&DevModeBloc::_onSaveAddon);
    on<SubmitAddon>(&DevModeBloc::_onSubmitAddon);
    on<LoadFiles>(&DevModeBloc::_onLoadFiles);
    on<ReadFileContent>(&DevModeBloc::_onReadFileContent);
    on<SaveFileEvent>(&DevModeBloc::_onSaveFileEvent);
    on<DeleteFileEvent>(&DevModeBloc::_onDeleteFileEvent);
    on<UploadFileEvent>(&DevModeBloc::_onUploadFileEvent);
    connect(this, &StateHolderBase::stateChanged, this, &DevModeBloc::_stateArrived);
}

void DevModeBloc::saveAddon(const QString &id, const QString &name, const QString &slug, const QString &version,
                            const QString &description, const QString &iconUrl) {
    // An empty id from QML means a new add-on, which the event expresses as nullopt.
    add(SaveAddon{id.isEmpty() ? std::nullopt : std::optional<QString>(id), name, slug, version, description, iconUrl});
}

namespace {
// Uses the enumerator's number as the variant index: Addons is 2, so StateOf gives the third
// alternative, DevAddonsLoaded.
template <DevModeBloc::StateKind K> using StateOf = std::variant_alternative_t<std::size_t(K), DevModeState>;
} // namespace

DevModeBloc::StateKind DevModeBloc::stateKind() const {
    // The kinds follow the variant's alternatives one for one.
    static_assert(std::variant_size_v<DevModeState> == std::size_t(StateKind::Error) + 1);
    static_assert(std::is_same_v<StateOf<StateKind::Addons>, DevAddonsLoaded>);
    static_assert(std::is_same_v<StateOf<StateKind::Files>, DevFilesLoaded>);
    static_assert(std::is_same_v<StateOf<StateKind::Success>, DevModeActionSuccess>);
    static_assert(std::is_same_v<StateOf<StateKind::Error>, DevModeError>);
    // The cast relies on the matching order checked above: DevFilesLoaded has index 3, which is
    // StateKind::Files. A new state needs its enumerator at the same position.
    return StateKind(state().index());
}

QString DevModeBloc::errorMessage() const {
    const auto *error = std::get_if<DevModeError>(&state());
    return error ? error->message : QString();
}

QString DevModeBloc::filesAddonId() const {
    const auto *files = std::get_if<DevFilesLoaded>(&state());
    return files ? files->addonId : QString();
}

// Zero stands both for an add-on without files and for a state other than DevFilesLoaded;
// stateKind() tells them apart.
int DevModeBloc::fileCount() const {
    const auto *files = std::get_if<DevFilesLoaded>(&state());
    return files ? int(files->files.size()) : 0;
}

// An absent optional equals none of these strings, so a missing status falls through to the draft
// text, as does an unknown one. statusColor() tests the same values and has to stay in step.
QString DevModeBloc::statusText(const std::optional<QString> &status) {
    if (status == QLatin1String("approved"))
        return QStringLiteral("Одобрено");
    if (status == QLatin1String("rejected"))
        return QStringLiteral("Отклонено");
    if (status == QLatin1String("pending"))
        return QStringLiteral("На проверке");
    return QStringLiteral("Черновик");
}

QString DevModeBloc::statusColor(const std::optional<QString> &status) {
    if (status == QLatin1String("approved"))
        return QStringLiteral("#FF4CAF50");
    if (status == QLatin1String("rejected"))
        return QStringLiteral("#FFF44336");
    if (status == QLatin1String("pending"))
        return QStringLiteral("#FFFF9800");
    return QStringLiteral("#FF9E9E9E");
}

// An absent status differs from both strings, so a draft can be submitted, and so can a rejected
// add-on, for another try.
bool DevModeBloc::canSubmit(const std::optional<QString> &status) {
    return status != QLatin1String("approved") && status != QLatin1String("pending");
}

// Flattens the add-on into plain values, so a view needs no handling of absent fields. Slug
// "notes" with version "1.2" gives the slugLine "Slug: notes • v1.2".
QVariantMap DevModeBloc::tileOf(const Addon &addon) {
    const QString slug = addon.slug.value_or(QString());
    return {{QStringLiteral("id"), addon.id},
            {QStringLiteral("name"), addon.name},
            {QStringLiteral("description"), addon.description.value_or(QString())},
            {QStringLiteral("slug"), slug},
            {QStringLiteral("version"), addon.version},
            {QStringLiteral("iconUrl"), addon.iconUrl.value_or(QString())},
            {QStringLiteral("slugLine"), QString(QStringLiteral("Slug: ") + slug + QStringLiteral(" • v") + addon.version)},
            {QStringLiteral("statusText"), statusText(addon.status)},
            {QStringLiteral("statusColor"), statusColor(addon.status)},
            {QStringLiteral("canSubmit"), canSubmit(addon.status)}};
}

void DevModeBloc::_keepLoadedList() const {
    const auto *loaded = std::get_if<DevAddonsLoaded>(&state());
    // Before the first load m_lastList is empty and equals no list, so even a list without add-ons
    // is stored and makes hasList() true. An equal list returns here and the tiles are not
    // rebuilt; other states leave the kept list untouched.
    if (!loaded || m_lastList == loaded->addons)
        return;
    m_lastList = loaded->addons;
    m_tiles.clear();
    m_tiles.reserve(loaded->addons.size());
    for (const Addon &addon : loaded->addons)
        m_tiles.append(tileOf(addon));
}

// Refreshes the kept list first, since a view may ask before _stateArrived has run for this state.
bool DevModeBloc::hasList() const {
    _keepLoadedList();
    return m_lastList.has_value();
}

QVariantList DevModeBloc::tiles() const {
    _keepLoadedList();
    return m_tiles;
}

// Takes in the list before it emits, so a slot that reads tiles() sees the current ones. A failed
// save sends two signals, the message and then the manifest; other errors carry no manifest and
// send just the message.
void DevModeBloc::_stateArrived() {
    _keepLoadedList();
    if (const auto *success = std::get_if<DevModeActionSuccess>(&state())) {
        emit notice(success->message, false);
    } else if (const auto *error = std::get_if<DevModeError>(&state())) {
        emit notice(error->message, true);
        if (error->unsavedManifest)
            emit manifestNotSaved(manifestOf(*error->unsavedManifest));
    }
}

QCoro::Task<> DevModeBloc::_onLoadDevAddons(LoadDevAddons, Emitter<DevModeState> emitter) {
    emitter(DevModeLoading{});
    // The local shared_ptr lives in the coroutine frame and keeps the repository alive across the
    // await, even if this holder goes away meanwhile. The other handlers that await do the same.
    auto repository = m_repository;
    const Result<QList<Addon>> answer = co_await guardedResult(repository->getMyAddons(), kCabinetListFailure, devModeLog());
    if (!emitter.isActive())
        co_return;
    answer.fold([&](const Failure &f) { emitter(DevModeError{f.message()}); },
                [&](const QList<Addon> &addons) { emitter(DevAddonsLoaded{addons}); });
}

QCoro::Task<> DevModeBloc::_onSaveAddon(SaveAddon event, Emitter<DevModeState> emitter) {
    emitter(DevModeLoading{});
    auto repository = m_repository;
    const Result<Unit> answer = co_await guardedResult(
        repository->saveAddon(event.id, event.name, event.slug, event.version, event.description, event.iconUrl),
        kCabinetSaveFailure, devModeLog());
    if (!emitter.isActive())
        co_return;
    if (answer.isLeft()) {
        // The event is a by-value parameter kept in the coroutine frame, so it is still intact
        // after the await and can travel with the error.
        emitter(DevModeError{answer.leftValue().message(), event});
        co_return;
    }
    // Success is emitted before the reload is posted, so its message goes out before the loading
    // state replaces it.
    emitter(DevModeActionSuccess{kSaved});
    add(LoadDevAddons{});
}

QCoro::Task<> DevModeBloc::_onSubmitAddon(SubmitAddon event, Emitter<DevModeState> emitter) {
    emitter(DevModeLoading{});
    auto repository = m_repository;
    const Result<Unit> answer =
        co_await guardedResult(repository->submitAddon(event.addonId), kCabinetSubmitFailure, devModeLog());
    if (!emitter.isActive())
        co_return;
    if (answer.isLeft()) {
        emitter(DevModeError{answer.leftValue().message()});
        co_return;
    }
    emitter(DevModeActionSuccess{kSubmitted});
    // The reload fetches the list again, so the tiles take their status from the repository's
    // answer, not from a local guess.
    add(LoadDevAddons{});
}

QCoro::Task<> DevModeBloc::_onLoadFiles(LoadFiles event, Emitter<DevModeState> emitter) {
    emitter(DevModeLoading{});
    auto repository = m_repository;
    const Result<QList<DevFile>> answer = co_await repository->getFiles(event.addonId);
    if (!emitter.isActive())
        co_return;
    answer.fold([&](const Failure &f) { emitter(DevModeError{f.message()}); },
                [&](const QList<DevFile> &files) {
                    // The add-on's id goes along with the files, so filesAddonId() names the
                    // add-on this answer belongs to even when requests overlap.
                    emitter(DevFilesLoaded{event.addonId, files});
                });
}

// Nothing reads a file's content or deletes a file any more: the loading state is all there is.
QCoro::Task<> DevModeBloc::_onReadFileContent(ReadFileContent, Emitter<DevModeState> emitter) {
    emitter(DevModeLoading{});
    co_return;
}

QCoro::Task<> DevModeBloc::_onDeleteFileEvent(DeleteFileEvent, Emitter<DevModeState> emitter) {
    emitter(DevModeLoading{});
    co_return;
}

// A plain function, not a coroutine: its event is destroyed when it returns the task. _saveFile
// therefore takes its strings by value; references would dangle after the first suspension.
QCoro::Task<> DevModeBloc::_onSaveFileEvent(SaveFileEvent event, Emitter<DevModeState> emitter) {
    return _saveFile(event.addonId, event.path, event.content, kFileSaved, std::move(emitter));
}

// The Base64 text goes through the same call as a text file's content, without decoding here; only
// the success message differs.
QCoro::Task<> DevModeBloc::_onUploadFileEvent(UploadFileEvent event, Emitter<DevModeState> emitter) {
    return _saveFile(event.addonId, event.path, event.base64, kFileUploaded, std::move(emitter));
}

QCoro::Task<> DevModeBloc::_saveFile(QString addonId, QString path, QString content, QString successMessage,
                                     Emitter<DevModeState> emitter) {
    emitter(DevModeLoading{});
    auto repository = m_repository;
    const Result<Unit> answer = co_await repository->saveFile(addonId, path, content);
    if (!emitter.isActive())
        co_return;
    if (answer.isLeft()) {
        emitter(DevModeError{answer.leftValue().message()});
        co_return;
    }
    emitter(DevModeActionSuccess{successMessage});
    // Reloads the files of the add-on just written, so the state moves from the success message
    // through loading to the new file list.
    add(LoadFiles{addonId});
}

} // namespace pylo::hub
