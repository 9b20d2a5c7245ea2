#include "presentation/news/utils/article_blocks.h"

#include <algorithm>
#include <array>

#include "core/utils/html_utils.h"
#include "presentation/news/utils/article_html.h"
#include "presentation/widgets/web_address.h"

namespace pylo::hub::article_blocks {

namespace {

enum class TagKind {
    Unknown,
    Block, // ends the block before and after it
    Heading,
    ListItem,
    List,
    OrderedList,
    Quote,
    Pre,
    Break,
    Bold,
    Italic,
    Underline,
    Strike,
    Anchor,
    Image,
    // Raw text: what follows up to the element's own end tag is not markup and is dropped.
    RawText,
    // Dropped with its content, which is markup (nested elements of the same name counted).
    Dropped,
};

struct TagInfo {
    TagKind kind = TagKind::Unknown;
    int level = 0;
};

bool blocksAsciiSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f'; }

bool blocksAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

char16_t blocksLower(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }

TagInfo classifyTag(const QString &name) {
    struct Entry {
        const char *name;
        TagKind kind;
        int level;
    };
    static const std::array<Entry, 66> table{{
        {"p", TagKind::Block, 0},         {"div", TagKind::Block, 0},        {"section", TagKind::Block, 0},
        {"article", TagKind::Block, 0},   {"header", TagKind::Block, 0},     {"footer", TagKind::Block, 0},
        {"main", TagKind::Block, 0},      {"aside", TagKind::Block, 0},      {"nav", TagKind::Block, 0},
        {"figure", TagKind::Block, 0},    {"figcaption", TagKind::Block, 0}, {"address", TagKind::Block, 0},
        {"center", TagKind::Block, 0},    {"form", TagKind::Block, 0},       {"fieldset", TagKind::Block, 0},
        {"details", TagKind::Block, 0},   {"summary", TagKind::Block, 0},    {"body", TagKind::Block, 0},
        {"html", TagKind::Block, 0},      {"table", TagKind::Block, 0},      {"tr", TagKind::Block, 0},
        {"td", TagKind::Block, 0},        {"th", TagKind::Block, 0},         {"thead", TagKind::Block, 0},
        {"tbody", TagKind::Block, 0},     {"tfoot", TagKind::Block, 0},      {"caption", TagKind::Block, 0},
        {"dl", TagKind::Block, 0},        {"dt", TagKind::Block, 0},         {"dd", TagKind::Block, 0},
        {"hr", TagKind::Block, 0},        {"legend", TagKind::Block, 0},     {"h1", TagKind::Heading, 1},
        {"h2", TagKind::Heading, 2},      {"h3", TagKind::Heading, 3},       {"h4", TagKind::Heading, 4},
        {"h5", TagKind::Heading, 5},      {"h6", TagKind::Heading, 6},       {"li", TagKind::ListItem, 0},
        {"ul", TagKind::List, 0},         {"ol", TagKind::OrderedList, 0},   {"blockquote", TagKind::Quote, 0},
        {"pre", TagKind::Pre, 0},         {"br", TagKind::Break, 0},         {"b", TagKind::Bold, 0},
        {"strong", TagKind::Bold, 0},     {"i", TagKind::Italic, 0},         {"em", TagKind::Italic, 0},
        {"cite", TagKind::Italic, 0},     {"u", TagKind::Underline, 0},      {"ins", TagKind::Underline, 0},
        {"s", TagKind::Strike, 0},        {"strike", TagKind::Strike, 0},    {"del", TagKind::Strike, 0},
        {"a", TagKind::Anchor, 0},        {"img", TagKind::Image, 0},        {"script", TagKind::RawText, 0},
        {"style", TagKind::RawText, 0},   {"iframe", TagKind::RawText, 0},   {"noscript", TagKind::RawText, 0},
        {"noembed", TagKind::RawText, 0}, {"noframes", TagKind::RawText, 0}, {"title", TagKind::RawText, 0},
        {"xmp", TagKind::RawText, 0},     {"template", TagKind::Dropped, 0}, {"object", TagKind::Dropped, 0},
    }};
    // "embed" has no end tag: it goes alone, as every unknown element does.
    static const std::array<const char *, 4> moreDropped{{"svg", "math", "head", "select"}};
    for (const Entry &e : table) {
        if (name == QLatin1String(e.name))
            return {e.kind, e.level};
    }
    for (const char *n : moreDropped) {
        if (name == QLatin1String(n))
            return {TagKind::Dropped, 0};
    }
    return {};
}

// The named references an article uses; any other stays as it was written.
char32_t namedReference(QStringView name) {
    struct Entry {
        const char *name;
        char32_t cp;
    };
    static const std::array<Entry, 30> table{{
        {"amp", U'&'},     {"lt", U'<'},      {"gt", U'>'},       {"quot", U'"'},     {"apos", U'\''},   {"nbsp", 0x00A0},
        {"mdash", 0x2014}, {"ndash", 0x2013}, {"bull", 0x2022},   {"hellip", 0x2026}, {"laquo", 0x00AB}, {"raquo", 0x00BB},
        {"copy", 0x00A9},  {"reg", 0x00AE},   {"trade", 0x2122},  {"deg", 0x00B0},    {"euro", 0x20AC},  {"rub", 0x20BD},
        {"lsquo", 0x2018}, {"rsquo", 0x2019}, {"ldquo", 0x201C},  {"rdquo", 0x201D},  {"bdquo", 0x201E}, {"times", 0x00D7},
        {"minus", 0x2212}, {"shy", 0x00AD},   {"middot", 0x00B7}, {"thinsp", 0x2009}, {"ensp", 0x2002},  {"emsp", 0x2003},
    }};
    for (const Entry &e : table) {
        if (name == QLatin1String(e.name))
            return e.cp;
    }
    return 0;
}

// Decodes the character reference at text[i] (an '&'); answers how many characters it took
// (0: not a reference, the '&' is text) and the character in `cp`.
qsizetype decodeReference(QStringView text, qsizetype i, char32_t &cp) {
    constexpr qsizetype kLongest = 12;
    const qsizetype end = std::min(text.size(), i + kLongest + 2);
    qsizetype semi = -1;
    for (qsizetype j = i + 1; j < end; ++j) {
        if (text[j] == u';') {
            semi = j;
            break;
        }
    }
    if (semi < 0 || semi == i + 1)
        return 0;
    const QStringView body = text.mid(i + 1, semi - i - 1);
    if (body.startsWith(u'#')) {
        bool ok = false;
        const bool hex = body.size() > 1 && (body[1] == u'x' || body[1] == u'X');
        const qlonglong v = body.mid(hex ? 2 : 1).toLongLong(&ok, hex ? 16 : 10);
        if (!ok || v < 1 || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF))
            return 0;
        cp = char32_t(v);
        return semi - i + 1;
    }
    cp = namedReference(body);
    return cp ? semi - i + 1 : 0;
}

QString decodedAttribute(QStringView raw) {
    QString out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw[i] == u'&') {
            char32_t cp = 0;
            if (const qsizetype n = decodeReference(raw, i, cp); n > 0) {
                out += QString::fromUcs4(&cp, 1);
                i += n - 1;
                continue;
            }
        }
        out += raw[i];
    }
    return out;
}

