#include "themes_service.h"

#include <map>
#include <set>

#include <QFile>

namespace pylo::standin {

namespace {

constexpr int kDefaultLimit = 20;

Json errorBody(const char *text) {
    Json body = Json::object();
    body["error"] = text;
    return body;
}

std::optional<QByteArray> bearerOf(const ReceivedRequest &request) {
    const std::optional<QByteArray> header = request.header("authorization");
    if (!header || !header->startsWith("Bearer ") || header->size() <= 7)
        return std::nullopt;
    return header->mid(7);
}

std::optional<qint64> idOf(const ReceivedRequest &request) {
    bool ok = false;
    const qint64 id = request.queryValue(QStringLiteral("id")).value_or(QString()).toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

// The picture formats the service keeps, by their first bytes.
std::optional<QByteArray> imageTypeOf(const QByteArray &bytes) {
    if (bytes.startsWith("\x89PNG\r\n\x1a\n"))
        return QByteArray("png");
    if (bytes.startsWith("\xff\xd8\xff"))
        return QByteArray("jpg");
    if (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a"))
        return QByteArray("gif");
    if (bytes.size() > 12 && bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP")
        return QByteArray("webp");
    return std::nullopt;
}

struct FormPart {
    QByteArray name;
    QByteArray fileName;
    QByteArray data;
};

// A small multipart/form-data reader: enough for the uploads the application sends.
std::vector<FormPart> formParts(const ReceivedRequest &request) {
    std::vector<FormPart> parts;
    const QByteArray type = request.header("content-type").value_or(QByteArray());
    const int at = type.indexOf("boundary=");
    if (at < 0)
        return parts;
    QByteArray boundary = type.mid(at + 9);
    if (const int semicolon = boundary.indexOf(';'); semicolon >= 0)
        boundary.truncate(semicolon);
    boundary = boundary.trimmed();
    if (boundary.startsWith('"') && boundary.endsWith('"') && boundary.size() >= 2)
        boundary = boundary.mid(1, boundary.size() - 2);
    const QByteArray delimiter = "--" + boundary;
    const QByteArray nextDelimiter = "\r\n" + delimiter;
    const QByteArray &body = request.body;
    qsizetype pos = body.indexOf(delimiter);
    while (pos >= 0) {
        pos += delimiter.size();
        if (body.mid(pos, 2) == "--")
            break;
        const qsizetype headersEnd = body.indexOf("\r\n\r\n", pos);
        if (headersEnd < 0)
            break;
        const qsizetype next = body.indexOf(nextDelimiter, headersEnd + 4);
        if (next < 0)
            break;
        FormPart part;
        for (const QByteArray &line : body.mid(pos, headersEnd - pos).split('\n')) {
            const QByteArray l = line.trimmed();
            if (!l.toLower().startsWith("content-disposition:"))
                continue;
            for (const QByteArray &piece : l.split(';')) {
                const QByteArray p = piece.trimmed();
                auto valueOf = [&](const char *key) {
                    QByteArray v = p.mid(qsizetype(qstrlen(key)));
                    if (v.startsWith('"') && v.endsWith('"') && v.size() >= 2)
                        v = v.mid(1, v.size() - 2);
                    return v;
                };
                if (p.startsWith("name="))
                    part.name = valueOf("name=");
                else if (p.startsWith("filename="))
                    part.fileName = valueOf("filename=");
            }
        }
        part.data = body.mid(headersEnd + 4, next - headersEnd - 4);
        parts.push_back(std::move(part));
        pos = next + 2;
    }
    return parts;
}

bool containsFolded(const Json &value, const QString &needle) {
    return value.is_string() && QString::fromStdString(value.get<std::string>()).contains(needle, Qt::CaseInsensitive);
}

} // namespace

struct ThemesService::State {
    Json catalog = Json::array();
    std::map<qint64, std::set<QByteArray>> likes;                 // theme id -> tokens that like it
    std::map<QString, std::pair<QByteArray, QByteArray>> uploads; // name -> (content type, bytes)
    int uploadCount = 0;

    Json *theme(qint64 id) {
        for (Json &t : catalog)
            if (t.is_object() && t.value("id", Json()).is_number() && t["id"].get<qint64>() == id)
                return &t;
        return nullptr;
    }

    ScriptedAnswer list(const ReceivedRequest &request) {
        bool ok = false;
        int page = request.queryValue(QStringLiteral("page")).value_or(QStringLiteral("1")).toInt(&ok);
        if (!ok || page < 1)
            page = 1;
        int limit = request.queryValue(QStringLiteral("limit")).value_or(QString()).toInt(&ok);
        if (!ok || limit < 1 || limit > 100)
            limit = kDefaultLimit;
        const QString search = request.queryValue(QStringLiteral("search")).value_or(QString()).trimmed();
        const QString category = request.queryValue(QStringLiteral("category")).value_or(QString());
        Json matching = Json::array();
        for (const Json &t : catalog) {
            if (!t.is_object())
                continue;
            if (!category.isEmpty() && !(t.value("category", Json()).is_string() &&
                                         QString::fromStdString(t["category"].get<std::string>()) == category))
                continue;
            if (!search.isEmpty() && !containsFolded(t.value("title", Json()), search) &&
                !containsFolded(t.value("author_name", Json()), search))
                continue;
            matching.push_back(t);
        }
        Json data = Json::array();
        const size_t from = size_t(page - 1) * size_t(limit);
        for (size_t i = from; i < matching.size() && i < from + size_t(limit); ++i)
            data.push_back(matching[i]);
        Json body = Json::object();
        body["total"] = matching.size();
        body["page"] = page;
        body["limit"] = limit;
        body["data"] = std::move(data);
        return ScriptedAnswer::json(200, body);
    }

    ScriptedAnswer install(const ReceivedRequest &request) {
        if (!bearerOf(request))
            return ScriptedAnswer::json(401, errorBody("Требуется авторизация"));
        const std::optional<qint64> id = idOf(request);
        Json *t = id ? theme(*id) : nullptr;
        if (!t)
            return ScriptedAnswer::json(404, errorBody("Тема не найдена"));
        (*t)["downloads_count"] = t->value("downloads_count", 0) + 1;
        return ScriptedAnswer::json(200, Json{{"success", true}});
    }

    ScriptedAnswer like(const ReceivedRequest &request) {
        const std::optional<QByteArray> token = bearerOf(request);
        if (!token)
            return ScriptedAnswer::json(401, errorBody("Требуется авторизация"));
        const std::optional<qint64> id = idOf(request);
        Json *t = id ? theme(*id) : nullptr;
        if (!t)
            return ScriptedAnswer::json(404, errorBody("Тема не найдена"));
        std::set<QByteArray> &who = likes[*id];
        const bool liked = !who.erase(*token);
        if (liked)
            who.insert(*token);
        (*t)["likes_count"] = t->value("likes_count", 0) + (liked ? 1 : -1);
        return ScriptedAnswer::json(200, Json{{"success", true}, {"liked", liked}});
    }

    ScriptedAnswer upload(const ReceivedRequest &request) {
        if (!bearerOf(request))
            return ScriptedAnswer::json(401, errorBody("Требуется авторизация"));
        for (const FormPart &part : formParts(request)) {
            if (part.name != "image")
                continue;
            const std::optional<QByteArray> type = imageTypeOf(part.data);
            if (!type)
                return ScriptedAnswer::json(400, errorBody("Файл не является изображением"));
            const QString name = QStringLiteral("theme-%1.%2").arg(++uploadCount).arg(QString::fromLatin1(*type));
            uploads[name] = {"image/" + (*type == "jpg" ? QByteArray("jpeg") : *type), part.data};
            return ScriptedAnswer::json(200, Json{{"success", true}, {"url", "uploads/" + name.toStdString()}});
        }
        return ScriptedAnswer::json(400, errorBody("Нет файла в поле image"));
    }

    ScriptedAnswer uploaded(const ReceivedRequest &request) {
        const auto it = uploads.find(request.param(QStringLiteral("name")).value_or(QString()));
        if (it == uploads.end())
            return ScriptedAnswer::json(404, errorBody("Не найдено"));
        return ScriptedAnswer::text(200, it->second.second, it->second.first);
    }
};

std::shared_ptr<ThemesService> ThemesService::install(StandinServer &server, const QString &catalogFile) {
    auto service = std::shared_ptr<ThemesService>(new ThemesService);
    service->d = std::make_shared<State>();
    QFile file(catalogFile);
    if (file.open(QIODevice::ReadOnly)) {
        Json parsed = Json::parse(file.readAll().toStdString(), nullptr, false);
        if (parsed.is_array())
            service->d->catalog = std::move(parsed);
    }
    // The routes hold the state, not the service object: either may outlive the other.
    const std::shared_ptr<State> state = service->d;
    server.route("GET", QStringLiteral("/api/themes/all"), [state](const ReceivedRequest &r) { return state->list(r); });
    server.route("GET", QStringLiteral("/api/themes/install"),
                 [state](const ReceivedRequest &r) { return state->install(r); });
    server.route("GET", QStringLiteral("/api/themes/like"), [state](const ReceivedRequest &r) { return state->like(r); });
    server.route("POST", QStringLiteral("/api/themes/upload-image"),
                 [state](const ReceivedRequest &r) { return state->upload(r); });
    server.route("GET", QStringLiteral("/uploads/:name"), [state](const ReceivedRequest &r) { return state->uploaded(r); });
    return service;
}

QString ThemesService::defaultCatalogFile() { return QStringLiteral(PYLO_STANDIN_FIXTURES_DIR "/themes/catalog.json"); }

void ThemesService::setCatalog(Json themes) {
    d->catalog = std::move(themes);
    d->likes.clear();
    d->uploads.clear();
}

const Json &ThemesService::catalog() const { return d->catalog; }

} // namespace pylo::standin
