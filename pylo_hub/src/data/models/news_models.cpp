/*
 * Builds the list and detail models of a news record from JSON and maps them to domain entities.
 * Both fromJson methods start with readBasics, because the record id it finds is needed for the
 * cover address, the slug fallback and the model's id. They share the readers for cover, time,
 * author and slug, which fall back from one key to another. They differ in the cover variant and
 * in the body: a list item gets a plain-text preview, a detail keeps the content as received.
 */
#include "data/models/news_models.h"

#include "core/utils/html_utils.h"
#include "data/models/iso_date_time.h"
#include "data/models/model_text.h"

namespace pylo::hub {

namespace json = core::json;
using core::Json;
using namespace Qt::Literals::StringLiterals;

namespace {

const QString kDefaultAuthor = u"Pylo Hub Team"_s;
const QString kDefaultStatus = u"published"_s;

// What both readers take from a record, in the order they read it.
struct RecordBasics {
    QString collectionId;
    QString recordId;
    // Either a full web address or a file name that belongs to the record; coverAddress tells them
    // apart.
    QString coverName;
};

RecordBasics readBasics(const Json &record) {
    RecordBasics b;
    b.collectionId = json::optionalText(record, "collectionId").value_or(QString());
    // A text or a number (or a flag): a list or an object is no record id.
    const Json &id = json::member(record, "id");
    // The type error leaves through fromJson, so such a record produces no model at all. A null id
    // passes and leaves recordId empty.
    if (id.is_structured())
        throw core::JsonTypeError(std::string("JSON type violation: \"id\" must be a string or a number, got ") +
                                  json::typeName(id));
    if (!id.is_null())
        b.recordId = json::textForm(id);
    // "preview" takes precedence, and "cover_url" is read only when it is absent.
    if (auto preview = json::optionalText(record, "preview"))
        b.coverName = std::move(*preview);
    else
        b.coverName = json::optionalText(record, "cover_url").value_or(QString());
    return b;
}

std::optional<QString> coverAddress(const RecordBasics &b, const QString &siteBase, bool thumbnail) {
    if (b.coverName.isEmpty())
        return std::nullopt;
    // A full address is returned as it stands, without the thumbnail query, which is added only to
    // addresses built from the record.
    if (b.coverName.startsWith("http://"_L1) || b.coverName.startsWith("https://"_L1))
        return b.coverName;
    auto address = recordFileAddress(siteBase, b.collectionId, b.recordId, b.coverName);
    if (address && thumbnail)
        *address += "?thumb=512x0"_L1;
    return address;
}

std::optional<qint64> recordTime(const Json &record) {
    const QString created = json::optionalText(record, "created").value_or(QString());
    if (!created.isEmpty()) {
        // A "created" text that does not parse is not an error: control falls through to
        // "published_at". No zone is passed, so a text without an offset is read in the process's
        // local time.
        if (auto seconds = isoToUnixSeconds(created))
            return seconds;
    }
    return json::optionalInt(record, "published_at");
}

QString readAuthor(const Json &record) {
    if (auto author = json::optionalText(record, "author"))
        return std::move(*author);
    // The default stands in only for an absent name; an empty "author_name" that is present would
    // be kept if the reader returns it.
    return json::optionalText(record, "author_name").value_or(kDefaultAuthor);
}

QString readSlug(const Json &record, const QString &recordId) {
    if (auto url = json::optionalText(record, "url"))
        return std::move(*url);
    // The record id is the last resort, which is why readBasics has to run first.
    return json::optionalText(record, "slug").value_or(recordId);
}

} // namespace

QString newsPreviewFromHtml(const QString &content) {
    // Code and style sheets are not words of the article: they go before the tags do.
    const QString html = HtmlUtils::withoutHiddenElements(content);
    QString out;
    // Sufficient for the whole result, since a tag has at least two characters and is replaced by
    // one blank.
    out.reserve(html.size());
    const qsizetype n = html.size();
    qsizetype i = 0;
    while (i < n) {
        const qsizetype open = html.indexOf(u'<', i);
        const qsizetype close = open < 0 ? -1 : html.indexOf(u'>', open + 1);
        // Without a closing ">" nothing further is a tag.
        if (close < 0) {
            // Keeps the rest including the unmatched "<", so "a < b" survives unchanged.
            out += QStringView(html).sliced(i);
            break;
        }
        out += QStringView(html).sliced(i, open - i);
        // The blank keeps words of neighbouring blocks apart: "<p>One</p><p>Two</p>" becomes " One
        // Two ", and simplified() reduces it to "One Two".
        out += u' ';
        i = close + 1;
    }
    return out.simplified();
}

NewsModel NewsModel::fromJson(const Json &record, const ServerAddresses &addresses) {
    const RecordBasics basics = readBasics(record);
    NewsModel m;
    m.coverUrl = coverAddress(basics, addresses.siteBase, true);
    m.previewText = json::optionalText(record, "preview_text").value_or(QString());
    // The content is stripped of markup only when the record brings no preview text of its own.
    if (m.previewText.isEmpty())
        m.previewText = newsPreviewFromHtml(json::optionalText(record, "content").value_or(QString()));
    m.publishedAt = recordTime(record);
    // The record yields one time, and both fields carry it.
    m.createdAt = m.publishedAt;
    m.title = json::optionalText(record, "title").value_or(QString());
    m.authorName = readAuthor(record);
    m.slug = readSlug(record, basics.recordId);
    m.status = json::optionalText(record, "status").value_or(kDefaultStatus);
    m.id = basics.recordId;
    return m;
}

QString NewsModel::toString() const {
    return ModelText("NewsModel"_L1)
        .field("id"_L1, id)
        .field("title"_L1, title)
        .field("authorName"_L1, authorName)
        .field("previewText"_L1, previewText)
        .field("slug"_L1, slug)
        .field("publishedAt"_L1, publishedAt)
        .field("createdAt"_L1, createdAt)
        .field("coverUrl"_L1, coverUrl)
        .field("status"_L1, status)
        .text();
}

NewsDetailModel NewsDetailModel::fromJson(const Json &record, const ServerAddresses &addresses) {
    const RecordBasics basics = readBasics(record);
    NewsDetailModel m;
    // The detail asks for the cover without the thumbnail query, unlike the list item.
    m.coverUrl = coverAddress(basics, addresses.siteBase, false);
    m.createdAt = recordTime(record);
    m.publishedAt = m.createdAt;
    m.title = json::optionalText(record, "title").value_or(QString());
    m.authorName = readAuthor(record);
    m.content = json::optionalText(record, "content").value_or(QString());
    m.slug = readSlug(record, basics.recordId);
    m.status = json::optionalText(record, "status").value_or(kDefaultStatus);
    m.id = basics.recordId;
    return m;
}

QString NewsDetailModel::toString() const {
    return ModelText("NewsDetailModel"_L1)
        .field("id"_L1, id)
        .field("title"_L1, title)
        .field("authorName"_L1, authorName)
        .field("content"_L1, content)
        .field("slug"_L1, slug)
        .field("createdAt"_L1, createdAt)
        .field("publishedAt"_L1, publishedAt)
        .field("coverUrl"_L1, coverUrl)
        .field("status"_L1, status)
        .text();
}

NewsItem NewsModelMapper::toDomain(const NewsModel &m) {
    return NewsItem{m.id, m.title, m.authorName, m.previewText, m.slug, m.publishedAt, m.createdAt, m.coverUrl, m.status};
}

NewsDetail NewsDetailModelMapper::toDomain(const NewsDetailModel &m) {
    // createdAt comes before publishedAt here, the reverse of NewsItem above. Both have the same
    // type, so a mix-up would compile. The slug is not passed on.
    return NewsDetail{m.id, m.title, m.authorName, m.content, m.createdAt, m.publishedAt, m.coverUrl, m.status};
}

} // namespace pylo::hub