struct StartTag {
    QString name;
    // Only the attributes that carry meaning, decoded; each the first of its name.
    QString href, src, width, height, title, alt;
    bool hasHref = false, hasSrc = false;
    bool selfClosing = false;
};

// Resolves an address of the body; empty unless it is a web address after resolving.
QUrl webAddressOf(const QString &raw, const QUrl &base) {
    const QString trimmed = raw.trimmed();
    if (trimmed.isEmpty())
        return {};
    QUrl url(trimmed);
    if (url.isRelative() && !base.isEmpty())
        url = base.resolved(url);
    return isWebAddress(url) ? url : QUrl();
}

int declaredSize(const QString &value) {
    bool ok = false;
    const double v = value.trimmed().toDouble(&ok);
    if (!ok || !(v > 0))
        return 0;
    // A picture is never laid out wider than its column; the bound only keeps the number sane.
    return int(std::min(v, 20000.0));
}

class Builder {
public:
    explicit Builder(const Options &options) : _o(options) {}

    void text(QStringView chunk) {
        for (qsizetype i = 0; i < chunk.size(); ++i) {
            const char16_t c = chunk[i].unicode();
            if (c == u'&') {
                char32_t cp = 0;
                if (const qsizetype n = decodeReference(chunk, i, cp); n > 0) {
                    i += n - 1;
                    const QString decoded = QString::fromUcs4(&cp, 1);
                    for (const QChar d : decoded)
                        character(d);
                    continue;
                }
            }
            if (_pre > 0 && c == u'\n') {
                lineBreak();
                continue;
            }
            if (_pre == 0 && blocksAsciiSpace(c)) {
                if (!_text.isEmpty())
                    _pendingSpace = true;
                continue;
            }
            character(QChar(c));
        }
    }

