#include "core/utils/html_utils.h"

#include <array>
#include <utility>

#include <QRegularExpression>
#include <QStringList>

namespace pylo::hub {

namespace {

using Re = QRegularExpression;

// "\s" and the trims mean Unicode white space, not only ASCII.
constexpr auto kUnicode = Re::UseUnicodePropertiesOption;

QString chars(std::initializer_list<char32_t> codePoints) {
    QString out;
    for (const char32_t cp : codePoints)
        out += QString::fromUcs4(&cp, 1);
    return out;
}

// Plain-text repairs: line endings, invisible marks, and the UTF-8 bytes of typographic
// punctuation that were read once or twice as Windows-1252.
const std::array<std::pair<QString, QString>, 14> &characterRepairs() {
    static const std::array<std::pair<QString, QString>, 14> table{{
        {QStringLiteral("\r\n"), QStringLiteral("\n")},
        {QStringLiteral("\r"), QStringLiteral("\n")},
        {chars({0xFEFF}), QString()},
        {chars({0x200B}), QString()},
        {chars({0x00A0}), QStringLiteral(" ")},
        {chars({0x00E2, 0x20AC, 0x201D}), chars({0x2014})},
        {chars({0x00E2, 0x20AC, 0x201C}), chars({0x2013})},
        {chars({0x00E2, 0x20AC, 0x00A2}), chars({0x2022})},
        {chars({0x00E2, 0x20AC, 0x0153}), chars({0x201C})},
        {chars({0x00E2, 0x20AC, 0x009D}), chars({0x201D})},
        {chars({0x00E2, 0x20AC, 0x02DC}), chars({0x2018})},
        {chars({0x00E2, 0x20AC, 0x2122}), chars({0x2019})},
        {chars({0x00C3, 0x00A2, 0x00E2, 0x201A, 0x00AC, 0x00E2, 0x20AC}), chars({0x2014})},
        {chars({0x00C3, 0x00A2, 0x00E2, 0x201A, 0x00AC, 0x00C2, 0x00A2}), chars({0x2022})},
    }};
    return table;
}

struct RegexRule {
    Re pattern;
    QString replacement;
};

const std::array<RegexRule, 7> &tagRules() {
    constexpr auto ci = Re::CaseInsensitiveOption;
    static const std::array<RegexRule, 7> rules{{
        {Re(QStringLiteral("<br\\s*/?>"), ci | kUnicode), QStringLiteral("\n")},
        {Re(QStringLiteral("</p\\s*>"), ci | kUnicode), QStringLiteral("\n\n")},
        // A list ends as a paragraph does, unless a line break of the text already follows it.
        {Re(QStringLiteral("</[uo]l\\s*>(?![ \\t]*\n)"), ci | kUnicode), QStringLiteral("\n\n")},
        {Re(QStringLiteral("</div\\s*>"), ci | kUnicode), QStringLiteral("\n")},
        {Re(QStringLiteral("</h[1-6]\\s*>"), ci | kUnicode), QStringLiteral("\n\n")},
        {Re(QStringLiteral("<li\\s*>"), ci | kUnicode), QStringLiteral("\n• ")},
        {Re(QStringLiteral("</li\\s*>"), ci | kUnicode), QString()},
    }};
    return rules;
}

// Every "<…>" goes, the shortest run to the next ">"; a "<" with no ">" after it stays. One scan:
// a pattern would look for the ">" again from every "<" of a run that has none.
QString withoutTags(const QString &text) {
    QString out;
    qsizetype copied = 0;
    for (qsizetype open = text.indexOf(u'<'); open >= 0;) {
        const qsizetype close = text.indexOf(u'>', open + 1);
        if (close < 0)
            break;
        out += QStringView(text).mid(copied, open - copied);
        copied = close + 1;
        open = text.indexOf(u'<', copied);
    }
    if (copied == 0)
        return text;
    out += QStringView(text).mid(copied);
    return out;
}

// "[text](address)" becomes its text: the shortest run to the next "]", then "(", then the
// shortest run to the next ")", each run at least one character. The next "]" and ")" are
// looked for once and kept while they are still ahead, so a run of "[" with no "]" after it is
// read once, not once for every "[".
QString withoutMarkdownLinks(const QString &text) {
    QString out;
    qsizetype copied = 0;
    qsizetype nextBracket = -2;
    qsizetype nextParen = -2;
    const auto ahead = [&](qsizetype &cached, char16_t c, qsizetype from) {
        if (cached == -2 || (cached >= 0 && cached < from))
            cached = text.indexOf(QChar(c), from);
        return cached;
    };
    for (qsizetype open = text.indexOf(u'['); open >= 0;) {
        const qsizetype close = ahead(nextBracket, u']', open + 1);
        if (close < 0)
            break;
        if (close > open + 1 && close + 1 < text.size() && text.at(close + 1) == u'(') {
            const qsizetype end = ahead(nextParen, u')', close + 2);
            if (end < 0)
                break;
            if (end > close + 2) {
                out += QStringView(text).mid(copied, open - copied);
                out += QStringView(text).mid(open + 1, close - open - 1);
                copied = end + 1;
                open = text.indexOf(u'[', copied);
                continue;
            }
        }
        open = text.indexOf(u'[', open + 1);
    }
    if (copied == 0)
        return text;
    out += QStringView(text).mid(copied);
    return out;
}

// A " @ " between words starts a bullet line: each run of blanks, "@" and a run of blanks
// becomes a line break and "• ". One scan over each run of blanks.
QString withInlineBullets(const QString &text) {
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    QString out;
    qsizetype copied = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        if (!blank(text.at(i))) {
            ++i;
            continue;
        }
        qsizetype r = i;
        while (r < n && blank(text.at(r)))
            ++r;
        if (r + 1 < n && text.at(r) == u'@' && blank(text.at(r + 1))) {
            qsizetype after = r + 1;
            while (after < n && blank(text.at(after)))
                ++after;
            out += QStringView(text).mid(copied, i - copied);
            out += QStringLiteral("\n• ");
            copied = after;
            i = after;
        } else {
            i = r;
        }
    }
    if (copied == 0)
        return text;
    out += QStringView(text).mid(copied);
    return out;
}

const std::array<std::pair<QString, QString>, 19> &namedEntities() {
    static const std::array<std::pair<QString, QString>, 19> table{{
        {QStringLiteral("&nbsp;"), QStringLiteral(" ")},   {QStringLiteral("&amp;"), QStringLiteral("&")},
        {QStringLiteral("&lt;"), QStringLiteral("<")},     {QStringLiteral("&gt;"), QStringLiteral(">")},
        {QStringLiteral("&quot;"), QStringLiteral("\"")},  {QStringLiteral("&#39;"), QStringLiteral("'")},
        {QStringLiteral("&apos;"), QStringLiteral("'")},   {QStringLiteral("&mdash;"), QStringLiteral("—")},
        {QStringLiteral("&ndash;"), QStringLiteral("–")},  {QStringLiteral("&bull;"), QStringLiteral("•")},
        {QStringLiteral("&hellip;"), QStringLiteral("…")}, {QStringLiteral("&laquo;"), QStringLiteral("«")},
        {QStringLiteral("&raquo;"), QStringLiteral("»")},  {QStringLiteral("&copy;"), QStringLiteral("©")},
        {QStringLiteral("&reg;"), QStringLiteral("®")},    {QStringLiteral("&trade;"), QStringLiteral("™")},
        {QStringLiteral("&deg;"), QStringLiteral("°")},    {QStringLiteral("&euro;"), QStringLiteral("€")},
        {QStringLiteral("&rub;"), QStringLiteral("₽")},
    }};
    return table;
}

// Each match of `pattern` whose first group, read in `base`, names a code point from 1 to
// U+10FFFF becomes that character. A number that overflows, zero, one past the range, or one in
// the surrogate range (which would leave a lone surrogate in the text) keeps its reference.
QString decodeNumericReferences(const QString &text, const Re &pattern, int base) {
    QString out;
    qsizetype copied = 0;
    auto it = pattern.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        bool ok = false;
        const qlonglong cp = m.capturedView(1).toLongLong(&ok, base);
        if (!ok || cp < 1 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            continue;
        out += QStringView(text).mid(copied, m.capturedStart() - copied);
        const char32_t c = static_cast<char32_t>(cp);
        out += QString::fromUcs4(&c, 1);
        copied = m.capturedEnd();
    }
    if (copied == 0)
        return text;
    out += QStringView(text).mid(copied);
    return out;
}

const std::array<RegexRule, 7> &markdownRules() {
    static const std::array<RegexRule, 7> rules{{
        {Re(QStringLiteral("^[ \\t]*#{1,6}[ \\t]+"), Re::MultilineOption), QString()},
        {Re(QStringLiteral("\\*\\*([^*]+)\\*\\*")), QStringLiteral("\\1")},
        {Re(QStringLiteral("\\*([^*]+)\\*")), QStringLiteral("\\1")},
        {Re(QStringLiteral("__([^_]+)__")), QStringLiteral("\\1")},
        {Re(QStringLiteral("_([^_]+)_")), QStringLiteral("\\1")},
        {Re(QStringLiteral("`([^`]+)`")), QStringLiteral("\\1")},
        {Re(QStringLiteral("~~([^~]+)~~")), QStringLiteral("\\1")},
    }};
    return rules;
}

QString cleanLine(const QString &raw) {
    static const Re atPrefix(QStringLiteral("^@[\\s\\-\\*\\:\\.]*"), kUnicode);
    static const Re listMark(QStringLiteral("^(?:[\\-\\*\\+–—⁃▫▪●‣]|(?:\\-\\->?))\\s+"), kUnicode);
    static const Re bulletPrefix(QStringLiteral("^•[\\s\\-\\*\\@\\:\\.]*"), kUnicode);
    static const Re doubledBullet(QStringLiteral("^•\\s*•\\s*"), kUnicode);
    static const QString bullet = QStringLiteral("• ");

    QString line = raw.trimmed();
    if (line.isEmpty())
        return line;
    if (line.startsWith(u'@'))
        line.replace(atPrefix, bullet);
    else if (const auto m = listMark.match(line); m.hasMatch())
        line.replace(0, m.capturedLength(), bullet);
    else if (line.startsWith(u'•'))
        line.replace(bulletPrefix, bullet);
    line.replace(doubledBullet, bullet);
    return line;
}

} // namespace

