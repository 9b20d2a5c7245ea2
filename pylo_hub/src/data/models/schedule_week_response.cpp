/*
 * Reads the server's week answer into lessons plus optional week data and writes it back. The
 * container types are checked here before the elements go to LessonModel and WeekInfoModel, so an
 * error names the offending part. Dates and weekdays are not interpreted at this stage; they stay
 * as sent.
 */
#include "data/models/schedule_week_response.h"

#include <string>

#include "data/models/model_json.h"
#include "data/models/model_text.h"

namespace pylo::hub {

namespace json = core::json;
using core::Json;
using core::JsonTypeError;
using namespace Qt::Literals::StringLiterals;

// The four keys are read independently, so an empty object gives a model with no values set.
WeekInfoModel WeekInfoModel::fromJson(const Json &object) {
    WeekInfoModel m;
    m.monday = json::optionalText(object, "monday");
    m.sunday = json::optionalText(object, "sunday");
    m.week = json::optionalInt(object, "week");
    m.offset = json::optionalInt(object, "offset");
    return m;
}

Json WeekInfoModel::toJson() const {
    Json out = Json::object();
    out["monday"] = model_json::text(monday);
    out["sunday"] = model_json::text(sunday);
    out["week"] = model_json::integer(week);
    out["offset"] = model_json::integer(offset);
    return out;
}

QString WeekInfoModel::toString() const {
    return ModelText("WeekInfoModel"_L1)
        .field("monday"_L1, monday)
        .field("sunday"_L1, sunday)
        .field("week"_L1, week)
        .field("offset"_L1, offset)
        .text();
}

ScheduleWeekResponse ScheduleWeekResponse::fromJson(const Json &object) {
    ScheduleWeekResponse r;
    const Json &schedule = json::member(object, "schedule");
    // A null schedule is accepted and leaves the list empty, while any other value that is not a
    // list throws.
    if (!schedule.is_null()) {
        if (!schedule.is_array())
            throw JsonTypeError(std::string("JSON type violation: \"schedule\" must be a list, got ") +
                                json::typeName(schedule));
        r.schedule.reserve(static_cast<qsizetype>(schedule.size()));
        for (const Json &lesson : schedule) {
            if (!lesson.is_object())
                throw JsonTypeError(std::string("JSON type violation: a \"schedule\" element must be an object, got ") +
                                    json::typeName(lesson));
            r.schedule.append(LessonModel::fromJson(lesson));
        }
    }
    const Json &weekInfo = json::member(object, "week_info");
    // A null leaves weekInfo unset, which differs from an empty object: that one gives a
    // WeekInfoModel without values.
    if (!weekInfo.is_null()) {
        if (!weekInfo.is_object())
            throw JsonTypeError(std::string("JSON type violation: \"week_info\" must be an object, got ") +
                                json::typeName(weekInfo));
        r.weekInfo = WeekInfoModel::fromJson(weekInfo);
    }
    return r;
}

Json ScheduleWeekResponse::toJson() const {
    Json out = Json::object();
    Json lessons = Json::array();
    for (const LessonModel &lesson : schedule)
        lessons.push_back(lesson.toJson());
    // An empty schedule is written as an empty list, not null, so an answer read with a null
    // schedule does not come back in the same form. Missing week data is written as null.
    out["schedule"] = std::move(lessons);
    out["week_info"] = weekInfo ? weekInfo->toJson() : Json(nullptr);
    return out;
}

QString ScheduleWeekResponse::toString() const {
    return ModelText("ScheduleWeekResponse"_L1).models("schedule"_L1, schedule).model("weekInfo"_L1, weekInfo).text();
}

} // namespace pylo::hub
