/*
 * Small values that each carry one request to the bloc, from the page or from one of the bloc's
 * own handlers. WorkModeEvent gathers them in a variant, and the type alone decides which handler
 * runs; the fields are its input. Equality compares those fields, so events without any are equal
 * whenever their types match.
 */
#pragma once

#include <optional>
#include <string_view>
#include <variant>

#include <QString>

namespace pylo::hub {

// The work-mode page adds it once, when it creates the holder.
struct LoadWorkMode {
    static constexpr std::string_view typeName = "LoadWorkMode";
    friend bool operator==(const LoadWorkMode &, const LoadWorkMode &) = default;
};

// A mode tile was chosen: "student" or "teacher".
struct SelectMode {
    static constexpr std::string_view typeName = "SelectMode";
    QString mode;
    friend bool operator==(const SelectMode &, const SelectMode &) = default;
    QString textForm() const { return QStringLiteral("SelectMode(mode: %1)").arg(mode); }
};

// Added by the load and mode handlers, not by the page, when student mode needs its list.
struct LoadFaculties {
    static constexpr std::string_view typeName = "LoadFaculties";
    friend bool operator==(const LoadFaculties &, const LoadFaculties &) = default;
};

// Sent for a faculty picked on the page or a stored one; the latest request owns the group list.
struct LoadGroups {
    static constexpr std::string_view typeName = "LoadGroups";
    QString facultyName;
    friend bool operator==(const LoadGroups &, const LoadGroups &) = default;
    QString textForm() const { return QStringLiteral("LoadGroups(facultyName: %1)").arg(facultyName); }
};

struct LoadTeachers {
    static constexpr std::string_view typeName = "LoadTeachers";
    friend bool operator==(const LoadTeachers &, const LoadTeachers &) = default;
};

// The page's current selection; which of the names count depends on the chosen mode.
struct SaveWorkMode {
    static constexpr std::string_view typeName = "SaveWorkMode";
    // Student mode needs both faculty and group, teacher mode only the teacher.
    std::optional<QString> faculty;
    std::optional<QString> group;
    std::optional<QString> teacher;
    friend bool operator==(const SaveWorkMode &, const SaveWorkMode &) = default;
};

// Carries no wanted result: the handler adds or removes the name depending on the set it finds
// when its turn comes.
struct ToggleFavoriteGroup {
    static constexpr std::string_view typeName = "ToggleFavoriteGroup";
    QString groupName;
    friend bool operator==(const ToggleFavoriteGroup &, const ToggleFavoriteGroup &) = default;
};

struct ToggleFavoriteTeacher {
    static constexpr std::string_view typeName = "ToggleFavoriteTeacher";
    QString teacherName;
    friend bool operator==(const ToggleFavoriteTeacher &, const ToggleFavoriteTeacher &) = default;
};

// Forgets the stored choice (favourites stay).
struct ResetWorkMode {
    static constexpr std::string_view typeName = "ResetWorkMode";
    friend bool operator==(const ResetWorkMode &, const ResetWorkMode &) = default;
};

using WorkModeEvent = std::variant<LoadWorkMode, SelectMode, LoadFaculties, LoadGroups, LoadTeachers, SaveWorkMode,
                                   ToggleFavoriteGroup, ToggleFavoriteTeacher, ResetWorkMode>;

} // namespace pylo::hub
