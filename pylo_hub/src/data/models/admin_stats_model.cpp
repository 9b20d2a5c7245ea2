/*
 * Reads the admin counters from JSON, writes them back under the same keys and prints them as
 * text. A key renamed in fromJson must be renamed in toJson as well, or a written object would
 * read back with a zero in its place.
 */
#include "data/models/admin_stats_model.h"

#include "data/models/model_json.h"
#include "data/models/model_text.h"

namespace pylo::hub {

namespace json = core::json;
using core::Json;
using namespace Qt::Literals::StringLiterals;

AdminStatsModel AdminStatsModel::fromJson(const Json &object) {
    AdminStatsModel m;
    // After value_or(0) an absent counter can no longer be told from a real zero.
    m.users = json::optionalInt(object, "users").value_or(0);
    m.activeSessions = json::optionalInt(object, "active_sessions").value_or(0);
    m.pushSubs = json::optionalInt(object, "push_subs").value_or(0);
    m.scheduleRows = json::optionalInt(object, "schedule_rows").value_or(0);
    m.addonsApproved = json::optionalInt(object, "addons_approved").value_or(0);
    m.newsPublished = json::optionalInt(object, "news_published").value_or(0);
    // Kept optional, so a missing update time stays visible, unlike a missing counter.
    m.lastUpdate = json::optionalText(object, "last_update");
    return m;
}

Json AdminStatsModel::toJson() const {
    Json out = Json::object();
    out["users"] = users;
    out["active_sessions"] = activeSessions;
    out["push_subs"] = pushSubs;
    out["schedule_rows"] = scheduleRows;
    out["addons_approved"] = addonsApproved;
    out["news_published"] = newsPublished;
    out["last_update"] = model_json::text(lastUpdate);
    return out;
}

QString AdminStatsModel::toString() const {
    // The labels follow the member names, not the JSON keys: activeSessions here, active_sessions
    // in toJson.
    return ModelText("AdminStatsModel"_L1)
        .field("users"_L1, users)
        .field("activeSessions"_L1, activeSessions)
        .field("pushSubs"_L1, pushSubs)
        .field("scheduleRows"_L1, scheduleRows)
        .field("addonsApproved"_L1, addonsApproved)
        .field("newsPublished"_L1, newsPublished)
        .field("lastUpdate"_L1, lastUpdate)
        .text();
}

} // namespace pylo::hub
