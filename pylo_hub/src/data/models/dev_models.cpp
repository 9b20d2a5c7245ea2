/*
 * Converts the developer cabinet's messages: the save request is written as JSON, the empty answer
 * is only checked, and the add-on list is read and written through AddonModel.
 */
#include "data/models/dev_models.h"

#include "data/models/model_json.h"
#include "data/models/model_text.h"

namespace pylo::hub {

namespace json = core::json;
using core::Json;
using namespace Qt::Literals::StringLiterals;

Json DevAddonRequest::toJson() const {
    Json out = Json::object();
    // The key is written for a new add-on too, whose id is unset.
    out["id"] = model_json::integer(id);
    out["name"] = model_json::text(name);
    out["slug"] = model_json::text(slug);
    out["version"] = model_json::text(version);
    out["description"] = model_json::text(description);
    out["external_url"] = model_json::text(externalUrl);
    // Starts as an array, so a request without permissions sends [] and not null.
    Json list = Json::array();
    for (const QString &permission : permissions)
        list.push_back(model_json::text(permission));
    out["permissions"] = std::move(list);
    return out;
}

QString DevAddonRequest::toString() const {
    return ModelText("DevAddonRequest"_L1)
        .field("id"_L1, id)
        .field("name"_L1, name)
        .field("slug"_L1, slug)
        .field("version"_L1, version)
        .field("description"_L1, description)
        .field("externalUrl"_L1, externalUrl)
        .field("permissions"_L1, permissions)
        .text();
}

DevEmptyResponse DevEmptyResponse::fromJson(const Json &object) {
    // This check is the method's whole effect, as the result carries no data; the message names
    // the kind of value found.
    if (!object.is_object())
        throw core::JsonTypeError("JSON type violation: expected an object, got " + std::string(json::typeName(object)));
    return {};
}

DevMyAddonsResponse DevMyAddonsResponse::fromJson(const Json &object) {
    QList<AddonModel> addons;
    if (const Json *list = json::arrayOrNull(object, "addons")) {
        addons.reserve(static_cast<qsizetype>(list->size()));
        // An exception from one element is not caught here, so a single bad add-on fails the whole
        // list instead of being dropped.
        for (const Json &element : *list)
            addons.append(AddonModel::fromJson(element));
    }
    return DevMyAddonsResponse(std::move(addons));
}

Json DevMyAddonsResponse::toJson() const {
    // An empty list is written as "addons": [], which fromJson reads back as an empty list.
    Json list = Json::array();
    for (const AddonModel &addon : m_addons)
        list.push_back(addon.toJson());
    Json out = Json::object();
    out["addons"] = std::move(list);
    return out;
}

QString DevMyAddonsResponse::toString() const {
    return ModelText("DevMyAddonsResponse"_L1).models("addons"_L1, m_addons).text();
}

} // namespace pylo::hub
