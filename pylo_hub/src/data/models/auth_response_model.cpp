/*
 * Reads the sign-in answer, writes it back as JSON and prints it with its tokens masked. The
 * nested profile is left to UserProfileModel, which is given the server addresses.
 */
#include "data/models/auth_response_model.h"

#include "data/models/model_json.h"
#include "data/models/model_text.h"

namespace pylo::hub {

namespace json = core::json;
using core::Json;
using namespace Qt::Literals::StringLiterals;

AuthResponseModel AuthResponseModel::fromJson(const Json &object, const ServerAddresses &addresses) {
    AuthResponseModel m;
    // The one required member; the tokens and the user may be absent.
    m.success = json::requiredBool(object, "success");
    m.accessToken = json::optionalText(object, "access_token");
    m.refreshToken = json::optionalText(object, "refresh_token");
    if (const Json *user = json::objectOrNull(object, "user"))
        m.user = UserProfileModel::fromJson(*user, addresses);
    return m;
}

// The tokens go out in full here, unlike in toString, so this output does not belong in a log.
Json AuthResponseModel::toJson() const {
    Json out = Json::object();
    out["success"] = success;
    out["access_token"] = model_json::text(accessToken);
    out["refresh_token"] = model_json::text(refreshToken);
    out["user"] = user ? user->toJson() : Json(nullptr);
    return out;
}

namespace {
// An absent token stays absent, while a present one, even an empty text, becomes the placeholder.
std::optional<QString> masked(const std::optional<QString> &secret) {
    return secret ? std::optional<QString>(u"<hidden>"_s) : std::nullopt;
}
} // namespace

QString AuthResponseModel::toString() const {
    return ModelText("AuthResponseModel"_L1)
        .field("success"_L1, success)
        .field("accessToken"_L1, masked(accessToken))
        .field("refreshToken"_L1, masked(refreshToken))
        .model("user"_L1, user)
        .text();
}

} // namespace pylo::hub
