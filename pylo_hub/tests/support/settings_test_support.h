#pragma once

// For the settings suites: the account's sessions as the server keeps them, on the stand-in.

#include "standin_server.h"

namespace settings_test {

using pylo::standin::Json;

// The sessions of the signed-in account (this device first), listed and ended as the server
// would: "revoke" removes the session whose id the body names, "revoke-all" keeps the first.
struct SessionStore {
    Json sessions = Json::array();
    bool listFails = false;
    bool revokeFails = false;

    static Json session(qint64 id, const char *name, const char *type, const char *os) {
        return Json{{"id", id}, {"device_name", name}, {"device_type", type},        {"browser", nullptr},
                    {"os", os}, {"ip", "127.0.0.1"},   {"last_used_at", 1725260000}, {"created_at", 1725000000}};
    }
    void attach(pylo::standin::StandinServer &server) {
        using pylo::standin::ReceivedRequest;
        using pylo::standin::ScriptedAnswer;
        server.route("GET", QStringLiteral("/api/users/sessions"), [this](const ReceivedRequest &) {
            if (listFails)
                return ScriptedAnswer::json(500, Json{{"error", "Сервис сессий недоступен"}});
            return ScriptedAnswer::json(200, Json{{"sessions", sessions}});
        });
        server.route("POST", QStringLiteral("/api/users/sessions/revoke"), [this](const ReceivedRequest &request) {
            if (revokeFails)
                return ScriptedAnswer::json(403, Json{{"error", "Нельзя завершить этот сеанс"}});
            const Json body = request.jsonBody();
            Json kept = Json::array();
            for (const Json &s : sessions)
                if (!body.is_object() || s["id"] != body.value("session_id", Json()))
                    kept.push_back(s);
            sessions = kept;
            return ScriptedAnswer::json(200, Json{{"success", true}});
        });
        server.route("POST", QStringLiteral("/api/users/sessions/revoke-all"), [this](const ReceivedRequest &) {
            if (revokeFails)
                return ScriptedAnswer::json(500, Json{{"error", "Сервис сессий недоступен"}});
            if (!sessions.empty())
                sessions = Json::array({sessions[0]});
            return ScriptedAnswer::json(200, Json{{"success", true}});
        });
    }
};

} // namespace settings_test
