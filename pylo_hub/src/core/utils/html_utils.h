#pragma once

#include <QString>

namespace pylo::hub {

// Turns text that may be HTML, Markdown, home-made bullet lists or text with punctuation damaged
// by a wrong decoding into plain text: paragraph breaks kept, list items as lines beginning with
// "• ", at most one empty line in a row. Pure; every input gives a text.
//
// The result is plain text, but entities are decoded after tags are removed, so "&lt;b&gt;"
// comes out as "<b>": show it with Text.PlainText, never as rich text.
class HtmlUtils {
public:
    static QString clean(const QString &text);

    // `html` without the elements a browser never shows as text (script, style, iframe, object,
    // embed, template, noscript), their content included; an unclosed one loses its tag.
    static QString withoutHiddenElements(const QString &html);
};

} // namespace pylo::hub
