#include <chrono>

#include "standin_server_private.h"

namespace pylo::standin {

namespace {

Json toJson(const ReceivedRequest &r) {
    Json query = Json::object();
    for (const auto &[k, v] : r.query) {
        // The first value of a repeated name wins, as in ReceivedRequest::queryValue(): "a=1&a=2"
        // shows "1".
        if (!query.contains(k.toStdString()))
            query[k.toStdString()] = v.toStdString();
    }
    Json headers = Json::object();
    for (const auto &[k, v] : r.headers) {
        const std::string key = k.toStdString();
        // A JSON object holds one value per name, so repeated headers are joined: "x: 1" and "x:
        // 2" become "1, 2".
        if (headers.contains(key))
            headers[key] = headers[key].get<std::string>() + ", " + v.toStdString();
        else
            headers[key] = v.toStdString();
    }
    Json out{{"method", r.method.toStdString()},    {"path", r.path.toStdString()},
             {"raw_path", r.rawPath.toStdString()}, {"query", std::move(query)},
             {"headers", std::move(headers)},       {"body", QString::fromUtf8(r.body).toStdString()},
             {"connection", r.connectionId}};
    // "json" is added only when the body parses, so its absence tells an unparsable or empty body
    // from a literal null.
    if (const Json body = r.jsonBody(); !body.is_discarded())
        out["json"] = body;
    return out;
}

} // namespace

// The path must already begin with controlPrefix: only the length of the prefix is used to cut it
// off.
ScriptedAnswer StandinServer::Private::control(const ReceivedRequest &req) {
    const QString what = req.path.mid(controlPrefix.size());
    if (req.method == "POST" && what == QLatin1String("script")) {
        const Json in = req.jsonBody();
        const auto bad = [](const char *why) {
            return ScriptedAnswer::json(
                400, Json{{"error", std::string("Некорректный сценарий: ") + why}, {"code", "BAD_SCRIPT"}});
        };
        // A body that is not JSON parses to a discarded value, which is no object either, so this
        // one check covers both cases.
        if (!in.is_object())
            return bad("ожидается объект JSON");
        if (!in.contains("method") || !in["method"].is_string() || !in.contains("path") || !in["path"].is_string())
            return bad("нужны method и path");
        const QString path = QString::fromStdString(in["path"].get<std::string>());
        if (!path.startsWith(QLatin1Char('/')))
            return bad("path должен начинаться с /");
        // The defaults are Json values so that a member of the wrong type arrives as it is and
        // gets a 400 below; value() with an int default would throw on a string.
        const Json status = in.value("status", Json(200));
        const Json times = in.value("times", Json(1));
        const Json delay = in.value("delay_ms", Json(0));
        if (!status.is_number_integer() || !times.is_number_integer() || !delay.is_number_integer() ||
            delay.get<qint64>() < 0)
            return bad("status, times и delay_ms должны быть целыми");
        ScriptedAnswer answer;
        // "body" wins when "text" is given too; with neither, the answer is empty.
        if (in.contains("body")) {
            answer = ScriptedAnswer::json(status.get<int>(), in["body"]);
        } else if (in.contains("text")) {
            if (!in["text"].is_string())
                return bad("text должен быть строкой");
            answer = ScriptedAnswer::text(status.get<int>(), QByteArray::fromStdString(in["text"].get<std::string>()));
        } else {
            answer = ScriptedAnswer::empty(status.get<int>());
        }
        // Applied after the body is chosen, because building the answer sets a content type of its
        // own that this one replaces.
        if (in.contains("content_type")) {
            if (!in["content_type"].is_string())
                return bad("content_type должен быть строкой");
            answer.contentType = QByteArray::fromStdString(in["content_type"].get<std::string>());
        }
        if (in.contains("headers")) {
            if (!in["headers"].is_object())
                return bad("headers должен быть объектом");
            for (const auto &[k, v] : in["headers"].items()) {
                if (!v.is_string())
                    return bad("значения headers должны быть строками");
                answer.headers.emplace_back(QByteArray::fromStdString(k), QByteArray::fromStdString(v.get<std::string>()));
            }
        }
        // Checked first because value() with a string default throws when the member has another
        // type.
        if (in.contains("action") && !in["action"].is_string())
            return bad("action должен быть строкой");
        const std::string action = in.value("action", std::string("respond"));
        // The body must be in place by now: "stream" and "trickle" are refused while it is empty.
        if (!setActionByName(answer, action))
            return bad("action: respond, never, drop, stream или trickle (с телом)");
        answer.delay = std::chrono::milliseconds(delay.get<qint64>());
        // For a trickle the delay is the pause before each byte, so without "delay_ms" a body of 5
        // bytes takes about 50 seconds.
        if (answer.action == ScriptedAnswer::Action::Trickle && !in.contains("delay_ms"))
            answer.delay = std::chrono::seconds(10);
        q->script(QByteArray::fromStdString(in["method"].get<std::string>()), path, std::move(answer), times.get<int>());
        return ScriptedAnswer::json(200, Json{{"ok", true}});
    }
    if (req.method == "GET" && what == QLatin1String("received")) {
        Json out = Json::array();
        for (const ReceivedRequest &r : received)
            out.push_back(toJson(r));
        return ScriptedAnswer::json(200, out);
    }
    if (req.method == "GET" && what == QLatin1String("stats")) {
        return ScriptedAnswer::json(
            200, Json{{"bytes_received", bytes}, {"connections_accepted", accepted}, {"handshakes_completed", handshakes}});
    }
    // Only the scripts and the log are emptied; the counters of "stats" and the loaded fixtures
    // stay as they were.
    if (req.method == "POST" && what == QLatin1String("reset")) {
        scripts.clear();
        received.clear();
        return ScriptedAnswer::json(200, Json{{"ok", true}});
    }
    return notFound();
}

} // namespace pylo::standin
