#include <chrono>
#include <optional>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "hostile_bodies.h"
#include "standin_server_private.h"

namespace pylo::standin {

namespace {

// Goes by the last suffix in any letter case, so "photo.PNG" is image/png; an unknown or absent
// suffix gives plain bytes. The "application/json" result also makes loadRouteFile() check the
// file as JSON.
QByteArray contentTypeFor(const QString &file) {
    const QString suffix = QFileInfo(file).suffix().toLower();
    if (suffix == QLatin1String("json"))
        return "application/json";
    if (suffix == QLatin1String("html") || suffix == QLatin1String("htm"))
        return "text/html; charset=utf-8";
    if (suffix == QLatin1String("txt"))
        return "text/plain; charset=utf-8";
    if (suffix == QLatin1String("png"))
        return "image/png";
    if (suffix == QLatin1String("webp"))
        return "image/webp";
    if (suffix == QLatin1String("svg"))
        return "image/svg+xml";
    return "application/octet-stream";
}

} // namespace

// The answer's action by its name in a fixture file or a control request ("respond", "never",
// "drop", "stream", "trickle"); a stream and a trickle need a body to send. False for any other name.
bool setActionByName(ScriptedAnswer &answer, const std::string &action) {
    // A "stream" or "trickle" without a body falls through to the last test and is refused like an
    // unknown name. "respond" leaves the action as it is, and a refused name changes nothing.
    if (action == "never")
        answer.action = ScriptedAnswer::Action::NeverAnswer;
    else if (action == "drop")
        answer.action = ScriptedAnswer::Action::DropConnection;
    else if (action == "stream" && !answer.body.isEmpty())
        answer.action = ScriptedAnswer::Action::StreamForever;
    else if (action == "trickle" && !answer.body.isEmpty())
        answer.action = ScriptedAnswer::Action::Trickle;
    else if (action != "respond")
        return false;
    return true;
}

// Starts from an empty list, so a repeated call replaces the routes instead of doubling them. No
// fixture directory is a valid setup with no routes. After a false return the list may still hold
// the routes read before the failure.
bool StandinServer::Private::loadFixtures() {
    fixtures.clear();
    if (options.fixturesDir.isEmpty())
        return true;
    const QDir dir(options.fixturesDir);
    // Sorted by name, so which route wins a tie does not depend on the order the file system lists
    // files in.
    const auto routeFiles = [](const QDir &routesD) {
        QStringList files;
        for (const QString &name : routesD.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name))
            files.append(routesD.filePath(name));
        return files;
    };
    // The sets first, so their routes win a tie with the sample data's.
    for (const QString &set : options.fixtureSets) {
        const QDir setDir(dir.filePath(QStringLiteral("sets/") + set));
        // An empty name would mean the "sets" directory itself, and a "/" would reach below a
        // single set. A set that does not exist is an error, so a mistyped name does not quietly
        // leave the sample data alone.
        if (set.isEmpty() || set.contains(QLatin1Char('/')) || !setDir.exists()) {
            error = QStringLiteral("no fixture set %1 in %2").arg(set, dir.filePath(QStringLiteral("sets")));
            return false;
        }
        for (const QString &path : routeFiles(QDir(setDir.filePath(QStringLiteral("routes.d"))))) {
            // With both directories given, a set's route can use a body file of the sample data
            // without copying it; the set's own file of the same name comes first.
            if (!loadRouteFile({setDir, dir}, path, true))
                return false;
        }
    }
    // routes.json, then each area's own file under routes.d in name order, so areas add their
    // routes without touching one another's lists; an earlier route wins a tie.
    QStringList files{dir.filePath(QStringLiteral("routes.json"))};
    files += routeFiles(QDir(dir.filePath(QStringLiteral("routes.d"))));
    for (const QString &path : files) {
        if (!loadRouteFile({dir}, path, false))
            return false;
    }
    return true;
}