QString HtmlUtils::clean(const QString &text) {
    if (text.trimmed().isEmpty())
        return QString();

    QString s = text;
    for (const auto &[find, replacement] : characterRepairs())
        s.replace(find, replacement);
    for (const RegexRule &rule : tagRules())
        s.replace(rule.pattern, rule.replacement);
    s = withoutTags(s);
    for (const auto &[find, replacement] : namedEntities())
        s.replace(find, replacement);

    static const Re decimalRef(QStringLiteral("&#([0-9]+);"));
    static const Re hexRef(QStringLiteral("&#x([0-9a-fA-F]+);"));
    s = decodeNumericReferences(s, decimalRef, 10);
    s = decodeNumericReferences(s, hexRef, 16);

    const std::array<RegexRule, 7> &markdown = markdownRules();
    s.replace(markdown[0].pattern, markdown[0].replacement);
    s = withoutMarkdownLinks(s);
    for (std::size_t i = 1; i < markdown.size(); ++i)
        s.replace(markdown[i].pattern, markdown[i].replacement);

    s = withInlineBullets(s);

    QStringList lines = s.split(u'\n');
    for (QString &line : lines)
        line = cleanLine(line);

    static const Re manyBreaks(QStringLiteral("\n{3,}"));
    return lines.join(u'\n').replace(manyBreaks, QStringLiteral("\n\n")).trimmed();
}