    void lineBreak() {
        if (!_text.isEmpty() && _pendingBreaks < 2)
            ++_pendingBreaks;
        _pendingSpace = false;
    }

    void icon(const QUrl &url) {
        flushPending();
        syncFormat();
        _rich += QChar(kIconMark);
        _icons.push_back(url);
        _mixed = true;
    }

    void picture(const StartTag &tag) {
        const QUrl url = webAddressOf(tag.src, _o.baseUrl);
        if (url.isEmpty())
            return;
        if (article_html::isTintedIcon(url.toString(), _o.assetHost)) {
            icon(url);
            return;
        }
        endBlock();
        Block b;
        b.kind = Kind::Picture;
        b.picture = url;
        b.alt = tag.alt.simplified();
        b.title = tag.title.simplified();
        b.width = declaredSize(tag.width);
        b.height = declaredSize(tag.height);
        push(std::move(b));
    }

    void startTag(const StartTag &tag, const TagInfo &info) {
        switch (info.kind) {
        case TagKind::Block:
            endBlock();
            break;
        case TagKind::Heading:
            endBlock();
            _heading = info.level;
            break;
        case TagKind::ListItem: {
            endBlock();
            _inItem = true;
            _itemLevel = std::clamp(int(_lists.size()), 1, kDeepestShownList);
            _itemNumber = 0;
            if (!_lists.empty() && _lists.back().ordered)
                _itemNumber = ++_lists.back().count;
            break;
        }
        case TagKind::List:
        case TagKind::OrderedList:
            endBlock();
            _inItem = false;
            _lists.push_back({info.kind == TagKind::OrderedList, 0});
            break;
        case TagKind::Quote:
            endBlock();
            ++_quote;
            break;
        case TagKind::Pre:
            endBlock();
            ++_pre;
            break;
        case TagKind::Break:
            lineBreak();
            break;
        case TagKind::Bold:
            ++_bold;
            break;
        case TagKind::Italic:
            ++_italic;
            break;
        case TagKind::Underline:
            ++_underline;
            break;
        case TagKind::Strike:
            ++_strike;
            break;
        case TagKind::Anchor:
            // An anchor inside an anchor ends the first, as in a browser.
            _inLink = true;
            _href = tag.hasHref ? webAddressOf(tag.href, _o.baseUrl) : QUrl();
            break;
        case TagKind::Image:
            picture(tag);
            break;
        default:
            break;
        }
    }

    void endTag(const TagInfo &info) {
        switch (info.kind) {
        case TagKind::Block:
        case TagKind::Pre:
            endBlock();
            if (info.kind == TagKind::Pre && _pre > 0)
                --_pre;
            break;
        case TagKind::Heading:
            endBlock();
            _heading = 0;
            break;
        case TagKind::ListItem:
            endBlock();
            _inItem = false;
            break;
        case TagKind::List:
        case TagKind::OrderedList:
            endBlock();
            _inItem = false;
            if (!_lists.empty())
                _lists.pop_back();
            break;
        case TagKind::Quote:
            endBlock();
            if (_quote > 0)
                --_quote;
            break;
        case TagKind::Break:
            lineBreak();
            break;
        case TagKind::Bold:
            _bold = std::max(0, _bold - 1);
            break;
        case TagKind::Italic:
            _italic = std::max(0, _italic - 1);
            break;
        case TagKind::Underline:
            _underline = std::max(0, _underline - 1);
            break;
        case TagKind::Strike:
            _strike = std::max(0, _strike - 1);
            break;
        case TagKind::Anchor:
            _inLink = false;
            _href.clear();
            break;
        default:
            break;
        }
    }

