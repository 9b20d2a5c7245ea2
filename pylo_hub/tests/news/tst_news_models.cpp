/*
 * Feeds small JSON records to the feed and article readers and compares what comes out with tables
 * of expected values. Each table is filled by a slot ending in _data, and Qt Test runs the slot of
 * the same name once per row, which fetches the columns by name. A row either names the value a
 * field must get or says that reading must throw JsonTypeError. Rows share no state, so their
 * order is free. The last two tests have no table: one calls the date parser directly with a
 * chosen zone, the other carries one record through both readers and their mappers to the domain
 * objects.
 */
#include <QtTest>

#include <limits>

#include "data/models/iso_date_time.h"
#include "data/models/news_models.h"
#include "model_test_support.h"

using namespace pylo::hub;
using namespace model_test;
using namespace Qt::Literals::StringLiterals;

namespace {

// An absent value becomes JSON null while a present empty string stays "", so a table can tell the
// two apart.
Json text(const std::optional<QString> &v) { return v ? Json(v->toStdString()) : Json(nullptr); }
Json number(const std::optional<qint64> &v) { return v ? Json(*v) : Json(nullptr); }

// The readers have no toJson of their own; this view of their fields keeps the tables short.
Json fieldsOf(const NewsModel &m) {
    // The keys are the names the "field" column uses, so a renamed key needs its rows renamed too.
    // previewText exists only in this view and content only in the article's, so a row that
    // expects a value for either must name the one reader that has it.
    return Json{{"id", m.id.toStdString()},
                {"title", m.title.toStdString()},
                {"authorName", m.authorName.toStdString()},
                {"previewText", m.previewText.toStdString()},
                {"slug", m.slug.toStdString()},
                {"publishedAt", number(m.publishedAt)},
                {"createdAt", number(m.createdAt)},
                {"coverUrl", text(m.coverUrl)},
                {"status", m.status.toStdString()}};
}

// The same view for an article, with content in place of previewText.
Json fieldsOf(const NewsDetailModel &m) {
    return Json{{"id", m.id.toStdString()},
                {"title", m.title.toStdString()},
                {"authorName", m.authorName.toStdString()},
                {"content", m.content.toStdString()},
                {"slug", m.slug.toStdString()},
                {"createdAt", number(m.createdAt)},
                {"publishedAt", number(m.publishedAt)},
                {"coverUrl", text(m.coverUrl)},
                {"status", m.status.toStdString()}};
}

// The reader column holds one of these. The test excludes a reader by comparing with the opposite
// name, so kBoth matches neither exclusion and runs both.
const QByteArray kFeed = QByteArrayLiteral("feed");
const QByteArray kArticle = QByteArrayLiteral("article");
const QByteArray kBoth = QByteArrayLiteral("both");

// 2024-03-01 10:00:00 UTC.
constexpr qint64 kMarch1At10Utc = 1709287200;
// "No record time" in the tables.
constexpr qint64 kNoTime = std::numeric_limits<qint64>::min();

} // namespace

// Q_OBJECT and the private slots section are what let Qt Test find the tests. A slot ending in
// _data is not run as a test of its own but supplies rows to its namesake.
class TstNewsModels : public QObject {
    Q_OBJECT

private slots:
    void lenientReading_data();
    void lenientReading();
    void coverAddress_data();
    void coverAddress();
    void recordTime_data();
    void recordTime();
    void isoInAnotherZone();
    void mappers();
};

