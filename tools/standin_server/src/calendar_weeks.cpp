/*
 * Answers the student and teacher timetables by moving one saved week onto the real calendar. Each
 * file is read once at registration; each request then takes its week offset from the query and
 * builds a shifted copy, so the saved week stays as it was and shifts never add up.
 */
#include "calendar_weeks.h"

#include <memory>

#include <QDate>
#include <QFile>

#include "standin_server.h"

namespace pylo::standin {

namespace {

const QString kDateFormat = QStringLiteral("dd.MM.yyyy");
// Far more lessons than one fixture week holds: ids of different weeks never meet.
constexpr qint64 kIdsPerWeek = 100000;

// An unopened file gives null and malformed text a discarded value; serveCalendarWeeks registers
// no route for either.
Json readJson(const QString &file) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return Json();
    return Json::parse(in.readAll().toStdString(), nullptr, false);
}

QDate dateOf(const Json &value) {
    return value.is_string() ? QDate::fromString(QString::fromStdString(value.get<std::string>()), kDateFormat) : QDate();
}

std::string textOf(const QDate &date) { return date.toString(kDateFormat).toStdString(); }

Json weekAt(const Json &fixture, qint64 offset, const QDate &today) {
    if (!fixture.is_object() || !fixture.contains("week_info") || !fixture.contains("schedule"))
        return fixture;
    const QDate fixtureMonday = dateOf(fixture["week_info"].value("monday", Json()));
    if (!fixtureMonday.isValid())
        return fixture;
    // Monday is day 1, so on Wednesday the 10th with offset 1 this goes back 2 days to the 8th,
    // then on 7 to the 15th. From a fixture Monday on the 1st the shift is 14 days, and a lesson
    // on the 3rd lands on the 17th.
    const QDate monday = today.addDays(1 - today.dayOfWeek()).addDays(7 * offset);
    const qint64 shift = fixtureMonday.daysTo(monday);
    Json out = fixture;
    for (Json &lesson : out["schedule"]) {
        if (!lesson.is_object())
            continue;
        if (const QDate date = dateOf(lesson.value("date", Json())); date.isValid())
            lesson["date"] = textOf(date.addDays(shift));
        // Id 12 stays 12 in the current week and becomes 100012 in the next.
        if (lesson.contains("id") && lesson["id"].is_number_integer())
            lesson["id"] = lesson["id"].get<qint64>() + offset * kIdsPerWeek;
    }
    out["week_info"]["monday"] = textOf(monday);
    out["week_info"]["sunday"] = textOf(monday.addDays(6));
    out["week_info"]["week"] = monday.weekNumber();
    out["week_info"]["offset"] = offset;
    return out;
}

qint64 offsetOf(const ReceivedRequest &request) {
    bool ok = false;
    // A missing or non-numeric offset means the current week; negative ones reach past weeks.
    const qint64 offset = request.queryValue(QStringLiteral("offset")).value_or(QString()).toLongLong(&ok);
    return ok ? offset : 0;
}

} // namespace

void serveCalendarWeeks(StandinServer &server, const QString &weekFile, const QString &teacherWeekFile,
                        std::function<QDate()> today) {
    const auto student = std::make_shared<const Json>(readJson(weekFile));
    const auto teacher = std::make_shared<const Json>(readJson(teacherWeekFile));
    const auto serve = [&server, &today](const QString &path, std::shared_ptr<const Json> fixture) {
        if (fixture->is_discarded() || fixture->is_null())
            return; // the fixture routes answer instead
        // Copies today into the handler, because the outer lambda only refers to a parameter that
        // is gone once serveCalendarWeeks returns.
        server.route("GET", path, [fixture, today](const ReceivedRequest &request) {
            return ScriptedAnswer::json(200, weekAt(*fixture, offsetOf(request), today()));
        });
    };
    serve(QStringLiteral("/api/schedule/week"), student);
    serve(QStringLiteral("/api/teachers/:name/schedule"), teacher);
}

} // namespace pylo::standin
