/*
 * Turns an article's HTML into a flat list of typed blocks and one plain text, in a single pass
 * from left to right. parse() cuts the markup into text runs and tags and decides what is skipped,
 * with readTag() and classifyTag() telling it what each tag is. The Builder receives the rest and
 * collects one block at a time, both as plain text and as rich text written with its own small set
 * of tags. Nesting is held in counters and a list stack instead of a tree, so unbalanced tags
 * still give blocks. finish() has to come last, because it pushes the block still open.
 */
#include "presentation/news/utils/article_blocks.h"

#include <algorithm>
#include <array>

#include "core/utils/html_utils.h"
#include "presentation/news/utils/article_html.h"
#include "presentation/widgets/web_address.h"

namespace pylo::hub::article_blocks {

namespace {

enum class TagKind {
    // Also the answer for an element that is not listed: its tags do nothing and its text stays in
    // the block around it.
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
    // The rank of a heading, 1 to 6; 0 for every other kind.
    int level = 0;
};

bool blocksAsciiSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f'; }

bool blocksAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

char16_t blocksLower(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }

// Expects the name in lower case, as readTag() leaves it, since the comparison is exact.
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
    // No entry has the value 0, so decodeReference() can read it as "not found". Names are
    // compared with their case, so "AMP" is not found either.
    return 0;
}

// Decodes the character reference at text[i] (an '&'); answers how many characters it took
// (0: not a reference, the '&' is text) and the character in `cp`.
qsizetype decodeReference(QStringView text, qsizetype i, char32_t &cp) {
    // The window holds the '&', up to 12 characters and the ';': with i = 0 the last index looked
    // at is 13. A lone '&' therefore does not pair with a ';' much further on in the text.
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
        // Zero, surrogate halves and values past the last code point are not characters, so such a
        // reference stays as text. "&#x41;" has the body "#x41", gives 0x41 and answers 5 - 0 + 1
        // = 6.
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
                // One less than the reference's length, because the loop's own ++i takes the last
                // step.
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
    // Without a base a relative address stays relative and has to pass the check below as it is.
    if (url.isRelative() && !base.isEmpty())
        url = base.resolved(url);
    return isWebAddress(url) ? url : QUrl();
}

int declaredSize(const QString &value) {
    bool ok = false;
    const double v = value.trimmed().toDouble(&ok);
    // Written as !(v > 0) so that NaN fails too. A value with a unit, such as "50%", does not
    // parse and also counts as not declared.
    if (!ok || !(v > 0))
        return 0;
    // A picture is never laid out wider than its column; the bound only keeps the number sane.
    return int(std::min(v, 20000.0));
}

// Holds two groups of state: the buffers of the current block, which endBlock() resets, and the
// open elements (formats, link, lists, quote, pre), which outlive a block. Collapsible space and
// line breaks are only noted when they are read and written just before the next character or
// icon, so neither starts or ends a block.
class Builder {
public:
    explicit Builder(const Options &options) : m_o(options) {}

    // Takes raw text between tags, references still encoded. Outside "pre" a run of white space
    // becomes one pending space, so "a \n b" gives "a b".
    void text(QStringView chunk) {
        for (qsizetype i = 0; i < chunk.size(); ++i) {
            const char16_t c = chunk[i].unicode();
            if (c == u'&') {
                char32_t cp = 0;
                if (const qsizetype n = decodeReference(chunk, i, cp); n > 0) {
                    i += n - 1;
                    const QString decoded = QString::fromUcs4(&cp, 1);
                    // Decoded characters skip the white space rules above the call's level: a
                    // no-break space or an encoded newline is kept as it is. A character outside
                    // the basic plane arrives as two surrogates, one call each.
                    for (const QChar d : decoded)
                        character(d);
                    continue;
                }
            }
            if (m_pre > 0 && c == u'\n') {
                lineBreak();
                continue;
            }
            if (m_pre == 0 && blocksAsciiSpace(c)) {
                // White space before the first character of a block is dropped.
                if (!m_text.isEmpty())
                    m_pendingSpace = true;
                continue;
            }
            character(QChar(c));
        }
    }

    // Breaks at the start of a block are dropped and a run is cut to two, which leaves at most one
    // empty line. The pending space goes, since it would end up at the end of a line.
    void lineBreak() {
        if (!m_text.isEmpty() && m_pendingBreaks < 2)
            ++m_pendingBreaks;
        m_pendingSpace = false;
    }

    // The mark goes into the rich text only, and the icons' order in the list is the order of
    // their marks. Setting m_mixed keeps a block with an icon from becoming a Link block.
    void icon(const QUrl &url) {
        flushPending();
        syncFormat();
        m_rich += QChar(kIconMark);
        m_icons.push_back(url);
        m_mixed = true;
    }

