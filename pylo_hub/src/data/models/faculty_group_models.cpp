/*
 * Reads one faculty or group from a JSON object, writes it back and prints it for diagnostics;
 * both models share one JSON writer.
 */
#include "data/models/faculty_group_models.h"

#include "data/models/model_json.h"
#include "data/models/model_text.h"

namespace pylo::hub {

namespace json = core::json;
using core::Json;
using namespace Qt::Literals::StringLiterals;

namespace {
// Used by both toJson methods, so the keys written are the same "id" and "name" that both fromJson
// readers require.
Json idAndName(qint64 id, const QString &name) {
    Json out = Json::object();
    out["id"] = id;
    out["name"] = model_json::text(name);
    return out;
}
} // namespace

FacultyModel FacultyModel::fromJson(const Json &object) {
    // Braced initialisers run left to right, so "id" is read before "name".
    return FacultyModel{json::requiredInt(object, "id"), json::requiredText(object, "name")};
}

Json FacultyModel::toJson() const { return idAndName(id, name); }

QString FacultyModel::toString() const {
    return ModelText("FacultyModel"_L1).field("id"_L1, id).field("name"_L1, name).text();
}

GroupModel GroupModel::fromJson(const Json &object) {
    return GroupModel{json::requiredInt(object, "id"), json::requiredText(object, "name")};
}

Json GroupModel::toJson() const { return idAndName(id, name); }

QString GroupModel::toString() const { return ModelText("GroupModel"_L1).field("id"_L1, id).field("name"_L1, name).text(); }

} // namespace pylo::hub
