/*
 * Converts an add-on between the server's JSON, the model, a text form and the domain entity.
 * fromJson and toJson use the same snake_case keys and must change together. The two ids stay raw
 * JSON in the model, and AddonModelMapper turns them into text.
 */
#include "data/models/addon_model.h"

#include "data/models/model_json.h"
#include "data/models/model_text.h"

namespace pylo::hub {

namespace json = core::json;
using core::Json;
using namespace Qt::Literals::StringLiterals;

namespace {
// Ids are scalars in practice; a deeply nested value would make the recursive copy, dump and
// comparison of JSON values overflow the stack, so it is refused as a type violation.
constexpr size_t kMaxIdNesting = 32;
} // namespace

AddonModel AddonModel::fromJson(const Json &object) {
    AddonModel m;
    m.id = json::memberWithin(object, "id", kMaxIdNesting);
    // The only member read as required. The others have a fallback: a missing version becomes
    // "1.0", a missing download count 0, and a missing active flag false.
    m.name = json::requiredText(object, "name");
    m.version = json::textOr(object, "version", u"1.0"_s);
    m.description = json::optionalText(object, "description");
    m.devName = json::optionalText(object, "dev_name");
    m.iconUrl = json::optionalText(object, "icon_url");
    m.manifestJson = json::optionalText(object, "manifest_json");
    m.downloads = json::optionalInt(object, "downloads").value_or(0);
    m.isActive = json::boolOr(object, "is_active", false);
    m.status = json::optionalText(object, "status");
    m.slug = json::optionalText(object, "slug");
    m.devUserId = json::memberWithin(object, "dev_user_id", kMaxIdNesting);
    return m;
}

// Writes all twelve keys, including those the source object lacked, so an object read without
// "version" goes out with "1.0".
Json AddonModel::toJson() const {
    Json out = Json::object();
    out["id"] = id;
    out["name"] = model_json::text(name);
    out["version"] = model_json::text(version);
    out["description"] = model_json::text(description);
    out["dev_name"] = model_json::text(devName);
    out["icon_url"] = model_json::text(iconUrl);
    out["manifest_json"] = model_json::text(manifestJson);
    out["downloads"] = downloads;
    out["is_active"] = isActive;
    out["status"] = model_json::text(status);
    out["slug"] = model_json::text(slug);
    out["dev_user_id"] = devUserId;
    return out;
}

QString AddonModel::toString() const {
    // The ids use jsonField because they hold JSON values, not texts.
    return ModelText("AddonModel"_L1)
        .jsonField("id"_L1, id)
        .field("name"_L1, name)
        .field("version"_L1, version)
        .field("description"_L1, description)
        .field("devName"_L1, devName)
        .field("iconUrl"_L1, iconUrl)
        .field("manifestJson"_L1, manifestJson)
        .field("downloads"_L1, downloads)
        .field("isActive"_L1, isActive)
        .field("status"_L1, status)
        .field("slug"_L1, slug)
        .jsonField("devUserId"_L1, devUserId)
        .text();
}

// Equal models must hash equally, so a member added to qHash must be compared here too. The ids
// need deepEqual because the hash takes them through deepHash.
bool operator==(const AddonModel &a, const AddonModel &b) {
    return json::deepEqual(a.id, b.id) && a.name == b.name && a.version == b.version && a.description == b.description &&
           a.devName == b.devName && a.iconUrl == b.iconUrl && a.manifestJson == b.manifestJson &&
           a.downloads == b.downloads && a.isActive == b.isActive && a.status == b.status && a.slug == b.slug &&
           json::deepEqual(a.devUserId, b.devUserId);
}

Addon AddonModelMapper::toDomain(const AddonModel &m) {
    // Null is tested before textForm, so a missing id is empty text and not the text form of null.
    // The developer's id keeps its absence as nullopt instead.
    const QString id = m.id.is_null() ? QString() : json::textForm(m.id);
    const std::optional<QString> devUserId =
        m.devUserId.is_null() ? std::nullopt : std::optional<QString>(json::textForm(m.devUserId));
    // The values go by position, so their order must follow Addon's; two neighbouring optional
    // texts swapped by mistake would still compile.
    return Addon{id,          m.name,     m.version, m.description, m.devName, m.iconUrl, m.manifestJson,
                 m.downloads, m.isActive, m.status,  m.slug,        devUserId};
}

} // namespace pylo::hub
