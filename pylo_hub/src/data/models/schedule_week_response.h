#pragma once

#include <optional>

#include <QList>
#include <QString>

#include "data/models/lesson_model.h"
#include "domain/entities/entity_hash.h"
#include "utils/json_read.h"

namespace pylo::hub {

// "week_info" of a week answer. Every field is optional; a value of the wrong type throws.
struct WeekInfoModel {
    std::optional<QString> monday;
    std::optional<QString> sunday; // read, never used
    std::optional<qint64> week;    // read, never used
    std::optional<qint64> offset;

    static WeekInfoModel fromJson(const core::Json &object);
    core::Json toJson() const;
    QString toString() const;

    friend bool operator==(const WeekInfoModel &, const WeekInfoModel &) = default;
    friend size_t qHash(const WeekInfoModel &v, size_t seed = 0) {
        return entity_hash::fields(seed, v.monday, v.sunday, v.week, v.offset);
    }
};

// The server's answer to a week request (a group's or a teacher's). Any malformed lesson fails
// the whole answer with core::JsonTypeError.
struct ScheduleWeekResponse {
    QList<LessonModel> schedule;
    std::optional<WeekInfoModel> weekInfo;

    static ScheduleWeekResponse fromJson(const core::Json &object);
    core::Json toJson() const;
    QString toString() const;

    friend bool operator==(const ScheduleWeekResponse &, const ScheduleWeekResponse &) = default;
    friend size_t qHash(const ScheduleWeekResponse &v, size_t seed = 0) {
        return entity_hash::fields(seed, v.schedule, v.weekInfo);
    }
};

} // namespace pylo::hub
