/*
 * Reads a user object into a model, writes it back and maps it to the domain's User. The web base
 * address is needed only while reading, where a relative avatar path becomes a full address. After
 * that the model carries the finished address, and the mapper needs no addresses.
 */
#include "data/models/user_profile_model.h"

#include "data/models/model_json.h"
#include "data/models/model_text.h"

namespace pylo::hub {

namespace json = core::json;
using core::Json;
using namespace Qt::Literals::StringLiterals;

namespace {
// Tries the keys in the order listed and answers with the first value that is not null. With a
// null "avatar" and "photo_url" holding "/a.png", the result is webBase followed by "/a.png".
std::optional<QString> readAvatar(const Json &object, const QString &webBase) {
    // Only missing or null falls through to the next key: an empty text is an answer.
    static constexpr std::string_view kKeys[] = {"avatar",    "avatar_path", "avatar_url",
                                                 "avatarUrl", "photo_url",   "photoUrl"};
    for (const std::string_view key : kKeys) {
        const Json &value = json::member(object, key);
        if (value.is_null())
            continue;
        // The text reader also checks the type, so a number under an earlier key is an error even
        // when a later key holds a good address.
        const QString text = json::requiredText(object, key);
        // The base and the path are joined as they are, so webBase must not end in a slash if the
        // result is to have a single one.
        if (text.startsWith(QLatin1Char('/')))
            return webBase + text;
        return text;
    }
    return std::nullopt;
}
} // namespace

UserProfileModel UserProfileModel::fromJson(const Json &object, const ServerAddresses &addresses) {
    UserProfileModel m;
    m.id = json::requiredInt(object, "id");
    m.lastname = json::optionalText(object, "lastname");
    m.name = json::requiredText(object, "name");
    m.firstname = json::optionalText(object, "firstname");
    // A missing user name becomes an empty text, while "name" and the two role flags below go
    // through the required readers.
    m.username = json::textOr(object, "username", QString());
    m.isAdmin = json::requiredBool(object, "isAdmin");
    m.isDeveloper = json::requiredBool(object, "isDeveloper");
    // An answer without this key counts as a user who is not banned.
    m.isBanned = json::boolOr(object, "isBanned", false);
    m.avatar = readAvatar(object, addresses.webBase);
    return m;
}

Json UserProfileModel::toJson() const {
    Json out = Json::object();
    out["id"] = id;
    out["lastname"] = model_json::text(lastname);
    out["name"] = model_json::text(name);
    out["firstname"] = model_json::text(firstname);
    out["username"] = model_json::text(username);
    out["isAdmin"] = isAdmin;
    out["isDeveloper"] = isDeveloper;
    out["isBanned"] = isBanned;
    // Written only under "avatar", the first key that readAvatar tries, and already completed with
    // the web base.
    out["avatar"] = model_json::text(avatar);
    return out;
}

QString UserProfileModel::toString() const {
    return ModelText("UserProfileModel"_L1)
        .field("id"_L1, id)
        .field("lastname"_L1, lastname)
        .field("name"_L1, name)
        .field("firstname"_L1, firstname)
        .field("username"_L1, username)
        .field("isAdmin"_L1, isAdmin)
        .field("isDeveloper"_L1, isDeveloper)
        .field("isBanned"_L1, isBanned)
        .field("avatar"_L1, avatar)
        .text();
}

User UserProfileModelMapper::toDomain(const UserProfileModel &m) {
    // The eighth value of User has no source in this model and is passed as empty. It must keep
    // its place between the developer and ban flags.
    return User{m.id,      m.lastname,    m.name,       m.firstname, m.username,
                m.isAdmin, m.isDeveloper, std::nullopt, m.isBanned,  m.avatar};
}

} // namespace pylo::hub