    Article finish() {
        endBlock();
        Article a;
        a.blocks = std::move(_blocks);
        for (const Block &b : a.blocks) {
            const QString &t = b.kind == Kind::Picture ? (b.alt.isEmpty() ? b.title : b.alt) : b.text;
            if (t.isEmpty())
                continue;
            if (!a.plainText.isEmpty())
                a.plainText += QStringLiteral("\n\n");
            a.plainText += t;
        }
        return a;
    }

private:
    static constexpr int kDeepestShownList = 4;

    struct ListFrame {
        bool ordered = false;
        int count = 0;
    };

    struct Format {
        bool bold = false, italic = false, underline = false, strike = false;
        QUrl href;
        bool operator==(const Format &) const = default;
    };

    Format wanted() const { return {_bold > 0, _italic > 0, _underline > 0, _strike > 0, _inLink ? _href : QUrl()}; }

    void closeFormat() {
        if (!_shown.href.isEmpty())
            _rich += QStringLiteral("</a>");
        if (_shown.strike)
            _rich += QStringLiteral("</s>");
        if (_shown.underline)
            _rich += QStringLiteral("</u>");
        if (_shown.italic)
            _rich += QStringLiteral("</i>");
        if (_shown.bold)
            _rich += QStringLiteral("</b>");
        _shown = {};
    }

    // Writes the tags of the wanted format before the next character: all closed and opened
    // again when anything differs, so the markup is always well nested.
    void syncFormat() {
        const Format w = wanted();
        if (w == _shown)
            return;
        closeFormat();
        if (w.bold)
            _rich += QStringLiteral("<b>");
        if (w.italic)
            _rich += QStringLiteral("<i>");
        if (w.underline)
            _rich += QStringLiteral("<u>");
        if (w.strike)
            _rich += QStringLiteral("<s>");
        if (!w.href.isEmpty())
            _rich +=
                QStringLiteral("<a href=\"") + w.href.toString(QUrl::FullyEncoded).toHtmlEscaped() + QStringLiteral("\">");
        _shown = w;
    }

    void flushPending() {
        if (_pendingBreaks > 0) {
            closeFormat();
            for (int i = 0; i < _pendingBreaks; ++i) {
                _rich += QStringLiteral("<br>");
                _text += u'\n';
            }
            _pendingBreaks = 0;
            _pendingSpace = false;
        }
        if (_pendingSpace) {
            // The space between words goes with the words before it: in a format that only
            // adds to the one shown it is written before the new tags open.
            const Format w = wanted();
            const bool adds = (!_shown.bold || w.bold) && (!_shown.italic || w.italic) &&
                              (!_shown.underline || w.underline) && (!_shown.strike || w.strike) &&
                              (_shown.href.isEmpty() || _shown.href == w.href);
            if (!adds)
                syncFormat();
            _rich += u' ';
            _text += u' ';
            _pendingSpace = false;
        }
    }

    void character(QChar c) {
        flushPending();
        syncFormat();
        switch (c.unicode()) {
        case u'&':
            _rich += QStringLiteral("&amp;");
            break;
        case u'<':
            _rich += QStringLiteral("&lt;");
            break;
        case u'>':
            _rich += QStringLiteral("&gt;");
            break;
        case u'"':
            _rich += QStringLiteral("&quot;");
            break;
        default:
            _rich += c;
        }
        _text += c;
        const QUrl href = _inLink ? _href : QUrl();
        if (href.isEmpty())
            _mixed = true;
        else if (_linkOf.isEmpty())
            _linkOf = href;
        else if (_linkOf != href)
            _mixed = true;
    }