    void picture(const StartTag &tag) {
        const QUrl url = webAddressOf(tag.src, m_o.baseUrl);
        // An image without a usable address is skipped before endBlock(), so the text around it
        // stays one block.
        if (url.isEmpty())
            return;
        if (article_html::isTintedIcon(url.toString(), m_o.assetHost)) {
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

    // Tags that change the kind of a block call endBlock() first, so that the text before them is
    // pushed under the old state. Inline formats only count up; syncFormat() writes their tags
    // once a character needs them.
    void startTag(const StartTag &tag, const TagInfo &info) {
        switch (info.kind) {
        case TagKind::Block:
            endBlock();
            break;
        case TagKind::Heading:
            endBlock();
            m_heading = info.level;
            break;
        case TagKind::ListItem: {
            endBlock();
            m_inItem = true;
            // An item outside any list gets level 1 and deeper nesting stays at 4. The third item
            // of an "ol" inside a "ul" gets level 2 and number 3; items of an unordered list keep
            // number 0.
            m_itemLevel = std::clamp(int(m_lists.size()), 1, kDeepestShownList);
            m_itemNumber = 0;
            if (!m_lists.empty() && m_lists.back().ordered)
                m_itemNumber = ++m_lists.back().count;
            break;
        }
        case TagKind::List:
        case TagKind::OrderedList:
            endBlock();
            // Text placed directly in a list, outside its items, is not an item.
            m_inItem = false;
            m_lists.push_back({info.kind == TagKind::OrderedList, 0});
            break;
        case TagKind::Quote:
            endBlock();
            ++m_quote;
            break;
        case TagKind::Pre:
            endBlock();
            ++m_pre;
            break;
        case TagKind::Break:
            lineBreak();
            break;
        case TagKind::Bold:
            ++m_bold;
            break;
        case TagKind::Italic:
            ++m_italic;
            break;
        case TagKind::Underline:
            ++m_underline;
            break;
        case TagKind::Strike:
            ++m_strike;
            break;
        case TagKind::Anchor:
            // An anchor inside an anchor ends the first, as in a browser.
            m_inLink = true;
            // With a missing or refused address the anchor's text is still shown, just without a
            // link.
            m_href = tag.hasHref ? webAddressOf(tag.href, m_o.baseUrl) : QUrl();
            break;
        case TagKind::Image:
            picture(tag);
            break;
        default:
            break;
        }
    }

    // endBlock() runs before the heading, item or quote state is taken back, because it reads that
    // state to choose the block's kind. An end tag without a start tag changes nothing below zero:
    // counters stop there and an empty list stack is left alone.
    void endTag(const TagInfo &info) {
        switch (info.kind) {
        case TagKind::Block:
        case TagKind::Pre:
            endBlock();
            if (info.kind == TagKind::Pre && m_pre > 0)
                --m_pre;
            break;
        case TagKind::Heading:
            endBlock();
            m_heading = 0;
            break;
        case TagKind::ListItem:
            endBlock();
            m_inItem = false;
            break;
        case TagKind::List:
        case TagKind::OrderedList:
            endBlock();
            m_inItem = false;
            if (!m_lists.empty())
                m_lists.pop_back();
            break;
        case TagKind::Quote:
            endBlock();
            if (m_quote > 0)
                --m_quote;
            break;
        case TagKind::Break:
            lineBreak();
            break;
        case TagKind::Bold:
            m_bold = std::max(0, m_bold - 1);
            break;
        case TagKind::Italic:
            m_italic = std::max(0, m_italic - 1);
            break;
        case TagKind::Underline:
            m_underline = std::max(0, m_underline - 1);
            break;
        case TagKind::Strike:
            m_strike = std::max(0, m_strike - 1);
            break;
        case TagKind::Anchor:
            m_inLink = false;
            m_href.clear();
            break;
        default:
            break;
        }
    }

    // Blocks without text are skipped before the separator is added, so the plain text has no
    // doubled gaps. A picture contributes its alt text or, without one, its title.
    Article finish() {
        endBlock();
        Article a;
        a.blocks = std::move(m_blocks);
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

    // The inline look of a character. An empty href means no link.
    struct Format {
        bool bold = false, italic = false, underline = false, strike = false;
        QUrl href;
        bool operator==(const Format &) const = default;
    };

    Format wanted() const { return {m_bold > 0, m_italic > 0, m_underline > 0, m_strike > 0, m_inLink ? m_href : QUrl()}; }

    // Closes in the reverse of the order in which syncFormat() opens, so a format added to one has
    // to be added to the other at the mirrored place.
    void closeFormat() {
        if (!m_shown.href.isEmpty())
            m_rich += QStringLiteral("</a>");
        if (m_shown.strike)
            m_rich += QStringLiteral("</s>");
        if (m_shown.underline)
            m_rich += QStringLiteral("</u>");
        if (m_shown.italic)
            m_rich += QStringLiteral("</i>");
        if (m_shown.bold)
            m_rich += QStringLiteral("</b>");
        m_shown = {};
    }

    // Writes the tags of the wanted format before the next character: all closed and opened
    // again when anything differs, so the markup is always well nested.
    void syncFormat() {
        const Format w = wanted();
        if (w == m_shown)
            return;
        // Plain "a" in bold followed by "b" in bold and italic gives <b>a</b><b><i>b</i></b>.
        closeFormat();
        if (w.bold)
            m_rich += QStringLiteral("<b>");
        if (w.italic)
            m_rich += QStringLiteral("<i>");
        if (w.underline)
            m_rich += QStringLiteral("<u>");
        if (w.strike)
            m_rich += QStringLiteral("<s>");
        // Encoded as an address and then escaped for HTML, so that no character of it can end the
        // attribute.
        if (!w.href.isEmpty())
            m_rich +=
                QStringLiteral("<a href=\"") + w.href.toString(QUrl::FullyEncoded).toHtmlEscaped() + QStringLiteral("\">");
        m_shown = w;
    }

    void flushPending() {
        if (m_pendingBreaks > 0) {
            // Breaks are written outside all formats; the next character opens them again. They
            // also use up a space read after them, so "a<br> b" gives "a\nb" as plain text.
            closeFormat();
            for (int i = 0; i < m_pendingBreaks; ++i) {
                m_rich += QStringLiteral("<br>");
                m_text += u'\n';
            }
            m_pendingBreaks = 0;
            m_pendingSpace = false;
        }
        if (m_pendingSpace) {
            // The space between words goes with the words before it: in a format that only
            // adds to the one shown it is written before the new tags open.
            const Format w = wanted();
            // True when nothing shown has to be closed. In "a <b>b</b>" bold is only added, so the
            // space is written before the <b>. In "<b>a</b> b" bold ends, so syncFormat() closes
            // it first and the space is neither bold nor, in the same case for a link, part of the
            // link.
            const bool adds = (!m_shown.bold || w.bold) && (!m_shown.italic || w.italic) &&
                              (!m_shown.underline || w.underline) && (!m_shown.strike || w.strike) &&
                              (m_shown.href.isEmpty() || m_shown.href == w.href);
            if (!adds)
                syncFormat();
            m_rich += u' ';
            m_text += u' ';
            m_pendingSpace = false;
        }
    }

    void character(QChar c) {
        // Pending space and breaks come first: they belong before this character, and
        // flushPending() has to see the format shown so far, which syncFormat() replaces.
        flushPending();
        syncFormat();
        switch (c.unicode()) {
        case u'&':
            m_rich += QStringLiteral("&amp;");
            break;
        case u'<':
            m_rich += QStringLiteral("&lt;");
            break;
        case u'>':
            m_rich += QStringLiteral("&gt;");
            break;
        case u'"':
            m_rich += QStringLiteral("&quot;");
            break;
        default:
            m_rich += c;
        }
        m_text += c;
        // Tracks whether all characters of the block lie in links to one address. Collapsed spaces
        // are written by flushPending() and do not count, so two links to the same address with a
        // space between them still make a Link block.
        const QUrl href = m_inLink ? m_href : QUrl();
        if (href.isEmpty())
            m_mixed = true; // NOLINT(bugprone-branch-clone): one outcome of two tests in order
        else if (m_linkOf.isEmpty())
            m_linkOf = href;
        else if (m_linkOf != href)
            m_mixed = true;
    }

    // Closes the open tags before the rich text is copied, then pushes the block if it has visible
    // text or an icon. The buffers are reset in either case. Open formats and links stay counted,
    // so bold that spans two paragraphs is opened again in the second.
    void endBlock() {
        closeFormat();
        m_pendingSpace = false;
        m_pendingBreaks = 0;
        if (!m_text.trimmed().isEmpty() || !m_icons.empty()) {
            Block b;
            b.text = m_text;
            b.rich = m_rich;
            b.icons = std::move(m_icons);
            // The order decides when several apply: a heading inside a list item is a heading, and
            // an item that consists of one link is an item whose link remains in its rich text. If
            // none applies, the block keeps its default kind.
            if (m_heading > 0) {
                b.kind = Kind::Heading;
                b.level = m_heading;
            } else if (m_inItem) {
                b.kind = Kind::ListItem;
                b.level = m_itemLevel;
                b.number = m_itemNumber;
            } else if (m_quote > 0) {
                b.kind = Kind::Quote;
            } else if (!m_mixed && !m_linkOf.isEmpty()) {
                b.kind = Kind::Link;
                b.href = m_linkOf;
            }
            push(std::move(b));
        }
        m_text.clear();
        m_rich.clear();
        m_icons.clear();
        m_mixed = false;
        m_linkOf.clear();
    }

    void push(Block b) {
        if (int(m_blocks.size()) < kMaxBlocks) {
            m_blocks.push_back(std::move(b));
            return;
        }
        // Past the limit the rest is plain text, joined into paragraphs of their own.
        const QString t = b.kind == Kind::Picture ? b.alt : b.text.trimmed();
        if (t.isEmpty())
            return;
        // The first text past the limit starts a new paragraph, since the last block is still an
        // ordinary one. Later texts are joined while they fit, with 1 counted for the newline: 10
        // and 5 characters make 16. A text longer than kTailChars is kept whole in its own
        // paragraph.
        if (!m_tail || m_blocks.back().text.size() + t.size() + 1 > kTailChars) {
            Block p;
            p.text = t;
            p.rich = t.toHtmlEscaped();
            m_blocks.push_back(std::move(p));
            m_tail = true;
            return;
        }
        Block &last = m_blocks.back();
        last.text += u'\n' + t;
        last.rich += QStringLiteral("<br>") + t.toHtmlEscaped();
    }

    // Held by reference, so the options have to outlive the Builder.
    const Options &m_o;
    std::vector<Block> m_blocks;
    bool m_tail = false;

    // The same content twice: m_text is plain and unescaped, m_rich is escaped and carries the
    // tags. Whatever writes to one has to consider the other; only the icon mark is in m_rich
    // alone.
    QString m_text;
    QString m_rich;
    std::vector<QUrl> m_icons;
    bool m_pendingSpace = false;
    int m_pendingBreaks = 0;
    bool m_mixed = false;
    // The address of the first linked character in the block; m_href below is that of the anchor
    // open now.
    QUrl m_linkOf;

    int m_bold = 0, m_italic = 0, m_underline = 0, m_strike = 0;
    bool m_inLink = false;
    QUrl m_href;
    // The format whose tags are open in m_rich, which can lag behind the counters until the next
    // character.
    Format m_shown;

    int m_heading = 0;
    bool m_inItem = false;
    int m_itemLevel = 0;
    int m_itemNumber = 0;
    // One frame for each open list, innermost last; its count numbers the items of an ordered
    // list.
    std::vector<ListFrame> m_lists;
    int m_quote = 0;
    int m_pre = 0;
};

// Finds "</name" followed by white space, "/" or ">" at or after `from`; -1 when none.
qsizetype findEndTag(const QString &html, qsizetype from, const QString &name) {
    const QString needle = QStringLiteral("</") + name;
    for (qsizetype at = html.indexOf(needle, from, Qt::CaseInsensitive); at >= 0;
         at = html.indexOf(needle, at + 1, Qt::CaseInsensitive)) {
        // The character after the name is checked so that "</scripts>" does not end a "script". A
        // name cut off by the end of the input is no end tag.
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
    // The caller has already checked that a character follows the '<', so this read stays inside
    // the text.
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
    // Attributes of an end tag mean nothing, so the first '>' ends it, even one inside quotes.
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
            // A '=' in first place belongs to the attribute's name instead of starting a value.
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
                // Quoted values run to the matching quote, so a '>' inside them does not end the
                // tag. The view points into html and is copied only if the attribute is kept.
                value = QStringView(html).mid(j + 1, close - j - 1);
                j = close + 1;
            } else {
                const qsizetype start = j;
                while (j < n && !blocksAsciiSpace(html.at(j).unicode()) && html.at(j) != u'>')
                    ++j;
                value = QStringView(html).mid(start, j - start);
            }
        }
        // For href and src the first one counts even when it is empty, which is what the flags
        // record. The others have no flag, so an empty value can still be filled by a later
        // attribute of that name.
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

// Each pass of the loop handles the text up to the next '<' and then what starts there, and moves
// i past it, so the loop ends on any input. Markup that is cut off stops the reading, but the
// blocks gathered until then are still returned.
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
                // An unclosed comment or declaration takes the rest of the input.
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
        // A '<' that starts no tag is text: "a < b" reaches the Builder as "a ", "<" and " b", and
        // comes out unchanged in the plain text. Only the one character is passed over, so what
        // follows is read as usual.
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
            // Only tags with the dropped element's own name change the depth. In
            // <svg><svg/><svg></svg></svg> it goes 1, 1, 2, 1, 0, and text is taken again after
            // the last tag.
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
            // Without an end tag everything after the start tag would be raw text, so reading
            // stops here.
            if (close < 0)
                break;
            const qsizetype closeEnd = html.indexOf(u'>', close);
            i = closeEnd < 0 ? n : closeEnd + 1;
            continue;
        }
        if (info.kind == TagKind::Dropped) {
            // A self-closed element has no content and no end tag; raising the depth for it would
            // drop the text that follows.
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
