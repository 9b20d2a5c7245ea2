#pragma once

#include <optional>

#include <QString>
#include <QStringList>

#include "domain/entities/entity_hash.h"
#include "domain/entities/lesson.h"
#include "utils/json_read.h"

namespace pylo::hub {

// One element of the "schedule" list of a week answer (from the server or the schedule cache).
// Required fields throw core::JsonTypeError when missing, null or of the wrong type; the group,
// combined-group and faculty readers are lenient and never throw.
struct LessonModel {
    qint64 id = 0;
    QString classroom;
    QStringList combinedWith;
    QString date;
    std::optional<qint64> dateTs; // Unix seconds
    QString day;
    qint64 number = 0;
    QString subject;
    QString teacher;
    QString time;
    std::optional<QString> lessonType;
    bool isCombined = false;
    std::optional<QString> group;
    QStringList groups;
    std::optional<QString> faculty;

    static LessonModel fromJson(const core::Json &object);
    core::Json toJson() const;
    QString toString() const;

    // For the duplicate merge of the week mapper.
    LessonModel copyWith(QStringList newCombinedWith, std::optional<QString> newFaculty) const;

    friend bool operator==(const LessonModel &, const LessonModel &) = default;
    friend size_t qHash(const LessonModel &v, size_t seed = 0) {
        return entity_hash::fields(seed, v.id, v.classroom, v.combinedWith, v.date, v.dateTs, v.day, v.number, v.subject,
                                   v.teacher, v.time, v.lessonType, v.isCombined, v.group, v.groups, v.faculty);
    }
};

// The lenient readers of the lesson object, exposed for the tests and the mapper.
namespace lesson_json {
// A group name from a text, a number or an object with "group_name", "name", "group" or "title".
std::optional<QString> extractGroupName(const core::Json &value);
QStringList readGroups(const core::Json &lesson);
std::optional<QString> readGroup(const core::Json &lesson);
QStringList readCombinedWith(const core::Json &lesson);
std::optional<QString> readFaculty(const core::Json &lesson);
std::optional<QString> readLessonType(const core::Json &lesson);
std::optional<qint64> readDateTs(const core::Json &lesson);
} // namespace lesson_json

struct LessonModelMapper {
    static Lesson toDomain(const LessonModel &model);
};

} // namespace pylo::hub