    void endBlock() {
        closeFormat();
        _pendingSpace = false;
        _pendingBreaks = 0;
        if (!_text.trimmed().isEmpty() || !_icons.empty()) {
            Block b;
            b.text = _text;
            b.rich = _rich;
            b.icons = std::move(_icons);
            if (_heading > 0) {
                b.kind = Kind::Heading;
                b.level = _heading;
            } else if (_inItem) {
                b.kind = Kind::ListItem;
                b.level = _itemLevel;
                b.number = _itemNumber;
            } else if (_quote > 0) {
                b.kind = Kind::Quote;
            } else if (!_mixed && !_linkOf.isEmpty()) {
                b.kind = Kind::Link;
                b.href = _linkOf;
            }
            push(std::move(b));
        }
        _text.clear();
        _rich.clear();
        _icons.clear();
        _mixed = false;
        _linkOf.clear();
    }

    void push(Block b) {
        if (int(_blocks.size()) < kMaxBlocks) {
            _blocks.push_back(std::move(b));
            return;
        }
        // Past the limit the rest is plain text, joined into paragraphs of their own.
        const QString t = b.kind == Kind::Picture ? b.alt : b.text.trimmed();
        if (t.isEmpty())
            return;
        if (!_tail || _blocks.back().text.size() + t.size() + 1 > kTailChars) {
            Block p;
            p.text = t;
            p.rich = t.toHtmlEscaped();
            _blocks.push_back(std::move(p));
            _tail = true;
            return;
        }
        Block &last = _blocks.back();
        last.text += u'\n' + t;
        last.rich += QStringLiteral("<br>") + t.toHtmlEscaped();
    }

    const Options &_o;
    std::vector<Block> _blocks;
    bool _tail = false;

    QString _text;
    QString _rich;
    std::vector<QUrl> _icons;
    bool _pendingSpace = false;
    int _pendingBreaks = 0;
    bool _mixed = false;
    QUrl _linkOf;

    int _bold = 0, _italic = 0, _underline = 0, _strike = 0;
    bool _inLink = false;
    QUrl _href;
    Format _shown;

    int _heading = 0;
    bool _inItem = false;
    int _itemLevel = 0;
    int _itemNumber = 0;
    std::vector<ListFrame> _lists;
    int _quote = 0;
    int _pre = 0;
};

// Finds "</name" followed by white space, "/" or ">" at or after `from`; -1 when none.
qsizetype findEndTag(const QString &html, qsizetype from, const QString &name) {
    const QString needle = QStringLiteral("</") + name;
    for (qsizetype at = html.indexOf(needle, from, Qt::CaseInsensitive); at >= 0;
         at = html.indexOf(needle, at + 1, Qt::CaseInsensitive)) {
        const qsizetype after = at + needle.size();
        if (after >= html.size())
            return -1;
        const char16_t c = html.at(after).unicode();
        if (blocksAsciiSpace(c) || c == u'/' || c == u'>')
            return at;
    }
    return -1;
}

// Reads the tag at html[i] ('<' and a letter, or "</" and a letter). Answers the index after
// its '>' or -1 when the input ends inside it (a cut-off tag is dropped, as a browser does).
qsizetype readTag(const QString &html, qsizetype i, bool &end, StartTag &tag) {
    const qsizetype n = html.size();
    qsizetype j = i + 1;
    end = html.at(j) == u'/';
    if (end)
        ++j;
    QString name;
    while (j < n) {
        const char16_t c = html.at(j).unicode();
        if (blocksAsciiSpace(c) || c == u'/' || c == u'>')
            break;
        name += QChar(blocksLower(c));
        ++j;
    }
    tag.name = name;
    if (end) {
        const qsizetype close = html.indexOf(u'>', j);
        return close < 0 ? -1 : close + 1;
    }
    while (j < n) {
        char16_t c = html.at(j).unicode();
        if (c == u'>') {
            tag.selfClosing = html.at(j - 1) == u'/';
            return j + 1;
        }
        if (blocksAsciiSpace(c) || c == u'/') {
            ++j;
            continue;
        }
        const qsizetype nameStart = j;
        while (j < n) {
            c = html.at(j).unicode();
            if (blocksAsciiSpace(c) || c == u'/' || c == u'>' || (c == u'=' && j > nameStart))
                break;
            ++j;
        }
        const QString attr = html.mid(nameStart, j - nameStart).toLower();
        while (j < n && blocksAsciiSpace(html.at(j).unicode()))
            ++j;
        QStringView value;
        if (j < n && html.at(j) == u'=') {
            ++j;
            while (j < n && blocksAsciiSpace(html.at(j).unicode()))
                ++j;
            if (j >= n)
                return -1;
            const char16_t q = html.at(j).unicode();
            if (q == u'"' || q == u'\'') {
                const qsizetype close = html.indexOf(QChar(q), j + 1);
                if (close < 0)
                    return -1;
                value = QStringView(html).mid(j + 1, close - j - 1);
                j = close + 1;
            } else {
                const qsizetype start = j;
                while (j < n && !blocksAsciiSpace(html.at(j).unicode()) && html.at(j) != u'>')
                    ++j;
                value = QStringView(html).mid(start, j - start);
            }
        }
        const auto keep = [&](QString &slot, bool *seen = nullptr) {
            if (seen && *seen)
                return;
            if (!seen && !slot.isEmpty())
                return;
            slot = decodedAttribute(value);
            if (seen)
                *seen = true;
        };
        if (attr == QLatin1String("href"))
            keep(tag.href, &tag.hasHref);
        else if (attr == QLatin1String("src"))
            keep(tag.src, &tag.hasSrc);
        else if (attr == QLatin1String("width"))
            keep(tag.width);
        else if (attr == QLatin1String("height"))
            keep(tag.height);
        else if (attr == QLatin1String("title"))
            keep(tag.title);
        else if (attr == QLatin1String("alt"))
            keep(tag.alt);
    }
    return -1;
}

} // namespace

