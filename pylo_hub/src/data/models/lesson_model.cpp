/*
 * Converts a lesson between its JSON object, the LessonModel and the domain Lesson. fromJson reads
 * required fields strictly and hands those with several spellings or shapes to the lesson_json
 * readers, which choose the first usable key. toJson writes keys that these readers look up first,
 * so its output can be read back. LessonModelMapper then merges the single group and the group
 * list into one list without duplicates.
 */
#include "data/models/lesson_model.h"

#include <initializer_list>
#include <string_view>
#include <utility>

#include <QSet>

#include "data/models/model_json.h"
#include "data/models/model_text.h"

namespace pylo::hub {

namespace json = core::json;
using core::Json;
using namespace Qt::Literals::StringLiterals;

namespace {

// The member under the first key that is present and not null; null when there is none.
const Json &firstNonNull(const Json &object, std::initializer_list<std::string_view> keys) {
    for (std::string_view key : keys) {
        const Json &value = json::member(object, key);
        if (!value.is_null())
            return value;
    }
    // Every key was null here, so this returns the null that json::member gives for the first one.
    // The result is a reference, so a local null would dangle, and the key list must not be empty.
    return json::member(object, *keys.begin());
}

// The text form of a value found where a name belongs. A hostilely nested value gets none: its
// text form would take a recursive dump.
constexpr std::size_t kMaxNameNesting = 32;

std::optional<QString> textOf(const Json &value) {
    // The depth test must come before textForm, which is the recursive step it guards.
    if (!json::nestingWithin(value, kMaxNameNesting))
        return std::nullopt;
    return json::textForm(value);
}

const Json &readFacultyValue(const Json &object) { return firstNonNull(object, {"faculty_name", "faculty", "facultyName"}); }

// Accepts a list or a single value and appends the usable names in order. Elements that give no
// name or an empty one are skipped, so one bad entry does not cost the rest.
void appendNames(const Json &value, QStringList &out) {
    if (value.is_array()) {
        for (const Json &element : value) {
            if (auto name = lesson_json::extractGroupName(element); name && !name->isEmpty())
                out.append(*name);
        }
    } else if (!value.is_null()) {
        if (auto name = lesson_json::extractGroupName(value); name && !name->isEmpty())
            out.append(*name);
    }
}

} // namespace

namespace lesson_json {

std::optional<QString> extractGroupName(const Json &value) {
    if (value.is_null())
        return std::nullopt;
    if (value.is_object()) {
        // The first non-null key decides even when its text is empty: {"group_name": "", "name":
        // "A"} gives an empty name, not "A". Callers therefore test for emptiness as well.
        const Json &name = firstNonNull(value, {"group_name", "name", "group", "title"});
        if (name.is_null())
            return std::nullopt;
        return textOf(name);
    }
    std::optional<QString> name = textOf(value);
    if (!name)
        return std::nullopt;
    *name = name->trimmed();
    if (name->isEmpty())
        return std::nullopt;
    return name;
}

QStringList readGroups(const Json &lesson) {
    QStringList names;
    // The list goes first and sets the order: "groups" ["A", "B"] with "group" "B" gives ["A",
    // "B"], and with "group" "C" gives ["A", "B", "C"].
    appendNames(json::member(lesson, "groups"), names);
    appendNames(json::member(lesson, "group"), names);
    // Keep the first occurrence of each name; a set keeps this linear for long lists.
    QStringList unique;
    QSet<QString> seen;
    unique.reserve(names.size());
    for (QString &name : names) {
        if (!seen.contains(name)) {
            // The name is copied into the set before it is moved into the result; the other way
            // round the set would record a moved-from string.
            seen.insert(name);
            unique.append(std::move(name));
        }
    }
    return unique;
}

std::optional<QString> readGroup(const Json &lesson) { return extractGroupName(json::member(lesson, "group")); }

QStringList readCombinedWith(const Json &lesson) {
    const Json &value = firstNonNull(lesson, {"combined_with", "combinedWith"});
    QStringList names;
    // Only a list counts here: a single text gives an empty result, unlike in readGroups. Repeated
    // names are kept.
    if (value.is_array())
        appendNames(value, names);
    return names;
}

std::optional<QString> readFaculty(const Json &lesson) {
    // Only the first non-null key counts on each level: a blank "faculty_name" sends the search
    // to the groups without looking at the lesson's "faculty".
    if (const Json &own = readFacultyValue(lesson); !own.is_null()) {
        if (auto text = textOf(own); text && !text->trimmed().isEmpty())
            return text->trimmed();
    }
    const Json &groups = json::member(lesson, "groups");
    if (!groups.is_array())
        return std::nullopt;
    // The first group object with a non-blank faculty wins; plain text entries carry no faculty
    // and are passed over.
    for (const Json &group : groups) {
        if (!group.is_object())
            continue;
        const Json &value = readFacultyValue(group);
        if (value.is_null())
            continue;
        if (auto text = textOf(value); text && !text->trimmed().isEmpty())
            return text->trimmed();
    }
    return std::nullopt;
}

std::optional<QString> readLessonType(const Json &lesson) {
    // The camel-case key is the one toJson writes; the snake-case key is consulted only when it
    // yields nothing.
    if (auto value = json::optionalText(lesson, "lessonType"))
        return value;
    return json::optionalText(lesson, "lesson_type");
}

std::optional<qint64> readDateTs(const Json &lesson) {
    if (auto value = json::optionalInt(lesson, "dateTs"))
        return value;
    return json::optionalInt(lesson, "date_ts");
}

} // namespace lesson_json

// Fields are filled in a local model, so when a required one throws, the caller gets no half-read
// lesson. A "group" value feeds both group and groups.
LessonModel LessonModel::fromJson(const Json &object) {
    LessonModel m;
    m.id = json::requiredInt(object, "id");
    m.classroom = json::requiredText(object, "classroom");
    m.combinedWith = lesson_json::readCombinedWith(object);
    m.date = json::requiredText(object, "date");
    m.dateTs = lesson_json::readDateTs(object);
    m.day = json::requiredText(object, "day");
    m.number = json::requiredInt(object, "number");
    m.subject = json::requiredText(object, "subject");
    m.teacher = json::textOr(object, "teacher", QString());
    m.time = json::requiredText(object, "time");
    m.lessonType = lesson_json::readLessonType(object);
    m.isCombined = json::boolOr(object, "is_combined", false);
    m.group = lesson_json::readGroup(object);
    m.groups = lesson_json::readGroups(object);
    m.faculty = lesson_json::readFaculty(object);
    return m;
}

Json LessonModel::toJson() const {
    Json out = Json::object();
    out["id"] = id;
    out["classroom"] = model_json::text(classroom);
    Json combined = Json::array();
    for (const QString &name : combinedWith)
        combined.push_back(model_json::text(name));
    // Lists are written as arrays even when empty, whereas absent optional fields become null.
    out["combined_with"] = std::move(combined);
    out["date"] = model_json::text(date);
    out["dateTs"] = model_json::integer(dateTs);
    out["day"] = model_json::text(day);
    out["number"] = number;
    out["subject"] = model_json::text(subject);
    out["teacher"] = model_json::text(teacher);
    out["time"] = model_json::text(time);
    out["lessonType"] = model_json::text(lessonType);
    out["is_combined"] = isCombined;
    out["group"] = model_json::text(group);
    Json groupList = Json::array();
    for (const QString &name : groups)
        groupList.push_back(model_json::text(name));
    out["groups"] = std::move(groupList);
    out["faculty"] = model_json::text(faculty);
    return out;
}

QString LessonModel::toString() const {
    return ModelText("LessonModel"_L1)
        .field("id"_L1, id)
        .field("classroom"_L1, classroom)
        .field("combinedWith"_L1, combinedWith)
        .field("date"_L1, date)
        .field("dateTs"_L1, dateTs)
        .field("day"_L1, day)
        .field("number"_L1, number)
        .field("subject"_L1, subject)
        .field("teacher"_L1, teacher)
        .field("time"_L1, time)
        .field("lessonType"_L1, lessonType)
        .field("isCombined"_L1, isCombined)
        .field("group"_L1, group)
        .field("groups"_L1, groups)
        .field("faculty"_L1, faculty)
        .text();
}

// Both fields are replaced, not merged: passing std::nullopt clears the faculty. The arguments are
// taken by value so that a caller can move them in, and this model stays unchanged.
LessonModel LessonModel::copyWith(QStringList newCombinedWith, std::optional<QString> newFaculty) const {
    LessonModel copy = *this;
    copy.combinedWith = std::move(newCombinedWith);
    copy.faculty = std::move(newFaculty);
    return copy;
}

Lesson LessonModelMapper::toDomain(const LessonModel &m) {
    QStringList groups;
    QSet<QString> seen;
    groups.reserve(m.groups.size() + 1);
    // The lesson's own group leads the merged list: group "B" with groups ["A", "B"] gives ["B",
    // "A"]. It may be present but empty, hence the second test.
    if (m.group && !m.group->isEmpty()) {
        groups.append(*m.group);
        seen.insert(*m.group);
    }
    for (const QString &name : m.groups) {
        if (!name.isEmpty() && !seen.contains(name)) {
            seen.insert(name);
            groups.append(name);
        }
    }
    // The values are positional and must follow the member order of Lesson; several neighbours are
    // plain strings, so a swap would still compile. The numeric id becomes text, the teacher fills
    // two members, and dateTs and isCombined are not passed on.
    return Lesson{
        m.classroom, m.combinedWith, m.date,       m.day,  QString::number(m.id), m.number,          m.subject,
        m.teacher,   m.teacher,      std::nullopt, m.time, m.lessonType,          std::move(groups), m.faculty,
    };
}

} // namespace pylo::hub
