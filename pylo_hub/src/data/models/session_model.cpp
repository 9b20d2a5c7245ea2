/*
 * Converts one session record between the server's snake-case JSON, the in-memory model and the
 * domain's UserSession. Data comes in through fromJson and leaves through the mapper to the
 * domain, or through toJson and toString for writing and for text.
 */
#include "data/models/session_model.h"

#include "data/models/model_json.h"
#include "data/models/model_text.h"

namespace pylo::hub {

namespace json = core::json;
using core::Json;
using namespace Qt::Literals::StringLiterals;

SessionModel SessionModel::fromJson(const Json &object) {
    SessionModel m;
    // The id and the two device texts go through the required readers. The other five values go
    // through the optional ones and stay empty when absent.
    m.id = json::requiredInt(object, "id");
    m.deviceName = json::requiredText(object, "device_name");
    m.deviceType = json::requiredText(object, "device_type");
    m.browser = json::optionalText(object, "browser");
    m.os = json::optionalText(object, "os");
    m.ip = json::optionalText(object, "ip");
    m.lastUsedAt = json::optionalInt(object, "last_used_at");
    m.createdAt = json::optionalInt(object, "created_at");
    return m;
}

Json SessionModel::toJson() const {
    Json out = Json::object();
    out["id"] = id;
    out["device_name"] = model_json::text(deviceName);
    out["device_type"] = model_json::text(deviceType);
    out["browser"] = model_json::text(browser);
    out["os"] = model_json::text(os);
    out["ip"] = model_json::text(ip);
    out["last_used_at"] = model_json::integer(lastUsedAt);
    out["created_at"] = model_json::integer(createdAt);
    return out;
}

QString SessionModel::toString() const {
    return ModelText("SessionModel"_L1)
        .field("id"_L1, id)
        .field("deviceName"_L1, deviceName)
        .field("deviceType"_L1, deviceType)
        .field("browser"_L1, browser)
        .field("os"_L1, os)
        .field("ip"_L1, ip)
        .field("lastUsedAt"_L1, lastUsedAt)
        .field("createdAt"_L1, createdAt)
        .text();
}

UserSession SessionModelMapper::toDomain(const SessionModel &m) {
    // Values are matched by position. Neighbours such as deviceName and deviceType, or the two
    // times, share a type, so a swap would still compile; keep the order of UserSession's members.
    return UserSession{m.id, m.deviceName, m.deviceType, m.browser, m.os, m.ip, m.lastUsedAt, m.createdAt};
}

} // namespace pylo::hub
