#pragma once

#include <optional>

#include <QString>

namespace pylo::hub {

// The kind of a class. Credit tests count as exam, seminars as practice, "Куср" as consultation.
enum class LessonType { lecture, practice, laboratory, exam, consultation, unknown };

// "LessonType.lecture" and so on.
QString lessonTypeText(LessonType type);

// Upper-case card label: "ЛЕКЦИЯ" ... "ПАРА" for unknown.
QString lessonTypeFullLabel(LessonType type);

// "Лек", "ПЗ", ...; nothing for unknown.
std::optional<QString> lessonTypeShortLabel(LessonType type);

// Kind of a class from the server's loose lesson type text, then from the subject's
// parenthesised abbreviation.
LessonType detectLessonType(const std::optional<QString> &lessonType, const QString &subject);

// The abbreviation of the first "(Лек)"-style suffix in `subject`, in the subject's letter case.
std::optional<QString> lessonTypeSuffix(const QString &subject);

// `subject` without any type suffix, blanks collapsed and trimmed.
QString subjectWithoutTypeSuffix(const QString &subject);

} // namespace pylo::hub