// Rows for missing, null, empty and wrongly typed keys. The general pattern is that missing and
// null give the default or the next source, while a wrong type throws as soon as the key is read.
void TstNewsModels::lenientReading_data() {
    QTest::addColumn<QByteArray>("reader");
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<QByteArray>("expected"); // JSON of the field, or kThrows

    // The values must be streamed in the order and with the exact types of the columns above,
    // hence the conversion of field to QByteArray.
    auto row = [](const char *name, const QByteArray &reader, const QByteArray &record, const char *field,
                  const QByteArray &expected) { QTest::newRow(name) << reader << record << QByteArray(field) << expected; };
    // Missing keys never fail: every field has a default.
    row("empty record: id", kBoth, "{}", "id", R"("")");
    row("empty record: title", kBoth, "{}", "title", R"("")");
    row("empty record: author", kBoth, "{}", "authorName", R"("Pylo Hub Team")");
    row("empty record: slug", kBoth, "{}", "slug", R"("")");
    row("empty record: status", kBoth, "{}", "status", R"("published")");
    row("empty record: cover", kBoth, "{}", "coverUrl", "null");
    row("empty record: preview", kFeed, "{}", "previewText", R"("")");
    row("empty record: content", kArticle, "{}", "content", R"("")");
    row("empty record: time", kBoth, "{}", "publishedAt", "null");

    row("id text", kBoth, R"({"id": "r1"})", "id", R"("r1")");
    // The id is the one text field here that also takes a number, turned into its digits: 42 gives
    // "42". A number as a title throws, as the rows below show.
    row("id number", kBoth, R"({"id": 42})", "id", R"("42")");
    row("id null", kBoth, R"({"id": null})", "id", R"("")");
    row("id object fails", kBoth, R"({"id": {"v": 1}})", "id", kThrows);
    row("title number fails", kBoth, R"({"title": 5})", "title", kThrows);
    row("title null", kBoth, R"({"title": null})", "title", R"("")");
    // collectionId is not among the compared fields, but its type is still checked. A row that
    // must throw never looks its field up, so "id" only fills the column.
    row("collectionId number fails", kBoth, R"({"collectionId": 5})", "id", kThrows);

    row("author", kBoth, R"({"author": "Редакция", "author_name": "Другой"})", "authorName", R"("Редакция")");
    // Only a missing or null author falls through to author_name. An empty one counts as given, so
    // neither the other key nor the default team name replaces it.
    row("author empty is kept", kBoth, R"({"author": "", "author_name": "Другой"})", "authorName", R"("")");
    row("author null falls to author_name", kBoth, R"({"author": null, "author_name": "Другой"})", "authorName",
        R"("Другой")");
    row("author wrong type fails", kBoth, R"({"author": 1})", "authorName", kThrows);
    // The second key is left unread once the first has a value, so its wrong type does no harm.
    // The same record without author throws, as the next row shows.
    row("author_name not read behind author", kBoth, R"({"author": "A", "author_name": 1})", "authorName", R"("A")");
    row("author_name wrong type fails", kBoth, R"({"author_name": []})", "authorName", kThrows);

    // The slug is taken from url, then slug, then the id. The id is already text by then, so a
    // numeric 42 gives "42", and an empty record ends with an empty slug.
    row("slug from url", kBoth, R"({"id": "r1", "url": "first-news", "slug": "s"})", "slug", R"("first-news")");
    row("slug from slug", kBoth, R"({"id": "r1", "url": null, "slug": "s"})", "slug", R"("s")");
    row("slug falls to the id", kBoth, R"({"id": 42})", "slug", R"("42")");
    row("slug wrong type fails", kBoth, R"({"url": 3})", "slug", kThrows);

    row("status", kBoth, R"({"status": "draft"})", "status", R"("draft")");
    row("status null", kBoth, R"({"status": null})", "status", R"("published")");
    row("status wrong type fails", kBoth, R"({"status": true})", "status", kThrows);

    // A preview the server wrote keeps its tags; only one made from content is stripped.
    row("preview_text kept as written", kFeed, R"({"preview_text": "<b>Кратко</b>", "content": "x"})", "previewText",
        R"("<b>Кратко</b>")");
    // Each tag leaves a blank behind, otherwise the words would join into "onetwo". Runs of blanks
    // then shrink to one and the ends are trimmed, so "<p>a</p><p>b</p>" gives "a b".
    row("preview from content", kFeed, R"({"content": "one<br/>two"})", "previewText", R"("one two")");
    // Unlike an empty author, an empty preview_text counts as missing and content is used.
    row("empty preview_text uses content", kFeed, R"({"preview_text": "", "content": "<p>a</p><p>b</p>"})", "previewText",
        R"("a b")");
    // In a raw literal \n and \t reach the JSON parser as escapes, so the content holds a real
    // line break and tab. Both collapse like ordinary blanks, while &amp; is not decoded.
    row("entities stay", kFeed, R"({"content": "<p>Tom &amp; Jerry</p>\n\n<p> и\tдр. </p>"})", "previewText",
        R"("Tom &amp; Jerry и др.")");
    // A tag runs from a "<" to the next ">", whatever lies between.
    row("tag up to the first closing bracket", kFeed, R"({"content": "a < b <i>c"})", "previewText", R"("a c")");
    row("a tag spans lines", kFeed, R"({"content": "x<img\nsrc=\"y\">z"})", "previewText", R"("x z")");
    // A "<" with no ">" after it is not a tag and stays in the text.
    row("trailing lone bracket", kFeed, R"({"content": "x<y>z<"})", "previewText", R"("x z<")");
    // For these three elements the text between the tags goes as well, or code would show up in
    // the preview. Letter case does not matter: <STYLE> is closed by </style>.
    row("script and style go with their code", kFeed,
        R"({"content": "<p>Видно</p><script>alert('x')</script><STYLE>p{color:red}</style><iframe>рамка</iframe> дальше"})",
        "previewText", R"("Видно дальше")");
    // This literal is not raw, so the compiler itself turns the escapes into a no-break space and
    // an em space. The two in the middle become one plain blank and the one at the end is trimmed.
    row("unicode blanks collapse", kFeed, "{\"content\": \"a\u00a0\u00a0b\u2003\"}", "previewText", R"("a b")");
    // The record is put together from pieces to hold 5000 letters, and all of them must come back.
    row("not shortened", kFeed, R"({"content": ")" + QByteArray(5000, 'w') + R"("})", "previewText",
        "\"" + QByteArray(5000, 'w') + "\"");
    row("content not read behind a preview", kFeed, R"({"preview_text": "ok", "content": 1})", "previewText", R"("ok")");
    row("content wrong type fails the feed", kFeed, R"({"content": 1})", "previewText", kThrows);
    row("preview_text wrong type fails", kFeed, R"({"preview_text": {}})", "previewText", kThrows);
    // The article keeps its markup, where the feed would reduce the same content to plain text.
    row("article content", kArticle, R"({"content": "<p>Текст</p>"})", "content", R"("<p>Текст</p>")");
    row("article content wrong type fails", kArticle, R"({"content": 1})", "content", kThrows);
    // The article reader never looks at the preview text.
    row("article ignores preview_text", kArticle, R"({"preview_text": 1})", "content", R"("")");
}

