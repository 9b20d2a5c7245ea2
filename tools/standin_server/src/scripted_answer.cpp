/*
 * Builds ready-made answers. The plain builders set status, content type and body, and those for
 * unusual behaviour start from text() or empty() and then change the action. The last two
 * functions give error answers one common JSON shape.
 */
#include "standin_server_private.h"

namespace pylo::standin {

ScriptedAnswer ScriptedAnswer::json(int status, const Json &body) {
    ScriptedAnswer a;
    a.status = status;
    a.contentType = "application/json";
    // Invalid UTF-8 in a string is written as the replacement character; the default handler would
    // throw instead.
    a.body = QByteArray::fromStdString(body.dump(-1, ' ', false, Json::error_handler_t::replace));
    return a;
}

ScriptedAnswer ScriptedAnswer::text(int status, QByteArray body, QByteArray contentType) {
    ScriptedAnswer a;
    a.status = status;
    a.contentType = std::move(contentType);
    a.body = std::move(body);
    return a;
}

ScriptedAnswer ScriptedAnswer::html(int status, QByteArray page) {
    return text(status, std::move(page), "text/html; charset=utf-8");
}

ScriptedAnswer ScriptedAnswer::empty(int status) {
    ScriptedAnswer a;
    a.status = status;
    // Needed because a new answer starts out with the JSON content type.
    a.contentType.clear();
    return a;
}

ScriptedAnswer ScriptedAnswer::neverAnswer() {
    // The status 0 is never sent, since this action writes nothing.
    ScriptedAnswer a = empty(0);
    a.action = Action::NeverAnswer;
    return a;
}

ScriptedAnswer ScriptedAnswer::streamForever(QByteArray chunk, QByteArray contentType) {
    ScriptedAnswer a = text(200, std::move(chunk), std::move(contentType));
    a.action = Action::StreamForever;
    return a;
}

ScriptedAnswer ScriptedAnswer::trickle(QByteArray body, QByteArray contentType, std::chrono::milliseconds every) {
    ScriptedAnswer a = text(200, std::move(body), std::move(contentType));
    a.action = Action::Trickle;
    // Here delay is the gap between bytes, not a wait before the answer: 20 bytes at 100 ms take
    // about 2 seconds.
    a.delay = every;
    return a;
}

ScriptedAnswer ScriptedAnswer::dropConnection() {
    ScriptedAnswer a = empty(0);
    a.action = Action::DropConnection;
    return a;
}

Json errorBody(const char *message, const char *code) { return Json{{"error", message}, {"code", code}}; }

ScriptedAnswer notFound() { return ScriptedAnswer::json(404, errorBody("Не найдено", "NOT_FOUND")); }

} // namespace pylo::standin
