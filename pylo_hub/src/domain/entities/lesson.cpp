/*
 * Derives a lesson's labels from its raw type text and subject through the lesson type functions,
 * storing nothing.
 */
#include "domain/entities/lesson.h"

#include <utility>

namespace pylo::hub {

LessonType Lesson::type() const { return detectLessonType(lessonType, subject); }

QString Lesson::fullTypeLabel() const { return lessonTypeFullLabel(type()); }

std::optional<QString> Lesson::typeSuffix() const { return lessonTypeSuffix(subject); }

std::optional<QString> Lesson::shortTypeLabel() const {
    // The subject's own mark wins because it can be finer than the type: "(ЭкзПр)" gives "ЭкзПр",
    // while its type alone would give "Экз".
    if (auto suffix = typeSuffix())
        return suffix;
    return lessonTypeShortLabel(type());
}

std::optional<QString> Lesson::displayTypeLabel(bool fullNames) const {
    if (!fullNames)
        return shortTypeLabel();
    const LessonType kind = type();
    // Without this test an unknown type would be shown under the generic label "ПАРА".
    if (kind == LessonType::unknown)
        return std::nullopt;
    return lessonTypeFullLabel(kind);
}

QString Lesson::cleanSubject() const { return subjectWithoutTypeSuffix(subject); }

Lesson Lesson::copyWith(std::optional<QString> newTeacherDisplayName, std::optional<QString> newTeacherPhotoUrl) const {
    Lesson copy = *this;
    copy.teacherDisplayName = std::move(newTeacherDisplayName);
    // Passing no photo keeps the current one, so a photo cannot be cleared through this call.
    if (newTeacherPhotoUrl)
        copy.teacherPhotoUrl = std::move(newTeacherPhotoUrl);
    return copy;
}

} // namespace pylo::hub
