/*
 * Answers an add-on shop from memory: three JSON files seed one shared state at start-up, and
 * later requests read and change that state, not the files. The route handlers own the state
 * jointly, so it lives as long as they do. The catalogue is common to all callers, while installed
 * lists are split by the authorization header and refer to the catalogue by id. A handler that
 * meets a bad body or an unknown id answers with a failure and changes no add-on.
 */
#include "addon_store.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QFile>

#include "standin_server.h"

namespace pylo::standin {

namespace {

// Matched as a plain prefix, so it ends without a slash and the rest of the address keeps its own.
const std::string kFixtureOrigin = "https://127.0.0.1:8443";

// A file that is absent, malformed or without an "addons" array gives an empty array, so callers
// can loop over the result unchecked.
Json addonsOf(const QString &file) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return Json::array();
    // The last argument turns exceptions off: bad text yields a discarded value, which fails
    // is_object() below.
    const Json parsed = Json::parse(in.readAll().toStdString(), nullptr, false);
    if (parsed.is_object() && parsed.contains("addons") && parsed["addons"].is_array())
        return parsed["addons"];
    return Json::array();
}

ScriptedAnswer failure(int status, const char *text, const char *code) {
    return ScriptedAnswer::json(status, Json{{"error", text}, {"code", code}});
}

ScriptedAnswer ok() { return ScriptedAnswer::json(200, Json{{"success", true}}); }

ScriptedAnswer listOf(Json addons) { return ScriptedAnswer::json(200, Json{{"addons", std::move(addons)}}); }

// The checks run in this order because the const [] needs an object that has the key. The text "5"
// and the number 5.0 both give no id, as neither is stored as an integer.
std::optional<qint64> idIn(const Json &body, const char *key) {
    if (!body.is_object() || !body.contains(key) || !body[key].is_number_integer())
        return std::nullopt;
    return body[key].get<qint64>();
}

std::optional<qint64> idOf(const Json &addon) { return idIn(addon, "id"); }

// Lower-cased as a QString, so Cyrillic letters fold too. A missing or non-text field becomes
// empty and matches no search word.
QString lowerText(const Json &addon, const char *key) {
    return addon.contains(key) && addon[key].is_string() ? QString::fromStdString(addon[key].get<std::string>()).toLower()
                                                         : QString();
}

// Holds only what differs per caller; name, icon and download count are looked up in the catalogue
// when the list is shown.
struct Installed {
    qint64 id = 0;
    bool active = true;
};

struct AddonStoreState {
    Json catalogue = Json::array();
    std::vector<Installed> initiallyInstalled;
    std::map<std::string, std::vector<Installed>> installed; // per bearer token
    Json devAddons = Json::array();

    // try_emplace copies the initial list only for a token seen for the first time; later calls
    // get the list as changed since. Requests without the header share the list under the empty
    // key. Map nodes do not move, so the reference survives the arrival of other callers.
    std::vector<Installed> &installedOf(const ReceivedRequest &request) {
        const std::string owner = request.header("authorization").value_or(QByteArray()).toStdString();
        return installed.try_emplace(owner, initiallyInstalled).first->second;
    }

    // Points into the catalogue itself, so install can raise a count in place. The pointer stays
    // good because no handler adds or removes catalogue entries. An entry without an integer id
    // never matches, since an empty optional differs from every number.
    Json *inCatalogue(qint64 id) {
        for (Json &addon : catalogue)
            if (idOf(addon) == id)
                return &addon;
        return nullptr;
    }

    ScriptedAnswer list(const ReceivedRequest &request) {
        const QString search = request.queryValue(QStringLiteral("search")).value_or(QString()).trimmed().toLower();
        Json out = Json::array();
        for (const Json &addon : catalogue) {
            if (search.isEmpty() || lowerText(addon, "name").contains(search) ||
                lowerText(addon, "description").contains(search) || lowerText(addon, "slug").contains(search))
                out.push_back(addon);
        }
        return listOf(std::move(out));
    }

