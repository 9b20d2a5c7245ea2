#include "data/models/teacher_info_model.h"

#include "data/models/model_json.h"
#include "data/models/model_text.h"

namespace pylo::hub {

namespace json = core::json;
using core::Json;
using namespace Qt::Literals::StringLiterals;

TeacherInfoModel TeacherInfoModel::fromJson(const Json &object) {
    TeacherInfoModel m;
    m.name = json::optionalText(object, "name");
    m.fullName = json::optionalText(object, "full_name");
    m.department = json::optionalText(object, "department");
    m.email = json::optionalText(object, "email");
    m.phone = json::optionalText(object, "phone");
    m.description = json::optionalText(object, "description");
    m.photoUrl = json::optionalText(object, "photo_url");
    m.lessonsCount = json::optionalInt(object, "lessons_count");
    m.groupsCount = json::optionalInt(object, "groups_count");
    return m;
}

Json TeacherInfoModel::toJson() const {
    Json out = Json::object();
    out["name"] = model_json::text(name);
    out["full_name"] = model_json::text(fullName);
    out["department"] = model_json::text(department);
    out["email"] = model_json::text(email);
    out["phone"] = model_json::text(phone);
    out["description"] = model_json::text(description);
    out["photo_url"] = model_json::text(photoUrl);
    out["lessons_count"] = model_json::integer(lessonsCount);
    out["groups_count"] = model_json::integer(groupsCount);
    return out;
}

QString TeacherInfoModel::toString() const {
    return ModelText("TeacherInfoModel"_L1)
        .field("name"_L1, name)
        .field("fullName"_L1, fullName)
        .field("department"_L1, department)
        .field("email"_L1, email)
        .field("phone"_L1, phone)
        .field("description"_L1, description)
        .field("photoUrl"_L1, photoUrl)
        .field("lessonsCount"_L1, lessonsCount)
        .field("groupsCount"_L1, groupsCount)
        .text();
}

QString TeacherInfoModelMapper::rewriteLocalPhotoUrl(const QString &url, const QString &apiBase) {
    // Case-sensitive, like the address the server writes; the leftmost match wins.
    static const QString kHost = u"://localhost:"_s;
    qsizetype from = 0;
    while (true) {
        const qsizetype at = url.indexOf(kHost, from);
        if (at < 0)
            return url;
        qsizetype start = -1;
        // The length tests keep sliced() inside the text when the match lies near the beginning.
        // The two schemes cannot both fit, because "https" ends in "ttps".
        if (at >= 5 && QStringView(url).sliced(at - 5, 5) == u"https")
            start = at - 5;
        else if (at >= 4 && QStringView(url).sliced(at - 4, 4) == u"http")
            start = at - 4;
        // The port is the run of ASCII digits after the colon; end stops at the first other
        // character or at the end of the text.
        qsizetype end = at + kHost.size();
        while (end < url.size() && url.at(end) >= u'0' && url.at(end) <= u'9')
            ++end;
        if (start >= 0 && end > at + kHost.size()) {
            QString out;
            out.reserve(url.size() - (end - start) + apiBase.size());
            out += QStringView(url).first(start);
            out += apiBase;
            out += QStringView(url).sliced(end);
            return out;
        }
        // A rejected match does not end the search; stepping one character on guarantees progress
        // towards a later one.
        from = at + 1;
    }
}

TeacherInfo TeacherInfoModelMapper::toDomain(const TeacherInfoModel &m, const ServerAddresses &addresses) {
    std::optional<QString> photo;
    if (m.photoUrl)
        photo = rewriteLocalPhotoUrl(*m.photoUrl, addresses.apiBase);
    // Only a missing full name falls back to the short name; an empty one is kept. The short name
    // is also passed on in its own place, so the order of the values matters.
    return TeacherInfo{m.name,         m.fullName ? m.fullName : m.name,
                       m.name,         m.department,
                       m.email,        m.phone,
                       m.description,  std::move(photo),
                       m.lessonsCount, m.groupsCount};
}

} // namespace pylo::hub