namespace {

constexpr std::array<QLatin1StringView, 7> kHiddenNames{
    {QLatin1StringView("script"), QLatin1StringView("style"), QLatin1StringView("iframe"), QLatin1StringView("object"),
     QLatin1StringView("embed"), QLatin1StringView("template"), QLatin1StringView("noscript")}};

bool hiddenIsWordChar(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_';
}

bool hiddenIsSpace(QChar c) {
    const char16_t u = c.unicode();
    return u == u' ' || u == u'\t' || u == u'\n' || u == u'\r' || u == u'\f' || u == u'\v';
}

// One pass of the removal: each "<name ...>" of a hidden element up to the first "</name>"
// after it goes, or its tag alone when none follows. A search for an end tag remembers where
// it found none, so that no later one scans that stretch again: an input of unclosed tags is
// read once, not once for every tag.
QString withoutHiddenOnce(const QString &html, HtmlUtils::Unclosed unclosed) {
    std::array<qsizetype, kHiddenNames.size()> noCloserFrom;
    noCloserFrom.fill(-1);
    const auto closerAfter = [&](std::size_t k, qsizetype from) -> qsizetype {
        if (noCloserFrom[k] >= 0 && from >= noCloserFrom[k])
            return -1;
        const QString needle = QStringLiteral("</") + kHiddenNames[k];
        for (qsizetype at = html.indexOf(needle, from, Qt::CaseInsensitive); at >= 0;
             at = html.indexOf(needle, at + 1, Qt::CaseInsensitive)) {
            if (noCloserFrom[k] >= 0 && at >= noCloserFrom[k])
                break;
            qsizetype j = at + needle.size();
            while (j < html.size() && hiddenIsSpace(html.at(j)))
                ++j;
            if (j < html.size() && html.at(j) == u'>')
                return j + 1;
        }
        noCloserFrom[k] = noCloserFrom[k] >= 0 ? std::min(noCloserFrom[k], from) : from;
        return -1;
    };

    QString out;
    qsizetype copied = 0;
    qsizetype i = html.indexOf(u'<');
    while (i >= 0 && i + 1 < html.size()) {
        qsizetype matchEnd = -1;
        for (std::size_t k = 0; k < kHiddenNames.size() && matchEnd < 0; ++k) {
            const QLatin1StringView name = kHiddenNames[k];
            if (QStringView(html).mid(i + 1, name.size()).compare(name, Qt::CaseInsensitive) != 0)
                continue;
            const qsizetype after = i + 1 + name.size();
            if (after < html.size() && hiddenIsWordChar(html.at(after)))
                continue;
            const qsizetype tagEnd = html.indexOf(u'>', after);
            if (tagEnd < 0)
                continue;
            const qsizetype closer = closerAfter(k, tagEnd + 1);
            // "object" and "embed" are not raw text: what follows an unclosed one is markup.
            const bool rawText = name != QLatin1StringView("object") && name != QLatin1StringView("embed");
            if (closer >= 0)
                matchEnd = closer;
            else if (unclosed == HtmlUtils::Unclosed::TakesTheRest && rawText)
                matchEnd = html.size();
            else
                matchEnd = tagEnd + 1;
        }
        if (matchEnd < 0) {
            i = html.indexOf(u'<', i + 1);
            continue;
        }
        out += QStringView(html).mid(copied, i - copied);
        copied = matchEnd;
        i = html.indexOf(u'<', matchEnd);
    }
    if (copied == 0)
        return html;
    out += QStringView(html).mid(copied);
    return out;
}

} // namespace

QString HtmlUtils::withoutHiddenElements(const QString &html, Unclosed unclosed) {
    static const QRegularExpression opening(QStringLiteral("<((?:script|style|iframe|object|embed|template|noscript)\\b)"),
                                            QRegularExpression::CaseInsensitiveOption);
    QString out = html;
    // A removal can join the pieces around it into a new element ("<scr<script></script>ipt>"):
    // a few more passes take those, and whatever is left of such a tag after them is shown as
    // text, never read as an element.
    for (int pass = 0; pass < 4; ++pass) {
        const qsizetype before = out.size();
        out = withoutHiddenOnce(out, unclosed);
        if (out.size() == before)
            return out;
    }
    out.replace(opening, QStringLiteral("&lt;\\1"));
    return out;
}

} // namespace pylo::hub
