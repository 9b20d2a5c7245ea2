/*
 * Converts catalog themes, single or as a page, between JSON, model and entity. A page reads its
 * themes through RemoteThemeModel::fromJson and lets its exceptions pass, so the caller gets the
 * whole page or none of it. The theme manifest travels through as an uninterpreted JSON value,
 * which is why equality and hashing are written out here with a deep walk of that value.
 */
#include "data/models/remote_theme_model.h"

#include "data/models/model_json.h"
#include "data/models/model_text.h"
#include "domain/entities/entity_hash.h"

namespace pylo::hub {

namespace json = core::json;
using core::Json;
using namespace Qt::Literals::StringLiterals;

namespace {
// A manifest is one flat object; anything nested deeper is no theme data and would make the
// recursive copy and comparison of JSON values costly or unsafe.
constexpr size_t kMaxThemeDataNesting = 32;
} // namespace

RemoteThemeModel RemoteThemeModel::fromJson(const Json &object) {
    RemoteThemeModel m;
    m.id = json::requiredInt(object, "id");
    m.authorId = json::optionalText(object, "author_id");
    m.authorName = json::requiredText(object, "author_name");
    m.title = json::requiredText(object, "title");
    // The nesting limit is applied as the value enters the model, because the later copies,
    // operator== and deepHash walk the whole tree and are given no limit of their own.
    m.themeData = json::memberWithin(object, "theme_data", kMaxThemeDataNesting);
    m.category = json::requiredText(object, "category");
    // The flags stay integers as on the wire, and a missing flag or counter counts as 0.
    m.isDefault = json::optionalInt(object, "is_default").value_or(0);
    m.isHidden = json::optionalInt(object, "is_hidden").value_or(0);
    m.createdAt = json::optionalText(object, "created_at");
    m.likesCount = json::optionalInt(object, "likes_count").value_or(0);
    m.downloadsCount = json::optionalInt(object, "downloads_count").value_or(0);
    return m;
}

Json RemoteThemeModel::toJson() const {
    Json out = Json::object();
    out["id"] = id;
    out["author_id"] = model_json::text(authorId);
    out["author_name"] = model_json::text(authorName);
    out["title"] = model_json::text(title);
    out["theme_data"] = themeData;
    out["category"] = model_json::text(category);
    out["is_default"] = isDefault;
    out["is_hidden"] = isHidden;
    out["created_at"] = model_json::text(createdAt);
    out["likes_count"] = likesCount;
    out["downloads_count"] = downloadsCount;
    return out;
}

QString RemoteThemeModel::toString() const {
    return ModelText("RemoteThemeModel"_L1)
        .field("id"_L1, id)
        .field("authorId"_L1, authorId)
        .field("authorName"_L1, authorName)
        .field("title"_L1, title)
        .jsonField("themeData"_L1, themeData)
        .field("category"_L1, category)
        .field("isDefault"_L1, isDefault)
        .field("isHidden"_L1, isHidden)
        .field("createdAt"_L1, createdAt)
        .field("likesCount"_L1, likesCount)
        .field("downloadsCount"_L1, downloadsCount)
        .text();
}

// The fields are listed by hand, so a new field must be added here and in qHash. Because member
// order counts, {"a":1,"b":2} and {"b":2,"a":1} make two themes unequal.
bool operator==(const RemoteThemeModel &a, const RemoteThemeModel &b) {
    // ordered_json compares objects member by member in their order.
    return a.id == b.id && a.authorId == b.authorId && a.authorName == b.authorName && a.title == b.title &&
           a.themeData == b.themeData && a.category == b.category && a.isDefault == b.isDefault &&
           a.isHidden == b.isHidden && a.createdAt == b.createdAt && a.likesCount == b.likesCount &&
           a.downloadsCount == b.downloadsCount;
}

// The hash is chained: the result for the first four fields seeds the deep hash of the manifest,
// and that result seeds the remaining fields. Fields hashed here must also take part in
// operator==, or equal themes could get different hashes.
size_t qHash(const RemoteThemeModel &v, size_t seed) {
    size_t h = entity_hash::fields(seed, v.id, v.authorId, v.authorName, v.title);
    h = json::deepHash(v.themeData, h);
    return entity_hash::fields(h, v.category, v.isDefault, v.isHidden, v.createdAt, v.likesCount, v.downloadsCount);
}

RemoteThemeListResponse RemoteThemeListResponse::fromJson(const Json &object) {
    RemoteThemeListResponse r;
    // These fallbacks repeat the member defaults in the struct, so both places have to change
    // together.
    r.total = json::optionalInt(object, "total").value_or(0);
    r.page = json::optionalInt(object, "page").value_or(1);
    r.limit = json::optionalInt(object, "limit").value_or(20);
    // A null pointer means there is no list to read, and the page then keeps an empty one.
    if (const Json *items = json::arrayOrNull(object, "data")) {
        r.data.reserve(qsizetype(items->size()));
        for (const Json &item : *items) {
            if (!item.is_object())
                throw core::JsonTypeError(std::string("JSON type violation: a theme of \"data\" is ") +
                                          json::typeName(item));
            r.data.append(RemoteThemeModel::fromJson(item));
        }
    }
    return r;
}

Json RemoteThemeListResponse::toJson() const {
    Json out = Json::object();
    out["total"] = total;
    out["page"] = page;
    out["limit"] = limit;
    Json items = Json::array();
    for (const RemoteThemeModel &m : data)
        items.push_back(m.toJson());
    // The total is written as it was read and is not recomputed from this list, which holds one
    // page only.
    out["data"] = std::move(items);
    return out;
}

QString RemoteThemeListResponse::toString() const {
    return ModelText("RemoteThemeListResponse"_L1)
        .field("total"_L1, total)
        .field("page"_L1, page)
        .field("limit"_L1, limit)
        .models("data"_L1, data)
        .text();
}

// The entity is filled by position, so the order must follow its field order. Swapping neighbours
// of one type, such as the two flags or the two counters, would still compile.
CatalogTheme RemoteThemeModelMapper::toDomain(const RemoteThemeModel &m) {
    return CatalogTheme{m.id,        m.authorId, m.authorName, m.title,      m.themeData,     m.category,
                        m.isDefault, m.isHidden, m.createdAt,  m.likesCount, m.downloadsCount};
}

CatalogThemePage RemoteThemeModelMapper::toDomain(const RemoteThemeListResponse &r) {
    CatalogThemePage page{r.total, r.page, r.limit, {}};
    page.themes.reserve(r.data.size());
    for (const RemoteThemeModel &m : r.data)
        page.themes.append(toDomain(m));
    return page;
}

} // namespace pylo::hub
