/*
 * Builds large or awkward answer bodies in memory from a small JSON description. generatedAnswer()
 * reads the kind, has hostileSize() check the size before anything is allocated, and passes it to
 * the builder for that kind. The builders join their JSON by hand, so the text they insert must
 * already be valid inside a JSON string. A refusal gives no answer and writes the reason through
 * `error` when the caller passed one.
 */
#include "hostile_bodies.h"

#include <algorithm>

namespace pylo::standin {

namespace {

bool hostileFailure(QString *error, const QString &why) {
    if (error)
        *error = why;
    return false;
}

// A size of a description: a positive integer of at most 1 GiB, the most any fixture needs.
std::optional<qint64> hostileSize(const Json &description, const char *key) {
    const auto it = description.find(key);
    if (it == description.end() || !it->is_number_integer())
        return std::nullopt;
    const qint64 n = it->get<qint64>();
    // Accepts 1 to 1073741824; zero, a negative or a larger number is refused just like a missing
    // one.
    if (n <= 0 || n > (qint64(1) << 30))
        return std::nullopt;
    return n;
}

QByteArray paddedJsonBody(qint64 bytes) {
    const QByteArray head = R"({"items":[],"padding":")";
    const QByteArray tail = R"("})";
    // The frame takes 25 bytes, 23 before the padding and 2 after it, so 100 bytes need 75 of "x".
    // A size below 25 still gives the whole frame, as a shorter body would not be valid JSON.
    const qint64 fill = std::max<qint64>(0, bytes - head.size() - tail.size());
    return head + QByteArray(fill, 'x') + tail;
}

QByteArray nestedJsonBody(qint64 depth) {
    // The size is a depth here, not a length: 1000 gives 2022 bytes, and the outer object adds one
    // more level to the arrays.
    return R"({"items":[],"nested":)" + QByteArray(depth, '[') + QByteArray(depth, ']') + '}';
}

QByteArray articleBody(qint64 htmlBytes) {
    const QByteArray paragraph = "<p>Очень длинная статья. </p>";
    QByteArray html;
    // Only whole paragraphs are added, so the content can pass the size by less than one
    // paragraph; the reserve has room for that. At 47 bytes of UTF-8 each, a size of 100 gives
    // three paragraphs, 141 bytes.
    html.reserve(htmlBytes + paragraph.size());
    while (html.size() < htmlBytes)
        html += paragraph;
    return R"({"id":"hostile","title":"Очень длинная статья","author_name":"Редакция",)"
           R"("created":"2026-01-05 09:00:00.000Z","content":")" +
           html + R"("})";
}

// One readable paragraph, then markup that a pattern of "<tag…>.*?</tag>" rescans to the end for
// every tag: unclosed icon markers and style sheets that import this computer's files.
QByteArray unclosedArticleBody(qint64 htmlBytes) {
    const QByteArray readable = "<p>Читаемый текст статьи.</p>";
    // In a raw string the backslashes stay in the text, where they escape the quotes for the JSON
    // around it. They count towards the size, although the parsed content no longer has them.
    const QByteArray piece = R"(<span data-n=\"star\">x<style>@import url(file:///dev/zero);)";
    QByteArray html = readable;
    html.reserve(htmlBytes + piece.size());
    while (html.size() < htmlBytes)
        html += piece;
    return R"({"id":"unclosed","title":"Незакрытые теги","author_name":"Редакция",)"
           R"("created":"2026-01-05 09:00:00.000Z","content":")" +
           html + R"("})";
}

} // namespace

std::optional<ScriptedAnswer> generatedAnswer(int status, const Json &description, QString *error) {
    const auto refuse = [&](const QString &why) -> std::optional<ScriptedAnswer> {
        // The description is added to the reason, so the message shows which one was refused.
        hostileFailure(error, why + QStringLiteral(": ") + QString::fromStdString(description.dump()));
        return std::nullopt;
    };
    if (!description.is_object() || !description.contains("kind") || !description["kind"].is_string())
        return refuse(QStringLiteral("a generated body needs a \"kind\""));
    const std::string kind = description["kind"].get<std::string>();
    QByteArray body;
    if (kind == "padded_json") {
        const auto n = hostileSize(description, "bytes");
        if (!n)
            return refuse(QStringLiteral("\"padded_json\" needs \"bytes\""));
        body = paddedJsonBody(*n);
    } else if (kind == "nested_json") {
        const auto n = hostileSize(description, "depth");
        if (!n)
            return refuse(QStringLiteral("\"nested_json\" needs \"depth\""));
        body = nestedJsonBody(*n);
    } else if (kind == "article") {
        const auto n = hostileSize(description, "html_bytes");
        if (!n)
            return refuse(QStringLiteral("\"article\" needs \"html_bytes\""));
        body = articleBody(*n);
    } else if (kind == "unclosed_article") {
        const auto n = hostileSize(description, "html_bytes");
        if (!n)
            return refuse(QStringLiteral("\"unclosed_article\" needs \"html_bytes\""));
        body = unclosedArticleBody(*n);
    } else if (kind == "filler") {
        const auto n = hostileSize(description, "bytes");
        const auto type = description.find("content_type");
        if (!n || type == description.end() || !type->is_string())
            return refuse(QStringLiteral("\"filler\" needs \"bytes\" and \"content_type\""));
        // Returns at once because its content type comes from the description; the other kinds
        // share the JSON one below.
        return ScriptedAnswer::text(status, QByteArray(*n, 'x'), QByteArray::fromStdString(type->get<std::string>()));
    } else {
        return refuse(QStringLiteral("unknown kind of generated body"));
    }
    return ScriptedAnswer::text(status, std::move(body), "application/json");
}

} // namespace pylo::standin