    ScriptedAnswer mine(const ReceivedRequest &request) {
        Json out = Json::array();
        for (const Installed &entry : installedOf(request)) {
            // An installed id with no catalogue entry is left out of the answer but stays in the
            // caller's list.
            if (const Json *addon = inCatalogue(entry.id)) {
                // Copied first, so one caller's is_active does not end up in the catalogue that
                // all share.
                Json shown = *addon;
                shown["is_active"] = entry.active;
                out.push_back(std::move(shown));
            }
        }
        return listOf(std::move(out));
    }

    ScriptedAnswer install(const ReceivedRequest &request) {
        const std::optional<qint64> id = idIn(request.jsonBody(), "addon_id");
        if (!id)
            return failure(400, "Некорректный запрос", "BAD_REQUEST");
        Json *addon = inCatalogue(*id);
        if (!addon)
            return failure(404, "Расширение не найдено", "NOT_FOUND");
        std::vector<Installed> &mineNow = installedOf(request);
        // A repeated install succeeds without a second entry or another download. Starting from
        // not installed, the calls install, install, uninstall, install raise the count by 2.
        if (std::none_of(mineNow.begin(), mineNow.end(), [&](const Installed &e) { return e.id == *id; })) {
            mineNow.push_back({*id, true});
            (*addon)["downloads"] = addon->value("downloads", 0) + 1;
        }
        return ok();
    }

    ScriptedAnswer uninstall(const ReceivedRequest &request) {
        const std::optional<qint64> id = idIn(request.jsonBody(), "addon_id");
        if (!id)
            return failure(400, "Некорректный запрос", "BAD_REQUEST");
        std::vector<Installed> &mineNow = installedOf(request);
        // remove_if only moves the kept entries forward; if it returns the end, nothing matched,
        // and that has to be tested before erase.
        const auto gone = std::remove_if(mineNow.begin(), mineNow.end(), [&](const Installed &e) { return e.id == *id; });
        if (gone == mineNow.end())
            return failure(404, "Расширение не установлено", "NOT_FOUND");
        mineNow.erase(gone, mineNow.end());
        return ok();
    }

    ScriptedAnswer toggle(const ReceivedRequest &request) {
        const Json body = request.jsonBody();
        const std::optional<qint64> id = idIn(body, "addon_id");
        // Once an id is found, body is known to be an object, so the checks after it can look up
        // keys.
        if (!id || !body.contains("is_active") || !body["is_active"].is_boolean())
            return failure(400, "Некорректный запрос", "BAD_REQUEST");
        for (Installed &entry : installedOf(request)) {
            if (entry.id == *id) {
                entry.active = body["is_active"].get<bool>();
                return ok();
            }
        }
        return failure(404, "Расширение не установлено", "NOT_FOUND");
    }

    ScriptedAnswer save(const ReceivedRequest &request) {
        const Json body = request.jsonBody();
        if (!body.is_object() || !body.contains("name") || !body["name"].is_string())
            return failure(400, "Некорректный запрос", "BAD_REQUEST");
        Json *target = nullptr;
        // An absent, non-integer, zero or negative id means a new add-on; a positive one has to be
        // in devAddons already.
        if (const std::optional<qint64> id = idIn(body, "id"); id && *id > 0) {
            for (Json &addon : devAddons)
                if (idOf(addon) == id)
                    target = &addon;
            if (!target)
                return failure(404, "Расширение не найдено", "NOT_FOUND");
        } else {
            // One above the highest id of both lists, so a new add-on cannot share an id with a
            // catalogue entry: highest 3 here and 7 there give 8, and two empty lists give 1.
            qint64 next = 1;
            for (const Json &addon : devAddons)
                next = std::max(next, idOf(addon).value_or(0) + 1);
            for (const Json &addon : catalogue)
                next = std::max(next, idOf(addon).value_or(0) + 1);
            devAddons.push_back(Json{{"id", next}, {"downloads", 0}, {"dev_user_id", 2}});
            // Taken after push_back, which may move the array's elements.
            target = &devAddons.back();
        }
        // Only these keys are copied, so a request cannot change the id, downloads or status of an
        // add-on, and keys it leaves out keep their old values.
        for (const char *key : {"name", "slug", "version", "description", "external_url", "permissions"})
            if (body.contains(key))
                (*target)[key] = body[key];
        return ok();
    }

