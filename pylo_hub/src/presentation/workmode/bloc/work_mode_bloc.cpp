/*
 * Turns the page's events into states: the constructor ties each event type to a handler, which
 * awaits storage or a repository and then emits, while the getters flatten the current state for
 * QML. LoadWorkMode comes first, because selecting, saving, toggling and list answers are dropped
 * unless the state is WorkModeLoaded. Handlers overlap at every wait, so they read the state again
 * afterwards and change only their own fields. The two favourite locks and the last requested
 * faculty are the only data shared outside the state. A save ends in WorkModeSaved, a reset in a
 * fresh WorkModeLoaded.
 */
#include "presentation/workmode/bloc/work_mode_bloc.h"

#include <QLoggingCategory>
#include <QVariantMap>

#include "core/analytics/analytics_events.h"
#include "core/analytics/analytics_repository.h"
#include "core/analytics/usage_recording.h"
#include "di/service_locator.h"
#include "error/exceptions.h"
#include "utils/json_read.h"

namespace pylo::hub {

namespace {

namespace ev = analytics::event;
namespace pr = analytics::prop;

std::string utf8(const QString &text) { return text.toStdString(); }

// QML gets plain text, so absent and empty look alike there; saveWorkMode turns empty back into
// absent.
QString orEmpty(const std::optional<QString> &text) { return text.value_or(QString()); }

// A missing key gives nullopt, which the state keeps apart from a stored empty text.
std::optional<QString> valueOf(const SettingsMap &answer, const QString &key) {
    for (const auto &[k, v] : answer)
        if (k == key)
            return v;
    return std::nullopt;
}

// Keeps a faculty stored as empty text from starting a group request for "".
bool presentAndNotEmpty(const std::optional<QString> &text) { return text && !text->isEmpty(); }

// Keeps order and repeats, so an index into the names is also an index into the state's list.
template <typename Named> QStringList namesOf(const QList<Named> &list) {
    QStringList names;
    for (const Named &item : list)
        names.append(item.name);
    return names;
}

// A list answer lands only on a loaded state: its failure as that state's one message, its
// list through `fill`.
template <typename List, typename Fill>
void emitListAnswer(const core::Emitter<WorkModeState> &emitter, const core::Result<List> &answer, Fill fill) {
    // The state is looked up after the caller's wait, so whatever other handlers emitted meanwhile
    // is kept. A closed emitter or a state that has moved on to saved drops the answer.
    const auto *current = emitter.isActive() ? std::get_if<WorkModeLoaded>(&emitter.state()) : nullptr;
    if (!current)
        return;
    // A failure leaves the list already shown in place and only adds the message.
    if (!answer.isRight()) {
        emitter(current->withError(answer.leftValue().message()));
        return;
    }
    WorkModeLoaded next = current->next();
    fill(next, answer.rightValue());
    emitter(std::move(next));
}

} // namespace

// For example " A, B,,A " splits into " A", " B", "" and "A "; the result is A, B, since the third
// piece is empty and the fourth is already in the set. Names differing only in case count as two.
QStringList parseFavoriteSet(const std::optional<QString> &stored) {
    QStringList set;
    if (!stored || stored->trimmed().isEmpty())
        return set;
    for (const QString &piece : stored->split(QLatin1Char(','))) {
        const QString name = piece.trimmed();
        if (!name.isEmpty() && !set.contains(name))
            set.append(name);
    }
    return set;
}

QString favoriteSetText(const QStringList &set) { return set.join(QLatin1Char(',')); }

// Works on its own copy, so the state the set came from is untouched. Toggling A in A, B gives B;
// toggling it again gives B, A, because a returning name goes to the end.
QStringList toggledFavorite(QStringList set, const QString &name) {
    if (set.contains(name))
        set.removeAll(name);
    else
        set.append(name);
    return set;
}

// Lists appear as their sizes and absent texts as null. Each arg call fills the lowest-numbered
// markers still left, so the calls must stay in the order of %1 to %11.
QString WorkModeLoaded::textForm() const {
    return QStringLiteral("WorkModeLoaded(mode: %1, faculty: %2, groupName: %3, teacherName: %4, faculties: %5, "
                          "groups: %6, teachers: %7, errorMessage: %8, isSaving: %9, favoriteGroups: %10, "
                          "favoriteTeachers: %11)")
        .arg(mode.value_or(QStringLiteral("null")), faculty.value_or(QStringLiteral("null")),
             groupName.value_or(QStringLiteral("null")), teacherName.value_or(QStringLiteral("null")))
        .arg(faculties.size())
        .arg(groups.size())
        .arg(teachers.size())
        .arg(errorMessage.value_or(QStringLiteral("null")), isSaving ? QStringLiteral("true") : QStringLiteral("false"))
        .arg(favoriteGroups.size())
        .arg(favoriteTeachers.size());
}

// Construction requests nothing: the state stays WorkModeInitial, and the getters answer empty,
// until LoadWorkMode is added.
WorkModeBloc::WorkModeBloc(std::shared_ptr<StorageGetMultipleUseCase> getMultiple,
                           std::shared_ptr<StorageSetUseCase> setSetting,
                           std::shared_ptr<StorageDeleteUseCase> deleteSetting,
                           std::shared_ptr<ScheduleRepository> scheduleRepository,
                           std::shared_ptr<TeacherRepository> teacherRepository)
    : Bloc(WorkModeInitial{}), m_getMultiple(std::move(getMultiple)), m_setSetting(std::move(setSetting)),
      m_deleteSetting(std::move(deleteSetting)), m_scheduleRepository(std::move(scheduleRepository)),
      m_teacherRepository(std::move(teacherRepository)) {
    // Every alternative of WorkModeEvent has its line here; a new event type needs one too.
    on<LoadWorkMode>(&WorkModeBloc::_onLoadWorkMode);
    on<SelectMode>(&WorkModeBloc::_onSelectMode);
    on<LoadFaculties>(&WorkModeBloc::_onLoadFaculties);
    on<LoadGroups>(&WorkModeBloc::_onLoadGroups);
    on<LoadTeachers>(&WorkModeBloc::_onLoadTeachers);
    on<SaveWorkMode>(&WorkModeBloc::_onSaveWorkMode);
    on<ToggleFavoriteGroup>(&WorkModeBloc::_onToggleFavoriteGroup);
    on<ToggleFavoriteTeacher>(&WorkModeBloc::_onToggleFavoriteTeacher);
    on<ResetWorkMode>(&WorkModeBloc::_onResetWorkMode);
}

QList<Faculty> WorkModeBloc::offeredFaculties(const QList<Faculty> &answer) {
    QList<Faculty> offered;
    for (const Faculty &f : answer) {
        // The lowered, trimmed name serves the test only; the faculty is passed on unchanged. "IT
        // #2" and " Cookie list" are left out, "IT" stays.
        const QString name = f.name.trimmed().toLower();
        if (!name.contains(QStringLiteral("cookie")) && !name.contains(QLatin1Char('#')))
            offered.append(f);
    }
    return offered;
}

// These getters answer empty in any state but WorkModeLoaded, so the page also reads empty values
// once the choice is saved.
QString WorkModeBloc::mode() const { return loaded() ? orEmpty(loadedState()->mode) : QString(); }
QString WorkModeBloc::faculty() const { return loaded() ? orEmpty(loadedState()->faculty) : QString(); }
QString WorkModeBloc::groupName() const { return loaded() ? orEmpty(loadedState()->groupName) : QString(); }
QString WorkModeBloc::teacherName() const { return loaded() ? orEmpty(loadedState()->teacherName) : QString(); }
QString WorkModeBloc::errorMessage() const { return loaded() ? orEmpty(loadedState()->errorMessage) : QString(); }
bool WorkModeBloc::isSaving() const { return loaded() && loadedState()->isSaving; }
QStringList WorkModeBloc::favoriteGroups() const { return loaded() ? loadedState()->favoriteGroups : QStringList(); }
QStringList WorkModeBloc::favoriteTeachers() const { return loaded() ? loadedState()->favoriteTeachers : QStringList(); }

QStringList WorkModeBloc::faculties() const { return loaded() ? namesOf(loadedState()->faculties) : QStringList(); }

QStringList WorkModeBloc::groups() const { return loaded() ? namesOf(loadedState()->groups) : QStringList(); }

// Built anew on each read, in the order of the state's list.
QVariantList WorkModeBloc::teachers() const {
    QVariantList list;
    if (const WorkModeLoaded *s = loadedState())
        for (const TeacherInfo &t : s->teachers)
            list.append(QVariantMap{{QStringLiteral("name"), orEmpty(t.name)},
                                    {QStringLiteral("fullName"), orEmpty(t.fullName)},
                                    {QStringLiteral("department"), orEmpty(t.department)},
                                    {QStringLiteral("photoUrl"), orEmpty(t.photoUrl)}});
    return list;
}

// Only a truly empty text becomes absent. A teacher given as "  " still counts as picked here and
// is refused by the handler, which trims it.
void WorkModeBloc::saveWorkMode(const QString &faculty, const QString &group, const QString &teacher) {
    const auto picked = [](const QString &text) { return text.isEmpty() ? std::nullopt : std::optional<QString>(text); };
    add(SaveWorkMode{picked(faculty), picked(group), picked(teacher)});
}

// Emits twice: a placeholder at once, then the stored choice when it has been read. Lists are
// requested only after the second emission.
QCoro::Task<> WorkModeBloc::_onLoadWorkMode(LoadWorkMode, Emitter emitter) {
    // Gives the page and the other handlers a loaded state to work on while storage is being read.
    // If the read fails, this state remains, and its empty lists make a later SelectMode request
    // them.
    WorkModeLoaded nothingYet;
    nothingYet.mode = work_modes::student;
    emitter(nothingYet);
    const QStringList keys{work_mode_keys::workMode,    work_mode_keys::facultyName,    work_mode_keys::groupName,
                           work_mode_keys::teacherName, work_mode_keys::favoriteGroups, work_mode_keys::favoriteTeachers};
    const core::Result<SettingsMap> answer = co_await m_getMultiple->call(keys);
    if (!emitter.isActive() || !answer.isRight())
        co_return; // an unreadable choice leaves the first state: nothing is chosen yet
    const SettingsMap &stored = answer.rightValue();
    WorkModeLoaded loadedChoice;
    loadedChoice.mode = valueOf(stored, work_mode_keys::workMode);
    loadedChoice.faculty = valueOf(stored, work_mode_keys::facultyName);
    loadedChoice.groupName = valueOf(stored, work_mode_keys::groupName);
    loadedChoice.teacherName = valueOf(stored, work_mode_keys::teacherName);
    loadedChoice.favoriteGroups = parseFavoriteSet(valueOf(stored, work_mode_keys::favoriteGroups));
    loadedChoice.favoriteTeachers = parseFavoriteSet(valueOf(stored, work_mode_keys::favoriteTeachers));
    // A list may have arrived during the read; without this copy the stored choice would wipe it.
    // The mode, names and favourites come from storage alone.
    if (const auto *current = std::get_if<WorkModeLoaded>(&emitter.state())) {
        loadedChoice.faculties = current->faculties;
        loadedChoice.groups = current->groups;
        loadedChoice.teachers = current->teachers;
    }
    emitter(loadedChoice);
    // Only the lists the stored mode needs are requested. With no stored mode neither branch runs,
    // and the lists wait for SelectMode.
    if (loadedChoice.mode == work_modes::student) {
        add(LoadFaculties{});
        if (presentAndNotEmpty(loadedChoice.faculty))
            add(LoadGroups{*loadedChoice.faculty});
    } else if (loadedChoice.mode == work_modes::teacher) {
        add(LoadTeachers{});
    }
}

// Changes the mode in the state only; storage is written by SaveWorkMode. An empty list counts as
// not loaded, so going back to a mode whose lists are filled requests nothing.
QCoro::Task<> WorkModeBloc::_onSelectMode(SelectMode event, Emitter emitter) {
    const auto *current = std::get_if<WorkModeLoaded>(&emitter.state());
    if (!current)
        co_return;
    // A copy, because `current` points into the state that the emission below replaces, and the
    // checks after it still need the old values.
    const WorkModeLoaded before = *current;
    WorkModeLoaded chosen = before.next();
    chosen.mode = event.mode;
    emitter(std::move(chosen));
    if (event.mode == work_modes::student) {
        if (before.faculties.isEmpty())
            add(LoadFaculties{});
        // Asked again for the faculty asked for last: a faculty picked on the page whose list is
        // still on its way must not lose to the stored one.
        if (presentAndNotEmpty(before.faculty) && before.groups.isEmpty())
            add(LoadGroups{m_requestedGroupsFaculty.value_or(*before.faculty)});
    } else if (event.mode == work_modes::teacher) {
        if (before.teachers.isEmpty())
            add(LoadTeachers{});
    }
}

QCoro::Task<> WorkModeBloc::_onLoadFaculties(LoadFaculties, Emitter emitter) {
    const core::Result<QList<Faculty>> answer = co_await m_scheduleRepository->getFaculties();
    // Filtering happens before the list enters the state, so the page never sees the excluded
    // faculties. If nothing is left, the next choice of student mode asks again.
    emitListAnswer(emitter, answer,
                   [](WorkModeLoaded &next, const QList<Faculty> &list) { next.faculties = offeredFaculties(list); });
}

QCoro::Task<> WorkModeBloc::_onLoadGroups(LoadGroups event, Emitter emitter) {
    // Set before the wait so that a later request can overtake this one. Ask for A, then B: when
    // A's answer comes, the field holds B and the answer is dropped, whichever arrives first.
    m_requestedGroupsFaculty = event.facultyName;
    const core::Result<QList<Group>> answer = co_await m_scheduleRepository->getGroups(event.facultyName);
    // A faculty picked after this one was asked for owns the group list now; this answer, list
    // or failure, speaks of a faculty the page no longer shows.
    if (m_requestedGroupsFaculty != event.facultyName)
        co_return;
    // The faculty and its groups change in one emission. On failure neither changes, so the page
    // keeps the previous pair beside the message. The lambda runs within this call, so its
    // reference to `event` stays valid.
    emitListAnswer(emitter, answer, [&event](WorkModeLoaded &next, const QList<Group> &list) {
        next.faculty = event.facultyName;
        next.groups = list;
    });
}

// The request has no parameter, so unlike a group list its answer cannot belong to an outdated
// choice.
QCoro::Task<> WorkModeBloc::_onLoadTeachers(LoadTeachers, Emitter emitter) {
    const core::Result<QList<TeacherInfo>> answer = co_await m_teacherRepository->getTeachers();
    emitListAnswer(emitter, answer, [](WorkModeLoaded &next, const QList<TeacherInfo> &list) { next.teachers = list; });
}

// Takes the list by value because the loop refers into it across waits. Nothing is rolled back: if
// the second of three writes fails, the first stays stored and the third is not tried.
QCoro::Task<std::optional<core::Failure>> WorkModeBloc::store(QList<std::pair<QString, QString>> writes) {
    for (const auto &[key, value] : writes) {
        const core::Result<core::Unit> written = co_await m_setSetting->call(key, value);
        if (!written.isRight())
            co_return written.leftValue();
    }
    co_return std::nullopt;
}

// Emits the saving state, checks the selection against the mode, writes the keys, then reports.
// Every refusal goes through withError, which also clears isSaving, so the page does not stay
// busy.
QCoro::Task<> WorkModeBloc::_onSaveWorkMode(SaveWorkMode event, Emitter emitter) {
    const auto *current = std::get_if<WorkModeLoaded>(&emitter.state());
    if (!current)
        co_return;
    // Kept as a value of its own: the emission replaces the state `current` points into, while the
    // checks below go on using the mode and build their errors from this copy.
    const WorkModeLoaded saving = [&] {
        WorkModeLoaded s = current->next();
        s.isSaving = true;
        return s;
    }();
    emitter(saving);

    QList<std::pair<QString, QString>> writes;
    core::Json props;
    // The mode comes from the state, not from the event. Names belonging to the other mode are
    // ignored and their stored keys are left as they are.
    if (saving.mode == work_modes::student) {
        if (!event.faculty || !event.group) {
            emitter(saving.withError(kChooseFacultyAndGroup));
            co_return;
        }
        writes = {{work_mode_keys::workMode, work_modes::student},
                  {work_mode_keys::facultyName, *event.faculty},
                  {work_mode_keys::groupName, *event.group}};
        props = {
            {pr::mode, utf8(work_modes::student)}, {pr::faculty, utf8(*event.faculty)}, {pr::group, utf8(*event.group)}};
    } else if (saving.mode == work_modes::teacher) {
        // Blank text is refused after trimming, and the trimmed name is what gets stored: "  N "
        // becomes "N".
        if (!event.teacher || event.teacher->trimmed().isEmpty()) {
            emitter(saving.withError(kEnterTeacherName));
            co_return;
        }
        writes = {{work_mode_keys::workMode, work_modes::teacher}, {work_mode_keys::teacherName, event.teacher->trimmed()}};
        props = {{pr::mode, utf8(work_modes::teacher)}, {pr::teacher, utf8(*event.teacher)}};
    } else {
        // Reached when the mode is absent, as after a reset, or is neither of the two known texts.
        emitter(saving.withError(kChooseMode));
        co_return;
    }

    const std::optional<core::Failure> failed = co_await store(std::move(writes));
    // Checked before the state is read again, since the holder may have closed during the writes.
    if (!emitter.isActive())
        co_return;
    // The message goes onto the state current now, not onto `saving`, so a list or favourite that
    // arrived during the writes is kept.
    if (failed) {
        // Reporting "saved" here would close the page over a choice that was never stored.
        if (const auto *now = std::get_if<WorkModeLoaded>(&emitter.state()))
            emitter(now->withError(failed->message()));
        co_return;
    }
    // Recorded only once every key is stored, so refused and failed saves are not counted as
    // activations.
    recordUsageNow(ev::workmodeActivated, std::move(props));
    emitter(WorkModeSaved{});
}

// Stores the changed set first and emits it afterwards. Starring A and B quickly from an empty set
// stores "A", then "A,B"; without the lock both would start from the empty set and one star would
// be lost. Each kind has its own lock, so groups and teachers do not wait for each other.
QCoro::Task<> WorkModeBloc::toggleFavorite(FavoriteKind kind, QString name, Emitter emitter) {
    if (!std::holds_alternative<WorkModeLoaded>(emitter.state()))
        co_return;
    const bool groups = kind == FavoriteKind::groups;
    // Held until this toggle has emitted, so the next one of its kind starts from its set.
    core::AsyncLock::Guard turn = co_await (groups ? m_favoriteGroupsLock : m_favoriteTeachersLock).lock();
    // Checked again because waiting for the lock may have taken long enough for a save to end the
    // loaded state or for the holder to close.
    const auto *before = emitter.isActive() ? std::get_if<WorkModeLoaded>(&emitter.state()) : nullptr;
    if (!before)
        co_return;
    const QStringList set = toggledFavorite(groups ? before->favoriteGroups : before->favoriteTeachers, name);
    const core::Result<core::Unit> written = co_await m_setSetting->call(
        groups ? work_mode_keys::favoriteGroups : work_mode_keys::favoriteTeachers, favoriteSetText(set));
    // Looked up once more after the write: `before` may point into a state that has since been
    // replaced.
    const auto *current = emitter.isActive() ? std::get_if<WorkModeLoaded>(&emitter.state()) : nullptr;
    if (!current)
        co_return;
    if (!written.isRight()) {
        // The star stays as it was: the set shown is the set stored.
        emitter(current->withError(written.leftValue().message()));
        co_return;
    }
    // Only the set of this kind is replaced; the lock keeps other toggles of the kind from having
    // changed it meanwhile.
    WorkModeLoaded next = current->next();
    (groups ? next.favoriteGroups : next.favoriteTeachers) = set;
    emitter(std::move(next));
}

// Not a coroutine itself: it hands over the task of toggleFavorite. The name and emitter are moved
// into that coroutine's own parameters, because `event` is gone once this function returns.
QCoro::Task<> WorkModeBloc::_onToggleFavoriteGroup(ToggleFavoriteGroup event, Emitter emitter) {
    return toggleFavorite(FavoriteKind::groups, std::move(event.groupName), std::move(emitter));
}

QCoro::Task<> WorkModeBloc::_onToggleFavoriteTeacher(ToggleFavoriteTeacher event, Emitter emitter) {
    return toggleFavorite(FavoriteKind::teachers, std::move(event.teacherName), std::move(emitter));
}

// Deletes the four keys of the choice one by one and stops at the first failure; the favourite
// keys are not among them. The page keeps showing the old choice until all four are gone.
QCoro::Task<> WorkModeBloc::_onResetWorkMode(ResetWorkMode, Emitter emitter) {
    for (const QString &key :
         {work_mode_keys::workMode, work_mode_keys::facultyName, work_mode_keys::groupName, work_mode_keys::teacherName}) {
        const core::Result<core::Unit> deleted = co_await m_deleteSetting->call(key);
        if (!emitter.isActive())
            co_return;
        // Outside a loaded state there is nothing to attach the message to, so an empty loaded
        // state is made to carry it.
        if (!deleted.isRight()) {
            // Part of the choice may still be stored: showing "nothing chosen" would hide it.
            const auto *current = std::get_if<WorkModeLoaded>(&emitter.state());
            emitter((current ? *current : WorkModeLoaded{}).withError(deleted.leftValue().message()));
            co_return;
        }
    }
    recordUsageNow(ev::workmodeDeactivated, core::Json{{pr::completed, false}});
    // Starts from defaults, so the mode and names are absent and the lists empty; choosing a mode
    // afterwards loads its lists again.
    WorkModeLoaded cleared;
    if (const auto *current = std::get_if<WorkModeLoaded>(&emitter.state())) {
        cleared.favoriteGroups = current->favoriteGroups;
        cleared.favoriteTeachers = current->favoriteTeachers;
    }
    emitter(std::move(cleared));
}

} // namespace pylo::hub
