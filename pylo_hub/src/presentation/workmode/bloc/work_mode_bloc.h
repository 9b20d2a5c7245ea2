#pragma once

#include <memory>
#include <optional>

#include <QStringList>
#include <QVariantList>
#include <QtQmlIntegration>

#include "domain/repositories/schedule_repository.h"
#include "domain/repositories/teacher_repository.h"
#include "domain/usecases/storage_use_cases.h"
#include "presentation/workmode/bloc/work_mode_event.h"
#include "presentation/workmode/bloc/work_mode_state.h"
#include "state/bloc.h"
#include "utils/async_lock.h"

namespace pylo::hub {

// The work-mode page's state: whose timetable the application shows (a study group or a teacher)
// and the user's favourites. It only reads and writes the settings keys; the schedule follows
// them through its own watch.
//
// Handlers run concurrently and build on the state current when they emit. Three things are kept
// in order on purpose: toggles of one favourite kind run one after the other (each starts from
// the set the previous one stored, so quick stars are all kept); a group list that arrives for a
// faculty other than the one asked for last is dropped; and a save or reset whose write fails
// ends in that failure's message, never in "saved".
class WorkModeBloc : public PYLO_STATE_HOLDER(core::Bloc<WorkModeEvent, WorkModeState>) {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Each work-mode page gets its own from the composition root")
    Q_PROPERTY(bool loaded READ loaded NOTIFY stateChanged)
    Q_PROPERTY(bool saved READ saved NOTIFY stateChanged)
    Q_PROPERTY(QString mode READ mode NOTIFY stateChanged)
    Q_PROPERTY(QString faculty READ faculty NOTIFY stateChanged)
    Q_PROPERTY(QString groupName READ groupName NOTIFY stateChanged)
    Q_PROPERTY(QString teacherName READ teacherName NOTIFY stateChanged)
    Q_PROPERTY(QStringList faculties READ faculties NOTIFY stateChanged)
    Q_PROPERTY(QStringList groups READ groups NOTIFY stateChanged)
    // One map per teacher: name, fullName, department, photoUrl (each "" when absent).
    Q_PROPERTY(QVariantList teachers READ teachers NOTIFY stateChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY stateChanged)
    Q_PROPERTY(bool isSaving READ isSaving NOTIFY stateChanged)
    Q_PROPERTY(QStringList favoriteGroups READ favoriteGroups NOTIFY stateChanged)
    Q_PROPERTY(QStringList favoriteTeachers READ favoriteTeachers NOTIFY stateChanged)

public:
    static inline const QString kChooseFacultyAndGroup = QStringLiteral("Необходимо выбрать факультет и группу");
    static inline const QString kEnterTeacherName = QStringLiteral("Введите имя преподавателя");
    static inline const QString kChooseMode = QStringLiteral("Выберите режим работы");

    WorkModeBloc(std::shared_ptr<StorageGetMultipleUseCase> getMultiple, std::shared_ptr<StorageSetUseCase> setSetting,
                 std::shared_ptr<StorageDeleteUseCase> deleteSetting, std::shared_ptr<ScheduleRepository> scheduleRepository,
                 std::shared_ptr<TeacherRepository> teacherRepository);

    // Faculties offered by the choice: none whose name, lower-cased and trimmed, holds "cookie"
    // or "#" (entries the timetable source uses for its own purposes).
    static QList<Faculty> offeredFaculties(const QList<Faculty> &answer);

    bool loaded() const { return loadedState() != nullptr; }
    bool saved() const { return std::holds_alternative<WorkModeSaved>(state()); }
    QString mode() const;
    QString faculty() const;
    QString groupName() const;
    QString teacherName() const;
    QStringList faculties() const;
    QStringList groups() const;
    QVariantList teachers() const;
    QString errorMessage() const;
    bool isSaving() const;
    QStringList favoriteGroups() const;
    QStringList favoriteTeachers() const;

    Q_INVOKABLE void loadWorkMode() { add(LoadWorkMode{}); }
    Q_INVOKABLE void selectMode(const QString &mode) { add(SelectMode{mode}); }
    Q_INVOKABLE void loadGroups(const QString &facultyName) { add(LoadGroups{facultyName}); }
    // An empty text stands for a name the page has not picked.
    Q_INVOKABLE void saveWorkMode(const QString &faculty, const QString &group, const QString &teacher);
    Q_INVOKABLE void toggleFavoriteGroup(const QString &groupName) { add(ToggleFavoriteGroup{groupName}); }
    Q_INVOKABLE void toggleFavoriteTeacher(const QString &teacherName) { add(ToggleFavoriteTeacher{teacherName}); }
    Q_INVOKABLE void resetWorkMode() { add(ResetWorkMode{}); }

private:
    using Emitter = core::Emitter<WorkModeState>;
    enum class FavoriteKind { groups, teachers };

    const WorkModeLoaded *loadedState() const { return std::get_if<WorkModeLoaded>(&state()); }

    QCoro::Task<> _onLoadWorkMode(LoadWorkMode event, Emitter emitter);
    QCoro::Task<> _onSelectMode(SelectMode event, Emitter emitter);
    QCoro::Task<> _onLoadFaculties(LoadFaculties event, Emitter emitter);
    QCoro::Task<> _onLoadGroups(LoadGroups event, Emitter emitter);
    QCoro::Task<> _onLoadTeachers(LoadTeachers event, Emitter emitter);
    QCoro::Task<> _onSaveWorkMode(SaveWorkMode event, Emitter emitter);
    QCoro::Task<> _onToggleFavoriteGroup(ToggleFavoriteGroup event, Emitter emitter);
    QCoro::Task<> _onToggleFavoriteTeacher(ToggleFavoriteTeacher event, Emitter emitter);
    QCoro::Task<> _onResetWorkMode(ResetWorkMode event, Emitter emitter);

    QCoro::Task<> toggleFavorite(FavoriteKind kind, QString name, Emitter emitter);
    // Writes the keys one after the other; the first failure ends the run and is answered.
    QCoro::Task<std::optional<core::Failure>> store(QList<std::pair<QString, QString>> writes);

    std::shared_ptr<StorageGetMultipleUseCase> m_getMultiple;
    std::shared_ptr<StorageSetUseCase> m_setSetting;
    std::shared_ptr<StorageDeleteUseCase> m_deleteSetting;
    std::shared_ptr<ScheduleRepository> m_scheduleRepository;
    std::shared_ptr<TeacherRepository> m_teacherRepository;

    core::AsyncLock m_favoriteGroupsLock;
    core::AsyncLock m_favoriteTeachersLock;
    // The faculty of the latest group request: only its answer may fill the group list.
    std::optional<QString> m_requestedGroupsFaculty;
};

} // namespace pylo::hub
