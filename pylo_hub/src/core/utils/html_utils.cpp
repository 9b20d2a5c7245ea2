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
        {Re(QStringLiteral("</div\\s*>"), ci | kUnicode), QStringLiteral("\n")},
        {Re(QStringLiteral("</h[1-6]\\s*>"), ci | kUnicode), QStringLiteral("\n\n")},
        {Re(QStringLiteral("<li\\s*>"), ci | kUnicode), QStringLiteral("\n• ")},
        {Re(QStringLiteral("</li\\s*>"), ci | kUnicode), QString()},
        {Re(QStringLiteral("<[^>]*>"), ci), QString()},
    }};
    return rules;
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

const std::array<RegexRule, 8> &markdownRules() {
    static const std::array<RegexRule, 8> rules{{
        {Re(QStringLiteral("^[ \\t]*#{1,6}[ \\t]+"), Re::MultilineOption), QString()},
        {Re(QStringLiteral("\\[([^\\]]+)\\]\\([^\\)]+\\)")), QStringLiteral("\\1")},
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
    for (const auto &[find, replacement] : namedEntities())
        s.replace(find, replacement);

    static const Re decimalRef(QStringLiteral("&#([0-9]+);"));
    static const Re hexRef(QStringLiteral("&#x([0-9a-fA-F]+);"));
    s = decodeNumericReferences(s, decimalRef, 10);
    s = decodeNumericReferences(s, hexRef, 16);

    for (const RegexRule &rule : markdownRules())
        s.replace(rule.pattern, rule.replacement);

    static const Re inlineBullet(QStringLiteral("[ \\t]+@[ \\t]+"));
    s.replace(inlineBullet, QStringLiteral("\n• "));

    QStringList lines = s.split(u'\n');
    for (QString &line : lines)
        line = cleanLine(line);

    static const Re manyBreaks(QStringLiteral("\n{3,}"));
    return lines.join(u'\n').replace(manyBreaks, QStringLiteral("\n\n")).trimmed();
}

QString HtmlUtils::withoutHiddenElements(const QString &html) {
    static const QRegularExpression element(
        QStringLiteral("<(script|style|iframe|object|embed|template|noscript)\\b[^>]*>.*?</\\1\\s*>|"
                       "<(?:script|style|iframe|object|embed|template|noscript)\\b[^>]*>"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression opening(QStringLiteral("<((?:script|style|iframe|object|embed|template|noscript)\\b)"),
                                            QRegularExpression::CaseInsensitiveOption);
    QString out = html;
    // A removal can join the pieces around it into a new element ("<scr<script></script>ipt>"):
    // a few more passes take those, and whatever is left of such a tag after them is shown as
    // text, never read as an element.
    for (int pass = 0; pass < 4; ++pass) {
        const qsizetype before = out.size();
        out.remove(element);
        if (out.size() == before)
            return out;
    }
    out.replace(opening, QStringLiteral("&lt;\\1"));
    return out;
}

} // namespace pylo::hub
