#pragma once

#include <vector>

#include <QString>
#include <QUrl>

namespace pylo::hub::article_blocks {

// An article body as the article views show it: a flat list of blocks in reading order, each
// shown by one delegate. Nothing of the server's markup reaches a view: every block is made
// here from the few elements and attributes that carry meaning, and the inline markup of a
// block (`rich`) is written by this pass alone.
enum class Kind {
    Paragraph,
    Heading,
    ListItem,
    Quote,
    // A block whose whole text is one link: read and pressed as a link.
    Link,
    Picture,
};

struct Block {
    Kind kind = Kind::Paragraph;
    // The text a screen reader reads: entities decoded, white space collapsed.
    QString text;
    // The same text as inline markup of the views' styled text: only <b>, <i>, <u>, <s>,
    // <a href="…"> with a web address, <br> and kIconMark for each entry of `icons`, every
    // character of the server's text escaped.
    QString rich;
    // A heading's level (1–6); a list item's nesting depth (1 for the outer list).
    int level = 0;
    // A list item's number in an ordered list; 0 in a bulleted one.
    int number = 0;
    // A link block's address, a web address.
    QUrl href;
    // A picture block's address (a web address) with its alternative text, its title and the
    // size the article declares (0: none).
    QUrl picture;
    QString alt;
    QString title;
    int width = 0;
    int height = 0;
    // The asset host's inline icons of `rich`, in the order of their marks.
    std::vector<QUrl> icons;

    bool operator==(const Block &) const = default;
};

// Stands in `rich` for an inline icon: a private-use character, which the cleaned body can
// never hold (cleanArticle removes them all).
inline constexpr char16_t kIconMark = 0xE000;

// How many blocks a body becomes at most before the rest is joined into plain paragraphs of
// at most kTailChars characters each, so that a body of 100,000 paragraphs cannot become
// 100,000 delegates.
inline constexpr int kMaxBlocks = 10000;
inline constexpr int kTailChars = 4000;

struct Options {
    // The asset host whose "/app/assets" pictures are inline icons drawn in the text colour.
    QString assetHost;
    // What relative picture and link addresses resolve against; empty: they are left out.
    QUrl baseUrl;
};

struct Article {
    std::vector<Block> blocks;
    // The whole body's readable text, blocks apart by an empty line.
    QString plainText;
};

// The cleaned body (article_html::cleanArticle) as blocks, in one linear pass: script, style
// and the other hidden elements go with their content; style, background, event and unknown
// attributes, link, meta and unknown elements go (their text stays); a picture or link whose
// address is not a web address after resolving is left out (a link's text stays). Any input,
// however nested, cut off or large, gives an article.
Article parse(const QString &cleaned, const Options &options);

// A block's inline markup with its icon marks replaced by `iconMarkup(i)` for icon i.
template <typename F> QString withIcons(const Block &block, F iconMarkup) {
    if (block.icons.empty())
        return block.rich;
    QString out;
    out.reserve(block.rich.size() + qsizetype(block.icons.size()) * 96);
    std::size_t next = 0;
    for (const QChar c : block.rich) {
        if (c.unicode() == kIconMark) {
            if (next < block.icons.size())
                out += iconMarkup(next);
            ++next;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace pylo::hub::article_blocks
