#pragma once

#include <optional>
#include <string_view>
#include <variant>

#include <QList>
#include <QString>
#include <QStringList>

#include "domain/entities/faculty.h"
#include "domain/entities/group.h"
#include "domain/entities/teacher_info.h"

namespace pylo::hub {

// The settings keys of the work-mode choice (per-user settings, mirrored to the server).
namespace work_mode_keys {
inline const QString workMode = QStringLiteral("work_mode");
inline const QString facultyName = QStringLiteral("faculty_name");
inline const QString groupName = QStringLiteral("group_name");
inline const QString teacherName = QStringLiteral("teacher_name");
inline const QString favoriteGroups = QStringLiteral("favorite_groups");
inline const QString favoriteTeachers = QStringLiteral("favorite_teachers");
} // namespace work_mode_keys

namespace work_modes {
inline const QString student = QStringLiteral("student");
inline const QString teacher = QStringLiteral("teacher");
} // namespace work_modes

// Favourite names are an ordered set kept in the order they were added, stored as the names
// joined by "," (the empty set as the empty text). Reading trims every piece, drops empty ones
// and keeps a repeated name at its first place; a name holding a comma comes back as two.
QStringList parseFavoriteSet(const std::optional<QString> &stored);
QString favoriteSetText(const QStringList &set);
// The set with `name` removed when it is in it, else with `name` appended.
QStringList toggledFavorite(QStringList set, const QString &name);

struct WorkModeInitial {
    static constexpr std::string_view typeName = "WorkModeInitial";
    friend bool operator==(const WorkModeInitial &, const WorkModeInitial &) = default;
};

struct WorkModeLoaded {
    static constexpr std::string_view typeName = "WorkModeLoaded";

    std::optional<QString> mode;        // "student", "teacher", or absent when none is chosen
    std::optional<QString> faculty;     // stored, or the faculty of the loaded group list
    std::optional<QString> groupName;   // stored; only a load of the choice or a reset sets it
    std::optional<QString> teacherName; // stored; only a load of the choice or a reset sets it
    QList<Faculty> faculties;
    QList<Group> groups; // of the last faculty whose list arrived
    QList<TeacherInfo> teachers;
    std::optional<QString> errorMessage; // carried by exactly one emitted state
    bool isSaving = false;
    QStringList favoriteGroups;
    QStringList favoriteTeachers;

    // The next state: every field as it is except the error message, which a following state
    // carries only when it is set again, so the page shows each message once.
    WorkModeLoaded next() const {
        WorkModeLoaded copy = *this;
        copy.errorMessage.reset();
        return copy;
    }
    WorkModeLoaded withError(QString message) const {
        WorkModeLoaded copy = *this;
        copy.errorMessage = std::move(message);
        copy.isSaving = false;
        return copy;
    }

    friend bool operator==(const WorkModeLoaded &, const WorkModeLoaded &) = default;
    QString textForm() const;
};

// The choice was stored; the page closes.
struct WorkModeSaved {
    static constexpr std::string_view typeName = "WorkModeSaved";
    friend bool operator==(const WorkModeSaved &, const WorkModeSaved &) = default;
};

using WorkModeState = std::variant<WorkModeInitial, WorkModeLoaded, WorkModeSaved>;

} // namespace pylo::hub