// Runs one row against the feed reader, the article reader or both, and compares a single field of
// the result.
void TstNewsModels::lenientReading() {
    QFETCH(QByteArray, reader);
    QFETCH(QByteArray, record);
    QFETCH(QByteArray, field);
    QFETCH(QByteArray, expected);
    const Json input = parse(record);
    const std::string key = field.toStdString();
    // Both conditions exclude rather than select, so a kBoth row passes through this block and the
    // next.
    if (reader != kArticle) {
        if (expected == kThrows) {
            QVERIFY_THROWS_EXCEPTION(pylo::core::JsonTypeError, NewsModel::fromJson(input, addresses()));
        } else {
            // The expected text is parsed and dumped again, so spacing in the table does not
            // matter but the JSON type does: "42" and 42 differ.
            QCOMPARE(dump(fieldsOf(NewsModel::fromJson(input, addresses())).at(key)), dump(parse(expected)));
        }
    }
    if (reader != kFeed) {
        if (expected == kThrows) {
            QVERIFY_THROWS_EXCEPTION(pylo::core::JsonTypeError, NewsDetailModel::fromJson(input, addresses()));
        } else {
            QCOMPARE(dump(fieldsOf(NewsDetailModel::fromJson(input, addresses())).at(key)), dump(parse(expected)));
        }
    }
}