Article parse(const QString &cleaned, const Options &options) {
    // Today's removal first, so that pieces a removal joins into a new element go too.
    const QString html = HtmlUtils::withoutHiddenElements(cleaned, HtmlUtils::Unclosed::TakesTheRest);
    Builder b(options);
    const qsizetype n = html.size();
    qsizetype i = 0;
    // Inside an element dropped with its content: its name and how deep.
    QString dropping;
    int dropDepth = 0;
    while (i < n) {
        const qsizetype lt = html.indexOf(u'<', i);
        const qsizetype textEnd = lt < 0 ? n : lt;
        if (textEnd > i && dropDepth == 0)
            b.text(QStringView(html).mid(i, textEnd - i));
        if (lt < 0)
            break;
        i = lt;
        const QChar next = i + 1 < n ? html.at(i + 1) : QChar();
        if (next == u'!') {
            if (QStringView(html).mid(i, 4) == QLatin1String("<!--")) {
                const qsizetype close = html.indexOf(QLatin1String("-->"), i + 4);
                i = close < 0 ? n : close + 3;
            } else {
                const qsizetype close = html.indexOf(u'>', i);
                i = close < 0 ? n : close + 1;
            }
            continue;
        }
        if (next == u'?') {
            const qsizetype close = html.indexOf(u'>', i);
            i = close < 0 ? n : close + 1;
            continue;
        }
        const bool endTag = next == u'/' && i + 2 < n && blocksAsciiLetter(html.at(i + 2).unicode());
        if (!endTag && !blocksAsciiLetter(next.unicode())) {
            if (dropDepth == 0)
                b.text(u"<");
            ++i;
            continue;
        }
        bool isEnd = false;
        StartTag tag;
        const qsizetype after = readTag(html, i, isEnd, tag);
        if (after < 0)
            break;
        i = after;
        const TagInfo info = classifyTag(tag.name);
        if (dropDepth > 0) {
            if (tag.name == dropping && !tag.selfClosing)
                dropDepth += isEnd ? -1 : 1;
            continue;
        }
        if (isEnd) {
            b.endTag(info);
            continue;
        }
        if (info.kind == TagKind::RawText) {
            const qsizetype close = findEndTag(html, i, tag.name);
            if (close < 0)
                break;
            const qsizetype closeEnd = html.indexOf(u'>', close);
            i = closeEnd < 0 ? n : closeEnd + 1;
            continue;
        }
        if (info.kind == TagKind::Dropped) {
            if (!tag.selfClosing) {
                dropping = tag.name;
                dropDepth = 1;
            }
            continue;
        }
        b.startTag(tag, info);
    }
    return b.finish();
}

} // namespace pylo::hub::article_blocks
