/*
 * Reads a release record from JSON, writes it back under the same keys and maps it to the release
 * entity. Reading is strict: a bad required key ends fromJson with an exception, so no half-filled
 * model reaches the mapper. The mapper needs the server addresses because a record holds just a
 * file name, which becomes a full address only together with the collection id and record id.
 */
#include "data/models/release_record_model.h"

#include "data/models/model_json.h"
#include "data/models/model_text.h"

namespace pylo::hub {

namespace json = core::json;
using core::Json;
using namespace Qt::Literals::StringLiterals;

ReleaseRecordModel ReleaseRecordModel::fromJson(const Json &object) {
    ReleaseRecordModel m;
    m.id = json::requiredText(object, "id");
    m.collectionId = json::requiredText(object, "collectionId");
    m.collectionName = json::requiredText(object, "collectionName");
    m.version = json::requiredText(object, "version");
    m.buildNumber = json::requiredText(object, "build_number");
    m.platform = json::requiredText(object, "platform");
    m.channel = json::requiredText(object, "channel");
    m.file = json::requiredText(object, "file");
    m.changelog = json::requiredText(object, "changelog");
    // The one key a record may leave out; its absence stays distinct from an empty text.
    m.minOsVersion = json::optionalText(object, "min_os_version");
    return m;
}

Json ReleaseRecordModel::toJson() const {
    Json out = Json::object();
    out["id"] = model_json::text(id);
    out["collectionId"] = model_json::text(collectionId);
    out["collectionName"] = model_json::text(collectionName);
    out["version"] = model_json::text(version);
    out["build_number"] = model_json::text(buildNumber);
    out["platform"] = model_json::text(platform);
    out["channel"] = model_json::text(channel);
    out["file"] = model_json::text(file);
    out["changelog"] = model_json::text(changelog);
    out["min_os_version"] = model_json::text(minOsVersion);
    return out;
}

QString ReleaseRecordModel::toString() const {
    return ModelText("ReleaseRecordModel"_L1)
        .field("id"_L1, id)
        .field("collectionId"_L1, collectionId)
        .field("collectionName"_L1, collectionName)
        .field("version"_L1, version)
        .field("buildNumber"_L1, buildNumber)
        .field("platform"_L1, platform)
        .field("channel"_L1, channel)
        .field("file"_L1, file)
        .field("changelog"_L1, changelog)
        .field("minOsVersion"_L1, minOsVersion)
        .text();
}

AppRelease ReleaseRecordModelMapper::toDomain(const ReleaseRecordModel &m, const ServerAddresses &addresses) {
    // With collection "c1", record "r1" and file "app.exe" this gives
    // "<siteBase>/api/files/c1/r1/app.exe". The collection id serves only to build this address
    // and, like the collection name, does not reach the entity.
    QString downloadUrl = recordFileAddress(addresses.siteBase, m.collectionId, m.id, m.file).value_or(QString());
    return AppRelease{m.id,        m.version,     m.buildNumber, m.platform, m.channel, std::move(downloadUrl),
                      m.changelog, m.minOsVersion};
}

} // namespace pylo::hub