// Rows giving the cover address of one record for both readers. An empty string stands for no
// cover and "<throws>" for a record that must be refused.
void TstNewsModels::coverAddress_data() {
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QString>("article"); // "" for no cover
    QTest::addColumn<QString>("feed");

    const QString files = u"https://site.test/api/files/"_s;
    const QString thumb = u"?thumb=512x0"_s;
    // For covers on the site the feed address is the article address plus the thumbnail suffix. An
    // empty address stays empty, since a lone suffix would look like a cover. Rows where both
    // readers give the same absolute address are added without this helper.
    auto both = [&](const char *name, const QByteArray &record, const QString &address) {
        QTest::newRow(name) << record << address << (address.isEmpty() ? address : address + thumb);
    };
    // The address is built from the collection id, the record id and the file name, in that order:
    // c1/r1/cover.png.
    both("file name", R"({"id": "r1", "collectionId": "c1", "preview": "cover.png"})", files + u"c1/r1/cover.png"_s);
    both("numeric record id", R"({"id": 42, "collectionId": "c1", "preview": "cover.png"})", files + u"c1/42/cover.png"_s);
    both("cover_url when preview missing", R"({"id": "r1", "collectionId": "c1", "cover_url": "x.jpg"})",
         files + u"c1/r1/x.jpg"_s);
    both("cover_url when preview null", R"({"id": "r1", "collectionId": "c1", "preview": null, "cover_url": "x.jpg"})",
         files + u"c1/r1/x.jpg"_s);
    // An empty preview is not absent: cover_url is not consulted.
    both("empty preview", R"({"id": "r1", "collectionId": "c1", "preview": "", "cover_url": "x.jpg"})", QString());
    // All three parts are needed. With one missing or empty there is no cover, rather than an
    // address with an empty segment.
    both("no collection id", R"({"id": "r1", "preview": "cover.png"})", QString());
    both("no record id", R"({"collectionId": "c1", "preview": "cover.png"})", QString());
    both("empty collection id", R"({"id": "r1", "collectionId": "", "preview": "cover.png"})", QString());
    // Server-supplied segments cannot change the address: each is one encoded path segment.
    both("query and fragment in the name", R"({"id": "r1", "collectionId": "c1", "preview": "a?b=1#c.png"})",
         files + u"c1/r1/a%3Fb%3D1%23c.png"_s);
    // Each slash becomes %2F, so the whole name stays one segment and the dots inside it cannot
    // climb to another directory.
    both("slashes and dots in the name", R"({"id": "r1", "collectionId": "c1", "preview": "../../admin/stats"})",
         files + u"c1/r1/..%2F..%2Fadmin%2Fstats"_s);
    both("hostile record id", R"({"id": "r1/../../x?y", "collectionId": "c1", "preview": "p.png"})",
         files + u"c1/r1%2F..%2F..%2Fx%3Fy/p.png"_s);
    both("hostile collection id", R"({"id": "r1", "collectionId": "c1#frag", "preview": "p.png"})",
         files + u"c1%23frag/r1/p.png"_s);
    // Letters outside ASCII are encoded as their UTF-8 bytes, so "о" becomes %D0%BE, and a blank
    // becomes %20.
    both("blank and Cyrillic", R"({"id": "r1", "collectionId": "c1", "preview": "обложка 1.png"})",
         files + u"c1/r1/%D0%BE%D0%B1%D0%BB%D0%BE%D0%B6%D0%BA%D0%B0%201.png"_s);
    // A bare dot segment has no encoding that URL parsers keep: no cover rather than another file.
    both("dot-dot name", R"({"id": "r1", "collectionId": "c1", "preview": ".."})", QString());
    // Only a segment that is exactly "." or ".." is refused; a longer one that begins with a dot
    // passes unchanged.
    both("leading dot is an ordinary segment", R"({"id": ".3", "collectionId": "c1", "preview": ".hidden"})",
         files + u"c1/.3/.hidden"_s);
    both("dot name", R"({"id": "r1", "collectionId": "c1", "preview": "."})", QString());
    both("dot-dot record id", R"({"id": "..", "collectionId": "c1", "preview": "p.png"})", QString());
    // Absolute addresses are used as they are, without a thumbnail suffix.
    QTest::newRow("https kept") << QByteArray(
                                       R"({"id": "r1", "collectionId": "c1", "preview": "https://cdn.test/a.png?x=1"})")
                                << u"https://cdn.test/a.png?x=1"_s << u"https://cdn.test/a.png?x=1"_s;
    // An absolute address needs neither a collection id nor a record id.
    QTest::newRow("http kept") << QByteArray(R"({"preview": "http://cdn.test/a.png"})") << u"http://cdn.test/a.png"_s
                               << u"http://cdn.test/a.png"_s;
    QTest::newRow("preview wrong type") << QByteArray(R"({"preview": 5})") << u"<throws>"_s << u"<throws>"_s;
    QTest::newRow("cover_url wrong type") << QByteArray(R"({"cover_url": false})") << u"<throws>"_s << u"<throws>"_s;
    // The empty preview already settles that there is no cover, so the wrong type in cover_url is
    // never met.
    QTest::newRow("cover_url not read behind preview")
        << QByteArray(R"({"preview": "", "cover_url": false})") << QString() << QString();
}

// Reads one record with both readers, compares the two addresses, then takes the site's own
// addresses apart as URLs.
void TstNewsModels::coverAddress() {
    QFETCH(QByteArray, record);
    QFETCH(QString, article);
    QFETCH(QString, feed);
    const Json input = parse(record);
    if (article == u"<throws>") {
        QVERIFY_THROWS_EXCEPTION(pylo::core::JsonTypeError, NewsModel::fromJson(input, addresses()));
        QVERIFY_THROWS_EXCEPTION(pylo::core::JsonTypeError, NewsDetailModel::fromJson(input, addresses()));
        return;
    }
    const auto feedCover = NewsModel::fromJson(input, addresses()).coverUrl;
    const auto articleCover = NewsDetailModel::fromJson(input, addresses()).coverUrl;
    QCOMPARE(articleCover.value_or(QString()), article);
    QCOMPARE(feedCover.value_or(QString()), feed);
    // value_or above turns a missing cover and an empty one into the same text. This line insists
    // that no cover means an unset optional.
    QCOMPARE(articleCover.has_value(), !article.isEmpty());

    // Rows without a cover and those with an address on another host skip these checks.
    if (article.startsWith(u"https://site.test/")) {
        // Loaded as a URL, the address keeps the site host, its six path segments and no fragment.
        const QUrl url(article);
        QCOMPARE(url.host(), u"site.test"_s);
        QVERIFY(!url.hasQuery());
        QVERIFY(!url.hasFragment());
        // The path begins with a slash, so the split gives an empty first part: "", api, files,
        // c1, r1, cover.png make six. The encoded form is needed because a decoded %2F would count
        // as a separator.
        QCOMPARE(url.path(QUrl::FullyEncoded).split(u'/').size(), 6);
        // mid(1) drops the empty part before the first slash. Each remaining segment is decoded to
        // prove that no dot segment hides behind percent signs.
        for (const QString &segment : url.path(QUrl::FullyEncoded).split(u'/').mid(1)) {
            const QString decoded = QUrl::fromPercentEncoding(segment.toUtf8());
            QVERIFY(decoded != u"." && decoded != u"..");
        }
        QCOMPARE(QUrl(feed).query(), u"thumb=512x0"_s);
    }
}

// Rows giving the time of a record in Unix seconds. Those that expect kMarch1At10Utc spell the
// same moment in different ways.
void TstNewsModels::recordTime_data() {
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<qint64>("expected");
    QTest::addColumn<bool>("fails");

    // For a row that fails, expected is not looked at; kNoTime only fills the column.
    auto row = [](const char *name, const QByteArray &record, qint64 expected, bool fails = false) {
        QTest::newRow(name) << record << expected << fails;
    };
    row("blank separator, fraction, Z", R"({"created": "2024-03-01 10:00:00.000Z"})", kMarch1At10Utc);
    row("T separator", R"({"created": "2024-03-01T10:00:00Z"})", kMarch1At10Utc);
    // The fraction is cut, not rounded: .999999 does not carry into the next second.
    row("fraction dropped", R"({"created": "2024-03-01T10:00:00.999999Z"})", kMarch1At10Utc);
    row("comma fraction", R"({"created": "2024-03-01T10:00:00,5Z"})", kMarch1At10Utc);
    // The offset is subtracted to reach UTC: 13:00 at +03:00 is 10:00, and so is 15:30 at +0530.
    // With -01 the hour is added, so 09:00 also gives 10:00.
    row("offset with colon", R"({"created": "2024-03-01T13:00:00+03:00"})", kMarch1At10Utc);
    row("offset without colon", R"({"created": "2024-03-01T15:30:00+0530"})", kMarch1At10Utc);
    row("negative hour offset", R"({"created": "2024-03-01T09:00-01"})", kMarch1At10Utc);
    row("blank before the zone", R"({"created": "2024-03-01 10:00:00 Z"})", kMarch1At10Utc);
    row("basic form", R"({"created": "20240301T100000Z"})", kMarch1At10Utc);
    row("minutes only", R"({"created": "2024-03-01T10:00Z"})", kMarch1At10Utc);
    // No zone means local time (the suites run in Moscow, UTC+3).
    row("local date-time", R"({"created": "2024-03-01 13:00:00"})", kMarch1At10Utc);
    // A date alone means local midnight. In Moscow that is 21:00 UTC on 29 February, 13 hours
    // before the constant.
    row("local date", R"({"created": "2024-03-01"})", kMarch1At10Utc - 13LL * 3600);
    // Minus one is a real time, one second before the epoch, which is why the mark for "no time"
    // is the lowest qint64 and not -1.
    row("before the epoch", R"({"created": "1969-12-31T23:59:59Z"})", -1);
    // Whatever does not parse falls back to published_at, truncated.
    row("day not in month", R"({"created": "2024-02-30T10:00:00Z", "published_at": 1700000000.9})", 1700000000);
    // The small numbers in published_at are there to show the source: a result of 5 can only have
    // come from the fallback.
    row("hour 24", R"({"created": "2024-03-01T24:00:00Z", "published_at": 5})", 5);
    row("trailing blank", R"({"created": "2024-03-01 10:00 ", "published_at": 5})", 5);
    row("garbage", R"({"created": "вчера", "published_at": 1700000000})", 1700000000);
    row("empty", R"({"created": "", "published_at": 7.5})", 7);
    row("created null", R"({"created": null, "published_at": 7})", 7);
    row("only published_at", R"({"published_at": 1700000000})", 1700000000);
    row("neither", R"({"title": "x"})", kNoTime);
    row("published_at null", R"({"created": "bad", "published_at": null})", kNoTime);
    // published_at is read only when created gave no time.
    row("published_at not read behind created", R"({"created": "2024-03-01T10:00:00Z", "published_at": "x"})",
        kMarch1At10Utc);
    // Digits in quotes are not converted to a number. A created that is not text throws too,
    // instead of being treated like a date that does not parse.
    row("published_at wrong type fails", R"({"created": "bad", "published_at": "1700000000"})", kNoTime, true);
    row("created wrong type fails", R"({"created": 1700000000})", kNoTime, true);
}

// Checks one row against both readers, which must agree on the time as well as on refusing a
// record.
void TstNewsModels::recordTime() {
    QFETCH(QByteArray, record);
    QFETCH(qint64, expected);
    QFETCH(bool, fails);
    const Json input = parse(record);
    if (fails) {
        QVERIFY_THROWS_EXCEPTION(pylo::core::JsonTypeError, NewsModel::fromJson(input, addresses()));
        QVERIFY_THROWS_EXCEPTION(pylo::core::JsonTypeError, NewsDetailModel::fromJson(input, addresses()));
        return;
    }
    // The table column holds a plain number, so the "no time" mark is turned into an unset
    // optional before comparing.
    const std::optional<qint64> want = expected == kNoTime ? std::nullopt : std::optional(expected);
    const NewsModel feed = NewsModel::fromJson(input, addresses());
    const NewsDetailModel article = NewsDetailModel::fromJson(input, addresses());
    // One record time fills both fields of both readers.
    QCOMPARE(feed.publishedAt, want);
    QCOMPARE(feed.createdAt, want);
    QCOMPARE(article.createdAt, want);
    QCOMPARE(article.publishedAt, want);
}

void TstNewsModels::isoInAnotherZone() {
    // The zone of a time without offset is injectable; summer time applies where the zone has it.
    QCOMPARE(isoToUnixSeconds(u"2024-07-01T12:00:00", QTimeZone("Europe/Berlin")), std::optional<qint64>(1719828000));
    // In January Berlin is one hour ahead of UTC, so noon is 11:00 UTC; in July it is two hours
    // ahead and noon is 10:00 UTC. With a Z in the text the given zone is ignored and noon stays
    // 12:00 UTC.
    QCOMPARE(isoToUnixSeconds(u"2024-01-01T12:00:00", QTimeZone("Europe/Berlin")), std::optional<qint64>(1704106800));
    QCOMPARE(isoToUnixSeconds(u"2024-07-01T12:00:00Z", QTimeZone("Europe/Berlin")), std::optional<qint64>(1719835200));
    // From here on the text must be refused with an unset result, not adjusted to a nearby date.
    // 2023 has no 29 February, and the rows below cover a month, minute or offset out of range, a
    // "T" or a point with nothing after it, and a date that mixes the dashed and the compact form.
    QCOMPARE(isoToUnixSeconds(u"2023-02-29"), std::optional<qint64>());
    QCOMPARE(isoToUnixSeconds(u"2024-13-01"), std::optional<qint64>());
    QCOMPARE(isoToUnixSeconds(u"2024-03-01T10:60"), std::optional<qint64>());
    QCOMPARE(isoToUnixSeconds(u"2024-03-01T10:00:00+24:00"), std::optional<qint64>());
    QCOMPARE(isoToUnixSeconds(u"2024-03-01T"), std::optional<qint64>());
    QCOMPARE(isoToUnixSeconds(u"2024-03-01T10:00:00."), std::optional<qint64>());
    QCOMPARE(isoToUnixSeconds(u"2024-0301"), std::optional<qint64>());
}

// Takes one full record through reader and mapper for the feed and for the article, then checks
// equality, hashing and the text form of the feed model.
void TstNewsModels::mappers() {
    const Json record = parse(R"({"id": "r1", "collectionId": "c1", "created": "2024-03-01 10:00:00.000Z",
        "title": "Новость", "content": "<p>Текст</p>", "preview": "c.png", "url": "novost", "status": "published"})");
    const NewsModel feed = NewsModel::fromJson(record, addresses());
    const NewsItem item = NewsModelMapper::toDomain(feed);
    // The values are given by position, so their order must follow the fields of NewsItem. The
    // record names no author, so the default appears, and the single created time fills both time
    // fields.
    const NewsItem expectedItem{
        u"r1"_s,       u"Новость"_s,   u"Pylo Hub Team"_s, u"Текст"_s,
        u"novost"_s,   kMarch1At10Utc, kMarch1At10Utc,     u"https://site.test/api/files/c1/r1/c.png?thumb=512x0"_s,
        u"published"_s};
    QVERIFY(item == expectedItem);

    const NewsDetailModel article = NewsDetailModel::fromJson(record, addresses());
    // The slug is checked on the model because the expected NewsDetail below has no place for one.
    QCOMPARE(article.slug, u"novost"_s);
    const NewsDetail detail = NewsDetailModelMapper::toDomain(article);
    const NewsDetail expectedDetail{u"r1"_s,
                                    u"Новость"_s,
                                    u"Pylo Hub Team"_s,
                                    u"<p>Текст</p>"_s,
                                    kMarch1At10Utc,
                                    kMarch1At10Utc,
                                    u"https://site.test/api/files/c1/r1/c.png"_s,
                                    u"published"_s};
    QVERIFY(detail == expectedDetail);

    // Equal models must have equal hashes. After one field is cleared only inequality is checked,
    // since different values may still share a hash.
    NewsModel changed = feed;
    QCOMPARE(qHash(changed), qHash(feed));
    changed.createdAt.reset();
    QVERIFY(changed != feed);
    // Only the beginning of the text is compared, so the form of the fields after previewText is
    // left open.
    QVERIFY2(
        feed.toString().startsWith(u"NewsModel(id: r1, title: Новость, authorName: Pylo Hub Team, previewText: Текст, "),
        qPrintable(feed.toString()));
}

// Runs the tests with a core application and no GUI. The moc file is included at the end because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TstNewsModels)
#include "tst_news_models.moc"
