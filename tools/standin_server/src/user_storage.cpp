#include "user_storage.h"

#include <map>
#include <memory>
#include <string>

#include "standin_server.h"

namespace pylo::standin {

namespace {

using Store = std::map<std::string, std::map<std::string, std::string>>;

std::string ownerOf(const ReceivedRequest &request) {
    return request.header("authorization").value_or(QByteArray()).toStdString();
}

ScriptedAnswer badRequest(const char *why) {
    return ScriptedAnswer::json(400, Json{{"error", why}, {"code", "BAD_REQUEST"}});
}

} // namespace

void serveUserStorage(StandinServer &server) {
    auto store = std::make_shared<Store>();
    server.route("POST", QStringLiteral("/api/storage/set"), [store](const ReceivedRequest &request) {
        const Json body = request.jsonBody();
        if (!body.is_object() || !body.contains("key") || !body["key"].is_string())
            return badRequest("\"key\" must be a string");
        const Json &value = body.contains("value") ? body["value"] : Json();
        (*store)[ownerOf(request)][body["key"].get<std::string>()] =
            value.is_string() ? value.get<std::string>() : value.dump();
        return ScriptedAnswer::json(200, Json{{"success", true}});
    });
    server.route("POST", QStringLiteral("/api/storage/delete"), [store](const ReceivedRequest &request) {
        const Json body = request.jsonBody();
        if (!body.is_object() || !body.contains("key") || !body["key"].is_string())
            return badRequest("\"key\" must be a string");
        (*store)[ownerOf(request)].erase(body["key"].get<std::string>());
        return ScriptedAnswer::json(200, Json{{"success", true}});
    });
    server.route("POST", QStringLiteral("/api/storage/get"), [store](const ReceivedRequest &request) {
        const Json body = request.jsonBody();
        const auto &mine = (*store)[ownerOf(request)];
        const auto valueOf = [&](const std::string &key) {
            const auto it = mine.find(key);
            return it == mine.end() ? Json() : Json(it->second);
        };
        if (body.is_object() && body.contains("keys") && body["keys"].is_array()) {
            Json answer = Json::object();
            for (const Json &key : body["keys"])
                if (key.is_string())
                    answer[key.get<std::string>()] = valueOf(key.get<std::string>());
            return ScriptedAnswer::json(200, answer);
        }
        if (body.is_object() && body.contains("key") && body["key"].is_string())
            return ScriptedAnswer::json(200, Json{{"key", body["key"]}, {"value", valueOf(body["key"].get<std::string>())}});
        return badRequest("\"key\" or \"keys\" is needed");
    });
}

} // namespace pylo::standin