    ScriptedAnswer submit(const ReceivedRequest &request) {
        bool known = false;
        // Text that is no number converts to 0; the flag keeps that 0 from matching an add-on
        // whose id is 0.
        const qint64 id = request.param(QStringLiteral("id")).value_or(QString()).toLongLong(&known);
        for (Json &addon : devAddons) {
            if (known && idOf(addon) == id) {
                addon["status"] = "pending";
                return ok();
            }
        }
        return failure(404, "Расширение не найдено", "NOT_FOUND");
    }
};

void pointIconsAt(Json &addons, const std::string &origin) {
    for (Json &addon : addons) {
        if (!addon.contains("icon_url") || !addon["icon_url"].is_string())
            continue;
        std::string url = addon["icon_url"].get<std::string>();
        // Searching back from position 0 can match only at the very start, so an address that
        // merely contains the origin further on is left alone. Otherwise the origin is swapped and
        // a path such as /a.png is kept.
        if (url.rfind(kFixtureOrigin, 0) == 0)
            addon["icon_url"] = origin + url.substr(kFixtureOrigin.size());
    }
}

} // namespace

void serveAddonStore(StandinServer &server, const QString &storeDir) {
    auto state = std::make_shared<AddonStoreState>();
    state->catalogue = addonsOf(storeDir + QStringLiteral("/catalogue.json"));
    state->devAddons = addonsOf(storeDir + QStringLiteral("/dev_addons.json"));
    // Entries without an integer id are skipped, and one without is_active counts as switched on.
    for (const Json &addon : addonsOf(storeDir + QStringLiteral("/installed.json")))
        if (const std::optional<qint64> id = idOf(addon))
            state->initiallyInstalled.push_back({*id, addon.value("is_active", true)});
    // The port is known once the server listens; the icons are pointed at it on first use.
    auto pointed = std::make_shared<bool>(false);
    // Turns a member function into a route handler. The flag is shared by the wrapped routes, so
    // whichever is called first rewrites the icons for all of them. The server is held by
    // reference and has to outlive its handlers.
    const auto withIcons = [state, pointed, &server](auto handler) {
        return [state, pointed, &server, handler](const ReceivedRequest &request) {
            if (!*pointed) {
                pointIconsAt(state->catalogue, server.baseUrl().toString().toStdString());
                *pointed = true;
            }
            return (state.get()->*handler)(request);
        };
    };
    server.route("GET", QStringLiteral("/api/addons"), withIcons(&AddonStoreState::list));
    server.route("GET", QStringLiteral("/api/addons/my"), withIcons(&AddonStoreState::mine));
    server.route("POST", QStringLiteral("/api/addons/install"), withIcons(&AddonStoreState::install));
    server.route("POST", QStringLiteral("/api/addons/uninstall"), withIcons(&AddonStoreState::uninstall));
    server.route("POST", QStringLiteral("/api/addons/toggle"), withIcons(&AddonStoreState::toggle));
    server.route("GET", QStringLiteral("/api/addons/dev/list"),
                 [state](const ReceivedRequest &) { return listOf(state->devAddons); });
    server.route("POST", QStringLiteral("/api/addons/dev/save"),
                 [state](const ReceivedRequest &r) { return state->save(r); });
    server.route("POST", QStringLiteral("/api/addons/dev/:id/submit"),
                 [state](const ReceivedRequest &r) { return state->submit(r); });
}

} // namespace pylo::standin