// Appends the routes of one file to `fixtures`. `dirs` are the places to look for body files, in
// order of preference, and must not be empty. `fromSet` is only recorded on the routes.
bool StandinServer::Private::loadRouteFile(const QList<QDir> &dirs, const QString &path, bool fromSet) {
    QFile file(path);
    // A missing route file counts as one without routes, so a directory may have only routes.json
    // or only routes.d.
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read %1: %2").arg(file.fileName(), file.errorString());
        return false;
    }
    const QByteArray text = file.readAll();
    // Parsing without exceptions gives a discarded value for broken text, which the array check
    // below also refuses.
    const Json routesJson = Json::parse(text.begin(), text.end(), nullptr, false);
    if (!routesJson.is_array()) {
        error = QStringLiteral("%1 is not a JSON array").arg(file.fileName());
        return false;
    }
    for (const Json &entry : routesJson) {
        // Returns false so that a failed check can be written as one return; the message quotes
        // the whole entry, since JSON values carry no line numbers.
        const auto bad = [&](const QString &why) {
            error = QStringLiteral("%1: %2 in %3").arg(file.fileName(), why, QString::fromStdString(entry.dump()));
            return false;
        };
        if (!entry.is_object() || !entry.contains("method") || !entry["method"].is_string() || !entry.contains("path") ||
            !entry["path"].is_string())
            return bad(QStringLiteral("a route needs \"method\" and \"path\""));
        if ((entry.contains("status") && !entry["status"].is_number_integer()) ||
            (entry.contains("file") && !entry["file"].is_string()))
            return bad(QStringLiteral("\"status\" must be an integer and \"file\" a string"));
        // Each source present counts as 1, so "file" with "body" gives 2 and is refused, while
        // none at all gives 0 and means an empty answer.
        if (int(entry.contains("file")) + int(entry.contains("body")) + int(entry.contains("generate")) > 1)
            return bad(QStringLiteral("a route takes one of \"file\", \"body\" and \"generate\""));
        const int status = entry.value("status", 200);
        ScriptedAnswer answer;
        if (entry.contains("generate")) {
            QString why;
            std::optional<ScriptedAnswer> generated = generatedAnswer(status, entry["generate"], &why);
            if (!generated)
                return bad(why);
            answer = std::move(*generated);
        } else if (entry.contains("file")) {
            const QString name = QString::fromStdString(entry["file"].get<std::string>());
            // Starts with the preferred directory, so when the file is nowhere the error below
            // names that path.
            QString found = dirs.front().filePath(name);
            for (const QDir &dir : dirs) {
                if (QFileInfo::exists(dir.filePath(name))) {
                    found = dir.filePath(name);
                    break;
                }
            }
            QFile body(found);
            if (!body.open(QIODevice::ReadOnly))
                return bad(QStringLiteral("cannot read %1").arg(body.fileName()));
            const QByteArray bytes = body.readAll();
            const QByteArray type = contentTypeFor(name);
            if (type == "application/json") {
                // Parsed while loading, so a broken JSON fixture is reported at once with its file
                // name and not met later as a strange answer.
                const Json parsed = Json::parse(bytes.begin(), bytes.end(), nullptr, false);
                if (parsed.is_discarded())
                    return bad(QStringLiteral("%1 is not valid JSON").arg(body.fileName()));
                answer = ScriptedAnswer::json(status, parsed);
            } else {
                answer = ScriptedAnswer::text(status, bytes, type);
            }
        } else if (entry.contains("body")) {
            answer = ScriptedAnswer::json(status, entry["body"]);
        } else {
            answer = ScriptedAnswer::empty(status);
        }
        // Comes after the body, whose content type it replaces. A value that is not a string is
        // passed over here, unlike in a control script, and so are such headers below.
        if (entry.contains("content_type") && entry["content_type"].is_string())
            answer.contentType = QByteArray::fromStdString(entry["content_type"].get<std::string>());
        if (entry.contains("headers") && entry["headers"].is_object()) {
            for (const auto &[k, v] : entry["headers"].items()) {
                if (v.is_string())
                    answer.headers.emplace_back(QByteArray::fromStdString(k),
                                                QByteArray::fromStdString(v.get<std::string>()));
            }
        }
        if (entry.contains("action")) {
            // An action that is not a string becomes an empty name, which setActionByName()
            // refuses.
            const std::string action = entry["action"].is_string() ? entry["action"].get<std::string>() : std::string();
            if (!setActionByName(answer, action))
                return bad(
                    QStringLiteral("\"action\" is respond, never, drop, stream or trickle (the last two with a body)"));
        }
        if (entry.contains("delay_ms")) {
            if (!entry["delay_ms"].is_number_integer() || entry["delay_ms"].get<qint64>() < 0)
                return bad(QStringLiteral("\"delay_ms\" must be a whole number of milliseconds"));
            answer.delay = std::chrono::milliseconds(entry["delay_ms"].get<qint64>());
        } else if (answer.action == ScriptedAnswer::Action::Trickle) {
            // Ten seconds before each byte when the route names no pause, the same default as for
            // a control script.
            answer.delay = std::chrono::seconds(10);
        }
        Fixture fixture;
        // Looked up once here, and before `answer` is moved into the fixture below, after which
        // its body could no longer be searched.
        fixture.expandsBase = answer.body.contains("{{base}}");
        // Upper case whatever the file says, so "get" and "GET" describe the same route.
        fixture.method = QByteArray::fromStdString(entry["method"].get<std::string>()).toUpper();
        fixture.pattern = QString::fromStdString(entry["path"].get<std::string>());
        fixture.answer = std::move(answer);
        fixture.fromSet = fromSet;
        if (entry.contains("when")) {
            const Json &when = entry["when"];
            if (!when.is_object())
                return bad(QStringLiteral("\"when\" must be an object"));
            for (const auto &[key, value] : when.items()) {
                // An unknown key is refused, because passing over a misspelt condition would let
                // the route match more requests than intended.
                if (key != "json" && key != "headers" && key != "query")
                    return bad(QStringLiteral("\"when\" takes only \"json\", \"headers\" and \"query\""));
                if (!value.is_object())
                    return bad(QStringLiteral("\"%1\" in \"when\" must be an object").arg(QString::fromStdString(key)));
                if (key == "json") {
                    fixture.bodyMembers = value;
                } else if (key == "query") {
                    for (const auto &[name, wanted] : value.items()) {
                        if (!wanted.is_string())
                            return bad(QStringLiteral("query values in \"when\" must be strings"));
                        fixture.queryValues.emplace_back(QString::fromStdString(name),
                                                         QString::fromStdString(wanted.get<std::string>()));
                    }
                } else {
                    for (const auto &[name, wanted] : value.items()) {
                        if (!wanted.is_string())
                            return bad(QStringLiteral("header values in \"when\" must be strings"));
                        // Names are lowered because header names are compared without regard to
                        // case; the wanted value keeps its own.
                        fixture.headerValues.emplace_back(QByteArray::fromStdString(name).toLower(),
                                                          QByteArray::fromStdString(wanted.get<std::string>()));
                    }
                }
            }
        }
        // Added only after every check, so a refused entry never leaves half a route in the list.
        fixtures.push_back(std::move(fixture));
    }
    return true;
}

} // namespace pylo::standin
