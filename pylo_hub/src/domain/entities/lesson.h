#pragma once

#include <optional>

#include <QString>
#include <QStringList>

#include "domain/entities/entity_hash.h"
#include "domain/entities/lesson_type.h"

namespace pylo::hub {

// One class of the timetable.
struct Lesson {
    QString classroom;
    QStringList combinedWith;
    QString date;
    QString day;
    QString id;
    qint64 number = 0;
    QString subject;
    QString teacher;
    std::optional<QString> teacherDisplayName;
    std::optional<QString> teacherPhotoUrl;
    QString time;
    std::optional<QString> lessonType;
    QStringList groups;
    std::optional<QString> faculty;

    // Derived labels; recomputed on every call.
    LessonType type() const;
    QString fullTypeLabel() const;
    std::optional<QString> typeSuffix() const;
    std::optional<QString> shortTypeLabel() const;
    std::optional<QString> displayTypeLabel(bool fullNames) const;
    QString cleanSubject() const;

    // The display name is always the given one (the caller passes the current one when it has
    // nothing better); the photo is replaced only when one is given.
    Lesson copyWith(std::optional<QString> newTeacherDisplayName,
                    std::optional<QString> newTeacherPhotoUrl = std::nullopt) const;

    friend bool operator==(const Lesson &, const Lesson &) = default;
    friend size_t qHash(const Lesson &l, size_t seed = 0) {
        return entity_hash::fields(seed, l.classroom, l.combinedWith, l.date, l.day, l.id, l.number, l.subject, l.teacher,
                                   l.teacherDisplayName, l.teacherPhotoUrl, l.time, l.lessonType, l.groups, l.faculty);
    }
};

} // namespace pylo::hub
