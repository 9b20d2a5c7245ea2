#pragma once

#include <array>
#include <optional>

#include <QHash>
#include <QString>

#include "domain/entities/lesson.h"
#include "domain/entities/teacher_info.h"

namespace pylo::hub {

// A name reduced so that blanks (U+0020 only), dots and letter case do not matter: the
// timetable writes «Иванов И. И.» where the teacher list has «Иванов И.И.».
QString normalizeTeacherLookupKey(const std::optional<QString> &name);

// The keys a card is found under: its name, full name and lookup name, in that order; absent
// fields give the empty key, and keys may repeat.
std::array<QString, 3> teacherInfoLookupKeys(const TeacherInfo &card);

using TeacherIndex = QHash<QString, TeacherInfo>;

// The card of the lesson's teacher: by its teacher text, else by its display name; empty keys
// never match.
std::optional<TeacherInfo> findTeacherInfoForLesson(const TeacherIndex &index, const Lesson &lesson);

} // namespace pylo::hub
